/*
 * Reads literal text into a script value by recursive descent. zqxFromJASON runs one Reader over
 * the text: ReadAll calls Value, which picks a method by the next character, and Object and Array
 * call Value again for their members, one level deeper. The methods share the position iPos and
 * move it past what they read. A failure stores its reason in lpError and returns false through
 * all the callers, so iPos stays where reading stopped and becomes the offset in the message.
 */
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <js/Array.h>

#include "ZQXJSConvert.h"
#include "ZQXJSError.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"
#include "ZQXPageMem.h"
#include "ZQXTextKit.h"

// A reader for script-literal text that builds the value without running
// anything: texts come from servers and files, so evaluating them as script
// would run whatever they hold. It takes everything evaluation would have
// read as plain data: white space and comments, one trailing ';', values in
// parentheses, objects with bare, quoted or numeric keys, trailing commas
// and array holes, single- or double-quoted strings with the script escapes
// (raw line breaks inside them too), decimal, hexadecimal, octal-prefixed,
// binary and exponent numbers with a sign, NaN, Infinity, true, false, null
// and undefined.

namespace {

const int kFromJASONMaxDepth = ZQXNesting::kMostLevels;
static_assert(kFromJASONMaxDepth == 128, "the error text below quotes it");

bool IsBlank(unsigned c);
bool IsLineBreak(unsigned c);
// Non-ASCII units count as name characters unless they are white space.
bool IsIdStart(unsigned c) {
    // The upper bound of 0xFFFF keeps out the end mark that Peek returns past the text.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           (c >= 0x80 && c <= 0xFFFF && !IsBlank(c));
}
bool IsIdPart(unsigned c) {
    return IsIdStart(c) || (c >= '0' && c <= '9');
}
// Characters a bare key may hold besides name characters: the writer puts
// keys down as they are, so "{with space: 1}" must read back.
bool IsBareKeyPart(unsigned c) {
    // Blanks inside a key pass, and Key trims them at the end. The end mark from Peek fails the
    // first test, which stops the run at the end of the text.
    return c <= 0xFFFF && c != ':' && c != ',' && c != '{' && c != '}' && c != '[' && c != ']' && c != '"' &&
           c != '\'' && c != '/' && !IsLineBreak(c);
}
bool IsLineBreak(unsigned c) {
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}
bool IsBlank(unsigned c) {
    return c == ' ' || c == '\t' || c == 0x0B || c == 0x0C || c == 0xA0 || c == 0xFEFF || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 || IsLineBreak(c);
}

class Reader {
public:
    // The text is borrowed and must outlive the reader. It needs no terminator, since reads are
    // bounded by n.
    Reader(JSContext* cx, const unsigned short* p, int n) : lpCX(cx), lpText(p), iLen(n) {}

    bool ReadAll(JS::MutableHandleValue out) {
        if (!Value(out, 0)) return false;
        Skip();
        // Only one semicolon is taken: "1;;" stops at offset 2 with "text after the value".
        if (Peek() == ';') {
            ++iPos;
            Skip();
        }
        return iPos == iLen || Fail("text after the value");
    }

    const char* Error() const { return lpError; }
    int Pos() const { return iPos; }
    bool TooDeep() const { return bTooDeep; }

private:
    JSContext* lpCX;
    const unsigned short* lpText;
    int iLen;
    int iPos = 0;
    const char* lpError = "";
    bool bTooDeep = false;

    // Past the end this gives a number no 16-bit unit can have, so comparisons with characters
    // fail there without a bounds check of their own.
    unsigned Peek(int ahead = 0) const { return iPos + ahead < iLen ? lpText[iPos + ahead] : 0xFFFFFFFFu; }
    bool Fail(const char* why) {
        lpError = why;
        return false;
    }
    // The engine's exception is logged and cleared first, so a failed reading does not leave it
    // pending on the context.
    bool JSFail() {
        zqxJSReportPending(lpCX);
        return Fail("out of memory");
    }

    // White space and comments.
    bool Skip() {
        for (;;) {
            unsigned c = Peek();
            if (IsBlank(c)) {
                ++iPos;
            } else if (c == '/' && Peek(1) == '/') {
                // Stops in front of the line break, which the next turn of the loop takes as a
                // blank.
                while (iPos < iLen && !IsLineBreak(Peek()))
                    ++iPos;
            } else if (c == '/' && Peek(1) == '*') {
                iPos += 2;
                while (iPos < iLen && !(Peek() == '*' && Peek(1) == '/'))
                    ++iPos;
                if (iPos >= iLen) return Fail("unterminated comment");
                iPos += 2;
            } else {
                return true;
            }
        }
    }

