/*
 * Turns an encoded picture, from a stream or from memory, into the image's tree of parts.
 * LoadFmStream reads the whole stream, decodes it and uploads every part at once. DecodeBytes
 * stops at pixels in memory, so a caller can spread the upload over several UploadWithin calls,
 * until one returns 1.
 */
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
    // Asks for one item of n bytes, so a short read counts as a failure and no partial data is
    // decoded.
    if (bytes && stream->Read(bytes, n, 1) == 1) {
        *size = n;
        return bytes;
    }
    ZQXMem::Free(bytes);
    return nullptr;
}

} // namespace

int ZQXEGLImage::LoadFmStream(ZQXStream* stream, PIXELFORMAT fmt) {
    ZQX_DPF(ZQXDebug::kTraceChannel, "Image load start!!");
    Free();
    int size = 0;
    unsigned char* bytes = EGLImageLoadReadAll(stream, &size);
    // Null bytes are fine here: decoding then fails with -1, and the one transparent texel built
    // instead is still bound below.
    const int result = DecodeBytes(bytes, size_t(size), fmt, nullptr);
    ZQXMem::Free(bytes);
    BindToTex();
    ZQX_DPF(ZQXDebug::kTraceChannel, "Image load done!!");
    return result;
}

int ZQXEGLImage::DecodeBytes(const unsigned char* data, size_t size, PIXELFORMAT, ZQXImageDecoding* why) {
    Free();
    PlatformImageDecoder::Picture picture;
    const PlatformImageDecoder::Limits limits{kMaxImageSide, kMaxImageBytes, AdmitPixels};
    PlatformImageDecoder::Failure failure = PlatformImageDecoder::Failure::kNotAPicture;
    const bool decoded = data && PlatformImageDecoder::Decode(data, size, limits, picture, &failure);
    if (why) *why = {failure, picture.refusedWidth, picture.refusedHeight};
    // An undecodable or refused picture is the empty picture.
    ZQXRawImage* wrapper = ZQXRawImage::Create();
    if (wrapper && decoded)
        wrapper->Reset(picture.pixels, picture.width, picture.height, picture.width * 4, XRGB8888, 0);
    // The parts copy what they need into their own buffers, so the wrapper can go right after.
    BuildParts(wrapper);
    if (wrapper) wrapper->Release();
    return decoded ? 0 : -1;
}

int ZQXEGLImage::UploadWithin(int64_t* budget) {
    return BindWithin(budget);
}
