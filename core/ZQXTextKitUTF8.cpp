#include "ZQXTextKit.h"

#include <cstdint>
#include <cstring>

namespace {

int EncodedLength(unsigned short u) {
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// Length of the sequence a lead byte starts: nothing is validated, and every
// byte from 0x80 up that is not a two-byte lead starts a three-byte sequence.
int SequenceLength(unsigned char b) {
    return b < 0x80 ? 1 : (b >= 0xC0 && b <= 0xDF) ? 2 : 3;
}

// Bytes of a run of ASCII at s, in whole 8-byte words, below n: text is
// mostly ASCII, and a word of it decodes without a look at each lead byte.
int AsciiWords(const unsigned char* s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    return i;
}

// UTF-8 to units of either type the engine keeps text in: its own
// strings' and the script library's. Sequences starting from at and
// before stop are decoded (the last may run past stop, not past n); at
// moves past them, to n once the input ends or is cut off.
template <typename Unit> int DecodeUTF8(const char* src, int n, Unit* dst, int& at, int stop) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    if (stop > n) stop = n;
    int out = 0;
    int i = at < 0 ? 0 : at;
    for (; i < stop;) {
        if (const int ascii = AsciiWords(s + i, stop - i)) {
            for (int k = 0; k < ascii; ++k)
                dst[out + k] = s[i + k];
            out += ascii;
            i += ascii;
            continue;
        }
        unsigned char b = s[i];
        int len = SequenceLength(b);
        if (len > n - i) { // cut off by the end of the input
            i = n;
            break;
        }
        if (len == 1)
            dst[out++] = b;
        else if (len == 2)
            dst[out++] = static_cast<Unit>(((b & 0x1F) << 6) + (s[i + 1] & 0x3F));
        else
            dst[out++] = static_cast<Unit>(((b & 0x0F) << 12) + ((s[i + 1] & 0x3F) << 6) + (s[i + 2] & 0x3F));
        i += len;
    }
    at = i;
    return out;
}

template <typename Unit> int DecodeUTF8(const char* src, int n, Unit* dst) {
    int at = 0;
    return DecodeUTF8(src, n, dst, at, n);
}

} // namespace

int ZQXTextKit::Unicode2UTF8(const unsigned short* src, int n, char* dst, int) {
    int out = 0;
    for (int i = 0; i < n; ++i) {
        unsigned short u = src[i];
        switch (EncodedLength(u)) {
        case 1:
            dst[out++] = static_cast<char>(u);
            break;
        case 2:
            dst[out++] = static_cast<char>(0xC0 + (u >> 6));
            dst[out++] = static_cast<char>(0x80 + (u & 0x3F));
            break;
        default:
            dst[out++] = static_cast<char>(0xE0 + (u >> 12));
            dst[out++] = static_cast<char>(0x80 + ((u >> 6) & 0x3F));
            dst[out++] = static_cast<char>(0x80 + (u & 0x3F));
            break;
        }
    }
    return out;
}

int ZQXTextKit::GetUnicode2UTF8Num(const unsigned short* src, int n) {
    int bytes = 0;
    for (int i = 0; i < n; ++i)
        bytes += EncodedLength(src[i]);
    return bytes;
}

int ZQXTextKit::UTF82Unicode(const char* src, int n, unsigned short* dst, int) {
    return DecodeUTF8(src, n, dst);
}

int ZQXTextKit::UTF82Char16(const char* src, int n, char16_t* dst) {
    return DecodeUTF8(src, n, dst);
}

int ZQXTextKit::UTF82Char16Part(const char* src, int n, int& at, int stop, char16_t* dst) {
    return DecodeUTF8(src, n, dst, at, stop);
}

int ZQXTextKit::IsStrictBMPUTF8(const char* src, int n) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    for (int i = 0; i < n;) {
        if (const int ascii = AsciiWords(s + i, n - i)) {
            i += ascii;
            continue;
        }
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 >= n || (s[i + 1] & 0xC0) != 0x80) return 0;
            i += 2;
            continue;
        }
        // Three bytes, neither overlong (E0 80..9F) nor a surrogate (ED A0..BF);
        // C0, C1 and four-byte leads are refused.
        if (b < 0xE0 || b > 0xEF || i + 2 >= n || (s[i + 1] & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80 ||
            (b == 0xE0 && s[i + 1] < 0xA0) || (b == 0xED && s[i + 1] > 0x9F))
            return 0;
        i += 3;
    }
    return 1;
}

int ZQXTextKit::GetUTF82UnicodeNum(const char* src, int n) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int units = 0;
    for (int i = 0; i < n;) {
        if (const int ascii = AsciiWords(s + i, n - i)) {
            units += ascii;
            i += ascii;
            continue;
        }
        int len = SequenceLength(s[i]);
        if (len > n - i) break;
        ++units;
        i += len;
    }
    return units;
}
