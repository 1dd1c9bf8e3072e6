/*
 * Decodes the first image of a GIF held in memory through giflib. DecodeGif opens the stream over
 * a MemReader, SeekFirstImage walks the records up to the first image descriptor, and
 * ReadFirstFrame then paints its lines onto a zeroed canvas. DecodeGif owns the giflib handle and
 * the line buffer, so ReadFirstFrame can return early anywhere without cleaning up.
 */
#include "PlatformImageDecoderFormats.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace PlatformImageDecoder {
namespace {

struct MemReader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

int ReadFn(GifFileType* gif, GifByteType* dst, int n) {
    auto* r = static_cast<MemReader*>(gif->UserData);
    // Copies at most what is left, so pos never passes size; a short count tells giflib that the
    // data ended.
    size_t k = n < 0 ? 0 : std::min(size_t(n), r->size - r->pos);
    std::memcpy(dst, r->data + r->pos, k);
    r->pos += k;
    return int(k);
}

// Skips records up to the first image; remembers the transparent index of a
// graphic control block met on the way (-1 when there is none).
bool SeekFirstImage(GifFileType* gif, int& transparent) {
    transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
        GraphicsControlBlock gcb;
        // The first byte of an extension block is its length, the data follows. A later control
        // block replaces the index of an earlier one, and one without transparency sets it back to
        // -1.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
            transparent = gcb.TransparentColor;
        // The remaining sub-blocks have to be read up to the null that ends them, or the next
        // record type would be taken from the middle of the extension.
        while (ext)
            if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
    }
}

bool ReadFirstFrame(GifFileType* gif, const Limits& limits, Picture& out, GifByteType*& line, bool& tooLarge) {
    int transparent = -1;
    if (!SeekFirstImage(gif, transparent)) return false;
    const GifImageDesc& d = gif->Image;
    // A colour map of the frame's own wins over the one shared by the whole file; with neither,
    // the indices have no colours and the picture is refused.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || d.Width < 1 || d.Height < 1) return false;
    // The frame is checked apart from the screen because it may be the larger of the two, and the
    // line buffer is sized by its width.
    if (!Fits(d.Width, d.Height, limits)) {
        tooLarge = true;
        return false;
    }
    // The picture is the logical screen; a frame outside it is cut, and the
    // part of the screen it leaves uncovered stays transparent.
    int sw = gif->SWidth > 0 ? gif->SWidth : d.Left + d.Width;
    int sh = gif->SHeight > 0 ? gif->SHeight : d.Top + d.Height;
    if (!AllocatePixels(sw, sh, limits, out, tooLarge)) return false;
    line = static_cast<GifByteType*>(std::malloc(size_t(d.Width)));
    if (!line) return false;

    // Interlaced rows arrive in four passes. With a height of 10 they are 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    int passes = d.Interlace ? 4 : 1;
    for (int p = 0; p < passes; ++p) {
        int start = d.Interlace ? kStart[p] : 0, step = d.Interlace ? kStep[p] : 1;
        for (int r = start; r < d.Height; r += step) {
            if (DGifGetLine(gif, line, d.Width) == GIF_ERROR) return false;
            int y = d.Top + r;
            // The line was still read, since the decoder hands lines out in order and later rows
            // depend on it.
            if (y >= sh) continue;
            unsigned char* dst = out.pixels + size_t(y) * sw * 4;
            for (int x = 0; x < d.Width && d.Left + x < sw; ++x) {
                int idx = line[x];
                // The pixel keeps the zeroes of the allocation, which is transparent black and
                // already valid as premultiplied.
                if (idx == transparent) continue;
                unsigned char* px = dst + size_t(d.Left + x) * 4;
                if (idx < map->ColorCount) {
                    px[0] = map->Colors[idx].Red;
                    px[1] = map->Colors[idx].Green;
                    px[2] = map->Colors[idx].Blue;
                }
                // An index beyond the colour map ends up as opaque black.
                px[3] = 255;
            }
        }
    }
    out.hasAlpha =
        transparent >= 0 || d.Left > 0 || d.Top > 0 || d.Left + d.Width < sw || d.Top + d.Height < sh;
    return true;
}

} // namespace

bool DecodeGif(const unsigned char* data, size_t size, const Limits& limits, Picture& out, bool& tooLarge) {
    MemReader reader{data, size, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFn, &err);
    if (!gif) return false;
    GifByteType* line = nullptr;
    bool ok = ReadFirstFrame(gif, limits, out, line, tooLarge);
    std::free(line);
    DGifCloseFile(gif, &err);
    if (!ok) out.Clear();
    return ok;
}

} // namespace PlatformImageDecoder
