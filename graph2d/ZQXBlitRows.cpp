#include "ZQXBlitRows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZQXBlitRules.h"
#include "ZQXBlitWalk.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZQX_BLIT_AVX2 1
#endif

namespace ZQXBlit {

namespace {

#ifdef ZQX_BLIT_AVX2
#define ZQX_AVX2 __attribute__((target("avx2")))

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Per colour channel of eight pixels: dc + ((w * (sc - dc)) >> Shift), the
// shift arithmetic, each result cut to 8 bits; the alpha byte comes out 0.
template <int Shift> ZQX_AVX2 inline __m256i MixChannels(__m256i s, __m256i d, __m256i w) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    __m256i out = _mm256_setzero_si256();
    for (int ch = 0; ch < 24; ch += 8) {
        const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, ch), byte);
        const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, ch), byte);
        const __m256i r =
            _mm256_add_epi32(dc, _mm256_srai_epi32(_mm256_mullo_epi32(w, _mm256_sub_epi32(sc, dc)), Shift));
        out = _mm256_or_si256(out, _mm256_slli_epi32(_mm256_and_si256(r, byte), ch));
    }
    return out;
}

ZQX_AVX2 int OverAvx2(const unsigned char* s, unsigned char* d, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i a = _mm256_srli_epi32(sv, 24);
        const __m256i transparent = _mm256_cmpeq_epi32(a, zero);
        const __m256i opaque = _mm256_cmpeq_epi32(a, full);
        if (_mm256_movemask_epi8(transparent) == -1) continue;
        __m256i out = sv;
        if (_mm256_movemask_epi8(opaque) != -1) {
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
            out = MixChannels<8>(sv, dv, a);
            out = _mm256_blendv_epi8(out, sv, opaque);
            out = _mm256_blendv_epi8(out, dv, transparent);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), out);
    }
    return i;
}

ZQX_AVX2 int BlendAvx2(const unsigned char* s, unsigned char* d, int n, int g) {
    const __m256i w = _mm256_set1_epi32(g);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), MixChannels<16>(sv, dv, w));
    }
    return i;
}

ZQX_AVX2 int MaskAvx2(const unsigned char* m, unsigned char* d, int n, uint32_t colour) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i cv = _mm256_set1_epi32(int(colour));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, m + i, 8);
        if (bytes == 0) continue; // nothing of the mask here: the target stays
        const __m256i a = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(bytes)));
        const __m256i opaque = _mm256_cmpeq_epi32(a, full);
        __m256i out = cv;
        if (bytes != ~uint64_t(0)) {
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
            out = MixChannels<8>(cv, dv, a);
            out = _mm256_blendv_epi8(out, cv, opaque);
            out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(a, zero));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), out);
    }
    return i;
}

// Nearest-pixel row for steps up to one pixel (enlarging, or 1:1): eight
// target pixels never reach past eight source pixels from the first one's,
// so one load and one lane shuffle make them. Positions are 32-bit 16.16;
// loads stay within source pixels 0 .. last, the last one the row samples.
// Returns the number of target pixels written.
ZQX_AVX2 int ScaleUpAvx2(const unsigned char* s, unsigned char* d, int n, uint32_t step, int64_t last) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i pos = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(step)));
    const __m256i advance = _mm256_set1_epi32(int(8 * step));
    uint32_t u = 0;
    int i = 0;
    for (; i + 8 <= n && int64_t(u >> 16) + 7 <= last; i += 8, u += 8 * step) {
        const uint32_t base = u >> 16;
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * size_t(base)));
        const __m256i idx = _mm256_sub_epi32(_mm256_srli_epi32(pos, 16), _mm256_set1_epi32(int(base)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_permutevar8x32_epi32(px, idx));
        pos = _mm256_add_epi32(pos, advance);
    }
    return i;
}

// Copies whole 128-byte runs from d's first 32-byte boundary on with
// streaming stores; returns the bytes done from the start (the part before
// the boundary is copied here too).
ZQX_AVX2 size_t StreamAvx2(unsigned char* d, const unsigned char* s, size_t n) {
    const size_t head = (32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31;
    std::memcpy(d, s, head);
    size_t i = head;
    for (; i + 128 <= n; i += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 64));
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 96));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i + 32), b);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i + 64), c);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i + 96), e);
    }
    // The streamed lines are ordered before any later store to them.
    _mm_sfence();
    return i;
}

