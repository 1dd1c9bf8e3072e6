// The formatter's directive walker, shared by the measuring and the writing
// pass so that the two can never disagree on a length.
#include "ZQXFormat.h"
#include "ZQXTextKit.h"

#include <climits>
#include <cstdint>

namespace {

// Where a pass puts its units: counts them, and in the writing pass stores
// them until the room is used up.
class Output {
public:
    // With a null dst the room is ignored and units are only counted.
    Output(unsigned short* dst, unsigned long long room) : dst_(dst), room_(room) {}

    // Counts only the units that fit. With room 3 and the text "abcd", three units are stored, the
    // fourth sets full_, and the count stays 3. Filling the room exactly does not set full_.
    void Put(unsigned short unit) {
        if (full_) return;
        if (dst_) {
            if (count_ == room_) {
                full_ = true;
                return;
            }
            dst_[count_] = unit;
        }
        ++count_;
    }
    void Repeat(unsigned short unit, int n) {
        for (; n > 0 && !full_; --n)
            Put(unit);
    }
    void Text(const unsigned short* text) {
        while (*text && !full_)
            Put(*text++);
    }
    bool Full() const { return full_; }
    unsigned long long Count() const { return count_; }

private:
    unsigned short* dst_; // null while measuring
    unsigned long long room_;
    unsigned long long count_ = 0;
    bool full_ = false;
};

struct Directive {
    bool plus = false;
    bool minus = false;
    bool zero = false;
    int width = 0;
    int precision = 0; // 0: not given
};

int Length(const unsigned short* text) {
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

unsigned short Upper(unsigned short unit) {
    return unit >= 'a' && unit <= 'z' ? static_cast<unsigned short>(unit - 'a' + 'A') : unit;
}

// Reads a run of digits, saturating at max instead of overflowing.
int FormatReadNumber(const unsigned short*& p, int max) {
    int value = 0;
    while (ZQXTextKit::IsDigit(*p)) {
        // Digits past the limit are still consumed, so the caller ends up behind the number. With
        // max 50, "1234" goes 1, 12, 123 cut to 50, and the 4 is skipped.
        if (value < max) value = value * 10 + (*p - '0');
        if (value > max) value = max;
        ++p;
    }
    return value;
}

// Writes value in the given radix into buf, most significant digit first.
void Unsigned(unsigned short* buf, uint32_t value, unsigned radix, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // 32 units are enough for the longest case, a 32-bit value in radix 2.
    unsigned short rev[32];
    int n = 0;
    // The body runs at least once, so zero gives "0" rather than an empty text.
    do {
        rev[n++] = static_cast<unsigned char>(digits[value % radix]);
        value /= radix;
    } while (value != 0);
    while (n > 0)
        *buf++ = rev[--n];
    *buf = 0;
}

void Signed(unsigned short* buf, int value, bool plus) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *buf++ = '-';
        // Negated as unsigned, because negating INT_MIN as an int would overflow; this way it
        // gives 2147483648.
        magnitude = 0u - magnitude;
    } else if (plus) {
        *buf++ = '+';
    }
    Unsigned(buf, magnitude, 10, false);
}

void Floating(unsigned short* buf, double value, const Directive& d, bool exponent, bool upper) {
    // An explicit precision of 0 looks the same as none, so both mean 6.
    int precision = d.precision == 0 ? 6 : d.precision;
    unsigned short* p = buf;
    // NaN fails value == value and gets no sign; positive infinity does get the '+'.
    if (d.plus && !(value < 0) && value == value) *p++ = '+';
    if (exponent)
        l__etoa(value, p, precision);
    else
        l__ftoa(value, p, precision);
    // Raises the exponent's 'e' and also the letters of "nan" and "inf".
    if (upper)
        for (; *p; ++p)
            *p = Upper(*p);
}

// A numeric text in its field. Without flags the text stands on the left
// and spaces follow; '-' reverses that; '0' zero-fills after the sign.
void Place(Output& out, const unsigned short* text, const Directive& d, bool zeroAllowed) {
    int pad = d.width - Length(text);
    if (pad <= 0) {
        out.Text(text);
    } else if (d.zero && zeroAllowed) {
        // The sign goes out before the zeros: -42 in width 6 has pad 3 and becomes "-00042". As
        // this branch is tested first, '0' wins over '-'.
        if (*text == '-' || *text == '+') out.Put(*text++);
        out.Repeat('0', pad);
        out.Text(text);
    } else if (d.minus) {
        out.Repeat(' ', pad);
        out.Text(text);
    } else {
        out.Text(text);
        out.Repeat(' ', pad);
    }
}

