#include "ZQXResPicture.h"

#include <cstring>

#include "ZQXGenFileLoader.h"
#include "ZQXStream.h"

namespace ZQXResPicture {

ZQXString ContentType(ZQXFileLoaderStub* request) {
    auto* item = request ? dynamic_cast<ZQXGenFileStubItem*>(request) : nullptr;
    return item ? item->sType.ToLowerCase() : ZQXString();
}

Kind Declared(const ZQXString& type, const ZQXString& ext) {
    const ZQXString t = type.ToLowerCase(), e = ext.ToLowerCase();
    if (t.IndexOf(ZQXString("image/png")) >= 0 || e == ZQXString("png")) return kPNG;
    if (t.IndexOf(ZQXString("image/gif")) >= 0 || e == ZQXString("gif")) return kGIF;
    if (t.IndexOf(ZQXString("image/jpeg")) >= 0 || e == ZQXString("jpg") || e == ZQXString("jpeg")) return kJPEG;
    return kNone;
}

Kind Sniffed(ZQXStream* data) {
    if (!data) return kNone;
    unsigned char head[8] = {};
    const int at = data->Tell();
    const int got = data->Read(head, 1, sizeof head);
    data->Seek(at, 0);
    if (got >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return kPNG;
    if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) return kGIF;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return kJPEG;
    return kNone;
}

const char* Name(Kind kind) {
    switch (kind) {
    case kPNG:
        return "PNG";
    case kGIF:
        return "GIF";
    case kJPEG:
        return "JPEG";
    default:
        return "unknown";
    }
}

} // namespace ZQXResPicture
