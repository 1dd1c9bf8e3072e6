#include <cstring>
#include <string>
#include <vector>

#include "ZQXDate.h"
#include "ZQXMetaPost.h"
#include "ZQXShellText.h"
#include "ZQXStream.h"

namespace {

// Names and file names go inside quoted header parameters: a quotation mark
// or a line break there would end the parameter or forge header lines, so
// they are written as the HTML form encoding writes them.
std::string Escaped(const ZQXString& s) {
    std::string out;
    for (char c : ZQXToUtf8(s)) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string ContentType(const ZQXString& path) {
    const ZQXString ext = path.GetFileExt().ToLowerCase();
    if (ext == ZQXString("jpg")) return "image/jpeg";
    if (ext == ZQXString("gif")) return "image/gif";
    if (ext == ZQXString("png")) return "image/png";
    if (ext == ZQXString("txt")) return "text/plain";
    return "application/" + Escaped(ext);
}

// The whole file, or nothing when it does not open.
std::string FileBytes(const ZQXString& path) {
    std::string bytes;
    ZQXStream* s = ZQXStream::Create(path, 0);
    if (!s) return bytes;
    s->Seek(0, 2);
    const int size = s->Tell();
    s->Seek(0, 0);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        const int got = s->Read(&bytes[0], 1, size);
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    s->Close();
    return bytes;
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

} // namespace

void ZQXMetaPost::BuildBody(ZQXString& boundary, ZQXDataBuf& body) {
    struct Piece {
        std::string head; // after the delimiter line's boundary
        std::string content;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < iParts.Num(); ++i) {
        const PostData& part = iParts[i];
        Piece p;
        p.head = "\r\nContent-Disposition: form-data; name=\"" + Escaped(part.sName) + "\"";
        if (part.iFile) {
            p.head += "; filename=\"" + Escaped(part.sValue.GetFileName()) + "\"\r\nContent-Type: " +
                      ContentType(part.sValue) + "\r\n\r\n";
            if (part.iFile == 1) p.content = FileBytes(part.sValue);
        } else {
            p.head += "\r\n\r\n";
            p.content = ZQXToUtf8(part.sValue);
        }
        pieces.push_back(p);
    }

    std::string digits = ClockDigits();
    digits += ClockDigits();
    std::string b;
    // Far more tries than any real body needs; the boundary must not occur
    // in what it separates.
    for (int tries = 0; tries < 1000; ++tries) {
        b = std::string(25, '-') + digits;
        bool clash = false;
        for (const Piece& p : pieces)
            clash = clash || p.content.find(b) != std::string::npos || p.head.find(b) != std::string::npos;
        if (!clash) break;
        digits = NextDigits(digits);
    }
    boundary.FromText8(b.c_str());

    std::string out;
    for (const Piece& p : pieces)
        out += "--" + b + p.head + p.content + "\r\n";
    out += "--" + b + "--\r\n";
    body.Reset();
    body.PackData(out.data(), static_cast<int>(out.size()));
    body.Rewind();
}
