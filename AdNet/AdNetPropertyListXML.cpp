// The XML form of the ad client's property lists: read over the engine's XML
// tree, written as text, saved whole through the folder guard.
#include "AdNetPropertyList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ZQXFolderGuard.h"
#include "ZQXShellText.h"
#include "ZQXXML.h"

const char* const AdNetPropertyList::kErrorDomain = "AdNetPropertyListErrorDomain";

namespace {

// Reading and writing share this limit, so the writer produces no nesting that the reader would
// refuse.
const int kAdNetPropertyListXMLMaxDepth = 256;

// Returns false in every case, so a caller can report and leave in one statement; a null error
// just drops the details.
bool Fail(SNError* error, int code, const std::string& message) {
    if (error) {
        error->domain = AdNetPropertyList::kErrorDomain;
        error->code = code;
        error->message = message;
        error->extra = SNValue();
    }
    return false;
}

bool Bad(SNError* error, const std::string& what) {
    return Fail(error, AdNetPropertyList::kErrorSyntax, "The property list does not parse: " + what + ".");
}

// ---- dates: "YYYY-MM-DDTHH:MM:SS[.fff]Z", UTC ----

int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Counts days from 1970-01-01 in the Gregorian calendar, with years that begin in March so
    // that the leap day comes last. January and February therefore belong to the year before:
    // 1970-01-01 is handled as year 1969, month index 10.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 from a negative year makes the division
    // round down, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153 * month + 2) / 5 is the number of days before a month counted from March: April, index
    // 1, gives 31. For 1970-01-01 doy is 306, doe is 135080, and 4 * 146097 + 135080 - 719468 is
    // 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and 400-year eras.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // spill into the next year. Day 0 has doe 135080, which gives 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Turns the index counted from March back into a calendar month: 0 is March, 9 is December, 10
    // is January. The line below then moves January and February into the following year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Reads exactly n decimal digits; signs and blanks are refused, and a field running past the end
// of the string fails before a character is touched.
bool Digits(const std::string& s, size_t at, size_t n, int& out) {
    out = 0;
    if (at + n > s.size()) return false;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool ParseDate(const std::string& s, int64_t& ms) {
    int y, mo, d, h, mi, sec;
    // The length test stands before the first direct index, so the separators can be read without
    // further checks. Twenty characters is the shortest full form, with no fraction.
    if (!Digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) ||
        s[16] != ':' || !Digits(s, 17, 2, sec))
        return false;
    size_t at = 19;
    int frac = 0;
    if (s[at] == '.') {
        // Each digit is worth a tenth of the one before: ".5" is 500 ms and ".1239" is 123 ms,
        // since the scale has reached 0 by the fourth digit. A scale still at 100 means that no
        // digit followed the point.
        int scale = 100;
        for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, scale /= 10)
            frac += (s[at] - '0') * scale;
        if (scale == 100) return false;
    }
    if (at + 1 != s.size() || s[at] != 'Z') return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Second 60 is accepted for leap seconds and simply added, so 23:59:60 becomes midnight of the
    // next day.
    if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || sec > 60) return false;
    // The table allows 29 days in February; this checks the year by measuring February from its
    // first day to the first of March.
    if (mo == 2 && d == 29 && DaysFromCivil(y, 3, 1) - DaysFromCivil(y, 2, 1) != 29) return false;
    ms = ((DaysFromCivil(y, mo, d) * 24 + h) * 60 + mi) * 60000 + int64_t(sec) * 1000 + frac;
    return true;
}

std::string FormatDate(int64_t ms) {
    int64_t days = ms / 86400000, rest = ms % 86400000;
    // C++ division rounds toward zero, so times before 1970 leave a negative rest. For -1 ms the
    // day becomes -1 and the rest 86399999, which prints as 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    const int sec = static_cast<int>(rest / 1000), frac = static_cast<int>(rest % 1000);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(y), m, d, sec / 3600,
                  sec / 60 % 60, sec % 60);
    std::string out = buf;
    if (frac) {
        std::snprintf(buf, sizeof buf, ".%03d", frac);
        out += buf;
        // Shortens ".500" to ".5". The fraction is not zero here, so a nonzero digit stops the
        // loop before it reaches the point.
        while (out.back() == '0')
            out.pop_back();
    }
    return out + "Z";
}

// ---- base64 ----

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Encode64(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // A short last group is filled up with zero bits; n bytes yield n + 1 characters and "="
        // fills the rest, so the single byte "M" becomes "TQ==".
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kBase64[v >> (18 - 6 * k) & 63] : '=';
    }
    return out;
}

