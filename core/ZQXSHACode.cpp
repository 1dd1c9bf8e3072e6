// SHA-1 (FIPS 180): 64-byte blocks, big-endian message words, padding with
// 0x80, zeros and the 64-bit big-endian bit count.
#include "ZQXSHACode.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Without this macro UseHardware stays false and Blocks runs the portable code.
#define ZQX_SHA_X86 1
#endif

namespace {

// n must be 1 to 31, as a shift by 32 is undefined; the callers use 1, 5 and 30.
uint32_t Rol(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

uint32_t LoadBE(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Takes the bit of c where b has a 1, and the bit of d where it has a 0.
uint32_t Ch(uint32_t b, uint32_t c, uint32_t d) {
    return (b & c) | (~b & d);
}
uint32_t Parity(uint32_t b, uint32_t c, uint32_t d) {
    return b ^ c ^ d;
}
// A bit is set when at least two of the three inputs have it.
uint32_t Maj(uint32_t b, uint32_t c, uint32_t d) {
    return (b & c) | (b & d) | (c & d);
}

// One round with the working variables passed by role; five calls with the
// roles rotated replace the textbook shuffle of a..e.
template <uint32_t (*F)(uint32_t, uint32_t, uint32_t), uint32_t K>
inline void Round(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t w) {
    // The new a is built in e, so the next call passes this e as its a.
    e += Rol(a, 5) + F(b, c, d) + K + w;
    b = Rol(b, 30);
}

// The message schedule kept as a 16-word ring.
inline uint32_t Next(uint32_t* w, int i) {
    // Masked with 15, i + 13, i + 8 and i + 2 are the words 3, 8 and 14 back, and i itself the one
    // 16 back, which is overwritten. For i = 16 these are w[13], w[8], w[2] and w[0]. Calls must
    // therefore come once a round, in rising order.
    w[i & 15] = Rol(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    return w[i & 15];
}

template <uint32_t (*F)(uint32_t, uint32_t, uint32_t), uint32_t K>
inline void TwentyRounds(uint32_t* w, int first, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d,
                         uint32_t& e) {
    // After five rounds each variable is back in its own role, so the loop body can repeat
    // unchanged. Rounds 0 to 15 use the message words as loaded; from 16 on the ring makes them.
    for (int i = first; i < first + 20; i += 5) {
        Round<F, K>(a, b, c, d, e, i < 16 ? w[i] : Next(w, i));
        Round<F, K>(e, a, b, c, d, i + 1 < 16 ? w[i + 1] : Next(w, i + 1));
        Round<F, K>(d, e, a, b, c, i + 2 < 16 ? w[i + 2] : Next(w, i + 2));
        Round<F, K>(c, d, e, a, b, i + 3 < 16 ? w[i + 3] : Next(w, i + 3));
        Round<F, K>(b, c, d, e, a, i + 4 < 16 ? w[i + 4] : Next(w, i + 4));
    }
}

void PortableBlock(uint32_t h[5], const unsigned char* p) {
    uint32_t w[16];
    for (int i = 0; i < 16; i++)
        w[i] = LoadBE(p + 4 * i);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    TwentyRounds<Ch, 0x5A827999>(w, 0, a, b, c, d, e);
    TwentyRounds<Parity, 0x6ED9EBA1>(w, 20, a, b, c, d, e);
    TwentyRounds<Maj, 0x8F1BBCDC>(w, 40, a, b, c, d, e);
    TwentyRounds<Parity, 0xCA62C1D6>(w, 60, a, b, c, d, e);
    // The block's result is added to the state it started from, which chains the blocks together.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

void PortableBlocks(uint32_t h[5], const unsigned char* p, size_t blocks) {
    for (size_t i = 0; i < blocks; i++)
        PortableBlock(h, p + 64 * i);
}

#ifdef ZQX_SHA_X86
// Lets these functions use the instructions without building the whole program for them; they may
// run only after CpuHasSha has said yes.
#define ZQX_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// Four rounds with the CPU's SHA instructions. m[] holds the schedule as a
// ring of four 4-word groups: while group g is used, the later groups are
// prepared (msg1 for g+3, the XOR for g+2, msg2 finishing g+1).
template <int G>
ZQX_SHA_TARGET inline void HardwareGroup(__m128i& abcd, __m128i& e, __m128i& prev, __m128i (&m)[4]) {
    __m128i& cur = m[G % 4];
    // Group 0 gets e ready in the top lane. Later groups derive it from the a of four rounds
    // before, kept in prev.
    if (G == 0)
        e = _mm_add_epi32(e, cur);
    else
        e = _mm_sha1nexte_epu32(prev, cur);
    prev = abcd;
    // G / 5 picks the function and constant for twenty rounds: group 7, rounds 28 to 31, gives 1,
    // the parity rounds.
    abcd = _mm_sha1rnds4_epu32(abcd, e, G / 5);
    // The limits on G prepare exactly groups 4 to 19. Group 4, for example, gets msg1 at G = 1,
    // the XOR at G = 2 and msg2 at G = 3.
    if (G >= 3 && G <= 18) m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], cur);
    if (G >= 1 && G <= 16) m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], cur);
    if (G >= 2 && G <= 17) m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], cur);
}

