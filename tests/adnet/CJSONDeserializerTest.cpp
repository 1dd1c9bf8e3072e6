/*
 * Drives the JSON reader through its three entry points and the two scanners directly, using Show
 * and Read to turn each outcome into one string that tables can compare. A string holds either the
 * value with its number kinds visible, "none", or the error's domain and code, so success and
 * failure share a table. The remaining tests cover what such a string cannot show: cursor
 * positions, error messages, wide encodings, the process locale, deep nesting and comment
 * scanning.
 */
#include "CDataScanner.h"
#include "CJSONDataSerializer.h"
#include "CJSONDeserializer.h"
#include "CJSONScanner.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// A compact text of a value for the tables: JSON with the kinds of numbers
// made visible (d: double, b: bool).
std::string Show(const SNValue& v) {
    // Kinds without a case here also print as "null", so an integer or a date in a result would
    // look like a real null.
    switch (v.GetKind()) {
    case SNValue::kDouble: return "d" + CJSONDataSerializer::SerializeNumber(v);
    case SNValue::kBool: return v.GetBool() ? "b1" : "b0";
    case SNValue::kArray: {
        std::string s = "[";
        for (size_t i = 0; i < v.Items().size(); ++i)
            s += (i ? "," : "") + Show(v.Items()[i]);
        return s + "]";
    }
    case SNValue::kDict: {
        std::string s = "{";
        // Keys() and Items() of a dictionary run in parallel: the key at index i belongs to the
        // item at index i.
        for (size_t i = 0; i < v.Keys().size(); ++i)
            s += (i ? "," : "") + v.Keys()[i] + ":" + Show(v.Items()[i]);
        return s + "}";
    }
    case SNValue::kString: return "'" + v.GetText() + "'";
    default: return "null";
    }
}

struct ReadCase {
    const char* name;
    std::string input;
    std::string expected; // Show() of the value, "none" for no value, or "error <domain> <code>"
};

// Mode 0 accepts any value, 1 demands a dictionary and any other number an array.
std::string Read(const std::string& input, int mode) {
    SNError error;
    std::optional<SNValue> v = mode == 0   ? CJSONDeserializer::Deserialize(input, &error)
                               : mode == 1 ? CJSONDeserializer::DeserializeAsDictionary(input, &error)
                                           : CJSONDeserializer::DeserializeAsArray(input, &error);
    // Code 0 stands for no error. An empty result with code 0 is a separate outcome, "none", as
    // for the misspelt word "tru".
    if (error.code != 0) {
        EXPECT_FALSE(v);
        return "error " + error.domain + " " + std::to_string(error.code);
    }
    return v ? Show(*v) : "none";
}

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.input;
}

class ReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTable, ReadsOrFails) {
    EXPECT_EQ(GetParam().expected, Read(GetParam().input, 0)) << GetParam().input;
}

// The trailing space joins the code on: S + "-9" gives "error CJSONScannerErrorDomain -9".
const std::string S = "error CJSONScannerErrorDomain ";