// Blanks are skipped; padding is optional but nothing follows it.
bool Decode64(const std::string& text, std::string& out) {
    // Only the low "bits" bits of v are still waiting to be written. Older ones are shifted out at
    // the top, which is harmless for an unsigned value.
    uint32_t v = 0;
    int bits = 0, pad = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '=') {
            ++pad;
            continue;
        }
        // A zero byte has to be ruled out first, because strchr would match it with the alphabet's
        // terminator.
        const char* at = c ? std::strchr(kBase64, c) : nullptr;
        if (!at || pad) return false;
        v = v << 6 | static_cast<uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(v >> bits & 0xFF);
        }
    }
    // Six bits left over mean a lone last character, too little for a byte. Two or three
    // characters in the last group leave 4 or 2 bits, which are dropped.
    return bits < 6 && pad <= 2;
}

// ---- reading ----

bool Is(ZQXXMLNode* n, const char* name) {
    return n->iType == ZQXXML_ELEMENT && n->sName == ZQXString(name);
}

// The text of a leaf element (its text and CDATA runs); false when it holds
// an element.
bool LeafText(ZQXXMLNode* e, std::string& out, SNError* error) {
    out.clear();
    for (ZQXXMLNode* c = e->GetChild(); c; c = c->GetNextNode()) {
        if (c->iType == ZQXXML_TEXT || c->iType == ZQXXML_CDATA)
            out += ZQXToUtf8(c->sName);
        else if (c->iType == ZQXXML_ELEMENT)
            return Bad(error,
                       "<" + ZQXToUtf8(e->sName) + "> holds the element <" + ZQXToUtf8(c->sName) + ">");
    }
    return true;
}

// The next element among a container's children from c on; text there is an
// error, blanks, comments and instructions are passed over.
bool NextElement(ZQXXMLNode*& c, const char* container, SNError* error) {
    // True with c null means that the children ran out without an error, so callers must test c as
    // well as the result. Otherwise c rests on the element found, and the caller has to step past
    // it before the next call.
    for (; c; c = c->GetNextNode()) {
        if (c->iType == ZQXXML_ELEMENT) return true;
        const std::string text =
            c->iType == ZQXXML_TEXT || c->iType == ZQXXML_CDATA ? ZQXToUtf8(c->sName) : "";
        if (text.find_first_not_of(" \t\n\r") != std::string::npos)
            return Bad(error, "text \"" + text + "\" stands in " + container);
    }
    return true;
}

// Reads one element into out, calling itself for the members of a container. On failure out may
// hold a partly filled container, which is why ParseXML passes a local value.
bool ReadValue(ZQXXMLNode* e, SNValue& out, int depth, SNError* error) {
    if (depth > kAdNetPropertyListXMLMaxDepth) return Bad(error, "it nests too deeply");
    const std::string name = ZQXToUtf8(e->sName);
    if (name == "dict" || name == "array") {
        const bool dict = name == "dict";
        out = dict ? SNValue::Dict() : SNValue::Array();
        const std::string where = "<" + name + ">";
        ZQXXMLNode* c = e->GetChild();
        // Each round takes one element from an array, but two from a dict: a key, then its value.
        for (;;) {
            if (!NextElement(c, where.c_str(), error)) return false;
            if (!c) return true;
            std::string key;
            if (dict) {
                if (!Is(c, "key"))
                    return Bad(error, "<" + ZQXToUtf8(c->sName) + "> stands where <dict> needs a <key>");
                if (!LeafText(c, key, error)) return false;
                c = c->GetNextNode();
                if (!NextElement(c, where.c_str(), error)) return false;
                if (!c) return Bad(error, "the key \"" + key + "\" has no value");
            }
            SNValue item;
            if (!ReadValue(c, item, depth + 1, error)) return false;
            if (dict) out.Set(key, item);
            else out.Append(item);
            c = c->GetNextNode();
        }
    }
    if (name == "true" || name == "false") {
        if (e->GetChild()) {
            std::string text;
            if (!LeafText(e, text, error)) return false;
            if (!text.empty()) return Bad(error, "<" + name + "> holds \"" + text + "\"");
        }
        out = SNValue::Bool(name == "true");
        return true;
    }
    std::string text;
    if (!LeafText(e, text, error)) return false;
    if (name == "string") {
        out = SNValue::Text(text);
        return true;
    }
    const std::string bad = "<" + name + "> holds \"" + text + "\"";
    if (name == "integer") {
        // Skips one optional sign. For an empty text, text[0] is the terminating zero, so at and
        // the size are both 0 and the next test refuses it. That test also bars the blanks and
        // trailing letters strtoll would put up with.
        size_t at = text[0] == '-' || text[0] == '+';
        if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos) return Bad(error, bad);
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // make a good number fail.
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (errno == ERANGE) return Bad(error, bad + ", beyond 64 bits");
        out = SNValue::Integer(v);
        return true;
    }
    if (name == "real") {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod skips leading blanks, hence the search for them; the end pointer must reach the
        // end of the text, which refuses "1.5x". The spellings FormatReal uses for infinities and
        // NaN are ones strtod reads.
        if (text.empty() || text.find_first_of(" \t\n\r") != std::string::npos || end != text.c_str() + text.size())
            return Bad(error, bad);
        out = SNValue::Double(v);
        return true;
    }
    if (name == "data") {
        std::string bytes;
        if (!Decode64(text, bytes)) return Bad(error, "<data> is not base64");
        out = SNValue::Data(bytes);
        return true;
    }
    if (name == "date") {
        int64_t ms = 0;
        if (!ParseDate(text, ms)) return Bad(error, bad);
        out = SNValue::Date(ms);
        return true;
    }
    return Bad(error, "<" + name + "> is not a property-list element");
}

