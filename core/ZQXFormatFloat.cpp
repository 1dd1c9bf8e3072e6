// Number-to-text conversions of the formatter's floating directives.
#include "ZQXFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

unsigned short* PutAscii(unsigned short* p, const char* text) {
    while (*text)
        *p++ = static_cast<unsigned char>(*text++);
    return p;
}

int ClampPrecision(int precision) {
    if (precision < 0) return 0;
    return precision > ZQXFormatMaxPrecision ? ZQXFormatMaxPrecision : precision;
}

// 2^63: from here on a double has no fraction and no int64 holds it.
const double kInt64Limit = 9223372036854775808.0;

// Writes "nan", or the sign of a negative value and then "inf" for an
// infinity, at p; false when that is the whole text (written and ended).
// Otherwise p is past the sign and value is made positive.
bool PutSignOrSpecial(unsigned short*& p, double& value) {
    if (std::isnan(value)) {
        *PutAscii(p, "nan") = 0;
        return false;
    }
    if (value < 0) {
        *p++ = '-';
        value = -value;
    }
    if (std::isinf(value)) {
        *PutAscii(p, "inf") = 0;
        return false;
    }
    return true;
}

} // namespace

unsigned short* l__ftoa(double value, unsigned short* buf, int precision) {
    unsigned short* p = buf;
    if (!PutSignOrSpecial(p, value)) return buf;
    if (value >= kInt64Limit) {
        // At most 309 digits; glibc prints a double's integer value exactly.
        char digits[320];
        std::snprintf(digits, sizeof digits, "%.0f", value);
        p = PutAscii(p, digits);
        *p++ = '.';
        *p = 0;
        return buf;
    }
    uint64_t whole = static_cast<uint64_t>(value);
    unsigned short rev[20];
    int n = 0;
    do {
        rev[n++] = static_cast<unsigned short>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (n > 0)
        *p++ = rev[--n];
    *p++ = '.';
    unsigned short* point = p;
    // v minus its truncated integer part is exact in binary floating point.
    double fraction = value - std::trunc(value);
    precision = ClampPrecision(precision);
    for (int written = 0; fraction > 0 && written < precision; ++written) {
        fraction *= 10;
        int digit = static_cast<int>(fraction);
        if (digit > 9) digit = 9;
        fraction -= digit;
        *p++ = static_cast<unsigned short>('0' + digit);
    }
    while (p > point && p[-1] == '0')
        --p;
    *p = 0;
    return buf;
}

unsigned short* l__etoa(double value, unsigned short* buf, int precision) {
    unsigned short* p = buf;
    if (!PutSignOrSpecial(p, value)) return buf;
    int exponent = 0;
    double mantissa = value;
    // Zero has no mantissa in [1, 10); the loops below would never end.
    if (mantissa != 0) {
        while (mantissa >= 10) {
            mantissa /= 10;
            ++exponent;
        }
        while (mantissa < 1) {
            mantissa *= 10;
            --exponent;
        }
    }
    l__ftoa(mantissa, p, precision);
    while (*p)
        ++p;
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    *p++ = static_cast<unsigned short>('0' + magnitude / 100);
    *p++ = static_cast<unsigned short>('0' + magnitude / 10 % 10);
    *p++ = static_cast<unsigned short>('0' + magnitude % 10);
    *p = 0;
    return buf;
}