    bool Value(JS::MutableHandleValue out, int depth) {
        // The outermost value has depth 0 and one at depth 129 is refused. This bounds the native
        // recursion, whatever the text holds.
        if (depth > kFromJASONMaxDepth) {
            bTooDeep = true;
            return Fail("nested deeper than 128 levels");
        }
        if (!Skip()) return false;
        unsigned c = Peek();
        if (c == '(') {
            ++iPos;
            // Parentheses add a level too, so a long run of "(" meets the same limit as nested
            // arrays.
            if (!Value(out, depth + 1) || !Skip()) return false;
            if (Peek() != ')') return Fail("')' expected");
            ++iPos;
            return true;
        }
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"' || c == '\'') return String(out);
        if (c == '+' || c == '-') return Signed(out);
        if (ZQXTextKit::IsDigit(c) || c == '.') return Number(out);
        if (IsIdStart(c)) return Word(out);
        return Fail("value expected");
    }

    bool Word(JS::MutableHandleValue out) {
        // The whole name is read before it is compared, so "nullx" is refused rather than read as
        // null. The offset reported is then the end of the name.
        std::string w = IdentifierName();
        if (w == "true")
            out.setBoolean(true);
        else if (w == "false")
            out.setBoolean(false);
        else if (w == "null")
            out.setNull();
        else if (w == "undefined")
            out.setUndefined();
        else if (w == "NaN")
            out.setDouble(std::nan(""));
        else if (w == "Infinity")
            out.setDouble(INFINITY);
        else
            return Fail("name that is not a literal");
        return true;
    }

    // An identifier's ASCII spelling (non-ASCII units make it no keyword).
    std::string IdentifierName() {
        std::string w;
        while (iPos < iLen && IsIdPart(Peek())) {
            unsigned c = Peek();
            w += c < 0x80 ? static_cast<char>(c) : '?';
            ++iPos;
        }
        return w;
    }

    bool Signed(JS::MutableHandleValue out) {
        bool negative = Peek() == '-';
        ++iPos;
        // Blanks and comments may stand between sign and number, as in "- 5". A second sign is
        // refused, since only a digit, a dot or a name may follow.
        if (!Skip()) return false;
        unsigned c = Peek();
        if (ZQXTextKit::IsDigit(c) || c == '.') {
            if (!Number(out)) return false;
        } else if (IsIdStart(c)) {
            std::string w = IdentifierName();
            if (w == "NaN")
                out.setDouble(std::nan(""));
            else if (w == "Infinity")
                out.setDouble(INFINITY);
            else
                return Fail("number expected after sign");
        } else {
            return Fail("number expected after sign");
        }
        // Negating the double keeps the sign of zero: "-0" reads as negative zero, as it does in
        // script.
        if (negative) out.setNumber(-out.toNumber());
        return true;
    }

    bool Number(JS::MutableHandleValue out) {
        double value = 0;
        unsigned c = Peek(), next = Peek(1);
        int radix = 0;
        if (c == '0' && (next == 'x' || next == 'X'))
            radix = 16;
        else if (c == '0' && (next == 'o' || next == 'O'))
            radix = 8;
        else if (c == '0' && (next == 'b' || next == 'B'))
            radix = 2;
        if (radix) {
            iPos += 2;
            int digits = 0;
            // "0x1F" goes from 1 to 1 * 16 + 15 = 31. Adding up in a double makes long digit runs
            // lose low bits instead of wrapping around.
            for (int d; (d = ZQXTextKit::HexValue(Peek())) >= 0 && d < radix; ++iPos, ++digits)
                value = value * radix + d;
            if (!digits) return Fail("digits expected");
        } else {
            // Legacy octal forms (a leading 0 before more digits) are refused:
            // they would read back as a different number.
            if (c == '0' && ZQXTextKit::IsDigit(next)) return Fail("legacy octal number");
            std::string text;
            while (ZQXTextKit::IsDigit(Peek()))
                text += static_cast<char>(lpText[iPos++]);
            if (Peek() == '.') {
                text += lpText[iPos++];
                while (ZQXTextKit::IsDigit(Peek()))
                    text += static_cast<char>(lpText[iPos++]);
            }
            // "5." and ".5" are numbers, but a dot with no digit on either side is not.
            if (text.empty() || text == ".") return Fail("digits expected");
            if (Peek() == 'e' || Peek() == 'E') {
                text += 'e';
                ++iPos;
                if (Peek() == '+' || Peek() == '-') text += static_cast<char>(lpText[iPos++]);
                // strtod would quietly ignore an exponent without digits, so "1e" and "1e+" are
                // refused before it sees them.
                if (!ZQXTextKit::IsDigit(Peek())) return Fail("exponent expected");
                while (ZQXTextKit::IsDigit(Peek()))
                    text += static_cast<char>(lpText[iPos++]);
            }
            // The text holds only characters checked above, so strtod uses all of it. A number too
            // large, such as 1e999, becomes Infinity.
            value = std::strtod(text.c_str(), nullptr);
        }
        // Refuses "12px", and also "0b12", where the binary loop stops in front of the 2.
        if (IsIdPart(Peek())) return Fail("number runs into a name");
        out.setNumber(value);
        return true;
    }

