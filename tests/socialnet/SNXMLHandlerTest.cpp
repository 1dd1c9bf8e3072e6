/*
 * Checks the tree of values that the handler builds from an XML answer, and the reasons it gives
 * for answers it refuses. Show turns a tree into one line, so that a table row can state the whole
 * expected result as a string. Parse returns 0 or -1, and after -1 the reason is read from
 * ParseError. Further tests look up, remove and add keys in a very wide dictionary and stop a
 * parse through a flag.
 */
#include "SNXMLHandler.h"

#include <gtest/gtest.h>

namespace {

// A compact text of a value: null, "text", [a,b], {k:v}.
std::string Show(const SNValue& v) {
    switch (v.GetKind()) {
    case SNValue::kNull:
        return "null";
    case SNValue::kString:
        return "\"" + v.GetText() + "\"";
    case SNValue::kArray: {
        std::string out = "[";
        for (size_t i = 0; i < v.Items().size(); ++i)
            out += (i ? "," : "") + Show(v.Items()[i]);
        return out + "]";
    }
    case SNValue::kDict: {
        std::string out = "{";
        // Keys and items run in parallel: the value of key i is item i.
        for (size_t i = 0; i < v.Keys().size(); ++i)
            out += (i ? "," : "") + v.Keys()[i] + ":" + Show(v.Items()[i]);
        return out + "}";
    }
    default:
        return "?"; // the XML reader makes no other kind
    }
}

struct Mapping {
    const char* name;
    const char* xml;
    const char* root;
    const char* shown;
};

// An element marked list="true" becomes an array. Its children with elements of their own lose
// their name, so a user becomes {uid:"42",...}, while a child with only text keeps it:
// <uid>1</uid> gives {uid:"1"}. An empty element is null, and whitespace around elements is
// dropped. A repeated name keeps its first place but takes the last value, so a, b, a gives
// {a:"2",b:null}.
const Mapping kMappings[] = {
    {"ListOfRecords",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<users_getInfo_response list=\"true\">\n"
     "  <user><uid>42</uid><name>Ann &amp; Bo</name></user>\n  "
     "<user><uid>7</uid></user>\n</users_getInfo_response>",
     "users_getInfo_response", "[{uid:\"42\",name:\"Ann & Bo\"},{uid:\"7\"}]"},
    {"ListOfThree", "<r list=\"true\"><a><x>1</x></a><a/><a><x>3</x></a></r>", "r",
     "[{x:\"1\"},null,{x:\"3\"}]"},
    {"ListOfTexts", "<r list=\"true\"><uid>1</uid><uid>2</uid></r>", "r", "[{uid:\"1\"},{uid:\"2\"}]"},
    {"WhitespaceIsEmpty", "<r>  \n\t\r </r>", "r", "null"},
    {"LaterChildOfTheSameNameWins", "<r><a>1</a><b/><a>2</a></r>", "r", "{a:\"2\",b:null}"},
    {"TextRoot", "<auth_createToken_response>3e4a22bb</auth_createToken_response>",
     "auth_createToken_response", "\"3e4a22bb\""},
    {"NestedList", "<r><friends list=\"true\"><uid>5</uid></friends><n>x</n></r>", "r",
     "{friends:[{uid:\"5\"}],n:\"x\"}"},
    {"ListAttributeOtherThanTrue", "<r list=\"yes\"><a>1</a></r>", "r", "{a:\"1\"}"},
    {"ErrorResponse",
     "<error_response><error_code>102</error_code><error_msg>Session key invalid</error_msg>"
     "<request_args "
     "list=\"true\"><arg><key>method</key><value>x</value></arg></request_args></error_response>",
     "error_response",
     "{error_code:\"102\",error_msg:\"Session key invalid\",request_args:[{key:\"method\",value:\"x\"}]}"},
};

class XMLMapping : public ::testing::TestWithParam<Mapping> {};

} // namespace

