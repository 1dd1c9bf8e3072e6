/*
 * Reads JSON by recursive descent over the byte cursor inherited from CDataScanner. SetData turns
 * wide text into UTF-8, ScanJSONObject picks a reader by the next byte, and the dictionary and
 * array readers call it again for their values. A reader notes its start and on failure goes
 * through Fail, which puts the cursor back there and fills the error. Containers ask for no error
 * from the values inside them, so the caller sees the outermost container's code. Both container
 * readers share iDepth, which must fall again on each way out once raised.
 */
#include "CJSONScanner.h"
#include "SNText.h"
#include "ZQXTextKit.h"

#include <vector>

const char* const CJSONScanner::kErrorDomain = "CJSONScannerErrorDomain";

namespace {

// Code points from UTF-16 or UTF-32 units to UTF-8; a unit that names no
// character (an unpaired surrogate, beyond U+10FFFF) becomes U+FFFD.
void CJSONScannerAppendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    // The lead byte tells the length and each further byte carries six bits: U+20AC takes the
    // three-byte form and becomes E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string CJSONScanner::WideToUtf8(const std::string& data, int unitBytes, bool bigEndian) {
    std::vector<uint32_t> units;
    // Bytes at the end that do not fill a whole unit are dropped.
    for (size_t i = 0; i + unitBytes <= data.size(); i += unitBytes) {
        uint32_t u = 0;
        for (int b = 0; b < unitBytes; ++b) {
            // Takes the most significant byte first in either order: little-endian 41 00 is read
            // as 00, then 41, giving 0x41.
            uint32_t byte = static_cast<unsigned char>(data[i + (bigEndian ? b : unitBytes - 1 - b)]);
            u = (u << 8) | byte;
        }
        units.push_back(u);
    }
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        // Only UTF-16 has surrogate pairs. D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = U+1F600,
        // and the ++i uses up the second unit. An unpaired unit goes on unchanged and is replaced
        // when it is appended.
        if (unitBytes == 2 && u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        CJSONScannerAppendUtf8(out, u);
    }
    return out;
}

namespace {

const char* Message(int code) {
    switch (code) {
    case -1: return "Could not scan dictionary. Dictionary that does not start with '{' character.";
    case -2: return "Could not scan dictionary. Failed to scan a key.";
    case -3: return "Could not scan dictionary. Key was not terminated with a ':' character.";
    case -4: return "Could not scan dictionary. Failed to scan a value.";
    case -5: return "Could not scan dictionary. Key value pairs not delimited with a ',' character.";
    case -6: return "Could not scan dictionary. Dictionary not terminated by a '}' character.";
    case -7: return "Could not scan array. Array not started by a '[' character.";
    case -8: return "Could not scan array. Could not scan a value.";
    case -9:
    case -10: return "Could not scan array. Array not terminated by a ']' character.";
    case -11: return "Could not scan string constant. String not started by a '\"' character.";
    case -12: return "Could not scan string constant. Unicode character could not be decoded.";
    case -13: return "Could not scan string constant. String not terminated by a '\"' character.";
    // Code -14 lands here, as does any code not listed above.
    default: return "Could not scan number constant.";
    }
}

} // namespace

SNError CJSONScanner::Error(int code) {
    SNError e;
    e.domain = kErrorDomain;
    e.code = code;
    e.message = Message(code);
    return e;
}

bool CJSONScanner::Fail(size_t start, int code, SNError* error) {
    iCurrent = start;
    if (error) *error = Error(code);
    return false;
}