    // A string's units are the text's to size: had as a page's blocks are
    // (ZQXPageMem), one refused (counted, so the page is stopped) fails the
    // reading with its reason.
    using Units = std::vector<unsigned short, ZQXPageMem::Allocator<unsigned short>>;

    bool String(JS::MutableHandleValue out) {
        Units units;
        // The catch keeps the allocator's exception inside this method, so running out of memory
        // becomes an ordinary failed reading.
        try {
            if (!StringUnits(units)) return false;
        } catch (const std::bad_alloc&) {
            return Fail("a string that does not fit the memory limit");
        }
        JSString* s = zqxJSNewString(lpCX, units.data(), static_cast<int>(units.size()));
        if (!s) return JSFail();
        out.setString(s);
        return true;
    }

    void PutCodePoint(Units& units, uint32_t cp) {
        if (cp >= 0x10000) {
            // Splits a code point above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is
            // 0xF600, which gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            units.push_back(static_cast<unsigned short>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<unsigned short>(cp));
        }
    }

    bool Hex(int count, uint32_t& value) {
        value = 0;
        // Wants exactly count digits and stops at the first bad one. "\x41" gives 4 * 16 + 1 = 65,
        // the letter A.
        for (int i = 0; i < count; ++i, ++iPos) {
            int d = ZQXTextKit::HexValue(Peek());
            if (d < 0) return Fail("bad escape");
            value = value * 16 + static_cast<uint32_t>(d);
        }
        return true;
    }

    bool StringUnits(Units& units) {
        unsigned quote = Peek();
        ++iPos;
        for (;;) {
            if (iPos >= iLen) return Fail("unterminated string");
            unsigned c = lpText[iPos++];
            // Only the quote that opened the string closes it; the other kind is kept as text.
            if (c == quote) return true;
            if (c != '\\') {
                units.push_back(static_cast<unsigned short>(c));
                continue;
            }
            if (iPos >= iLen) return Fail("unterminated string");
            c = lpText[iPos++];
            uint32_t v = 0;
            switch (c) {
            case 'n':
                units.push_back('\n');
                break;
            case 't':
                units.push_back('\t');
                break;
            case 'r':
                units.push_back('\r');
                break;
            case 'b':
                units.push_back('\b');
                break;
            case 'f':
                units.push_back('\f');
                break;
            case 'v':
                units.push_back(0x0B);
                break;
            case 'x':
                if (!Hex(2, v)) return false;
                units.push_back(static_cast<unsigned short>(v));
                break;
            case 'u':
                if (Peek() == '{') {
                    ++iPos;
                    int digits = 0;
                    for (int d; (d = ZQXTextKit::HexValue(Peek())) >= 0; ++iPos, ++digits) {
                        v = v * 16 + static_cast<uint32_t>(d);
                        // Checked after every digit, so v cannot overflow 32 bits however many
                        // digits the braces hold. Leading zeros do no harm.
                        if (v > 0x10FFFF) return Fail("bad escape");
                    }
                    if (!digits || Peek() != '}') return Fail("bad escape");
                    ++iPos;
                } else if (!Hex(4, v)) {
                    return false;
                }
                PutCodePoint(units, v);
                break;
            case '\r':
                // A CR LF after the backslash is one line break; without this step the LF would
                // stay in the string.
                if (Peek() == '\n') ++iPos;
                break; // line continuation
            case '\n':
            case 0x2028:
            case 0x2029:
                break;
            default:
                if (c >= '0' && c <= '7') {
                    // Octal escapes: "\0" alone, or up to three digits below 256.
                    v = c - '0';
                    // "\101" gives (1 * 8 + 0) * 8 + 1 = 65. After a first digit of 4 to 7 only
                    // one more is taken, so "\477" is 39 followed by the character 7.
                    int maxDigits = c <= '3' ? 3 : 2;
                    for (int i = 1; i < maxDigits && Peek() >= '0' && Peek() <= '7'; ++i)
                        v = v * 8 + (lpText[iPos++] - '0');
                    units.push_back(static_cast<unsigned short>(v));
                } else {
                    // Any other character stands for itself, which covers the escaped quotes and
                    // the backslash.
                    units.push_back(static_cast<unsigned short>(c));
                }
            }
        }
    }