// The same text can end differently by context. For 1e+5 the number stops after 1; at top level
// the rest is ignored and d1 results, but in an array "e+5" is neither a comma nor a bracket,
// hence -9. Likewise an unknown word drops its key in an object, even one set earlier, but is
// error -8 in an array. A repeated key keeps its first position and takes the last value.
INSTANTIATE_TEST_SUITE_P(
    JSON, ReaderTable,
    ::testing::Values(
        ReadCase{"EmptyObject", "{}", "{}"}, ReadCase{"SpaceBeforeObject", "  {}", "{}"},
        ReadCase{"Nested", "{\"a\": [1, \"x\", {\"b\": null}], \"c\": true, \"d\": false}",
                 "{a:[d1,'x',{b:null}],c:b1,d:b0}"},
        ReadCase{"EveryNumberIsDouble", "[3, -2.5, 1e3, 0.443]", "[d3,d-2.5,d1000,d0.443]"},
        ReadCase{"TrailingCommaObject", "{\"a\":1,}", "{a:d1}"},
        ReadCase{"TrailingCommaArray", "[1,2,]", "[d1,d2]"},
        ReadCase{"UnknownWordDropsKey", "{\"a\": maybe}", "{}"},
        ReadCase{"UnknownWordDropsEarlierValue", "{\"a\":1, \"a\": nope}", "{}"},
        ReadCase{"RepeatedKeyKeepsLast", "{\"a\":1,\"b\":2,\"a\":3}", "{a:d3,b:d2}"},
        ReadCase{"MisspeltTrueIsNothing", "tru", "none"}, ReadCase{"OnlySpace", "   ", "none"},
        ReadCase{"TextAfterValueIgnored", "[1] trailing", "[d1]"},
        ReadCase{"ExponentPlusStops", "1e+5", "d1"}, ReadCase{"ExponentPlusInArray", "[1e+5]", S + "-9"},
        ReadCase{"LoneMinusIsZero", "-", "d0"},
        ReadCase{"MissingComma", "{\"a\":1 \"b\":2}", S + "-5"},
        ReadCase{"MissingCommaArray", "[1 2]", S + "-9"},
        ReadCase{"KeyNotString", "{a:1}", S + "-2"}, ReadCase{"KeyWithoutColon", "{\"a\" 1}", S + "-3"},
        ReadCase{"SingleQuote", "'abc'", S + "-11"},
        ReadCase{"UnknownWordInArray", "[1, nope]", S + "-8"},
        ReadCase{"BadHex", "\"\\u12G4\"", S + "-12"}, ReadCase{"ShortHex", "\"\\u12", S + "-12"},
        // The input ends inside a value: an error, never a read past the end.
        ReadCase{"UnterminatedString", "\"abc", S + "-13"},
        ReadCase{"BackslashAtEnd", "\"abc\\", S + "-13"}, ReadCase{"OpenArray", "[", S + "-10"},
        ReadCase{"OpenArrayAfterValue", "[1,", S + "-10"}, ReadCase{"OpenObject", "{", S + "-6"},
        ReadCase{"KeyWithoutValue", "{\"a\":", S + "-4"}, ReadCase{"KeyWithoutColonAtEnd", "{\"a\"", S + "-3"},
        ReadCase{"ValueWithoutClose", "{\"a\":1", S + "-6"},
        ReadCase{"Empty", "", "error CJSONDeserializerErrorDomain -1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EscapeCase {
    const char* name;
    std::string input;
    std::string text;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.input;
}

class EscapeTable : public ::testing::TestWithParam<EscapeCase> {};

// The assertion must stop the test on failure, because the next line dereferences the optional.
TEST_P(EscapeTable, Decodes) {
    SNError error;
    auto v = CJSONDeserializer::Deserialize(GetParam().input, &error);
    ASSERT_TRUE(v) << error.message;
    EXPECT_EQ(GetParam().text, v->GetText());
}

// The pair d83d, de00 combines to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. A
// surrogate without its partner becomes U+FFFD and the letter after it is kept. The "b" there is a
// separate literal because \xBD would otherwise take it as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    JSON, EscapeTable,
    ::testing::Values(EscapeCase{"Short", R"("\"\/\\\b\f\n\r\t")", "\"/\\\b\f\n\r\t"},
                      EscapeCase{"UnicodeLatin", R"("caf\u00e9")", "caf\xC3\xA9"},
                      EscapeCase{"UnicodeUpperHex", R"("\u00C9")", "\xC3\x89"},
                      EscapeCase{"UnknownEscapeIsTheLetter", R"("\q")", "q"},
                      EscapeCase{"SurrogatePair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                      EscapeCase{"LoneSurrogate", R"("a\ud83db")", "a\xEF\xBF\xBD" "b"},
                      EscapeCase{"RawUtf8", "\"\xE2\x82\xAC\"", "\xE2\x82\xAC"},
                      EscapeCase{"LeadingSpace", "  \"x\"", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JSONReader, DictionaryEntryPointSkipsNoSpace) {
    // The typed entry points want their opening bracket as the very first byte, while the general
    // one skips leading space.
    EXPECT_EQ(S + "-1", Read(" {}", 1));
    EXPECT_EQ("{}", Read(" {}", 0));
    EXPECT_EQ("{}", Read("{}", 1));
    EXPECT_EQ(S + "-7", Read("{}", 2));
    EXPECT_EQ("[d1]", Read("[1]", 2));
    SNError error;
    // Read drops the message, so the call is repeated here to check its wording.
    auto v = CJSONDeserializer::DeserializeAsDictionary(" {}", &error);
    EXPECT_EQ("Could not scan dictionary. Dictionary that does not start with '{' character.", error.message);
}

// The inputs carry no byte order mark, so the encoding has to be told from where the zero bytes
// fall. The s suffix keeps those zeros in the string, and "1" starts a new literal because "\01"
// would be read as one octal escape.
TEST(JSONReader, DetectsWideEncodings) {
    using namespace std::string_literals;
    EXPECT_EQ("{}", Read("{\0}\0"s, 0));                          // UTF-16 LE
    EXPECT_EQ("{}", Read("\0{\0}"s, 0));                          // UTF-16 BE
    EXPECT_EQ("[d1]", Read("[\0\0\0" "1\0\0\0]\0\0\0"s, 0));       // UTF-32 LE
    EXPECT_EQ("[d1]", Read("\0\0\0[\0\0\0" "1\0\0\0]"s, 0));       // UTF-32 BE
    // In little-endian order '=' and \xD8 form 0xD83D, and \0 and \xDE form 0xDE00, a surrogate
    // pair.
    EXPECT_EQ("'\xC3\xA9\xF0\x9F\x98\x80'", Read("\"\0\xE9\0=\xD8\0\xDE\"\0"s, 0)); // é and a pair in UTF-16 LE
}

TEST(JSONReader, FailureLeavesCursorAtTheConstruct) {
    CJSONScanner scanner("  {\"a\" 1}");
    scanner.SkipWhitespace();
    SNValue v;
    SNError error;
    EXPECT_FALSE(scanner.ScanJSONDictionary(v, &error));
    EXPECT_EQ(-3, error.code);
    // The scan got past the key before it failed, yet the location is back at the brace, after the
    // two skipped spaces.
    EXPECT_EQ(2u, scanner.ScanLocation());
}

TEST(JSONReader, NumbersIgnoreTheProcessLocale) {
    // A locale that writes a decimal comma must not change how "1.5" reads.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    std::string saved = old ? old : "C";
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ("[d1.5]", Read("[1.5]", 0));
    // The locale belongs to the whole process, so it is restored before the skip below can leave
    // the test.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched) GTEST_SKIP() << "no decimal-comma locale installed";
}

TEST(JSONReader, DeepNestingFailsInsteadOfOverflowing) {
    // Far more levels than the reader accepts; the failure carries the same -8 as an unreadable
    // array element. A hundred levels must still work.
    std::string deep(100000, '[');
    EXPECT_EQ(S + "-8", Read(deep, 0));
    std::string ok(100, '[');
    ok += std::string(100, ']');
    // An error text would not contain the brackets, so position 0 proves that a nested array came
    // back.
    EXPECT_EQ(0u, Read(ok, 0).find("[[[["));
}

TEST(DataScanner, ScansTextRunsAndNumbers) {
    CDataScanner s("hello, world 12.5e1x");
    std::string out;
    // A failed match leaves the cursor alone: "help" shares three letters with the text, yet "hel"
    // still matches from the start.
    EXPECT_FALSE(s.ScanUTF8String("help"));
    EXPECT_TRUE(s.ScanUTF8String("hel", &out));
    EXPECT_EQ("hel", out);
    EXPECT_TRUE(s.ScanUpToCharactersFromSet(",", &out));
    EXPECT_EQ("lo", out);
    EXPECT_FALSE(s.ScanUpToCharactersFromSet(",", &out)); // nothing consumed
    EXPECT_TRUE(s.ScanCharacter(','));
    s.SkipWhitespace();
    // When the target never occurs nothing is consumed, so the next scan still starts at "world".
    EXPECT_FALSE(s.ScanUpToString("nowhere", &out));
    EXPECT_TRUE(s.ScanUpToString(" 1", &out));
    EXPECT_EQ("world", out);
    s.SkipWhitespace();
    SNValue n;
    EXPECT_TRUE(s.ScanNumber(n));
    // The exponent is part of the number, 12.5 times 10, and the scan stops at the x.
    EXPECT_EQ(125.0, n.GetDouble());
    EXPECT_EQ("x", s.RemainingString());
    EXPECT_EQ('x', s.ScanCharacter());
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_EQ(-1, s.CurrentCharacter());
    EXPECT_EQ(-1, s.ScanCharacter());
    EXPECT_FALSE(s.ScanNumber(n));
}

TEST(DataScanner, Comments) {
    // The line comment takes the whole run of line breaks after it, here \r\n and \n, but leaves
    // them out of its text.
    CDataScanner s("// note\r\n\nrest");
    std::string out, error;
    EXPECT_TRUE(s.ScanCPlusPlusStyleComment(&out));
    EXPECT_EQ(" note", out);
    EXPECT_EQ("rest", s.RemainingString());

    CDataScanner c("/* a */b");
    // The result has three states: 1 for a comment, 0 when none starts here, -1 for a broken one,
    // which puts the cursor back at its start.
    EXPECT_EQ(1, c.ScanCStyleComment(&out, &error));
    EXPECT_EQ(" a ", out);
    EXPECT_EQ("b", c.RemainingString());

    CDataScanner open("/* a");
    EXPECT_EQ(-1, open.ScanCStyleComment(&out, &error));
    EXPECT_EQ("Started to scan a C style comment but it wasn't terminated.", error);
    EXPECT_EQ(0u, open.ScanLocation());
    CDataScanner nested("/* a /* b */");
    EXPECT_EQ(-1, nested.ScanCStyleComment(&out, &error));
    EXPECT_EQ("C style comments should not be nested.", error);
    CDataScanner none("x");
    EXPECT_EQ(0, none.ScanCStyleComment(&out, &error));
    // U+2028 ends a line comment too, and all three of its bytes are consumed.
    CDataScanner breaks("//a\xE2\x80\xA8" "b");
    EXPECT_TRUE(breaks.ScanCPlusPlusStyleComment(&out));
    EXPECT_EQ("a", out);
    EXPECT_EQ("b", breaks.RemainingString());
}

} // namespace
