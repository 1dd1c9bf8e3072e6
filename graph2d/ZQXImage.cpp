/*
 * Provides fallback answers for an image without pixel storage, together with a size check against
 * the memory budget and a loader by path. The loader opens a stream, hands it to LoadFmStream and
 * returns that call's result.
 */
#include "ZQXImage.h"

#include "ZQXMemBudget.h"
#include "ZQXStream.h"
#include "ZQXString.h"

bool ZQXImage::AdmitPixels(int w, int h) {
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000 pixels, already past a 32-bit
    // int.
    const int64_t bytes = int64_t(w) * int64_t(h) * kDecodedBytesPerPixel;
    if (w > 0 && h > 0 && ZQXMemBudget::Fits(bytes)) return true;
    // A zero or negative side also lands here, and its product is reported as it stands.
    ZQXMemBudget::Refuse(bytes);
    return false;
}

ZQXString ZQXImage::ToString() const {
    return ZQXString("Image");
}

int ZQXImage::InstanceOf(const ZQXString& name) const {
    return name == ZQX_T("ZQXImage") ? 1 : ZQXObject::InstanceOf(name);
}

// Null means no pixels are available; the pitch argument is left unwritten.
void* ZQXImage::LockData(int, int, int*) {
    return nullptr;
}
int ZQXImage::UnlockData() {
    return 0;
}
int ZQXImage::Reset(int, int, PIXELFORMAT, unsigned long) {
    return -1;
}
ZQXImage* ZQXImage::ConvertTo(PIXELFORMAT, FLAG) {
    return nullptr;
}
ZQXImage* ZQXImage::CreateSubImage(unsigned long, unsigned long, unsigned long) {
    return nullptr;
}
ZQXImage* ZQXImage::GetSubImage(unsigned long, unsigned long, unsigned long) {
    return nullptr;
}
int ZQXImage::SetSubImage(unsigned long, ZQXImage*) {
    return -1;
}
int ZQXImage::ExecOp(unsigned long, unsigned long, unsigned long) {
    return 0;
}
int ZQXImage::UpdateSubImages() {
    return -1;
}
ZQXCanvas* ZQXImage::GetCanvas() {
    return nullptr;
}
void ZQXImage::FreeCanvas(ZQXCanvas*) {}
int ZQXImage::LoadFmStream(ZQXStream*, PIXELFORMAT) {
    return -1;
}
int ZQXImage::DecodeBytes(const unsigned char*, size_t, PIXELFORMAT, ZQXImageDecoding* why) {
    if (why) why->why = PlatformImageDecoder::Failure::kNotAPicture;
    return -1;
}
int ZQXImage::UploadWithin(int64_t*) {
    return 1;
}
// The engine has no picture encoder.
int ZQXImage::SaveToStream(ZQXStream*, FILEFORMAT) {
    return -1;
}

int ZQXImage::LoadFmFile(const ZQXString& path) {
    ZQXStream* stream = ZQXStream::Create(path, 0);
    if (!stream) return -1;
    int result = LoadFmStream(stream, 0);
    // Closed whether or not loading worked, so the result is kept first.
    stream->Close();
    return result;
}
