// XML property lists: values written and read back unchanged, the exact text
// written, damaged texts refused with their reason, and files that a failed
// write leaves as they were.
#include "AdNetImageCache.h"
#include "AdNetPropertyList.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ad_net_property_list_test {

// Entries are Set one at a time in the order listed. The exact-text test depends on this, because
// the writer puts keys out in the order they went in.
SNValue Dict(std::initializer_list<std::pair<std::string, SNValue>> pairs) {
    SNValue d = SNValue::Dict();
    for (const auto& p : pairs)
        d.Set(p.first, p.second);
    return d;
}

SNValue Array(std::initializer_list<SNValue> items) {
    SNValue a = SNValue::Array();
    for (const auto& v : items)
        a.Append(v);
    return a;
}

struct RoundTrip {
    // Also becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    SNValue value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip. Without it a failing case would be shown as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class AdNetPropertyListRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Writes the value, parses the text just written and compares the two values, so neither half is
// checked against a fixed spelling here; WritesTheStandardText does that. A fault made alike by
// writer and reader would pass this test.
TEST_P(AdNetPropertyListRoundTrip, ReadsBackWhatItWrote) {
    std::string text;
    SNError error;
    // A failed write ends the test at once, since there would be no text worth parsing.
    ASSERT_TRUE(AdNetPropertyList::WriteXML(GetParam().value, text, &error)) << error.message;
    SNValue back;
    ASSERT_TRUE(AdNetPropertyList::Parse(text, back, &error)) << error.message << "\n" << text;
    EXPECT_EQ(GetParam().value, back) << text;
}

// Each row aims at an edge. Data of 0, 1, 2 and 3 bytes meets every base64 padding, and the
// 11-byte one gives its length because a plain literal would end at its leading NUL. A raw CR
// counts as a line end in XML, so the texts with \r return intact only if the writer escapes it.
// 5e-324 is the smallest positive double. The dates are milliseconds since 1970: 951782400000 is
// 29 February 2000, and the last two are the final millisecond of year 9999 and the first of year
// 0.
INSTANTIATE_TEST_SUITE_P(
    AdNet, AdNetPropertyListRoundTrip,
    ::testing::Values(
        RoundTrip{"ShortClickRecord", Dict({{"t", SNValue::Text("abc")},
                                            {"c", SNValue::Double(787654321.25)},
                                            {"e", SNValue::Double(2)}})},
        RoundTrip{"KeysKeepTheirOrder", Dict({{"z", SNValue::Integer(1)}, {"a", SNValue::Integer(2)},
                                              {"m", SNValue::Integer(3)}})},
        RoundTrip{"Nested", Dict({{"list", Array({SNValue::Bool(true), SNValue::Bool(false), SNValue::Dict(),
                                                  SNValue::Array(), Array({SNValue::Text("")})})}})},
        RoundTrip{"IntegerLimits", Array({SNValue::Integer(std::numeric_limits<int64_t>::max()),
                                          SNValue::Integer(std::numeric_limits<int64_t>::min()),
                                          SNValue::Integer(0), SNValue::Integer(-7)})},
        RoundTrip{"Reals", Array({SNValue::Double(0.1), SNValue::Double(-1e300), SNValue::Double(5e-324),
                                  SNValue::Double(3), SNValue::Double(std::numeric_limits<double>::infinity()),
                                  SNValue::Double(-std::numeric_limits<double>::infinity())})},
        RoundTrip{"MarkupAndBlanksInText", Dict({{"<&>\"'", SNValue::Text("  a < b && c > d\t\n")},
                                                 {" key ", SNValue::Text("\r\nline\r\nends\r")},
                                                 {"blank", SNValue::Text("   ")},
                                                 {"cdata-like", SNValue::Text("]]> <![CDATA[ <!-- x -->")}})},
        RoundTrip{"Unicode", Array({SNValue::Text("D'accord \xC3\xA9t\xC3\xA9 \xE2\x82\xAC")})},
        RoundTrip{"Data", Array({SNValue::Data(""), SNValue::Data("a"), SNValue::Data("ab"), SNValue::Data("abc"),
                                 SNValue::Data(std::string("\0\xFF\x80 binary\n", 11))})},
        RoundTrip{"Dates", Array({SNValue::Date(0), SNValue::Date(978307200000), SNValue::Date(978307200250),
                                  SNValue::Date(-1), SNValue::Date(951782400000), SNValue::Date(253402300799999),
                                  SNValue::Date(-62167219200000)})}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// Compares the whole output byte for byte, so a change in indentation, key order or number form
// fails here even if the text still parses. The call also passes no error object, which a
// successful write must accept.
TEST(AdNetPropertyList, WritesTheStandardText) {
    const SNValue v = Dict({{"t", SNValue::Text("a&b")},
                            {"c", SNValue::Double(3.5)},
                            {"n", SNValue::Integer(-2)},
                            {"ok", SNValue::Bool(true)},
                            {"d", SNValue::Data("hi!")},
                            {"w", SNValue::Date(978307200500)},
                            {"l", SNValue::Array()}});
    std::string text;
    ASSERT_TRUE(AdNetPropertyList::WriteXML(v, text, nullptr));
    // The three bytes of "hi!" fill one base64 group, aGkh, without padding. 978307200500 is half
    // a second past the start of 2001, and its 500 ms are written as .5 with no trailing zeros.
    // Members of the outer dict get one tab while the dict itself gets none, and the empty array
    // closes itself.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>t</key>\n\t<string>a&amp;b</string>\n"
              "\t<key>c</key>\n\t<real>3.5</real>\n"
              "\t<key>n</key>\n\t<integer>-2</integer>\n"
              "\t<key>ok</key>\n\t<true/>\n"
              "\t<key>d</key>\n\t<data>aGkh</data>\n"
              "\t<key>w</key>\n\t<date>2001-01-01T00:00:00.5Z</date>\n"
              "\t<key>l</key>\n\t<array/>\n"
              "</dict>\n"
              "</plist>\n",
              text);
}

TEST(AdNetPropertyList, ReadsListsWrittenElsewhere) {
    // Comments, CDATA, entities, wrapped base64, a UTF-8 mark and CR LF.
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<!DOCTYPE plist SYSTEM \"file://localhost/System/Library/DTDs/PropertyList.dtd\">\r\n"
                             "<plist version=\"1.0\"><!-- made by hand -->\r\n"
                             "<dict>\n  <key>s</key> <string><![CDATA[<raw> ]]>&amp; &#x41;</string>\n"
                             "  <key>d</key><data>\n\taGVs\n\tbG8=\n</data>\n"
                             "  <key>r</key><real>-2.5e3</real><key>f</key><false></false>\n"
                             "  <key>i</key><integer>+12</integer>"
                             "  <key>w</key><date>2010-06-15T12:30:45Z</date>\n"
                             "</dict>\n</plist>\n\n";
    SNValue v;
    SNError error;
    ASSERT_TRUE(AdNetPropertyList::Parse(text, v, &error)) << error.message;
    // The string joins three pieces: the CDATA text "<raw> " with its blank kept, the entity for
    // &, and &#x41;, which is A. The blanks and line breaks inside the data element are skipped,
    // leaving aGVsbG8=, or "hello". 12:30:45 on 15 June 2010 in UTC is 1276605045000 ms.
    EXPECT_EQ(Dict({{"s", SNValue::Text("<raw> & A")},
                    {"d", SNValue::Data("hello")},
                    {"r", SNValue::Double(-2500)},
                    {"f", SNValue::Bool(false)},
                    {"i", SNValue::Integer(12)},
                    {"w", SNValue::Date(1276605045000)}}),
              v);
}

struct Damaged {
    const char* name;
    std::string body; // what stands inside <plist>
    // Only a part of the expected message; the test searches for it, so the wording around it may
    // change freely.
    const char* reason;
};

void PrintTo(const Damaged& c, std::ostream* os) {
    *os << c.body;
}

class AdNetPropertyListDamaged : public ::testing::TestWithParam<Damaged> {};

// Every refusal must do three things: return false, leave the caller's value as it was, and fill
// the error with domain, code and a message that names the cause.
TEST_P(AdNetPropertyListDamaged, IsRefusedWithItsReason) {
    // The row named Truncated is the one that gets no closing tag, so renaming it would quietly
    // turn it into a different case. Wrapping the literal in std::string makes this compare
    // characters; two char pointers would compare addresses.
    const std::string text = GetParam().name == std::string("Truncated")
                                 ? "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">" + GetParam().body
                                 : "<plist version=\"1.0\">" + GetParam().body + "</plist>\n";
    // A value no row could produce, so that a parser storing a partial result before failing is
    // noticed.
    SNValue v = SNValue::Text("before");
    SNError error;
    EXPECT_FALSE(AdNetPropertyList::Parse(text, v, &error));
    EXPECT_EQ(SNValue::Text("before"), v);
    EXPECT_EQ(AdNetPropertyList::kErrorDomain, error.domain);
    EXPECT_EQ(AdNetPropertyList::kErrorSyntax, error.code);
    EXPECT_NE(std::string::npos, error.message.find(GetParam().reason)) << error.message;
}

// Rows sit just past a limit where there is one: 9223372036854775808 is one more than the largest
// signed 64-bit integer, 30 February has the right shape but no such day, and the four bytes F0 9F
// 98 80 encode U+1F600, above U+FFFF. In DataAfterPadding, aA== is complete by itself, and what is
// refused is the text following its padding.
INSTANTIATE_TEST_SUITE_P(
    AdNet, AdNetPropertyListDamaged,
    ::testing::Values(
        Damaged{"Truncated", "<dict><key>t</key><string>abc</string>", "does not end with </plist>"},
        Damaged{"UnclosedValue", "<dict><key>t</key><string>abc</dict>", "<string> holds the element"},
        Damaged{"StrayClosingTag", "<array></dict></array>", "</dict> holds the element </array>"},
        Damaged{"Empty", "", "<plist> holds no value"},
        Damaged{"TwoValues", "<true/><false/>", "more than one value"},
        Damaged{"KeyWithoutValue", "<dict><key>a</key></dict>", "the key \"a\" has no value"},
        Damaged{"ValueWithoutKey", "<dict><string>a</string></dict>", "<string> stands where <dict> needs a <key>"},
        Damaged{"TextInArray", "<array>loose</array>", "text \"loose\" stands in <array>"},
        Damaged{"UnknownElement", "<dict><key>a</key><number>1</number></dict>", "<number> is not a property-list"},
        Damaged{"IntegerWithLetters", "<integer>12x</integer>", "<integer> holds \"12x\""},
        Damaged{"IntegerEmpty", "<integer/>", "<integer> holds \"\""},
        Damaged{"IntegerTooBig", "<integer>9223372036854775808</integer>", "beyond 64 bits"},
        Damaged{"RealWithLetters", "<real>1.5kg</real>", "<real> holds \"1.5kg\""},
        Damaged{"DataNotBase64", "<data>aGk*</data>", "<data> is not base64"},
        Damaged{"DataAfterPadding", "<data>aA==aA</data>", "<data> is not base64"},
        Damaged{"DateWithoutZone", "<date>2010-06-15T12:30:45</date>", "<date> holds"},
        Damaged{"DateOutOfRange", "<date>2010-02-30T12:30:45Z</date>", "<date> holds"},
        Damaged{"TrueWithText", "<true>yes</true>", "<true> holds \"yes\""},
        Damaged{"BeyondTheEngineText", "<string>\xF0\x9F\x98\x80</string>", "beyond U+FFFF"},
        Damaged{"ElementInKey", "<dict><key><string/></key><true/></dict>", "<key> holds the element <string>"}),
    [](const ::testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

// The two dates lie one millisecond outside the range that the Dates row above round-trips. The
// texts hold a NUL (length 4 given so that it is kept), a control character XML 1.0 forbids, a
// UTF-8 lead byte with nothing after it, and a character above U+FFFF. Most stand inside a dict or
// array, so the refusal has to come up from a nested value.
TEST(AdNetPropertyList, RefusesValuesWithoutAForm) {
    const SNValue values[] = {SNValue(), Dict({{"j", SNValue::SerializedJSON("{}")}}),
                              Array({SNValue::Text(std::string("nul\0", 4))}), Array({SNValue::Text("\x01")}),
                              Array({SNValue::Text("\xC3")}), Array({SNValue::Text("\xF0\x9F\x98\x80")}), Dict({{"\xFF", SNValue::Integer(1)}}),
                              Array({SNValue::Date(253402300800000)}), Array({SNValue::Date(-62167219200001)})};
    for (const SNValue& v : values) {
        // The output must still hold this afterwards, so text produced before the bad value was
        // met may not leak out.
        std::string text = "kept";
        SNError error;
        EXPECT_FALSE(AdNetPropertyList::WriteXML(v, text, &error));
        EXPECT_EQ("kept", text);
        EXPECT_EQ(AdNetPropertyList::kErrorUnwritable, error.code);
    }
}

TEST(AdNetPropertyList, FailedWritesLeaveTheFile) {
    TempDir dir;
    const std::string file = dir / "caches/adnet_sc";
    const SNValue record = Dict({{"t", SNValue::Text("abc")}, {"c", SNValue::Double(12.5)}});
    SNError error;
    // The test does not create the caches folder itself; the write has to succeed regardless.
    ASSERT_TRUE(AdNetPropertyList::WriteFile(dir.Path(), file, record, &error)) << error.message;
    std::string bytes;
    SNValue back;
    ASSERT_TRUE(AdNetReadFile(file, bytes));
    ASSERT_TRUE(AdNetPropertyList::Parse(bytes, back, &error));
    EXPECT_EQ(record, back);

    // The value is refused as unwritable, and the earlier file must keep its bytes, so the file
    // may not be emptied before the text is known to be good.
    EXPECT_FALSE(AdNetPropertyList::WriteFile(dir.Path(), file, Dict({{"n", SNValue()}}), &error));
    EXPECT_EQ(AdNetPropertyList::kErrorUnwritable, error.code);
    EXPECT_EQ(bytes, TempDir::Read(file));

    // The path starts with the permitted folder but its .. leads out of it, to outside beside
    // caches. That is a write error, not an unwritable value, since the record itself was stored
    // above.
    EXPECT_FALSE(AdNetPropertyList::WriteFile(dir / "caches", dir / "caches/../outside", record, &error));
    EXPECT_EQ(AdNetPropertyList::kErrorWrite, error.code);
    // This read reuses bytes, which held the first file's content for the comparison above, so it
    // has to come last.
    EXPECT_FALSE(AdNetReadFile(dir / "outside", bytes));
}

// The text does not begin with markup and its list is never closed. Parse must report it under the
// same domain and code as damaged XML, so callers need only one check.
TEST(AdNetPropertyList, OldStyleErrorsCarryTheDomain) {
    SNValue v;
    SNError error;
    EXPECT_FALSE(AdNetPropertyList::Parse("\"a\" = (1, ;", v, &error));
    EXPECT_EQ(AdNetPropertyList::kErrorDomain, error.domain);
    EXPECT_EQ(AdNetPropertyList::kErrorSyntax, error.code);
}

} // namespace ad_net_property_list_test
