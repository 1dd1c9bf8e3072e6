#include "ZQXString.h"

#include <climits>
#include <cstdarg>

#include "ZQXFormat.h"
#include "ZQXObject.h"

int ZQXString::Format(const unsigned short* fmt, ...) {
    va_list measure, write;
    va_start(measure, fmt);
    va_copy(write, measure);
    int size = ZQXFormatL(fmt, measure);
    va_end(measure);
    // fmt or an argument may be this string's own text: it has to stay where
    // it is until the new text is complete, so the old units go last.
    unsigned short* units = nullptr;
    if (size <= INT_MAX / static_cast<int>(sizeof(unsigned short)))
        units = static_cast<unsigned short*>(ZQXMem::Alloc(size * static_cast<int>(sizeof(unsigned short))));
    if (!units) {
        va_end(write);
        return -1;
    }
    int left = ZQXFormatV(units, static_cast<unsigned long>(size), fmt, write);
    va_end(write);
    AdoptUnits(units, size);
    return left;
}