TEST_P(XMLMapping, GivesTheValueTree) {
    SNXMLHandler h;
    std::string xml = GetParam().xml;
    ASSERT_EQ(h.Parse(xml.data(), xml.size()), 0) << h.ParseError();
    EXPECT_EQ(h.RootName(), GetParam().root);
    EXPECT_EQ(Show(h.RootObject()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Answers, XMLMapping, ::testing::ValuesIn(kMappings),
                         [](const ::testing::TestParamInfo<Mapping>& i) {
                             return std::string(i.param.name);
                         });

TEST(XMLAnswerErrors, MalformedOrDeclaringAnswersFailWithAReason) {
    struct Case {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<r><a></r>", "mismatched tag"},
        {"", "no element found"},
        {"<r>", "no element found"},
        // Entities are never declared: no expansion bomb, no outside file.
        {"<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>",
         "document type declarations are not accepted"},
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
         "document type declarations are not accepted"},
        {"<r>&undeclared;</r>", "undefined entity"},
        {nullptr, "answer nested too deeply"},
    };
    std::string deep;
    // The loop includes kMaxDepth, so the text opens one element more than that. None is closed,
    // so the depth reason also shows that the limit acts before the end of the text is reached.
    for (size_t i = 0; i <= SNXMLHandler::kMaxDepth; ++i)
        deep += "<a>";
    for (const Case& c : cases) {
        // The null row stands for the deep text, which is built at run time.
        std::string xml = c.xml ? c.xml : deep;
        // Cut to 80 characters, as the deep text would flood the output of a failure.
        SCOPED_TRACE(xml.substr(0, 80));
        SNXMLHandler h;
        EXPECT_EQ(h.Parse(xml.data(), xml.size()), -1);
        // The expected words may stand anywhere in the reason.
        EXPECT_NE(h.ParseError().find(c.reason), std::string::npos) << h.ParseError();
    }
}

// A dictionary of many distinct keys keeps them in order and finds each,
// a repeated key replaces its value in place and Remove closes the gap.
// (Finding a key went through every key before it: an answer of 100,000
// distinct elements took seconds.)
TEST(XMLAnswerWide, ManyDistinctKeysKeepTheirOrderAndAreFound) {
    const int n = 20000;
    std::string xml = "<r>";
    for (int i = 0; i < n; ++i)
        xml += "<k" + std::to_string(i) + ">" + std::to_string(i) + "</k" + std::to_string(i) + ">";
    // Repeats a key already in the dictionary, so the number of keys must stay at n and k7 must
    // stay at index 7 with the new text.
    xml += "<k7>again</k7></r>";
    SNXMLHandler h;
    ASSERT_EQ(h.Parse(xml.data(), xml.size()), 0) << h.ParseError();
    SNValue root = h.TakeRootObject();
    ASSERT_EQ(root.Keys().size(), static_cast<size_t>(n));
    EXPECT_EQ(root.Keys()[n - 1], "k" + std::to_string(n - 1));
    EXPECT_EQ(root.Get("k19999")->GetText(), "19999");
    EXPECT_EQ(root.Get("k7")->GetText(), "again");
    EXPECT_EQ(root.Keys()[7], "k7");
    EXPECT_EQ(root.Get("k20000"), nullptr);
    root.Remove("k3");
    EXPECT_EQ(root.Get("k3"), nullptr);
    // Every key after k3 has moved down by one, k19999 from index 19999 to 19998, and the lookups
    // by name below must follow that shift.
    EXPECT_EQ(root.Keys()[3], "k4");
    EXPECT_EQ(root.Get("k4")->GetText(), "4");
    EXPECT_EQ(root.Get("k19999")->GetText(), "19999");
    // A key that was removed counts as new, so it goes to the end and not back to index 3.
    root.Set("k3", SNValue::Text("back"));
    EXPECT_EQ(root.Keys().back(), "k3");
}

// A raised stop flag ends a running parse at the next element.
TEST(XMLAnswerWide, StopFlagEndsTheParse) {
    // The handler is given the address once and sees each later change, so the flag must outlive
    // its use; declared before the handler, it is destroyed after it.
    std::atomic<bool> stop{true};
    SNXMLHandler h;
    h.SetStopFlag(&stop);
    // An empty element tag's end comes after its start stopped the parser.
    for (const std::string xml : {"<r><a>1</a></r>", "<r/>", "<r><a/></r>"}) {
        SCOPED_TRACE(xml);
        stop = true;
        EXPECT_EQ(h.Parse(xml.data(), xml.size()), -1);
        EXPECT_EQ(h.ParseError(), "reading stopped");
        stop = false;
        // The same handler reads the same text after a stopped parse, so nothing of the broken run
        // may remain in it.
        EXPECT_EQ(h.Parse(xml.data(), xml.size()), 0);
    }
}