// ---- writing ----

// Characters XML cannot carry, characters beyond U+FFFF (the engine's text
// is 16-bit) and text that is not UTF-8 have no form.
bool Writable(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        // Gives the number of continuation bytes the lead byte calls for; 9 marks a byte that
        // cannot start a character here, such as a stray continuation or a four-byte lead.
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 :  9;
        // Leads C0 and C1 could only encode ASCII in overlong form. The last test catches a
        // sequence cut off at the end: E2 82 alone has i = 0, n = 2 and size 2, so it is refused
        // before the loop below reads past the string.
        if (n == 9 || (c & 0xFE) == 0xC0 || i + n >= s.size() + (n ? 0 : 1)) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// The reader trims blanks around a text run, so blanks at either end are
// written as references; CR is always one (line ends are folded to LF).
std::string Escape(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\n\r");
    const size_t last = s.find_last_not_of(" \t\n\r");
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A string made up of blanks has no first non-blank, so all of it counts as edge. " a b "
        // is written as "&#32;a b&#32;", with the inner blank left alone.
        const bool edge = first == std::string::npos || i < first || i > last;
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '\r' || (edge && (c == ' ' || c == '\t' || c == '\n')))
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else out += c;
    }
    return out;
}

std::string FormatReal(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "+infinity" : "-infinity";
    char buf[40];
    // Takes the shortest of the three precisions that reads back as the same double: 0.1 is done
    // at 15 digits, 1/3 needs 16, and 17 are enough for any double.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Appends to out as it goes, so a failure deep inside leaves the text half written; WriteXML
// therefore passes a local string. The depth doubles as the number of tabs.
bool WriteValue(const SNValue& v, std::string& out, int depth, SNError* error) {
    if (depth > kAdNetPropertyListXMLMaxDepth)
        return Fail(error, AdNetPropertyList::kErrorUnwritable, "The value nests too deeply for a property list.");
    const std::string indent(static_cast<size_t>(depth), '\t');
    // The indent is a parameter because a dict's keys stand one tab deeper than the dict's own
    // tag.
    auto text = [&](const char* tag, const std::string& s, const std::string& at) {
        if (!Writable(s))
            return Fail(error, AdNetPropertyList::kErrorUnwritable,
                        "A string holds a character a property list cannot carry, or is not UTF-8.");
        out += at + "<" + tag + ">" + Escape(s) + "</" + tag + ">\n";
        return true;
    };
    switch (v.GetKind()) {
    case SNValue::kDict:
    case SNValue::kArray: {
        const bool dict = v.GetKind() == SNValue::kDict;
        const char* tag = dict ? "dict" : "array";
        if (v.Items().empty()) {
            out += indent + "<" + tag + "/>\n";
            return true;
        }
        out += indent + "<" + tag + ">\n";
        for (size_t i = 0; i < v.Items().size(); ++i) {
            if (dict && !text("key", v.Keys()[i], indent + "\t")) return false;
            if (!WriteValue(v.Items()[i], out, depth + 1, error)) return false;
        }
        out += indent + "</" + tag + ">\n";
        return true;
    }
    case SNValue::kString: return text("string", v.GetText(), indent);
    case SNValue::kBool: out += indent + (v.GetBool() ? "<true/>\n" : "<false/>\n"); return true;
    case SNValue::kInteger: out += indent + "<integer>" + std::to_string(v.GetInteger()) + "</integer>\n"; return true;
    case SNValue::kDouble:
    case SNValue::kFloat: out += indent + "<real>" + FormatReal(v.GetDouble()) + "</real>\n"; return true;
    case SNValue::kData: out += indent + "<data>" + Encode64(v.GetText()) + "</data>\n"; return true;
    case SNValue::kDate:
        // The text form has four digits of year.
        if (v.GetDate() < DaysFromCivil(0, 1, 1) * 86400000 || v.GetDate() >= DaysFromCivil(10000, 1, 1) * 86400000)
            return Fail(error, AdNetPropertyList::kErrorUnwritable, "A date lies outside the years 0 to 9999.");
        out += indent + "<date>" + FormatDate(v.GetDate()) + "</date>\n";
        return true;
    default:
        return Fail(error, AdNetPropertyList::kErrorUnwritable,
                    "A null or raw JSON value has no property-list form.");
    }
}

} // namespace

