#include "ZQXImage.h"
#include "ZQXImageCopy.h"
#include "ZQXStream.h"

#include "PlatformImageDecoder.h"

namespace {

// Reads the whole stream from its start; null when it is empty or short.
unsigned char* ReadAll(ZQXStream* stream, int& size) {
    size = 0;
    if (!stream) return nullptr;
    // Streams differ in what Seek returns; the position tells the length.
    stream->Seek(0, 2);
    int n = stream->Tell();
    // No picture file within the image limits comes near this size.
    if (n <= 0 || n > 2 * ZQXImage::kMaxImageBytes) return nullptr;
    stream->Seek(0, 0);
    auto* bytes = static_cast<unsigned char*>(ZQXMem::Alloc(n));
    if (!bytes) return nullptr;
    if (stream->Read(bytes, n, 1) != 1) {
        ZQXMem::Free(bytes);
        return nullptr;
    }
    size = n;
    return bytes;
}

} // namespace

int ZQXRawImage::LoadFmStream(ZQXStream* stream, PIXELFORMAT fmt) {
    Free();
    int size = 0;
    unsigned char* bytes = ReadAll(stream, size);
    if (!bytes) return -1;
    const int result = DecodeBytes(bytes, size_t(size), fmt, nullptr);
    ZQXMem::Free(bytes);
    return result;
}

int ZQXRawImage::DecodeBytes(const unsigned char* data, size_t size, PIXELFORMAT fmt, ZQXImageDecoding* why) {
    Free();
    PlatformImageDecoder::Picture picture;
    const PlatformImageDecoder::Limits limits{kMaxImageSide, kMaxImageBytes, AdmitPixels};
    PlatformImageDecoder::Failure failure = PlatformImageDecoder::Failure::kNone;
    const bool decoded = PlatformImageDecoder::Decode(data, size, limits, picture, &failure);
    if (why) *why = {failure, picture.refusedWidth, picture.refusedHeight};
    if (!decoded) return -1;
    if (fmt == PIXELFORMAT_AUTO) fmt = picture.hasAlpha ? RGBA4444 : RGB565;
    return ZQXImageCopy(picture.pixels, picture.width, picture.height, picture.width * 4, this, fmt);
}