void CJSONScanner::SetData(const std::string& data) {
    if (data.size() < 4) return CDataScanner::SetData(data);
    // JSON text starts with an ASCII character, so the places of the zero bytes tell the unit size
    // and order: 7B 00 22 00 is UTF-16 little-endian, 00 00 00 7B is UTF-32 big-endian. Any other
    // pattern is stored as it came.
    const bool z0 = data[0] == 0, z1 = data[1] == 0, z2 = data[2] == 0, z3 = data[3] == 0;
    if (!z0 && z1 && !z2 && z3) return CDataScanner::SetData(WideToUtf8(data, 2, false));
    if (!z0 && z1 && z2 && z3) return CDataScanner::SetData(WideToUtf8(data, 4, false));
    if (z0 && !z1 && z2 && !z3) return CDataScanner::SetData(WideToUtf8(data, 2, true));
    if (z0 && z1 && z2 && !z3) return CDataScanner::SetData(WideToUtf8(data, 4, true));
    CDataScanner::SetData(data);
}

bool CJSONScanner::ScanJSONObject(std::optional<SNValue>& out, SNError* error) {
    out.reset();
    SkipWhitespace();
    // A byte that fits no branch leaves out empty and still counts as success. The containers
    // decide what that means: a dictionary drops the key, an array fails.
    const int c = CurrentCharacter();
    if (c == '{' || c == '[') {
        SNValue v;
        if (!(c == '{' ? ScanJSONDictionary(v, error) : ScanJSONArray(v, error))) return false;
        out = std::move(v);
    } else if (c == '"' || c == '\'') {
        // A single quote is sent here too, where it fails with -11 instead of passing as an
        // unknown word.
        std::string text;
        if (!ScanJSONStringConstant(text, error)) return false;
        out = SNValue::Text(text);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        SNValue v;
        if (!ScanJSONNumberConstant(v, error)) return false;
        out = v;
    } else if (ScanUTF8String("true")) {
        out = SNValue::Bool(true);
    } else if (ScanUTF8String("false")) {
        out = SNValue::Bool(false);
    } else if (ScanUTF8String("null")) {
        // Fills out, so the word null stays distinct from an unknown word.
        out = SNValue();
    }
    return true;
}

bool CJSONScanner::ScanJSONDictionary(SNValue& out, SNError* error) {
    const size_t start = iCurrent;
    if (!ScanCharacter('{')) return Fail(start, -1, error);
    // Tested before iDepth rises, so this exit needs no decrement. With a limit of 512, the 513th
    // nested container is the one refused.
    if (iDepth >= kMaxDepth) return Fail(start, -4, error);
    SNValue dict = SNValue::Dict();
    ++iDepth;
    // Holds the code, 0 for none, so that each way out of the loop passes the decrement of iDepth
    // below.
    int failure = 0;
    while (CurrentCharacter() != '}') {
        SkipWhitespace();
        // Tested again after the white space, so that "{ }" is an empty dictionary and not a
        // missing key.
        if (CurrentCharacter() == '}') break;
        if (IsAtEnd()) {
            failure = -6;
            break;
        }
        std::string key;
        if (!ScanJSONStringConstant(key, nullptr)) {
            failure = -2;
            break;
        }
        SkipWhitespace();
        if (!ScanCharacter(':')) {
            failure = -3;
            break;
        }
        std::optional<SNValue> value;
        // The end of the input where a value belongs is a missing value.
        SkipWhitespace();
        // The inner error is discarded: {"a":[1 2]} fails inside the array with -9 but is reported
        // as -4, with the cursor back on the opening brace.
        if (IsAtEnd() || !ScanJSONObject(value, nullptr)) {
            failure = -4;
            break;
        }
        if (value) {
            dict.Set(key, *value);
        } else {
            // An unknown word is passed over and takes its key away.
            ScanUpToCharactersFromSet(",} \t\n\v\f\r");
            // Also undoes an earlier entry of the same name: {"a":1,"a":foo} ends up without "a".
            dict.Remove(key);
        }
        SkipWhitespace();
        if (!ScanCharacter(',')) {
            // Without a comma, a closing brace is the good case: failure stays 0 and the brace is
            // consumed after the loop.
            if (IsAtEnd()) failure = -6;
            else if (CurrentCharacter() != '}') failure = -5;
            break;
        }
        SkipWhitespace();
    }
    --iDepth;
    if (failure == 0 && !ScanCharacter('}')) failure = -6;
    if (failure) return Fail(start, failure, error);
    // Assigned only now, so a failed scan leaves the caller's value as it was.
    out = std::move(dict);
    return true;
}

