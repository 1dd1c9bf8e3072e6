// The bounded builder's byte form: texts go in as UTF-8 beside raw bytes,
// the bound counts bytes and refuses with one line, and the bytes are
// handed to a buffer whole or not at all.
#include <gtest/gtest.h>

#include <string>

#include "ZQXLogCapture.h"
#include "ZQXShellText.h"
#include "ZQXStream.h"
#include "ZQXTextBuilder.h"

namespace {

std::string Bytes(const ZQXDataBuf& buf) {
    return std::string(reinterpret_cast<const char*>(buf.lpBuf), static_cast<size_t>(buf.iBufSize));
}

struct Piece {
    const char* name;
    const char* utf8; // added as a text, read back as UTF-8
};

const Piece kPieces[] = {
    {"Ascii", "name=\"a\"\r\n"},
    {"TwoAndThreeBytes", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
    {"Empty", ""},
};

class ZQXTextBuilderBytes : public ::testing::TestWithParam<Piece> {};

TEST_P(ZQXTextBuilderBytes, TextsGoInAsUtf8BesideRawBytes) {
    ZQXTextBuilder out("test", 1 << 20, ZQXTextBuilder::kBytes);
    const std::string raw("\0\x89PNG", 5);
    EXPECT_TRUE(out.AddBytes(raw.data(), static_cast<int>(raw.size())));
    EXPECT_TRUE(out.Add(ZQXFromUtf8(GetParam().utf8)));
    ZQXDataBuf buf;
    out.TakeBytes(buf);
    EXPECT_EQ(raw + GetParam().utf8, Bytes(buf));
    EXPECT_EQ(0, buf.Tell());
    EXPECT_EQ(0, out.Len()); // empty again
}

INSTANTIATE_TEST_SUITE_P(Pieces, ZQXTextBuilderBytes, ::testing::ValuesIn(kPieces),
                         [](const ::testing::TestParamInfo<Piece>& info) {
                             return std::string(info.param.name);
                         });

TEST(ZQXTextBuilderBytesBound, PastTheBoundInBytesIsRefusedWithOneLineAndNothingTaken) {
    LogCapture log;
    ZQXTextBuilder out("form", 10, ZQXTextBuilder::kBytes);
    // Four euro signs are four units but twelve bytes.
    EXPECT_FALSE(out.Add(ZQXFromUtf8("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac")));
    EXPECT_FALSE(out.AddBytes("x", 1));
    EXPECT_TRUE(out.Refused());
    EXPECT_EQ(1u, log.Count("form: a body of more than 10 bytes: refused")) << log.Joined();
    ZQXDataBuf buf;
    buf.PackData("old", 3);
    out.TakeBytes(buf);
    EXPECT_EQ(0, buf.iBufSize);
}

TEST(ZQXTextBuilderBytesBound, ATextBuilderTakesNoBytes) {
    ZQXTextBuilder text("test", 100);
    EXPECT_FALSE(text.AddBytes("x", 1));
    EXPECT_TRUE(text.Refused());
    EXPECT_EQ(0, text.Take().Len());
}

} // namespace
