/*
 * Parses JSON text into a tree of Json values by recursive descent. Document reads one value,
 * Value picks a reader by the first character, and Array and Object call Value again for their
 * contents. All of them advance the same position in the text. The first failure stores a message
 * with line and column and returns false, which ends every caller in turn. Each value also keeps
 * the line it starts on, so code that checks the tree later can point back into the text.
 */
#include "ToolJson.h"

#include <cmath>
#include <cstdlib>

namespace zqxtool {

namespace {

// Bounds the recursion of Value, Array and Object, and so the stack they use.
const int kMaxDepth = 64;
const size_t kMaxText = 64u << 20;

class Reader {
public:
    explicit Reader(const std::string& t) : text_(t) {}

    // Anything but white space after the first value is an error, so two values in a row are
    // refused.
    bool Document(Json& out) {
        Space();
        if (!Value(out, 0)) return false;
        Space();
        if (pos_ != text_.size()) return Fail("text after the end of the description");
        return true;
    }

    std::string error;

private:
    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
    // Index of the first character of the current line, from which Fail computes a column counted
    // from 1.
    size_t lineStart_ = 0;

    // Returns false so that callers can report and leave in one statement. The place reported is
    // the current position, which is why some callers move it back first.
    bool Fail(const std::string& why) {
        error = "line " + std::to_string(line_) + ", column " + std::to_string(pos_ - lineStart_ + 1) + ": " + why;
        return false;
    }
    // The one place that counts lines. That is enough because the other readers never step over a
    // raw line break; String refuses one.
    void Space() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                lineStart_ = pos_ + 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                break;
            }
            ++pos_;
        }
    }
    // Compares just the word's own length. In "truex" the word matches, and the x is then refused
    // by whoever reads on.
    bool Word(const char* w, Json& out, Json::Kind kind, bool value) {
        const std::string word(w);
        if (text_.compare(pos_, word.size(), word) != 0) return Fail("unknown word (expected a value)");
        pos_ += word.size();
        out.kind = kind;
        out.boolean = value;
        return true;
    }
    // Expects a fresh Json, since the readers append to its text, items and members. The outermost
    // value has depth 0, so 64 further levels are allowed.
    bool Value(Json& out, int depth) {
        if (depth > kMaxDepth) return Fail("nested more than 64 deep");
        if (pos_ >= text_.size()) return Fail("the description ends where a value should be");
        out.line = line_;
        const char c = text_[pos_];
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"') {
            out.kind = Json::Kind::String;
            return String(out.text);
        }
        if (c == 't') return Word("true", out, Json::Kind::Bool, true);
        if (c == 'f') return Word("false", out, Json::Kind::Bool, false);
        if (c == 'n') return Word("null", out, Json::Kind::Null, false);
        if (c == '-' || (c >= '0' && c <= '9')) return Number(out);
        return Fail(std::string("unexpected character '") + c + "'");
    }
    // Takes every character that could belong to a number, then requires strtod to use them all.
    // "1.5e3" gives 1500, "1-2" fails because strtod stops at the minus, and "1e999" fails as
    // infinite.
    bool Number(Json& out) {
        const size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        while (pos_ < text_.size() && std::string("0123456789.eE+-").find(text_[pos_]) != std::string::npos)
            ++pos_;
        const std::string digits = text_.substr(start, pos_ - start);
        char* end = nullptr;
        const double v = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size() || !std::isfinite(v)) {
            // Moves back so that the column names the start of the number, not its end.
            pos_ = start;
            return Fail("\"" + digits + "\" is not a number");
        }
        out.kind = Json::Kind::Number;
        out.number = v;
        return true;
    }
    // Appends the unescaped text to out. Bytes outside escapes are copied unchanged, so UTF-8 text
    // passes through as it is.
    bool String(std::string& out) {
        ++pos_; // opening quote
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (c == '\n') return Fail("a string runs past the end of its line");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                // Checked before substr, which would otherwise return fewer than four characters
                // near the end of the text.
                if (pos_ + 4 > text_.size()) return Fail("a \\u escape needs four hex digits");
                const std::string hex = text_.substr(pos_, 4);
                char* end = nullptr;
                const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
                if (end != hex.c_str() + 4) return Fail("a \\u escape needs four hex digits");
                pos_ += 4;
                // Writes the code as UTF-8 in one, two or three bytes. For 00e9 the two bytes are
                // 0xC0 | 3 and 0x80 | 0x29, which is C3 A9; 20ac takes three, E2 82 AC.
                if (cp < 0x80) {
                    out += char(cp);
                } else if (cp < 0x800) {
                    out += char(0xC0 | (cp >> 6));
                    out += char(0x80 | (cp & 0x3F));
                } else {
                    out += char(0xE0 | (cp >> 12));
                    out += char(0x80 | ((cp >> 6) & 0x3F));
                    out += char(0x80 | (cp & 0x3F));
                }
                break;
            }
            default: return Fail(std::string("unknown escape \\") + e);
            }
        }
        return Fail("a string is not closed");
    }
    bool Array(Json& out, int depth) {
        out.kind = Json::Kind::Array;
        ++pos_;
        Space();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            // The item is stored first and filled in place. The nested call works on that item
            // alone, so the reference to it stays valid meanwhile.
            out.items.emplace_back();
            Space();
            if (!Value(out.items.back(), depth + 1)) return false;
            Space();
            if (pos_ >= text_.size()) return Fail("an array is not closed");
            if (text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            if (text_[pos_] != ',') return Fail("expected ',' or ']' in an array");
            // After a comma the loop needs another value, so "[1,]" is refused at the closing
            // bracket.
            ++pos_;
        }
    }
    bool Object(Json& out, int depth) {
        out.kind = Json::Kind::Object;
        ++pos_;
        Space();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            Space();
            if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a key in quotes");
            std::string key;
            const size_t keyStart = pos_;
            if (!String(key)) return false;
            // Find returns the first match, so a second value under the same key could never be
            // reached; it is refused with the column of the repeated key.
            if (out.Find(key)) {
                pos_ = keyStart;
                return Fail("key \"" + key + "\" given twice");
            }
            Space();
            if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':' after key \"" + key + "\"");
            ++pos_;
            Space();
            out.members.emplace_back(key, Json{});
            if (!Value(out.members.back().second, depth + 1)) return false;
            Space();
            if (pos_ >= text_.size()) return Fail("an object is not closed");
            if (text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            if (text_[pos_] != ',') return Fail("expected ',' or '}' in an object");
            ++pos_;
        }
    }
};

} // namespace

// Searches in the order of the text and returns null if the key is absent, as for any value
// without members. The pointer lasts only while members is unchanged.
const Json* Json::Find(const std::string& key) const {
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

bool ParseJson(const std::string& text, Json& out, std::string& error) {
    if (text.size() > kMaxText) {
        error = "the description is larger than 64 MB";
        return false;
    }
    // Clears what an earlier parse left, as the reader only appends. After a failure, out may hold
    // the part read so far.
    out = Json{};
    Reader reader(text);
    if (reader.Document(out)) return true;
    error = reader.error;
    return false;
}

// The wording fits messages such as "must be a number, not a string".
const char* KindName(Json::Kind kind) {
    switch (kind) {
    case Json::Kind::Null: return "null";
    case Json::Kind::Bool: return "true or false";
    case Json::Kind::Number: return "a number";
    case Json::Kind::String: return "a string";
    case Json::Kind::Array: return "an array";
    case Json::Kind::Object: return "an object";
    }
    return "?";
}

} // namespace zqxtool
