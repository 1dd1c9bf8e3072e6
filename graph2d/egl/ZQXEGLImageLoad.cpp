#include "ZQXDebug.h"
#include "ZQXEGLImage.h"
#include "ZQXStream.h"

#include "PlatformImageDecoder.h"

namespace {

// The whole stream from its start; null when it is empty, unreadable or
// larger than any picture within the image limits.
unsigned char* EGLImageLoadReadAll(ZQXStream* stream, int* size) {
    *size = 0;
    if (!stream) return nullptr;
    stream->Seek(0, 2);
    const int n = stream->Tell();
    if (n <= 0 || int64_t(n) > 2 * ZQXImage::kMaxImageBytes) return nullptr;
    stream->Seek(0, 0);
    auto* bytes = static_cast<unsigned char*>(ZQXMem::Alloc(n));
    if (bytes && stream->Read(bytes, n, 1) == 1) {
        *size = n;
        return bytes;
    }
    ZQXMem::Free(bytes);
    return nullptr;
}

} // namespace

int ZQXEGLImage::LoadFmStream(ZQXStream* stream, PIXELFORMAT) {
    ZQX_DPF(ZQXDebug::kTraceChannel, "Image load start!!");
    Free();
    int size = 0;
    unsigned char* bytes = EGLImageLoadReadAll(stream, &size);
    PlatformImageDecoder::Picture picture;
    const PlatformImageDecoder::Limits limits{kMaxImageSide, kMaxImageBytes, AdmitPixels};
    const bool decoded = bytes && PlatformImageDecoder::Decode(bytes, size_t(size), limits, picture);
    ZQXMem::Free(bytes);
    ZQX_DPF(ZQXDebug::kTraceChannel, "Image init parts!");
    // An undecodable or refused picture is the empty picture.
    ZQXRawImage* wrapper = ZQXRawImage::Create();
    if (wrapper && decoded)
        wrapper->Reset(picture.pixels, picture.width, picture.height, picture.width * 4, XRGB8888, 0);
    InitWithRawImage(wrapper);
    if (wrapper) wrapper->Release();
    ZQX_DPF(ZQXDebug::kTraceChannel, "Image load done!!");
    return decoded ? 0 : -1;
}