bool AdNetPropertyList::ParseXML(const std::string& text, SNValue& out, SNError* error) {
    // The tree reader never fails, so an unfinished text shows only in its
    // end: the last thing in it closes the list.
    const size_t last = text.find_last_not_of(" \t\n\r");
    // last is the index of the final non-blank character and the closing tag has 8 characters, so
    // it must begin at last - 7. Testing last < 7 first keeps that subtraction from wrapping
    // around.
    if (last == std::string::npos || last < 7 || text.compare(last - 7, 8, "</plist>") != 0)
        return Bad(error, "it does not end with </plist>");
    // These are the lead bytes of four-byte UTF-8 sequences. In valid UTF-8 they occur nowhere
    // else, so a plain byte search finds such characters.
    if (text.find_first_of("\xF0\xF1\xF2\xF3\xF4") != std::string::npos)
        return Bad(error, "it holds a character beyond U+FFFF, which the engine's text cannot carry");
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    // Releases the document on each of the early returns below as well as at the end. The node
    // pointers point into its tree, so they must not be used after this function.
    std::unique_ptr<ZQXXMLDocument, void (*)(ZQXXMLDocument*)> hold(doc, [](ZQXXMLDocument* d) { d->Release(); });
    doc->ParseFmText(ZQXFromUtf8(text));
    ZQXXMLNode* plist = doc->GetRootNode()->GetChild();
    if (!NextElement(plist, "the document", error)) return false;
    if (!plist || !Is(plist, "plist")) return Bad(error, "its top element is not <plist>");
    // Looks past the plist for a second top-level element; the same check on top's siblings below
    // makes sure that there is exactly one value.
    ZQXXMLNode* rest = plist->GetNextNode();
    if (!NextElement(rest, "the document", error)) return false;
    if (rest) return Bad(error, "<" + ZQXToUtf8(rest->sName) + "> follows </plist>");
    ZQXXMLNode* top = plist->GetChild();
    if (!NextElement(top, "<plist>", error)) return false;
    if (!top) return Bad(error, "<plist> holds no value");
    ZQXXMLNode* more = top->GetNextNode();
    if (!NextElement(more, "<plist>", error)) return false;
    if (more) return Bad(error, "<plist> holds more than one value");
    SNValue value;
    if (!ReadValue(top, value, 0, error)) return false;
    out = value;
    return true;
}

bool AdNetPropertyList::WriteXML(const SNValue& value, std::string& out, SNError* error) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n";
    if (!WriteValue(value, text, 0, error)) return false;
    out = text + "</plist>\n";
    return true;
}

bool AdNetPropertyList::WriteFile(const std::string& folder, const std::string& path, const SNValue& value,
                                  SNError* error) {
    std::string text;
    // The whole text exists before the file is touched, so a value with no XML form fails here and
    // an earlier file stays as it was.
    if (!WriteXML(value, text, error)) return false;
    ZQXFolderGuard guard;
    guard.AddFolder(ZQXFromUtf8(folder));
    if (guard.WriteFile(ZQXFromUtf8(path), text.data(), static_cast<int>(text.size())) != 0)
        return Fail(error, kErrorWrite, "The property list could not be written to " + path + ".");
    return true;
}