    // A quoted key, a number (named by its script text: 0x10 is "16"), or a
    // bare run of text up to the ':' with trailing blanks dropped.
    bool Key(JS::MutableHandleId id) {
        unsigned c = Peek();
        JS::RootedValue key(lpCX);
        if (c == '"' || c == '\'') {
            if (!String(&key)) return false;
        } else {
            int start = iPos;
            // Only a number with a colon after it is a numeric key. In "2 cols: 1" the number
            // reads well but "c" follows, so the position goes back to start and the bare run
            // gives "2 cols". A refused number such as "010" or "1px" also becomes a bare key, and
            // the reason it left in lpError is not used.
            if ((ZQXTextKit::IsDigit(c) || c == '.') && Number(&key) && Skip() && Peek() == ':') {
                // a numeric key
            } else {
                iPos = start;
                while (iPos < iLen && IsBareKeyPart(Peek()))
                    ++iPos;
                int end = iPos;
                while (end > start && IsBlank(lpText[end - 1]))
                    --end;
                // An empty run means the key began with a character no bare key may hold, as the
                // comma in "{,}".
                if (end == start || IsBlank(lpText[start])) return Fail("property name expected");
                JSString* s = zqxJSNewString(lpCX, lpText + start, end - start);
                if (!s) return JSFail();
                key.setString(s);
            }
        }
        if (!JS_ValueToId(lpCX, key, id)) return JSFail();
        return true;
    }

    bool Object(JS::MutableHandleValue out, int depth) {
        ++iPos;
        // The object stays rooted while its members are read, since each of them can allocate and
        // start a garbage collection.
        JS::RootedObject obj(lpCX, JS_NewPlainObject(lpCX));
        if (!obj) return JSFail();
        JS::RootedId id(lpCX);
        JS::RootedValue v(lpCX);
        for (;;) {
            if (!Skip()) return false;
            // Tested at the top of each turn, which lets both "{}" and a trailing comma through.
            if (Peek() == '}') break;
            if (!Key(&id) || !Skip()) return false;
            if (Peek() != ':') return Fail("':' expected");
            ++iPos;
            if (!Value(&v, depth + 1)) return false;
            // An own data property, whatever the name ("__proto__" included).
            if (!JS_DefinePropertyById(lpCX, obj, id, v, JSPROP_ENUMERATE)) return JSFail();
            if (!Skip()) return false;
            if (Peek() == ',') {
                ++iPos;
                continue;
            }
            if (Peek() != '}') return Fail("',' or '}' expected");
        }
        ++iPos;
        out.setObject(*obj);
        return true;
    }

    bool Array(JS::MutableHandleValue out, int depth) {
        ++iPos;
        JS::RootedObject array(lpCX, JS::NewArrayObject(lpCX, 0));
        if (!array) return JSFail();
        JS::RootedValue v(lpCX);
        uint32_t index = 0;
        for (;;) {
            if (!Skip()) return false;
            unsigned c = Peek();
            if (c == ']') break;
            // The comma after a value is taken at the end of the turn, so one met here stands for
            // a missing element. "[1,,2]" puts 1 at index 0 and 2 at index 2.
            if (c == ',') { // a hole
                ++iPos;
                ++index;
                continue;
            }
            if (!Value(&v, depth + 1)) return false;
            if (!JS_DefineElement(lpCX, array, index++, v, JSPROP_ENUMERATE)) return JSFail();
            if (!Skip()) return false;
            if (Peek() == ',') {
                ++iPos;
                continue;
            }
            if (Peek() != ']') return Fail("',' or ']' expected");
        }
        ++iPos;
        // Holes define no element, so trailing ones count only through this length: "[1,,]" has
        // length 2, while "[1,]" has length 1.
        if (!JS::SetArrayLength(lpCX, array, index)) return JSFail();
        out.setObject(*array);
        return true;
    }
};

} // namespace

// Returns 0 with the value in out, or a negative number with out undefined. The two failures
// differ for the caller: -2 leaves an exception pending on cx, while -1 has already been written
// to the log.
int zqxFromJASON(JSContext* cx, const ZQXString& text, JS::MutableHandleValue out) {
    Reader reader(cx, *text, text.Len());
    if (reader.ReadAll(out)) return 0;
    out.setUndefined();
    if (reader.TooDeep()) {
        JS_ReportErrorASCII(cx, "fromJSON: nested deeper than %d levels at offset %d: not read", kFromJASONMaxDepth,
                            reader.Pos());
        return -2;
    }
    ZQXString message("SyntaxError: ");
    message += ZQXString(reader.Error());
    message += ZQX_T(" at offset ");
    message += ZQXString(reader.Pos(), 1);
    // The offset counts 16-bit units from the start of the text, the measure needed to find the
    // line to quote.
    zqxJSReportTextError(cx, message, text, reader.Pos());
    return -1;
}
