// Feeds arbitrary bytes to the image loader (PNG, JPEG and GIF through the
// platform decoder, then conversion into a pixel format) and draws what
// decodes. Seeds: fuzz/corpus/image_decoder.
#include "ZQXCanvas.h"
#include "ZQXStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const ZQXImage::PIXELFORMAT kFormats[] = {ZQXImage::PIXELFORMAT_AUTO, ZQXImage::RGBA8888,
                                                     ZQXImage::ARGB4444,         ZQXImage::ARGB1555,
                                                     ZQXImage::GRAY256,          ZQXImage::XRGB8888};
    ZQXDataBuf buf;
    buf.PackData(data, int(size));
    ZQXMemStream* stream = ZQXMemStream::Create(buf, 0);
    ZQXRawImage* img = ZQXRawImage::Create();
    int result = img->LoadFmStream(stream, kFormats[size % 6]);
    stream->Close();
    // A decoded picture must be whole and drawable.
    if (result == 0) {
        if (img->Width() < 1 || img->Height() < 1 || !img->LockData(0, 0, nullptr)) __builtin_trap();
        if (int64_t(img->Width()) * img->Height() <= 256 * 256) {
            ZQXRawImage* copy = img->ConvertTo(ZQXImage::RGB565, 0);
            if (copy) copy->Release();
        }
    } else if (img->Width() != 0 || img->LockData(0, 0, nullptr)) {
        __builtin_trap(); // a failed load leaves an empty image
    }
    img->Release();
    return 0;
}
