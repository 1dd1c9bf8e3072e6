#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "ZQXDate.h"
#include "ZQXJSConvert.h"
#include "ZQXMetaPost.h"
#include "ZQXStream.h"
#include "ZQXTextBuilder.h"

namespace {

// Names and file names go inside quoted header parameters: a quotation mark
// or a line break there would end the parameter or forge header lines, so
// they are written as the HTML form encoding writes them.
bool AddEscaped(ZQXTextBuilder& out, const ZQXString& s) {
    int from = 0;
    for (int i = 0; i < s.Len(); ++i) {
        const unsigned short c = *s(i);
        const char* escape = c == '"' ? "%22" : c == '\r' ? "%0D" : c == '\n' ? "%0A" : nullptr;
        if (!escape) continue;
        out.Add(*s + from, i - from);
        out.AddBytes(escape, 3);
        from = i + 1;
    }
    return out.Add(*s + from, s.Len() - from);
}

// A file's type by its extension: an unknown one is "application/" and the
// extension, escaped as names are.
bool AddContentType(ZQXTextBuilder& out, const ZQXString& path) {
    const ZQXString ext = path.GetFileExt().ToLowerCase();
    static const char* const kKnown[][2] = {
        {"jpg", "image/jpeg"}, {"gif", "image/gif"}, {"png", "image/png"}, {"txt", "text/plain"}};
    for (const auto& known : kKnown)
        if (ext == ZQXString(known[0])) return out.AddBytes(known[1], static_cast<int>(strlen(known[1])));
    out.AddBytes("application/", 12);
    return AddEscaped(out, ext);
}

// The file's bytes, a piece at a time, so that a file past the body's
// bound is refused before it is read whole; nothing when it does not open.
bool AddFile(ZQXTextBuilder& out, const ZQXString& path) {
    ZQXStream* s = ZQXStream::Create(path, 0);
    if (!s) return true;
    char piece[64 << 10];
    int got = 0;
    while ((got = s->Read(piece, 1, sizeof piece)) > 0 && out.AddBytes(piece, got)) {
    }
    s->Close();
    return !out.Refused();
}

// The last seven characters of the clock's low 32 bits as a signed number.
std::string ClockDigits() {
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(ZQXDate::NowTime()));
    const std::string text = std::to_string(low);
    return text.size() > 7 ? text.substr(text.size() - 7) : text;
}

// Digits after the given ones, as a 14-digit text.
std::string NextDigits(const std::string& digits) {
    unsigned long long n = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') n = n * 10 + static_cast<unsigned long long>(c - '0');
    n = (n + 1) % 100000000000000ULL;
    std::string out = std::to_string(n);
    return std::string(14 - out.size(), '0') + out;
}

// The 14 digits after each run of at least 25 dashes in the body: the
// boundaries that would clash with its parts.
std::set<std::string> DashedDigits(const char* data, int n) {
    std::set<std::string> found;
    int dashes = 0;
    for (int i = 0; i < n; ++i) {
        if (data[i] == '-') {
            ++dashes;
            continue;
        }
        if (dashes >= 25 && n - i >= 14 &&
            std::all_of(data + i, data + i + 14, [](char c) { return c >= '0' && c <= '9'; }))
            found.insert(std::string(data + i, 14));
        dashes = 0;
    }
    return found;
}

// How often b occurs in the body.
int Occurrences(const char* data, int n, const std::string& b) {
    const std::string_view body(data, static_cast<size_t>(n));
    int count = 0;
    for (size_t at = body.find(b); at != std::string_view::npos; at = body.find(b, at + 1))
        ++count;
    return count;
}

} // namespace

bool ZQXMetaPost::AddParts(ZQXTextBuilder& out, const std::string& b) const {
    const std::string delimiter = "--" + b;
    const auto add = [&out](const std::string& bytes) {
        return out.AddBytes(bytes.data(), static_cast<int>(bytes.size()));
    };
    for (int i = 0; i < iParts.Num(); ++i) {
        const PostData& part = iParts[i];
        add(delimiter + "\r\nContent-Disposition: form-data; name=\"");
        AddEscaped(out, part.sName);
        if (part.iFile) {
            add("\"; filename=\"");
            AddEscaped(out, part.sValue.GetFileName());
            add("\"\r\nContent-Type: ");
            AddContentType(out, part.sValue);
            add("\r\n\r\n");
            if (part.iFile == 1) AddFile(out, part.sValue);
        } else {
            add("\"\r\n\r\n");
            out.Add(part.sValue);
        }
        if (!add("\r\n")) return false;
    }
    return add(delimiter + "--\r\n");
}

bool ZQXMetaPost::BuildBody(ZQXString& boundary, ZQXDataBuf& body) {
    // Built once with the clock's boundary; a part that holds it (the
    // boundary must not occur in what it separates) has the body built
    // again with the next boundary none of the parts holds.
    std::string digits = ClockDigits();
    digits += ClockDigits();
    std::string b = std::string(25, '-') + digits;
    ZQXTextBuilder out("MetaPost.post", kZQXJSMostTextUnits, ZQXTextBuilder::kBytes);
    if (!AddParts(out, b)) return false;
    // Each part's delimiter and the closing one hold it once.
    if (Occurrences(out.Data(), out.Len(), b) > iParts.Num() + 1) {
        const std::set<std::string> taken = DashedDigits(out.Data(), out.Len());
        do
            digits = NextDigits(digits);
        while (taken.count(digits));
        b = std::string(25, '-') + digits;
        out.Cut(0);
        if (!AddParts(out, b)) return false;
    }
    boundary.FromText8(b.c_str());
    out.TakeBytes(body);
    return true;
}
