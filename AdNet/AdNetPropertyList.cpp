/*
 * Parses old-style property lists with a recursive reader over a byte scanner, and hands texts
 * that open like XML to ParseXML. Parse first turns the input into UTF-8, then tries it as one
 * complete value, and if that fails rewinds and reads it as bare pairs. Within the reader, Value
 * and Pairs call each other for nested containers, sharing the scanner's position and passing the
 * depth along.
 */
#include "AdNetPropertyList.h"
#include "SNText.h"

#include "CDataScanner.h"
#include "CJSONScanner.h"
#include "ZQXTextKit.h"

namespace {

// Bounds the recursion of Value and Pairs, so that a deeply nested text fails to parse instead of
// exhausting the stack.
const int kMaxDepth = 256;

bool IsBare(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// Lays the code unit out as two little-endian bytes for the converter: 0x00E9 becomes E9 00 and is
// appended as C3 A9. The caller reads at most four hex digits, so two bytes are enough.
void AppendUtf8(std::string& out, unsigned cp) {
    std::string units;
    units += static_cast<char>(cp & 0xFF);
    units += static_cast<char>(cp >> 8);
    out += CJSONScanner::WideToUtf8(units, 2, false);
}

class Reader : public CDataScanner {
public:
    using CDataScanner::CDataScanner;

    // White space and comments; false for a comment that never ends.
    bool Skip() {
        // Blanks and further comments may follow a comment, so the loop ends when a pass finds no
        // comment.
        for (;;) {
            SkipWhitespace();
            if (ScanCPlusPlusStyleComment(nullptr)) continue;
            const int c = ScanCStyleComment(nullptr, nullptr);
            if (c < 0) return false;
            if (c == 0) return true;
        }
    }

    bool String(std::string& out) {
        if (ScanCharacter('"')) return Quoted(out);
        // A bare string runs to the first character IsBare refuses and must not be empty, whereas
        // a quoted one may be.
        out.clear();
        while (IsBare(CurrentCharacter()))
            out += static_cast<char>(ScanCharacter());
        return !out.empty();
    }

    bool Quoted(std::string& out) {
        out.clear();
        for (;;) {
            int c = ScanCharacter();
            if (c < 0) return false;
            if (c == '"') return true;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            c = ScanCharacter();
            switch (c) {
            case -1: return false;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'U':
            case 'u': {
                unsigned cp = 0;
                for (int i = 0; i < 4 && ZQXTextKit::HexValue(CurrentCharacter()) >= 0; ++i)
                    cp = cp * 16 + static_cast<unsigned>(ZQXTextKit::HexValue(ScanCharacter()));
                AppendUtf8(out, cp);
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    // Up to three octal digits form one byte: \101 is 1, then 8, then 65, which is
                    // "A".
                    unsigned v = static_cast<unsigned>(c - '0');
                    for (int i = 0; i < 2 && CurrentCharacter() >= '0' && CurrentCharacter() <= '7'; ++i)
                        v = v * 8 + static_cast<unsigned>(ScanCharacter() - '0');
                    out += static_cast<char>(v);
                } else {
                    out += static_cast<char>(c);
                }
            }
        }
    }

    bool Value(SNValue& out, int depth) {
        if (depth > kMaxDepth || !Skip()) return false;
        if (ScanCharacter('{')) return Pairs(out, '}', depth + 1);
        if (ScanCharacter('(')) {
            out = SNValue::Array();
            for (;;) {
                if (!Skip()) return false;
                if (ScanCharacter(')')) return true;
                SNValue item;
                if (!Value(item, depth + 1)) return false;
                out.Append(item);
                if (!Skip()) return false;
                // After a comma the loop looks for ")" again, so ( a, ) is a list of one item.
                if (!ScanCharacter(',')) return ScanCharacter(')');
            }
        }
        if (ScanCharacter('<')) {
            std::string bytes;
            // Holds the first hex digit of a byte until its partner arrives; -1 means none is
            // waiting. Blanks may stand between the two, and a digit left over at ">" fails the
            // parse.
            int high = -1;
            for (;;) {
                const int c = ScanCharacter();
                if (c < 0) return false;
                if (c == '>') break;
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
                const int h = ZQXTextKit::HexValue(c);
                if (h < 0) return false;
                if (high < 0) {
                    high = h;
                } else {
                    bytes += static_cast<char>(high * 16 + h);
                    high = -1;
                }
            }
            if (high >= 0) return false;
            out = SNValue::Data(bytes);
            return true;
        }
        std::string text;
        if (!String(text)) return false;
        out = SNValue::Text(text);
        return true;
    }

    // key = value; pairs up to close (0: the end of the text). A key with
    // no value ("key";) maps to itself, as in a strings file.
    bool Pairs(SNValue& out, int close, int depth) {
        out = SNValue::Dict();
        for (;;) {
            if (!Skip()) return false;
            if (close ? ScanCharacter(static_cast<char>(close)) : IsAtEnd()) return true;
            std::string key;
            if (!String(key) || !Skip()) return false;
            SNValue value = SNValue::Text(key);
            if (ScanCharacter('=')) {
                if (!Value(value, depth)) return false;
                if (!Skip()) return false;
            }
            // The semicolon is required after the last pair too, even just before the closing
            // brace.
            if (!ScanCharacter(';')) return false;
            out.Set(key, value);
        }
    }
};

} // namespace

bool AdNetPropertyList::Parse(const std::string& bytes, SNValue& out, SNError* error) {
    std::string text = bytes;
    if (text.compare(0, 2, "\xFF\xFE") == 0) text = CJSONScanner::WideToUtf8(text.substr(2), 2, false);
    else if (text.compare(0, 2, "\xFE\xFF") == 0) text = CJSONScanner::WideToUtf8(text.substr(2), 2, true);
    else if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text = text.substr(3);
    const size_t first = text.find_first_not_of(" \t\n\r");
    // This test must precede the old-style reader, which would take the leading "<" for the start
    // of hex data.
    if (first != std::string::npos &&
        (text.compare(first, 5, "<?xml") == 0 || text.compare(first, 9, "<!DOCTYPE") == 0 ||
         text.compare(first, 6, "<plist") == 0))
        return ParseXML(text, out, error);
    Reader reader(text);
    SNValue value;
    const SNError syntax{kErrorDomain, kErrorSyntax, "The property list does not parse.", SNValue()};
    if (!reader.Skip()) {
        if (error) *error = syntax;
        return false;
    }
    const size_t start = reader.ScanLocation();
    // A text that is one value (ending there) is that value; otherwise it
    // is a strings file: pairs up to the end.
    if (reader.Value(value, 0) && reader.Skip() && reader.IsAtEnd()) {
        out = value;
        return true;
    }
    // The first attempt may have consumed part of the text: in "a" = "b"; it reads "a" as a value
    // and then finds more. The second attempt starts over from the same place; for an empty text
    // it yields an empty dictionary.
    reader.SetScanLocation(start);
    if (!reader.Pairs(value, 0, 1)) {
        if (error) *error = syntax;
        return false;
    }
    out = value;
    return true;
}