ZQX_AVX2 int FillAvx2(unsigned char* d, int n, uint32_t v) {
    const __m256i x = _mm256_set1_epi32(int(v));
    int i = 0;
    // Aligned stores from the first 32-byte boundary on, where the pixels
    // allow it.
    if ((reinterpret_cast<uintptr_t>(d) & 3) == 0)
        for (; i < n && (reinterpret_cast<uintptr_t>(d + 4 * i) & 31) != 0; ++i)
            std::memcpy(d + 4 * i, &v, 4);
    for (; i + 32 <= n; i += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i + 32), x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i + 64), x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i + 96), x);
    }
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), x);
    return i;
}
#endif

// A source row that overlaps its target row anywhere but in place must be
// read pixel by pixel after each write, as the per-pixel walk does.
bool Overlaps(const unsigned char* s, const unsigned char* d, int n) {
    return s != d && s < d + 4 * ptrdiff_t(n) && d < s + 4 * ptrdiff_t(n);
}

} // namespace

void CopyBlock(unsigned char* d, const unsigned char* s, size_t n) {
    // A streamed line goes to memory, while a plain store leaves it in the
    // last-level cache, which holds targets of some tens of MB (a 4 MB copy:
    // 343 us plain, 438 us streamed); streaming gains only beyond that.
    const size_t kStreamFrom = size_t(32) << 20;
    size_t i = 0;
#ifdef ZQX_BLIT_AVX2
    if (n >= kStreamFrom && HasAvx2()) i = StreamAvx2(d, s, n);
#endif
    std::memcpy(d + i, s + i, n - i);
}

void FillRow32(unsigned char* d, int n, uint32_t v) {
    int i = 0;
#ifdef ZQX_BLIT_AVX2
    if (HasAvx2()) i = FillAvx2(d, n, v);
#endif
    for (; i < n; ++i)
        std::memcpy(d + 4 * i, &v, 4);
}

void MaskRow8888(const unsigned char* m, unsigned char* d, int n, uint32_t colour) {
    int i = 0;
#ifdef ZQX_BLIT_AVX2
    if (HasAvx2()) i = MaskAvx2(m, d, n, colour);
#endif
    for (; i < n; ++i)
        Store<uint32_t>(d + 4 * i, MaskOver8888(m[i], Load<uint32_t>(d + 4 * i), colour));
}

void OverRow8888(const unsigned char* s, unsigned char* d, int n) {
    int i = 0;
#ifdef ZQX_BLIT_AVX2
    if (HasAvx2() && !Overlaps(s, d, n)) i = OverAvx2(s, d, n);
#endif
    for (; i < n; ++i)
        Store<uint32_t>(d + 4 * i, Over8888(Load<uint32_t>(s + 4 * i), Load<uint32_t>(d + 4 * i)));
}

void BlendRow8888(const unsigned char* s, unsigned char* d, int n, int g) {
    int i = 0;
#ifdef ZQX_BLIT_AVX2
    if (HasAvx2() && !Overlaps(s, d, n)) i = BlendAvx2(s, d, n, g);
#endif
    for (; i < n; ++i)
        Store<uint32_t>(d + 4 * i, Blend8888(Load<uint32_t>(s + 4 * i), Load<uint32_t>(d + 4 * i), g));
}

void ScaleRow32(const unsigned char* s, unsigned char* d, int n, int64_t step) {
    // The fast form: positions that fit 32 bits (the usual case) and a source
    // span apart from the target row, since it reads four pixels before it
    // writes them; anything else goes pixel by pixel.
    const int64_t last = n > 0 ? ((int64_t(n) - 1) * step) >> 16 : 0;
    const bool apart = s + 4 * (last + 1) <= d || d + 4 * ptrdiff_t(n) <= s;
    if (step >= 0 && int64_t(n) * step < (int64_t(1) << 31) && apart) {
        const uint32_t st = uint32_t(step);
        int i = 0;
#ifdef ZQX_BLIT_AVX2
        if (step <= 65536 && HasAvx2()) i = ScaleUpAvx2(s, d, n, st, last);
#endif
        uint32_t u = uint32_t(i) * st;
        for (; i + 4 <= n; i += 4) {
            uint32_t px[4];
            for (int k = 0; k < 4; ++k, u += st)
                std::memcpy(&px[k], s + 4 * size_t(u >> 16), 4);
            std::memcpy(d + 4 * i, px, 16);
        }
        for (; i < n; ++i, u += st)
            std::memcpy(d + 4 * i, s + 4 * size_t(u >> 16), 4);
        return;
    }
    int64_t u = 0;
    for (int i = 0; i < n; ++i, u += step)
        std::memcpy(d + 4 * i, s + 4 * (u >> 16), 4);
}

} // namespace ZQXBlit

// The file is compiled together with its neighbours in a unity build.
#undef ZQX_AVX2
#undef ZQX_BLIT_AVX2
