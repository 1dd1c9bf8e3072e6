// The text the engine hands the script library as UTF-8 source, unread by
// its own decoder, is exactly the text both read alike: bytes found strict
// compile to the units the engine's decoder gives (characters past U+FFFF
// included), and the library refuses the forms only the engine reads.
#include <random>

#include "ScriptTestContext.h"
#include "ZQXTextKit.h"

namespace {

// A string literal's units as the script library reads the UTF-8 source.
bool LibraryUnits(ScriptTestContext& ctx, const std::string& text, std::u16string& out) {
    JS::RootedValue v(ctx.cx);
    if (!ctx.Eval("'" + text + "'", &v) || !v.isString()) return false;
    out.resize(JS_GetStringLength(v.toString()));
    return JS::CopyStringChars(ctx.cx, &out[0], v.toString(), out.size());
}

std::u16string EngineUnits(const std::string& text) {
    const int n = static_cast<int>(text.size());
    std::u16string out(size_t(ZQXTextKit::GetUTF82UnicodeNum(text.data(), n)), u'\0');
    ZQXTextKit::UTF82Char16(text.data(), n, &out[0]);
    return out;
}

} // namespace

TEST(ZQXJSUtf8Source, StrictTextIsReadAlikeAndTheRestIsRefused) {
    ScriptTestContext ctx;
    // Characters of every length, no quote, backslash or line end.
    const char* pieces[] = {"a", "\xC3\xA9", "\xDF\xBF", "\xE0\xA0\x80", "\xE2\x82\xAC", "\xED\x9F\xBF", "\xEF\xBF\xBD",
                            "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "z"};
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int k = static_cast<int>(rng() % 12); k > 0; --k)
            text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        ASSERT_EQ(1, ZQXTextKit::IsStrictUTF8(text.data(), static_cast<int>(text.size())));
        std::u16string library;
        ASSERT_TRUE(LibraryUnits(ctx, text, library)) << testing::PrintToString(text);
        ASSERT_EQ(EngineUnits(text), library) << testing::PrintToString(text);
    }
    const char* onlyOurs[] = {"\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\xBD\xED\xB8\x80", "\xF0\x8F\xBF\xBF",
                              "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\x80", "a\xE2\x82" "b"};
    for (const char* text : onlyOurs) {
        EXPECT_EQ(0, ZQXTextKit::IsStrictUTF8(text, static_cast<int>(std::strlen(text)))) << text;
        std::u16string library;
        EXPECT_FALSE(LibraryUnits(ctx, text, library)) << testing::PrintToString(std::string(text));
    }
}
