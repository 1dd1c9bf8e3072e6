/*
 * Checks that the text writer returns the expected JSON as an optional string, and that it returns
 * nothing when the value has the wrong kind, is a date or holds bytes that are not UTF-8.
 */
#include "CJSONSerializer.h"

#include <gtest/gtest.h>

namespace {

// The text writer gives the data writer's bytes as text, and no text for
// what is not UTF-8 or not of the kind asked for.
TEST(CJSONSerializer, TextOfTheDataWritersBytes) {
    SNValue dict = SNValue::Dict();
    dict.Set("name", SNValue::Text("caf\xC3\xA9 \"x\"/"));
    dict.Set("n", SNValue::Integer(3));
    SNValue list = SNValue::Array();
    list.Append(SNValue::Bool(true));
    list.Append(SNValue());
    // With value_or a missing result shows up as a "?" mismatch instead of dereferencing an empty
    // optional.
    EXPECT_EQ("{\"name\":\"caf\xC3\xA9 \\\"x\\\"\\/\",\"n\":3}", CJSONSerializer::SerializeObject(dict).value_or("?"));
    EXPECT_EQ("{\"name\":\"caf\xC3\xA9 \\\"x\\\"\\/\",\"n\":3}", CJSONSerializer::SerializeDictionary(dict).value_or("?"));
    EXPECT_EQ("[true,null]", CJSONSerializer::SerializeArray(list).value_or("?"));

    // The calls run while this array is being filled; the loop below only looks at their results.
    struct Case {
        const char* name;
        std::optional<std::string> text;
    } refused[] = {
        {"an array asked for of a dictionary", CJSONSerializer::SerializeArray(dict)},
        {"a dictionary asked for of an array", CJSONSerializer::SerializeDictionary(list)},
        {"raw data that is no UTF-8", CJSONSerializer::SerializeObject(SNValue::Data("\xFF\xFE"))},
        {"a date", CJSONSerializer::SerializeObject(SNValue::Date(0))},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(c.text) << c.name;
    SNError error;
    // 0xC3 opens a two-byte sequence whose second byte is absent, so the data is cut short, not
    // merely foreign.
    EXPECT_FALSE(CJSONSerializer::SerializeObject(SNValue::Data("\xC3"), &error));
    EXPECT_EQ("CJSONSerializerErrorDomain", error.domain);
    // Raw data is not refused as a kind: when its bytes are valid UTF-8 it is written as a quoted
    // string.
    EXPECT_EQ("\"ok\"", CJSONSerializer::SerializeObject(SNValue::Data("ok")).value_or("?"));
}

} // namespace
