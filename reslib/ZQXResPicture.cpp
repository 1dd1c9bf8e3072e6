/*
 * Tells PNG, GIF and JPEG resources apart, by content type or extension or by their leading bytes,
 * and puts into words why a picture was refused. The reason comes either from the record a decode
 * left behind or, given only a stream, from decoding its bytes again. LogReason then picks the
 * wording, apart from a file that did not fit in memory, which has its own log line.
 */
#include "ZQXResPicture.h"

#include <cstring>
#include <vector>

#include "PlatformImageDecoder.h"
#include "ZQXGenFileLoader.h"
#include "ZQXDebug.h"
#include "ZQXImage.h"
#include "ZQXMemBudget.h"
#include "ZQXStream.h"

namespace ZQXResPicture {

// A null request, or one that is no ZQXGenFileStubItem, gives a default string, so Declared is
// left with the extension.
ZQXString ContentType(ZQXFileLoaderStub* request) {
    auto* item = request ? dynamic_cast<ZQXGenFileStubItem*>(request) : nullptr;
    return item ? item->sType.ToLowerCase() : ZQXString();
}

// The type is searched, not compared, so "image/png; q=1" matches too. Order decides a conflict:
// type image/jpeg with extension png gives kPNG.
Kind Declared(const ZQXString& type, const ZQXString& ext) {
    const ZQXString t = type.ToLowerCase(), e = ext.ToLowerCase();
    if (t.IndexOf(ZQXString("image/png")) >= 0 || e == ZQXString("png")) return kPNG;
    if (t.IndexOf(ZQXString("image/gif")) >= 0 || e == ZQXString("gif")) return kGIF;
    if (t.IndexOf(ZQXString("image/jpeg")) >= 0 || e == ZQXString("jpg") || e == ZQXString("jpeg")) return kJPEG;
    return kNone;
}

// Reads from the current position and goes back to it, so a later reader finds the stream where it
// was. Each signature is compared only if enough bytes came: a 5-byte file can still be a JPEG,
// never a GIF.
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

static_assert(ZQXImage::kMaxImageSide == 16384 && ZQXImage::kMaxImageBytes == int64_t(256) << 20,
              "the refusal below names the image limits");

const char kNoMemory[] = "for want of memory";
const char kFileTooLarge[] = "its file is past the image size limit";

namespace {

// Null means the decoder had no objection. kDamaged leaves the switch for the last return.
const char* Reason(PlatformImageDecoder::Failure why) {
    switch (why) {
    case PlatformImageDecoder::Failure::kNone:
        return nullptr;
    case PlatformImageDecoder::Failure::kNotAPicture:
        return "it is no PNG, GIF or JPEG picture";
    case PlatformImageDecoder::Failure::kTooLarge:
        return "a side is past the limit of 16384 pixels, or its pixels past 256 MiB";
    case PlatformImageDecoder::Failure::kNoMemory:
        return kNoMemory;
    case PlatformImageDecoder::Failure::kDamaged:
        break;
    }
    return "its data is damaged or cut short";
}

void LogReason(const char* what, const ZQXString& name, const char* why, int w, int h) {
    // Compares addresses, not text: only the kNoMemory array itself selects this message, the one
    // that uses w and h.
    if (why == kNoMemory) {
        ZQX_DPF(1,
                "%s %S is not loaded for want of memory: its %d x %d pixels do not fit the memory limit of "
                "%lld MiB",
                what, name, w, h, static_cast<long long>(ZQXMemBudget::Limit() >> 20));
        return;
    }
    ZQX_DPF(1, "%s %S cannot be decoded: %s", what, name, why ? why : "the image refused it");
}

} // namespace

// Decodes the whole stream just to learn the reason, and leaves the stream at its start. Width and
// height are written only on kNoMemory, so callers set them beforehand.
const char* Refusal(ZQXStream* data, int* width, int* height) {
    if (!data) return "it is no PNG, GIF or JPEG picture";
    data->Seek(0, 2);
    const int size = data->Tell();
    data->Seek(0, 0);
    // The decoder met the same bound before it gave up.
    if (size > 2 * ZQXImage::kMaxImageBytes) return kFileTooLarge;
    std::vector<unsigned char> bytes(size_t(size > 0 ? size : 0));
    const int got = size > 0 ? data->Read(bytes.data(), 1, size) : 0;
    data->Seek(0, 0);
    // After a short or failed read the decoder gets only the bytes that arrived, not the zeros
    // behind them.
    bytes.resize(size_t(got > 0 ? got : 0));
    PlatformImageDecoder::Picture picture;
    const PlatformImageDecoder::Limits limits{ZQXImage::kMaxImageSide, ZQXImage::kMaxImageBytes,
                                              ZQXImage::AdmitPixels};
    PlatformImageDecoder::Failure why = PlatformImageDecoder::Failure::kNone;
    PlatformImageDecoder::Decode(bytes.data(), bytes.size(), limits, picture, &why);
    if (why == PlatformImageDecoder::Failure::kNoMemory) {
        if (width) *width = picture.refusedWidth;
        if (height) *height = picture.refusedHeight;
    }
    return Reason(why);
}

void LogRefusal(const char* what, const ZQXString& name, ZQXStream* data) {
    int w = 0, h = 0;
    const char* why = Refusal(data, &w, &h);
    LogReason(what, name, why, w, h);
}

void LogRefusal(const char* what, const ZQXString& name, const ZQXImageDecoding& why) {
    // A file that did not fit was never decoded, so its size is logged in place of pixel
    // dimensions: 5242880 bytes >> 10 is 5120 KiB.
    if (why.refusedFileBytes > 0) {
        ZQX_DPF(1, "%s %S is not loaded for want of memory: its file of %lld KiB does not fit the memory limit of %lld MiB",
                what, name, static_cast<long long>(why.refusedFileBytes >> 10),
                static_cast<long long>(ZQXMemBudget::Limit() >> 20));
        return;
    }
    LogReason(what, name, why.fileTooLarge ? kFileTooLarge : Reason(why.why), why.refusedWidth, why.refusedHeight);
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