template <int... G>
ZQX_SHA_TARGET inline void HardwareRounds(__m128i& abcd, __m128i& e, __m128i& prev, __m128i (&m)[4],
                                          std::integer_sequence<int, G...>) {
    (HardwareGroup<G>(abcd, e, prev, m), ...);
}

ZQX_SHA_TARGET void HardwareBlocks(uint32_t h[5], const unsigned char* p, size_t blocks) {
    const __m128i swap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    // The SHA instructions expect a in the top lane, so the four words are reversed here and
    // reversed back when stored.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
    for (size_t b = 0; b < blocks; b++, p += 64) {
        const __m128i abcdStart = abcd, eStart = e0;
        __m128i m[4];
        for (int i = 0; i < 4; i++)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), swap);
        __m128i e = e0, prev = abcd;
        HardwareRounds(abcd, e, prev, m, std::make_integer_sequence<int, 20>());
        // Yields the last e from prev and adds the block's starting e in one step.
        e0 = _mm_sha1nexte_epu32(prev, eStart);
        abcd = _mm_add_epi32(abcd, abcdStart);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_shuffle_epi32(abcd, 0x1B));
    h[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

// All three features are needed: besides the SHA instructions, the code uses a byte shuffle from
// SSSE3 and a lane extract from SSE4.1.
bool CpuHasSha() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29));
}
#endif

// Returns a reference so that PreferHardware can change the choice; the CPU is asked only on the
// first call.
bool& UseHardware() {
#ifdef ZQX_SHA_X86
    static bool use = CpuHasSha();
#else
    static bool use = false;
#endif
    return use;
}

void Blocks(uint32_t h[5], const unsigned char* p, size_t blocks) {
#ifdef ZQX_SHA_X86
    if (UseHardware()) return HardwareBlocks(h, p, blocks);
#endif
    PortableBlocks(h, p, blocks);
}

} // namespace

bool ZQXSHACode::HardwareAvailable() {
#ifdef ZQX_SHA_X86
    // Kept apart from UseHardware, so that switching the hardware off does not change this answer.
    static const bool has = CpuHasSha();
    return has;
#else
    return false;
#endif
}

void ZQXSHACode::PreferHardware(bool on) {
    UseHardware() = on && HardwareAvailable();
}

// Null data or a length not above zero is hashed as an empty message. out must have room for five
// words.
void ZQXSHACode::SHA(const char* data, long n, uint32_t* out) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const size_t len = (data && n > 0) ? static_cast<size_t>(n) : 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);

    const size_t whole = len / 64;
    // Whole blocks are hashed where they lie; only the remainder is copied.
    if (whole) Blocks(h, p, whole);

    // The tail, the 0x80 marker and the bit count need a second block when
    // fewer than nine bytes of the last one are free.
    unsigned char tail[128] = {};
    const size_t rest = len % 64;
    if (rest) std::memcpy(tail, p + 64 * whole, rest);
    tail[rest] = 0x80;
    // With 55 bytes left, the marker takes byte 55 and the count bytes 56 to 63, so one block is
    // enough; with 56 left a second is needed.
    const size_t blocks = rest < 56 ? 1 : 2;
    const uint64_t bits = static_cast<uint64_t>(len) * 8;
    // Writes the count backwards from the end of the last block: a 3-byte message has 24 bits, so
    // its last byte becomes 24.
    for (int i = 0; i < 8; i++)
        tail[blocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    Blocks(h, tail, blocks);

    std::memcpy(out, h, sizeof h);
}

// Hashes the low byte of each unit and returns the first digest word, so units 0x0141 and 0x0041
// count as the same. Returns 0 when the byte buffer cannot be had.
uint32_t ZQXSHACode::SHA(const unsigned short* text, long n) {
    uint32_t digest[5];
    if (!text || n <= 0) {
        SHA(nullptr, 0, digest);
        return digest[0];
    }
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(n)));
    if (!bytes) return 0;
    for (long i = 0; i < n; i++)
        bytes[i] = static_cast<char>(text[i] & 0xFF);
    SHA(bytes, n, digest);
    std::free(bytes);
    return digest[0];
}

// The file is compiled together with its neighbours in a unity build.
#undef ZQX_SHA_TARGET
#undef ZQX_SHA_X86
