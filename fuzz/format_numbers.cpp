// Any double with any precision: both number forms stay inside the work
// area, and the measuring pass agrees with the writing pass.
#include "ZQXFormat.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Units are spelled out one by one because the formatter takes unsigned short text. The '*' takes
// its precision from an int argument ahead of the double.
const unsigned short kFixed[] = {'%', '+', '0', '3', '0', '.', '*', 'f', 0};
const unsigned short kExponent[] = {'%', '-', '3', '0', '.', '*', 'E', 0};

// The size from the measuring pass includes the terminator, so the last counted unit must be 0 and
// nothing may be left over.
int Check(const unsigned short* fmt, ...) {
    va_list measure, write;
    va_start(measure, fmt);
    // Copied before the first pass, which may use up its own list.
    va_copy(write, measure);
    int size = ZQXFormatL(fmt, measure);
    unsigned short* buf = static_cast<unsigned short*>(std::malloc(sizeof(unsigned short) * (size + 1u)));
    // Guard unit just past the measured size; an overrun by one changes it.
    buf[size] = 0xBEEF;
    int left = ZQXFormatV(buf, static_cast<unsigned long>(size), fmt, write);
    va_end(write);
    va_end(measure);
    if (left != 0 || buf[size - 1] != 0 || buf[size] != 0xBEEF) std::abort();
    std::free(buf);
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Eight bytes of double, then four of precision; any bit pattern is allowed, including NaN and
    // negative precisions.
    if (size < 12) return 0;
    double value;
    int precision;
    std::memcpy(&value, data, 8);
    std::memcpy(&precision, data + 8, 4);
    unsigned short buf[ZQXFormatWorkUnits + 8];
    buf[ZQXFormatWorkUnits] = 0xBEEF;
    int n = 0;
    for (l__ftoa(value, buf, precision); buf[n]; ++n) {
    }
    // The text may fill all but one unit of the work area, which the terminator needs.
    if (n > ZQXFormatWorkUnits - 1 || buf[ZQXFormatWorkUnits] != 0xBEEF) std::abort();
    n = 0;
    for (l__etoa(value, buf, precision); buf[n]; ++n) {
    }
    if (n > ZQXFormatWorkUnits - 1 || buf[ZQXFormatWorkUnits] != 0xBEEF) std::abort();
    Check(kFixed, precision, value);
    Check(kExponent, precision, value);
    return 0;
}
