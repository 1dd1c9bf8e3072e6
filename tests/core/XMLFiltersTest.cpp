// The text filters of the XML reader: prolog split, entities, blanks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "XMLTestText.h"
#include "ZQXXML.h"

namespace {

struct PrologCase {
    const char* sName;
    std::string sSource;
    std::string sBody;
    std::string sDeclaration; // "-" when none is found
    std::string sDocType;     // "-" when none is found
};

class PrologTest : public testing::TestWithParam<PrologCase> {};

TEST_P(PrologTest, SplitsDeclarationDocTypeAndBody) {
    const PrologCase& c = GetParam();
    ZQXString body, decl(Z("-")), doctype(Z("-"));
    zqxXMLProlog(Z(c.sSource), body, decl, doctype);
    EXPECT_EQ(Escaped(body), c.sBody);
    EXPECT_EQ(Escaped(decl), c.sDeclaration);
    EXPECT_EQ(Escaped(doctype), c.sDocType);
}

INSTANTIATE_TEST_SUITE_P(
    Xml, PrologTest,
    testing::Values(PrologCase{"Empty", "", "", "-", "-"}, PrologCase{"NoTag", "just text", "", "-", "-"},
                    PrologCase{"TextBeforeFirstTagDropped", "\xEF\xBB\xBF\n junk<a/>", "<a/>", "-", "-"},
                    PrologCase{"Declaration", "<?xml version=\"1.0\"?>\n<a/>\n", "<a/>\\n",
                               "<?xml version=\"1.0\"?>", "-"},
                    PrologCase{"DeclarationUpperX", "<?XML?><a/>", "<a/>", "<?XML?>", "-"},
                    PrologCase{"DeclarationOnlyAtFirstTag", "<a/><?xml?>", "<a/><?xml?>", "-", "-"},
                    PrologCase{"UnclosedDeclarationTakesRest", "<?xml version", "", "<?xml version", "-"},
                    PrologCase{"LineEnds", "<a>1\r\n2\r3\n\r4</a>", "<a>1\\n2\\n3\\n\\n4</a>", "-", "-"},
                    PrologCase{"CrCrLf", "<a>\r\r\n</a>", "<a>\\n\\n</a>", "-", "-"},
                    PrologCase{"BracketRuns", "<a>1<<2<<<3<<<<4<<<<<5</a>",
                               "<a>1&lt;2&lt;&lt;3&lt;&lt;<4&lt;&lt;&lt;5</a>", "-", "-"},
                    PrologCase{"CloseBracketRuns", "<a>1>>2>>>3</a>>", "<a>1&gt;2&gt;&gt;3</a&gt;", "-", "-"},
                    PrologCase{"DocType", "<?xml?>\n<!DOCTYPE a SYSTEM \"a.dtd\">\n<a/>", "<a/>", "<?xml?>",
                               "<!DOCTYPE a SYSTEM \"a.dtd\">"},
                    PrologCase{"DocTypeInternalSubset", "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", "<a/>", "-",
                               "<!DOCTYPE a [<!ENTITY e \"x\">]>"},
                    PrologCase{"DocTypeAfterCommentsAndPis", "<!-- c --> <?pi x?>\n<!DOCTYPE d><a/>", "<a/>",
                               "-", "<!DOCTYPE d>"},
                    PrologCase{"UnclosedDocTypeTakesRest", "<!DOCTYPE a [ x", "", "-", "<!DOCTYPE a [ x"},
                    // A DOCTYPE is taken off only before the first element, outside
                    // comments and CDATA; anywhere else the ordinary rules read it.
                    PrologCase{"DocTypeInsideComment", "<!-- <!DOCTYPE x> --><a/>",
                               "<!-- <!DOCTYPE x> --><a/>", "-", "-"},
                    PrologCase{"DocTypeAfterElement", "<a/><!DOCTYPE x>", "<a/><!DOCTYPE x>", "-", "-"},
                    PrologCase{"DocTypeDeepInCdata", "<a><![CDATA[<!DOCTYPE x>]]></a>",
                               "<a><![CDATA[<!DOCTYPE x>]]></a>", "-", "-"},
                    PrologCase{"DocTypeAfterText", "<!-- c -->t<!DOCTYPE x><a/>",
                               "<!-- c -->t<!DOCTYPE x><a/>", "-", "-"},
                    PrologCase{"DocTypeAfterUnclosedComment", "<!-- <!DOCTYPE x>", "<!-- <!DOCTYPE x>", "-",
                               "-"}),
    [](const testing::TestParamInfo<PrologCase>& info) { return std::string(info.param.sName); });

TEST(XmlProlog, ReadsUpToTheFirstZeroUnit) {
    const unsigned short units[] = {'<', 'a', '/', '>', 0, '<', 'b', '/', '>'};
    ZQXString src;
    src.FromText16(units, 9);
    ZQXString body, decl, doctype;
    zqxXMLProlog(src, body, decl, doctype);
    EXPECT_EQ(Escaped(body), "<a/>");
}

struct FilterCase {
    std::string sIn;
    std::string sOut;
};

class EntityTest : public testing::TestWithParam<FilterCase> {};

TEST_P(EntityTest, Decodes) {
    ZQXString s = Z(GetParam().sIn);
    zqxXMLEntity(s);
    EXPECT_EQ(Escaped(s), GetParam().sOut) << GetParam().sIn;
}

INSTANTIATE_TEST_SUITE_P(
    Xml, EntityTest,
    testing::Values(FilterCase{"", ""}, FilterCase{"plain", "plain"},
                    FilterCase{"&lt;&gt;&quot;&apos;&amp;&nbsp;", "<>\"'& "},
                    // Order of the passes: &amp; runs after &lt; but before &nbsp; and
                    // the character references.
                    FilterCase{"&amp;lt;", "&lt;"}, FilterCase{"&amp;nbsp;", " "},
                    FilterCase{"&amp;amp;", "&amp;"}, FilterCase{"&amp;#65;", "A"},
                    // A decoded '&' starts the next search: it can open a reference...
                    FilterCase{"&#38;#65;", "A"},
                    // ...but the named entities have already run.
                    FilterCase{"&#38;lt;", "&lt;"}, FilterCase{"&#65;&#x41;&#X41;", "AAA"},
                    FilterCase{"&#0097;&#x00e9;", "a\\u00E9"}, FilterCase{"a&#;b", "ab"},
                    FilterCase{"a&#x;b", "ab"}, FilterCase{"a&#0;b", "ab"},
                    FilterCase{"&#0000000065;", "A"}, // 10 units: still converted
                    // More than 10 units stays as written and decoding goes on after it.
                    FilterCase{"&#00000000065;&#66;", "&#00000000065;B"},
                    FilterCase{"&#12345678901234567890;x&#67;", "&#12345678901234567890;xC"},
                    // Without a ';' the numeric pass stops; named entities are done.
                    FilterCase{"&#66;&#65 &lt;", "B&#65 <"}, FilterCase{"&#zz;", ""},
                    FilterCase{"&&#35;", "&#"}, FilterCase{"&lt", "&lt"}, FilterCase{"&LT;", "&LT;"},
                    // Plain text between references moves intact.
                    FilterCase{"ab&#65;cd&ef&#x42;gh&amp;ij", "abAcd&efBgh&ij"}),
    [](const testing::TestParamInfo<FilterCase>& info) { return "Case" + std::to_string(info.index); });

// The named entities decode as six whole passes one after the other would:
// random texts made of their pieces (no "#", so no character reference)
// against those passes written out plainly.
TEST(XmlEntity, NamedEntitiesDecodeAsSequentialPasses) {
    const std::pair<std::string, std::string> passes[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                          {"&apos;", "'"}, {"&amp;", "&"}, {"&nbsp;", " "}};
    const char* pieces[] = {"&", "&", "amp;", "lt;", "gt;", "quot;", "apos;", "nbsp;", "l", "a", ";", " "};
    std::mt19937 rng(76);
    for (int round = 0; round < 20000; ++round) {
        std::string in;
        for (int n = static_cast<int>(rng() % 10); n > 0; --n)
            in += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        std::string want = in;
        for (const auto& pass : passes) {
            std::string out;
            for (size_t i = 0; i < want.size();) {
                if (want.compare(i, pass.first.size(), pass.first) == 0) {
                    out += pass.second;
                    i += pass.first.size();
                } else {
                    out += want[i++];
                }
            }
            want = out;
        }
        ZQXString s = Z(in);
        zqxXMLEntity(s);
        ASSERT_EQ(Escaped(s), want) << in;
    }
}

// Characters beyond the BMP become the surrogate pair of the engine's UTF-16
// text; values that are no character (0, surrogates, above U+10FFFF, or
// beyond 32 bits, which must not wrap into range) are removed.
INSTANTIATE_TEST_SUITE_P(
    XmlBeyondBmp, EntityTest,
    testing::Values(FilterCase{"&#x1F600;", "\\uD83D\\uDE00"}, FilterCase{"&#128512;", "\\uD83D\\uDE00"},
                    FilterCase{"a&#x10000;b", "a\\uD800\\uDC00b"}, FilterCase{"&#65601;", "\\uD800\\uDC41"},
                    FilterCase{"&#xFFFF;", "\\uFFFF"}, FilterCase{"&#x10FFFF;", "\\uDBFF\\uDFFF"},
                    FilterCase{"&#1114111;&#66;", "\\uDBFF\\uDFFFB"}, FilterCase{"a&#x110000;b", "ab"},
                    FilterCase{"a&#1114112;b", "ab"}, FilterCase{"a&#xD7FF;b", "a\\uD7FFb"},
                    FilterCase{"a&#xD800;b", "ab"}, FilterCase{"a&#xDBFF;&#56320;b", "ab"},
                    FilterCase{"a&#xDFFF;b", "ab"}, FilterCase{"a&#xE000;b", "a\\uE000b"},
                    FilterCase{"a&#x0;b", "ab"}, FilterCase{"a&#4294967361;b", "ab"},
                    FilterCase{"a&#x100000041;b", "ab"}, FilterCase{"a&#x0001F600;b", "a\\uD83D\\uDE00b"},
                    FilterCase{"&#38;#x1F600;", "\\uD83D\\uDE00"}),
    [](const testing::TestParamInfo<FilterCase>& info) { return "Case" + std::to_string(info.index); });

TEST(XmlFilters, NormalizeTurnsLineFeedsAndTabsIntoSpaces) {
    ZQXString s = Z("a\nb\tc\rd  e");
    zqxXMLNormalize(s);
    EXPECT_EQ(Escaped(s), "a b c\\rd  e");
}

TEST(XmlFilters, StripRemovesLineFeedsTabsAndSpaces) {
    ZQXString s = Z(" a\nb\tc\rd  e ");
    zqxXMLStrip(s);
    EXPECT_EQ(Escaped(s), "abc\\rde");
}

} // namespace