// Copies plain units and expands directives, taking arguments strictly in the order of the format.
// Only the numeric directives and unknown letters go through Place(); strings, characters and
// pointers ignore flags, width and precision. The walk stops early once the output is full,
// leaving the remaining arguments unread.
void Walk(Output& out, const unsigned short* fmt, va_list args) {
    // Holds the text of the latest numeric directive; an unknown letter
    // prints it again.
    unsigned short work[ZQXFormatWorkUnits];
    // Starts empty, so an unknown letter before the first number prints only its padding.
    work[0] = 0;
    static const unsigned short kEmpty[] = {0};
    const unsigned short* p = fmt ? fmt : kEmpty;
    while (*p && !out.Full()) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        Directive d;
        // Flags may come in any order and repeat; '#' and space are accepted without effect. In
        // "%08d" the 0 is taken here as a flag and the 8 is left as the width.
        for (;; ++p) {
            if (*p == '-')
                d.minus = true;
            else if (*p == '+')
                d.plus = true;
            else if (*p == '0')
                d.zero = true;
            else if (*p != '#' && *p != ' ')
                break;
        }
        d.width = FormatReadNumber(p, ZQXFormatMaxWidth);
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                // The precision argument comes before the value it applies to. A negative one
                // counts as not given.
                int given = va_arg(args, int);
                d.precision = given < 0 ? 0 : given > ZQXFormatMaxPrecision ? ZQXFormatMaxPrecision : given;
            } else {
                d.precision = FormatReadNumber(p, ZQXFormatMaxPrecision);
            }
        }
        if (*p == 0) break; // the format ends inside a directive
        unsigned short letter = *p++;
        switch (letter) {
        case 's':
        case 'S': {
            const unsigned short* text = va_arg(args, const unsigned short*);
            // A null string prints as "(null)", in lower case for 'S' too.
            if (!text) {
                static const unsigned short kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
                out.Text(kNull);
            } else if (letter == 'S') {
                while (*text && !out.Full())
                    out.Put(Upper(*text++));
            } else {
                out.Text(text);
            }
            break;
        }
        case 'c':
        case 'C': {
            // Read as int because a 16-bit unit is promoted when passed through variable
            // arguments.
            unsigned short unit = static_cast<unsigned short>(va_arg(args, int));
            out.Put(letter == 'C' ? Upper(unit) : unit);
            break;
        }
        case 'p':
        case 'P': {
            // Pointers are 64-bit here; the directive shows the low 32 bits.
            uintptr_t bits = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            unsigned short hex[9];
            uint32_t low = static_cast<uint32_t>(bits);
            // Filled from the right, one hex digit for each 4 bits, so there are always eight
            // digits: 0x2F gives "0000002F".
            for (int i = 7; i >= 0; --i, low >>= 4)
                hex[i] = static_cast<unsigned char>("0123456789ABCDEF"[low & 15]);
            hex[8] = 0;
            out.Text(hex);
            break;
        }
        case 'n':
        // Prints nothing and stores nothing, but consumes an int so that later directives still
        // read their own arguments.
        case 'N':
            (void)va_arg(args, int);
            work[0] = 0;
            break;
        case 'd':
        case 'D':
        case 'i':
        case 'I':
            Signed(work, va_arg(args, int), d.plus);
            Place(out, work, d, true);
            break;
        case 'u':
        case 'U':
            // Unlike Signed(), this takes no plus flag, so '+' has no effect on the unsigned
            // directives.
            Unsigned(work, va_arg(args, unsigned), 10, false);
            Place(out, work, d, true);
            break;
        case 'x':
        case 'X':
            Unsigned(work, va_arg(args, unsigned), 16, letter == 'X');
            Place(out, work, d, true);
            break;
        case 'o':
        case 'O':
            Unsigned(work, va_arg(args, unsigned), 8, false);
            Place(out, work, d, true);
            break;
        case 'b':
        case 'B':
            Unsigned(work, va_arg(args, unsigned), 2, false);
            Place(out, work, d, true);
            break;
        // 'g' prints in the same fixed notation as 'f', and the capital letters change nothing.
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            Floating(work, va_arg(args, double), d, false, false);
            Place(out, work, d, true);
            break;
        case 'e':
        case 'E':
            Floating(work, va_arg(args, double), d, true, letter == 'E');
            Place(out, work, d, true);
            break;
        // Takes no argument. After "%d" printed 7, "%y" prints 7 again, in its own width but never
        // zero-filled.
        default:
            Place(out, work, d, false);
            break;
        }
    }
}

int ClampToInt(unsigned long long n) {
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

} // namespace

// Returns the units needed including the ending zero, so "abc" gives 4. The walk uses up args; a
// caller that measures and then writes needs a separate va_list for each pass.
int ZQXFormatL(const unsigned short* fmt, va_list args) {
    Output out(nullptr, 0);
    Walk(out, fmt, args);
    return ClampToInt(out.Count() + 1);
}

// Returns the units still free after the text and its ending zero: "abc" in a dst of 10 gives 6. A
// result of 0 can mean an exact fit, a cut text, or a dstMax of 0, where dst is not touched.
int ZQXFormatV(unsigned short* dst, unsigned long dstMax, const unsigned short* fmt, va_list args) {
    if (dstMax == 0) return 0;
    // One unit is held back, so the ending zero below fits even when the text is cut.
    Output out(dst, dstMax - 1);
    Walk(out, fmt, args);
    dst[out.Count()] = 0;
    return ClampToInt(dstMax - 1 - out.Count());
}
