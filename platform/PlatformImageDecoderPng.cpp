#include "PlatformImageDecoderFormats.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace PlatformImageDecoder {
namespace {

struct PngMemReader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void PngReadFn(png_structp png, png_bytep dst, png_size_t n) {
    auto* r = static_cast<PngMemReader*>(png_get_io_ptr(png));
    if (n > r->size - r->pos) png_error(png, "truncated");
    std::memcpy(dst, r->data + r->pos, n);
    r->pos += n;
}

// libpng reports through these; errors jump back to ReadPng, warnings are
// ignored (ancillary chunk trouble does not spoil the pixels).
[[noreturn]] void ErrorFn(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void WarningFn(png_structp, png_const_charp) {}

// Everything that must survive a longjmp lives here, outside ReadPng's frame.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    PngMemReader reader{};
    const Limits* limits = nullptr;
    Picture* out = nullptr;
    bool tooLarge = false;
};

bool ReadPng(PngState* st) {
    if (setjmp(png_jmpbuf(st->png))) return false;
    png_structp png = st->png;
    png_infop info = st->info;
    png_set_read_fn(png, &st->reader, PngReadFn);
    png_set_user_limits(png, png_uint_32(st->limits->maxSide), png_uint_32(st->limits->maxSide));
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
    // The size is checked before anything is allocated for the pixels.
    if (!Fits(w, h, *st->limits)) {
        st->tooLarge = true;
        return false;
    }
    if (!AllocatePixels(int(w), int(h), *st->limits, *st->out, st->tooLarge)) return false;

    // Every layout becomes 8-bit RGBA.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) return false;

    st->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!st->rows) return false;
    for (png_uint_32 y = 0; y < h; ++y)
        st->rows[y] = st->out->pixels + size_t(y) * w * 4;
    // The pixels are complete here; what follows the image data is not read.
    png_read_image(png, st->rows);

    st->out->hasAlpha = hasAlpha;
    Premultiply(st->out->pixels, size_t(w) * h);
    return true;
}

// The size the header gives, before libpng refuses one past its user
// limits without saying why.
bool HeaderFits(const unsigned char* data, size_t size, const Limits& limits) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return true;
    auto be32 = [&](size_t at) {
        return int64_t(data[at]) << 24 | int64_t(data[at + 1]) << 16 | int64_t(data[at + 2]) << 8 | data[at + 3];
    };
    return Fits(be32(16), be32(20), limits);
}

} // namespace

bool DecodePng(const unsigned char* data, size_t size, const Limits& limits, Picture& out, bool& tooLarge) {
    if (!HeaderFits(data, size, limits)) {
        tooLarge = true;
        return false;
    }
    PngState st;
    st.reader = PngMemReader{data, size, 0};
    st.limits = &limits;
    st.out = &out;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (!st.png) return false;
    st.info = png_create_info_struct(st.png);
    bool ok = st.info && ReadPng(&st);
    png_destroy_read_struct(&st.png, st.info ? &st.info : nullptr, nullptr);
    std::free(st.rows);
    tooLarge = tooLarge || st.tooLarge;
    if (!ok) out.Clear();
    return ok;
}

} // namespace PlatformImageDecoder
