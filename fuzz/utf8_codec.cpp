// Any bytes: the unit count and the decoder agree, never exceed the bytes,
// and a text decoded in pieces gives the units of the whole; no sequence
// takes in an ASCII byte (the text decodes as its two sides of any ASCII
// byte do); units re-encoded decode back to themselves. Bytes found strict
// decode to the units a strict decoder reads: joined into four-byte
// sequences where paired, they encode back to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZQXTextKit.h"

namespace {

std::vector<unsigned short> Decode(const char* bytes, int n) {
    const int count = ZQXTextKit::GetUTF82UnicodeNum(bytes, n);
    if (count < 0 || count > (n > 0 ? n : 0)) std::abort();
    std::vector<unsigned short> units(static_cast<size_t>(count) + 1);
    if (ZQXTextKit::UTF82Unicode(bytes, n, units.data(), count) != count) std::abort();
    units.resize(static_cast<size_t>(count));
    return units;
}

// What a strict encoder writes: a surrogate pair as one four-byte sequence.
std::vector<unsigned char> StrictEncode(const std::vector<unsigned short>& units) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i < units.size(); ++i) {
        unsigned c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<unsigned char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<unsigned char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<unsigned char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int n = static_cast<int>(size);
    const std::vector<unsigned short> units = Decode(bytes, n);
    const int count = static_cast<int>(units.size());

    // In pieces: the stops come from the bytes themselves.
    std::vector<char16_t> parts(size + 1);
    int at = 0, out = 0;
    for (int step = 0; at < n; ++step)
        out += ZQXTextKit::UTF82Char16Part(bytes, n, at, at + 1 + data[step % size] % 7, parts.data() + out);
    if (out != count) std::abort();
    for (int i = 0; i < count; ++i)
        if (parts[size_t(i)] != units[size_t(i)]) std::abort();

    if (size <= 512)
        for (int p = 0; p < n; ++p) {
            if (data[p] >= 0x80) continue;
            std::vector<unsigned short> sides = Decode(bytes, p);
            const std::vector<unsigned short> rest = Decode(bytes + p, n - p);
            sides.insert(sides.end(), rest.begin(), rest.end());
            if (sides != units) std::abort();
        }

    const int back = ZQXTextKit::GetUnicode2UTF8Num(units.data(), count);
    std::vector<char> encoded(static_cast<size_t>(back) + 1);
    if (ZQXTextKit::Unicode2UTF8(units.data(), count, encoded.data(), back) != back) std::abort();
    if (Decode(encoded.data(), back) != units) std::abort();

    if (ZQXTextKit::IsStrictUTF8(bytes, n)) {
        const std::vector<unsigned char> strict = StrictEncode(units);
        if (strict.size() != size || (size > 0 && std::memcmp(strict.data(), data, size) != 0)) std::abort();
    }
    return 0;
}
