/*
 * Turns a value tree into JSON text by appending to one output string. SerializeObject clears that
 * string and hands it to Write, which emits scalars through SerializeNumber and SerializeString
 * and calls itself for the items of arrays and dictionaries. A kind with no JSON form ends the
 * walk: the first false goes straight back up through the levels, with the text written so far
 * still in out.
 */
#include "CJSONDataSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

const char* const CJSONDataSerializer::kErrorDomain = "CJSONSerializerErrorDomain";

bool CJSONDataSerializer::SerializeObject(const SNValue& value, std::string& out, SNError* error) {
    out.clear();
    return Write(value, out, error);
}

std::string CJSONDataSerializer::SerializeString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Where char is signed, the bytes of non-ASCII UTF-8 text are negative; without the
            // cast they would count as control characters and be escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string CJSONDataSerializer::SerializeNumber(const SNValue& number) {
    switch (number.GetKind()) {
    case SNValue::kBool: return number.GetBool() ? "true" : "false";
    case SNValue::kInteger: return std::to_string(number.GetInteger());
    default: break;
    }
    const double d = number.GetDouble();
    // No JSON form: "null" rather than text a reader (or a script) cannot take.
    if (!std::isfinite(d)) return "null";
    char text[64];
    // A float is narrowed back before printing: 0.1f widened to a double would print as
    // 0.10000000149011612 instead of 0.1.
    const auto written = number.GetKind() == SNValue::kFloat
                             ? std::to_chars(text, text + sizeof text, static_cast<float>(d))
                             : std::to_chars(text, text + sizeof text, d);
    // to_chars writes no terminating zero, so the end pointer has to give the length.
    return std::string(text, written.ptr);
}

bool CJSONDataSerializer::Write(const SNValue& value, std::string& out, SNError* error) {
    switch (value.GetKind()) {
    case SNValue::kNull: out += "null"; return true;
    case SNValue::kBool:
    case SNValue::kInteger:
    case SNValue::kDouble:
    case SNValue::kFloat: out += SerializeNumber(value); return true;
    case SNValue::kString:
    case SNValue::kData: out += SerializeString(value.GetText()); return true;
    // Goes in unescaped and unchecked, so the text must already be one complete JSON value.
    case SNValue::kJSON: out += value.GetText(); return true;
    case SNValue::kArray:
        out += '[';
        for (size_t i = 0; i < value.Items().size(); ++i) {
            if (i) out += ',';
            if (!Write(value.Items()[i], out, error)) return false;
        }
        out += ']';
        return true;
    case SNValue::kDict:
        out += '{';
        // Keys and items run in parallel: Keys()[i] names Items()[i].
        for (size_t i = 0; i < value.Keys().size(); ++i) {
            if (i) out += ',';
            out += SerializeString(value.Keys()[i]);
            out += ':';
            if (!Write(value.Items()[i], out, error)) return false;
        }
        out += '}';
        return true;
    case SNValue::kDate: break;
    }
    if (error) *error = {kErrorDomain, -1, "Cannot serialize data of type 'date'", SNValue()};
    return false;
}
