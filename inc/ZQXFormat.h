#pragma once
#include <cstdarg>

// The engine's printf-like formatter over UTF-16 texts, the core under
// ZQXString::Format. It runs in two passes over the same format and
// arguments: ZQXFormatL measures, ZQXFormatV writes. Both walk the format the
// same way, so a buffer of ZQXFormatL units always holds ZQXFormatV's output.
//
// Directive: '%', flags ('-' '+' '0', with '#' and ' ' accepted and ignored),
// a width (digits only), a precision ('.' digits or ".*"), one letter:
//   s S   const unsigned short* UTF-16 text ("(null)" for null); S upper-cases
//   c C   int, its low 16 bits as one unit; C upper-cases a-z
//   d i   int        u  unsigned     x X  hex     o  octal     b  binary
//   p     pointer, its low 32 bits as exactly 8 digits 0-9A-F
//   n     consumes one int argument, prints nothing, empties the work area
//   f g   double in fixed form (g never switches to the exponent form)
//   e E   double in exponent form, three exponent digits at least
// Rules that differ from C printf, on purpose:
//   - the text stands on the LEFT of its field by default; '-' puts it on
//     the right; '0' (which wins over '-') zero-fills after the sign;
//   - a precision of 0 (".0" or none) means 6 for the floating forms, has no
//     effect elsewhere, and digits are truncated, never rounded;
//   - there is no 8-bit text directive and no "%%": an unknown letter prints
//     the text of the last numeric directive again (nothing before the first
//     one), placed with spaces in its field, and consumes no argument.
// Limits that keep every conversion inside its 512-unit work area and the
// measured size bounded: precisions above ZQXFormatMaxPrecision and widths
// above ZQXFormatMaxWidth are taken as those maxima.
// Non-finite values print "inf", "-inf" or "nan"; zero in exponent form is
// "0.e+000"; values beyond the 64-bit integer range print all their digits.

enum { ZQXFormatWorkUnits = 512, ZQXFormatMaxPrecision = 490, ZQXFormatMaxWidth = 65535 };

// Units ZQXFormatV produces for fmt and args, plus 1 for the terminator.
// args is consumed: hand each pass its own va_copy.
int ZQXFormatL(const unsigned short* fmt, va_list args);

// Writes at most dstMax - 1 units and then always a terminating 0 unit.
// Returns the room left (dstMax - 1 minus the units written), 0 when the
// output was cut. dstMax 0 writes nothing and returns 0.
int ZQXFormatV(unsigned short* dst, unsigned long dstMax, const unsigned short* fmt, va_list args);

// Fixed form of value: sign, integer part, '.', up to precision truncated
// fraction digits without trailing zeros. buf holds ZQXFormatWorkUnits units.
unsigned short* l__ftoa(double value, unsigned short* buf, int precision);

// Exponent form: the fixed form of the mantissa in [1, 10), 'e', the
// exponent's sign and at least three exponent digits. Same buf size.
unsigned short* l__etoa(double value, unsigned short* buf, int precision);
