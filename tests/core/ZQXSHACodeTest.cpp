/*
 * Checks SHA-1 over bytes and over 16-bit text, against fixed digests and against OpenSSL as a
 * second implementation. Digest and OpenSSLDigest both end in Hex, so a comparison is between two
 * 40-digit strings. The parameterised tests run once per block code, chosen through a static
 * preference that the fixture sets and puts back. The plain tests at the end cover counts of zero
 * or less and the form that returns a single word.
 */
#include "ZQXSHACode.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint32_t h[5]) {
    // Five words of eight hex digits plus a terminator make 41. Each snprintf writes its own zero
    // at offset 8 * i + 8, which the next word overwrites; the last zero lands at index 40.
    char buf[41];
    for (int i = 0; i < 5; i++)
        snprintf(buf + 8 * i, 9, "%08x", h[i]);
    return buf;
}

std::string Digest(const std::string& bytes) {
    uint32_t h[5];
    ZQXSHACode::SHA(bytes.data(), static_cast<long>(bytes.size()), h);
    return Hex(h);
}

std::string OpenSSLDigest(const std::string& bytes) {
    unsigned char md[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), md);
    uint32_t h[5];
    // The digest bytes come most significant first: a9 99 3e 36 becomes 0xa9993e36. The casts keep
    // the shift by 24 out of signed int.
    for (int i = 0; i < 5; i++)
        h[i] = (uint32_t(md[4 * i]) << 24) | (uint32_t(md[4 * i + 1]) << 16) |
               (uint32_t(md[4 * i + 2]) << 8) | md[4 * i + 3];
    return Hex(h);
}

// The digest tests run on both block codes: the CPU's SHA instructions
// (skipped on CPUs without them) and the portable fallback.
class ZQXSHABlocks : public ::testing::TestWithParam<bool> {
protected:
    // The skip returns before the preference is touched.
    void SetUp() override {
        if (GetParam() && !ZQXSHACode::HardwareAvailable()) GTEST_SKIP() << "no SHA instructions";
        ZQXSHACode::PreferHardware(GetParam());
    }
    // The preference is shared by the whole process, so it goes back to hardware or the portable
    // choice would leak into later tests.
    void TearDown() override { ZQXSHACode::PreferHardware(true); }
};

struct Vector {
    std::string message, digest;
};

TEST_P(ZQXSHABlocks, StandardVectors) {
    const Vector vectors[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the padding spills into a second block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& v : vectors)
        EXPECT_EQ(Digest(v.message), v.digest) << v.message.size() << " bytes";
}

// Every length around the block and padding limits (55 fits one block, 56
// needs two, 64 is a whole block) against OpenSSL.
TEST_P(ZQXSHABlocks, PaddingLimitsMatchOpenSSL) {
    std::string msg;
    // The byte is appended after the comparison, so round n hashes exactly n bytes, from 0 to 200.
    // The bytes 0xA5 ^ n all differ, so a swapped or repeated one changes the input.
    for (int n = 0; n <= 200; n++) {
        EXPECT_EQ(Digest(msg), OpenSSLDigest(msg)) << n << " bytes";
        msg.push_back(static_cast<char>(0xA5 ^ n));
    }
}

TEST_P(ZQXSHABlocks, RandomInputsMatchOpenSSL) {
    // The fixed seed repeats the same inputs on each run, so a failing round can be reproduced.
    // Lengths run from 0 to 8999.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 300; round++) {
        std::string msg(rng() % 9000, '\0');
        for (char& c : msg)
            c = static_cast<char>(rng());
        ASSERT_EQ(Digest(msg), OpenSSLDigest(msg)) << "round " << round << ", " << msg.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Code, ZQXSHABlocks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Hardware" : "Portable";
                         });

TEST(ZQXSHACode, NoBytesHashTheEmptyMessage) {
    uint32_t h[5];
    ZQXSHACode::SHA("ignored", 0, h);
    EXPECT_EQ(Hex(h), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // A negative count is treated like zero and must not turn into a huge unsigned length.
    ZQXSHACode::SHA("ignored", -5, h);
    EXPECT_EQ(Hex(h), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(ZQXSHACode, Utf16TextGivesTheFirstWordOfItsLowBytes) {
    const unsigned short abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(ZQXSHACode::SHA(abc, 3), 0xa9993e36u);
    const unsigned short none[] = {0};
    EXPECT_EQ(ZQXSHACode::SHA(none, 0), 0xda39a3eeu);
    // U+0141 and U+0041 differ only in the dropped high byte.
    const unsigned short high[] = {0x0141, 0x4142, 0xFF43};
    const unsigned short low[] = {0x0041, 0x0042, 0x0043};
    EXPECT_EQ(ZQXSHACode::SHA(high, 3), ZQXSHACode::SHA(low, 3));
    EXPECT_EQ(ZQXSHACode::SHA(low, 3), 0x3c01bdbbu); // SHA-1("ABC")
}

TEST(ZQXSHACode, Utf16LongTextMatchesTheByteForm) {
    std::vector<unsigned short> text(5000);
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < text.size(); i++) {
        // The units have varied high bytes, which the 16-bit form drops: unit 1 is 0x79B1 and its
        // byte is 0xB1. 5000 bytes make 78 whole blocks and 8 bytes over.
        text[i] = static_cast<unsigned short>(i * 2654435761u);
        bytes[i] = static_cast<char>(text[i] & 0xFF);
    }
    uint32_t h[5];
    ZQXSHACode::SHA(bytes.data(), static_cast<long>(bytes.size()), h);
    EXPECT_EQ(ZQXSHACode::SHA(text.data(), static_cast<long>(text.size())), h[0]);
}

} // namespace
