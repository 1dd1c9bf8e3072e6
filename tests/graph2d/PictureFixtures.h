/*
 * Turns plain pixel arrays into complete PNG, JPEG or GIF files held in a std::string. PNG and GIF
 * output reaches the string through a write callback that is given its address, while JPEG goes to
 * a buffer that libjpeg allocates and is copied at the end. Rows are passed top to bottom as they
 * are seen, also for interlaced pictures. The arrays must be as long as the sizes say, since
 * nothing here checks them.
 */
#pragma once
// Writes small PNG, JPEG and GIF pictures in memory with the reference
// libraries, so that decoding tests build their fixtures at run time.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace fixtures {

// The defaults describe a 1 x 1 RGBA picture at 8 bits, so a test sets just what differs. Rows
// take whole bytes: three 1-bit pixels fill one byte, two RGBA pixels eight.
struct Png {
    int width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlace = false;
    std::vector<unsigned char> rows;         // packed rows as libpng takes them
    std::vector<png_color> palette;          // PNG_COLOR_TYPE_PALETTE
    std::vector<unsigned char> paletteAlpha; // tRNS for a palette
    bool trnsColour = false;                 // tRNS for grey or RGB
    png_color_16 trns{};
};

inline void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
// Needed although it is empty: given a null flush function, libpng falls back to its own, which
// treats the string's address as a FILE.
inline void PngFlush(png_structp) {}

inline std::string EncodePng(const Png& p) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.bitDepth, p.colorType,
                 p.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes them out as chunks
    // ahead of the image data.
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), int(p.palette.size()));
    if (!p.paletteAlpha.empty())
        png_set_tRNS(png, info, p.paletteAlpha.data(), int(p.paletteAlpha.size()), nullptr);
    if (p.trnsColour) png_set_tRNS(png, info, nullptr, 0, &p.trns);
    png_write_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < p.height; ++y)
        rows.push_back(const_cast<png_bytep>(p.rows.data() + y * rowBytes));
    // Given whole rows, libpng runs the Adam7 passes itself when interlacing is on.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A w x h RGBA PNG from straight-alpha bytes R, G, B, A.
inline std::string EncodeRgbaPng(int w, int h, const std::vector<unsigned char>& rgba) {
    Png p;
    p.width = w;
    p.height = h;
    p.rows = rgba;
    return EncodePng(p);
}

// JPEG from 1 (grey) or 3 (RGB) components per pixel.
inline std::string EncodeJpeg(int w, int h, int components, const std::vector<unsigned char>& samples,
                              int quality = 100) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space and fills comp_info, so it has to come after the one is set and before
    // the sampling factors are changed.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (components == 3) {
        // No chroma subsampling, so flat colours survive almost exactly.
        for (int i = 0; i < 3; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(c.next_scanline) * w * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // buf and size are valid once jpeg_finish_compress has run. Destroying the compressor does not
    // release the buffer, so it is freed separately.
    std::string out(reinterpret_cast<char*>(buf), size);
    jpeg_destroy_compress(&c);
    std::free(buf);
    return out;
}

// indices holds width * height entries in visible row order; EncodeGif reorders the rows of
// interlaced frames.
struct GifFrame {
    int left = 0, top = 0, width = 1, height = 1;
    bool interlace = false;
    int transparent = -1; // index, or -1
    std::vector<unsigned char> indices;
};

// giflib takes a return value other than n as a failed write.
inline int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
    return n;
}

// A GIF with a global colour map and the given frames.
inline std::string EncodeGif(int screenW, int screenH, const std::vector<GifColorType>& colours,
                             const std::vector<GifFrame>& frames) {
    std::string out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    // A GIF colour map has a power-of-two size: three colours give bits = 2, and the fourth entry
    // is padded with zeros.
    int bits = 1;
    while ((1 << bits) < int(colours.size()))
        ++bits;
    std::vector<GifColorType> padded(colours);
    padded.resize(size_t(1) << bits);
    ColorMapObject* map = GifMakeMapObject(1 << bits, padded.data());
    // Must come before the screen descriptor, since that call writes the signature, and the
    // transparency extension belongs to version 89a.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenW, screenH, bits, 0, map);
    for (const GifFrame& f : frames) {
        // The extension applies to the image after it, so it goes before that frame's descriptor.
        if (f.transparent >= 0) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            size_t n = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
        }
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
        // Interlaced frames are written in pass order.
        std::vector<int> order;
        if (f.interlace) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int r = start[p]; r < f.height; r += step[p])
                    order.push_back(r);
        } else {
            for (int r = 0; r < f.height; ++r)
                order.push_back(r);
        }
        for (int r : order)
            EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data() + size_t(r) * f.width), f.width);
    }
    EGifCloseFile(gif, &err);
    // giflib made its own copy of the map, so this one still has to be freed here.
    GifFreeMapObject(map);
    return out;
}

} // namespace fixtures