bool CJSONScanner::ScanJSONArray(SNValue& out, SNError* error) {
    const size_t start = iCurrent;
    if (!ScanCharacter('[')) return Fail(start, -7, error);
    // The same limit as for dictionaries, and the same counter, so mixed nesting adds up.
    if (iDepth >= kMaxDepth) return Fail(start, -8, error);
    SNValue array = SNValue::Array();
    ++iDepth;
    int failure = 0;
    SkipWhitespace();
    while (!IsAtEnd() && CurrentCharacter() != ']') {
        std::optional<SNValue> value;
        // An unknown word cannot be stored: it fails like any bad value.
        if (!ScanJSONObject(value, nullptr) || !value) {
            failure = -8;
            break;
        }
        array.Append(*value);
        SkipWhitespace();
        if (!ScanCharacter(',')) {
            // The end of the input is left to the check after the loop: "[1" gives -10, while "[1
            // 2]" gives -9.
            if (!IsAtEnd() && CurrentCharacter() != ']') failure = -9;
            break;
        }
        SkipWhitespace();
    }
    --iDepth;
    if (failure == 0) {
        SkipWhitespace();
        if (!ScanCharacter(']')) failure = -10;
    }
    if (failure) return Fail(start, failure, error);
    out = std::move(array);
    return true;
}

bool CJSONScanner::ScanNotQuoteCharactersIntoString(std::string& out) {
    return ScanUpToCharactersFromSet("\"\\", &out);
}

bool CJSONScanner::ScanHex4(unsigned& unit) {
    // The cursor moves only after four good digits; on failure it stays, though unit may already
    // hold some of them.
    if (sData.size() - iCurrent < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        int h = ZQXTextKit::HexValue(static_cast<unsigned char>(sData[iCurrent + i]));
        if (h < 0) return false;
        unit = unit << 4 | static_cast<unsigned>(h);
    }
    iCurrent += 4;
    return true;
}

bool CJSONScanner::ScanJSONStringConstant(std::string& out, SNError* error) {
    const size_t start = iCurrent;
    SkipWhitespace();
    if (!ScanCharacter('"')) return Fail(start, -11, error);
    std::string text;
    for (;;) {
        std::string run;
        // An empty run is normal, as in "" or between two escapes, so a false answer here is no
        // error.
        if (ScanNotQuoteCharactersIntoString(run)) text += run;
        const int c = ScanCharacter();
        if (c == '"') break;
        if (c < 0) return Fail(start, -13, error); // the input ended inside the string
        const int e = ScanCharacter(); // c is the backslash
        switch (e) {
        case -1: return Fail(start, -13, error);
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': {
            unsigned unit;
            if (!ScanHex4(unit)) return Fail(start, -12, error);
            // A pair of escaped surrogates is one character; an unpaired
            // one has no UTF-8 form and reads as U+FFFD.
            const size_t mark = iCurrent;
            unsigned low;
            // The steps run in order and may consume the second escape before its value is known
            // to be unfit; mark makes that reversible.
            if (unit >= 0xD800 && unit <= 0xDBFF && ScanUTF8String("\\u") && ScanHex4(low) && low >= 0xDC00 &&
                low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
                iCurrent = mark;
            }
            CJSONScannerAppendUtf8(text, unit);
            break;
        }
        default: text += static_cast<char>(e); break; // '"', '/', '\' and any other byte as itself
        }
    }
    // text is built apart from out, so a string that fails halfway leaves out unchanged.
    out = std::move(text);
    return true;
}

bool CJSONScanner::ScanJSONNumberConstant(SNValue& out, SNError* error) {
    const size_t start = iCurrent;
    // Fails only when no number character stands at the cursor, which ScanJSONObject has already
    // ruled out by its first-byte test. The result is a double even for "7".
    if (!ScanNumber(out)) return Fail(start, -14, error);
    return true;
}
