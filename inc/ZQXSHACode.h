#pragma once
#include <cstdint>

// SHA-1 digests. The engine uses the first word of a digest as a short check
// code (script "getSHACode", log-in and request codes).
class ZQXSHACode {
public:
    // Digest of the n bytes at data as the five words H0..H4 in out[0..4].
    // n <= 0 (or no data) hashes the empty message.
    static void SHA(const char* data, long n, uint32_t* out);

    // H0 of the digest of the low bytes of n UTF-16 units: the high byte of
    // each unit is dropped, so only text up to U+00FF hashes as itself.
    // Returns 0 when the byte copy cannot be allocated.
    static uint32_t SHA(const unsigned short* text, long n);

    // Digests use the CPU's SHA instructions when it has them, the portable
    // code otherwise; both give the same words. PreferHardware(false) forces
    // the portable code (tests check both against the same vectors).
    static bool HardwareAvailable();
    static void PreferHardware(bool on);
};
