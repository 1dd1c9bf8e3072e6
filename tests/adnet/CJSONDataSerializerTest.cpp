/*
 * Checks the JSON data writer byte for byte: a table pairs values with the exact output expected,
 * and two separate tests cover a kind that cannot be written and text that must survive a round
 * trip. Arr and Dict build nested values inline, so one table row can hold a whole tree. The round
 * trip feeds the written bytes to CJSONDeserializer, so it depends on writer and reader agreeing.
 */
#include "CJSONDataSerializer.h"
#include "CJSONDeserializer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cjson_data_serializer_test {

struct WriteCase {
    const char* name;
    SNValue value;
    std::string bytes;
};

SNValue Arr(std::initializer_list<SNValue> items) {
    SNValue a = SNValue::Array();
    for (const auto& i : items)
        a.Append(i);
    return a;
}

// Entries are set in the order listed, which KeyOrderKept relies on: z is given before a and must
// be written first.
SNValue Dict(std::initializer_list<std::pair<std::string, SNValue>> pairs) {
    SNValue d = SNValue::Dict();
    for (const auto& p : pairs)
        d.Set(p.first, p.second);
    return d;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriteCase; without it a failing case is printed as raw object bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.bytes;
}

class WriterTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriterTable, WritesExactBytes) {
    std::string out;
    SNError error;
    ASSERT_TRUE(CJSONDataSerializer::SerializeObject(GetParam().value, out, &error)) << error.message;
    EXPECT_EQ(GetParam().bytes, out);
}

// EscapeOrder catches escapes applied twice: a quote must gain one backslash, and escaping
// backslashes after quotes would double it.
INSTANTIATE_TEST_SUITE_P(
    JSON, WriterTable,
    ::testing::Values(
        WriteCase{"EmptyDict", SNValue::Dict(), "{}"}, WriteCase{"EmptyArray", SNValue::Array(), "[]"},
        WriteCase{"Null", SNValue(), "null"}, WriteCase{"BoolYes", SNValue::Bool(true), "true"},
        WriteCase{"BoolNo", SNValue::Bool(false), "false"}, WriteCase{"IntegerOne", SNValue::Integer(1), "1"},
        WriteCase{"NegativeInteger", SNValue::Integer(-42), "-42"},
        WriteCase{"IntegralDouble", SNValue::Double(3), "3"},
        WriteCase{"Double", SNValue::Double(0.1), "0.1"},
        WriteCase{"FloatColour", SNValue::Float(0.443f), "0.443"},
        WriteCase{"NotANumber", SNValue::Double(std::nan("")), "null"},
        WriteCase{"SlashAndQuote", SNValue::Text("a/b\"c"), "\"a\\/b\\\"c\""},
        WriteCase{"EscapeOrder", SNValue::Text("\\\"/\b\f\n\r\t"), "\"\\\\\\\"\\/\\b\\f\\n\\r\\t\""},
        WriteCase{"ControlCharacters", SNValue::Text(std::string("a\x01\x1f", 3) + std::string(1, '\0')),
                  "\"a\\u0001\\u001f\\u0000\""},
        WriteCase{"NonAsciiAsIs", SNValue::Text("caf\xC3\xA9"), "\"caf\xC3\xA9\""},
        WriteCase{"DataAsString", SNValue::Data("x\ny"), "\"x\\ny\""},
        WriteCase{"KeyOrderKept",
                  Dict({{"z", SNValue::Integer(1)}, {"a", Arr({SNValue::Bool(true), SNValue()})}}),
                  "{\"z\":1,\"a\":[true,null]}"},
        WriteCase{"SerializedJSONVerbatim",
                  Arr({SNValue::Integer(1), SNValue::SerializedJSON("[ 2 , \"x\" ]")}), "[1,[ 2 , \"x\" ]]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JSONWriter, DateCannotBeWritten) {
    std::string out;
    SNError error;
    // The date sits inside an array, so this also shows that a failing element fails the whole
    // call.
    EXPECT_FALSE(CJSONDataSerializer::SerializeObject(Arr({SNValue::Date(0)}), out, &error));
    EXPECT_EQ("Cannot serialize data of type 'date'", error.message);
    EXPECT_EQ(CJSONDataSerializer::kErrorDomain, error.domain);
}

TEST(JSONWriter, ControlCharactersReadBack) {
    // The explicit length 15 keeps the NUL and what follows it; a plain literal would end at
    // "nul".
    SNValue text = SNValue::Text(std::string("tab\t nul\0 bell\x07", 15));
    std::string out;
    ASSERT_TRUE(CJSONDataSerializer::SerializeObject(text, out));
    auto back = CJSONDeserializer::Deserialize(out, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(text.GetText(), back->GetText());
}

} // namespace cjson_data_serializer_test
