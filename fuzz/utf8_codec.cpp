// Any bytes: the unit count and the decoder agree and stay within the input;
// re-encoding gives exactly the counted bytes. Bytes found strict decode to
// units that encode back to the very same bytes (what a strict decoder
// reads too).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZQXTextKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int n = static_cast<int>(size);
    const int count = ZQXTextKit::GetUTF82UnicodeNum(bytes, n);
    std::vector<unsigned short> units(static_cast<size_t>(count) + 1);
    if (ZQXTextKit::UTF82Unicode(bytes, n, units.data(), count) != count) std::abort();
    const int back = ZQXTextKit::GetUnicode2UTF8Num(units.data(), count);
    std::vector<char> out(static_cast<size_t>(back) + 1);
    if (ZQXTextKit::Unicode2UTF8(units.data(), count, out.data(), back) != back) std::abort();
    if (ZQXTextKit::IsStrictBMPUTF8(bytes, n) && (back != n || (size > 0 && std::memcmp(out.data(), bytes, size) != 0)))
        std::abort();
    return 0;
}
