#include "ZQXTextKit.h"

#include <cstdint>
#include <cstring>

namespace {

int EncodedLength(unsigned short u) {
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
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

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// One sequence read at s[0], with left bytes to the end of the input.
// Two- and three-byte forms take any continuation bytes, overlong ones and
// encoded surrogates included: the engine writes a character past U+FFFF
// as two three-byte sequences, and text stored so reads back unchanged. A
// four-byte form is taken when well-formed (U+10000 to U+10FFFF) and
// becomes a surrogate pair. Anything else is U+FFFD for the bytes read
// before the first that does not fit, so a quote, a line end or any ASCII
// byte after a broken sequence is never taken into it.
struct Sequence {
    int bytes;
    int units;
    unsigned code; // the unit, or the character of a pair
};

Sequence ReadSequence(const unsigned char* s, int left) {
    const unsigned char b = s[0];
    if (b < 0x80) return {1, 1, b};
    int need;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    unsigned code;
    if (b >= 0xC0 && b <= 0xDF) {
        need = 1;
        code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        code = b & 0x07u;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return {1, 1, 0xFFFD}; // a stray continuation byte or no lead at all
    }
    for (int k = 1; k <= need; ++k) {
        if (k >= left) return {k, 1, 0xFFFD}; // cut off by the end of the input
        const unsigned char c = s[k];
        if (k == 1 ? (c < low || c > high) : !IsContinuation(c)) return {k, 1, 0xFFFD};
        code = (code << 6) | (c & 0x3Fu);
    }
    return {need + 1, need == 3 ? 2 : 1, code};
}

// UTF-8 to units of either type the engine keeps text in: its own
// strings' and the script library's. Sequences starting from at and
// before stop are decoded (the last may run past stop, not past n); at
// moves past them, to n once the input ends.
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
        const Sequence q = ReadSequence(s + i, n - i);
        if (q.units == 2) {
            const unsigned v = q.code - 0x10000;
            dst[out++] = static_cast<Unit>(0xD800 + (v >> 10));
            dst[out++] = static_cast<Unit>(0xDC00 + (v & 0x3FF));
        } else {
            dst[out++] = static_cast<Unit>(q.code);
        }
        i += q.bytes;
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

int ZQXTextKit::IsStrictUTF8(const char* src, int n) {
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
        // The second byte's range rules out overlong forms (C0, C1, E0 80..9F,
        // F0 80..8F), encoded surrogates (ED A0..BF) and characters past
        // U+10FFFF (F4 90.., F5 and up).
        int len;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return 0;
        }
        if (len > n - i || s[i + 1] < low || s[i + 1] > high) return 0;
        for (int k = 2; k < len; ++k)
            if (!IsContinuation(s[i + k])) return 0;
        i += len;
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
        const Sequence q = ReadSequence(s + i, n - i);
        units += q.units;
        i += q.bytes;
    }
    return units;
}
