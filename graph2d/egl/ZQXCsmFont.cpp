/*
 * Serves a bitmap font cut from one grey strip image, whose first row marks where glyphs begin and
 * whose other rows hold their pixels. Loading decodes the strip and turns the markers into a table
 * of column ranges, indexed by character code less the first character. Measuring needs just that
 * table and the line height, while glyph textures are built by copying strip columns into one
 * shared scratch image. Characters without an entry are measured by the fallback font, if there is
 * one, but get no texture here.
 */
#include "ZQXEGLImage.h"
#include "ZQXRef.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXCsmFont.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A strip pixel in the first row above this starts a new glyph.
constexpr int kMarkerLevel = 16;

void ReleaseImage(ZQXRawImage*& image) {
    if (image) image->Release();
    image = nullptr;
}

} // namespace

ZQXCsmFont* ZQXCsmFont::Create(ZQXFont* fallback) {
    auto* font = new (std::nothrow) ZQXCsmFont();
    if (font && fallback) {
        zqxRefAssign(font->lpFallback, fallback);
    }
    return font;
}

// The fallback is released here and not in Free, because LoadFont calls Free and the font must
// keep its fallback across reloads.
ZQXCsmFont::~ZQXCsmFont() {
    ZQXCsmFont::Free();
    if (lpFallback) lpFallback->Release();
    lpFallback = nullptr;
}

void ZQXCsmFont::Free() {
    ReleaseImage(lpScratch);
    ReleaseImage(lpStrip);
    iGlyphs.Free();
    iGlyphNum = 0;
    iLineHeight = 0;
}

int ZQXCsmFont::LoadFont(const ZQXString& path, int firstChar) {
    Free();
    ZQXStream* stream = ZQXStream::Create(path, 0);
    if (!stream) return -1;
    iFirstChar = firstChar;
    // From here the stream is closed on both paths before the result is looked at, so a failed
    // decode does not leave it open.
    lpStrip = ZQXRawImage::Create();
    const int decoded = lpStrip ? lpStrip->LoadFmStream(stream, ZQXImage::GRAY256) : -1;
    stream->Close();
    if (decoded != 0) {
        // Nothing to serve: every character goes to the fallback.
        ReleaseImage(lpStrip);
        iLineHeight = -1;
        return -1;
    }
    // The marker row is not part of the glyphs: a strip 17 rows high gives a line height of 16.
    iLineHeight = lpStrip->Height() - 1;
    int pitch = 0;
    const auto* markers = static_cast<const unsigned char*>(lpStrip->LockData(0, 0, &pitch));
    int start = 0;
    // A glyph is stored when the next marker ends it. The first starts at column 0 whatever that
    // pixel holds, and columns from the last marker on belong to no glyph. Markers at 5 and 12 in
    // a strip 20 wide give {0, 5} and {5, 7}, with 12 to 19 unused.
    for (int x = 1; x < lpStrip->Width(); ++x) {
        if (markers[x] <= kMarkerLevel) continue;
        iGlyphs.AddItem(ZQXCsmFontStub{start, x - start});
        start = x;
    }
    lpStrip->UnlockData();
    iGlyphNum = iGlyphs.Num();
    lpScratch = ZQXRawImage::Create();
    // Losing the scratch image does not fail the load: characters can still be measured, but no
    // glyph texture can be filled.
    if (lpScratch && lpScratch->Reset(kGlyphSide, kGlyphSide, ZQXImage::GRAY256, 0) != 0)
        ReleaseImage(lpScratch);
    return 0;
}

// The difference is taken in 64 bits so that a negative first character can't overflow it. With a
// first character of 32, code 65 is entry 33. The pointer leads into iGlyphs, so it is good only
// until the next Free or LoadFont.
const ZQXCsmFontStub* ZQXCsmFont::Glyph(int c) const {
    const int64_t i = int64_t(c) - iFirstChar;
    return i >= 0 && i < iGlyphNum ? &iGlyphs[int(i)] : nullptr;
}

int ZQXCsmFont::HasChar(int ch) {
    return Glyph(ch) ? 1 : 0;
}

int ZQXCsmFont::FillCharEGLImage(int c, ZQXEGLImage* image) {
    const ZQXCsmFontStub* glyph = Glyph(c);
    if (!glyph || !lpScratch || !lpStrip || !image) return -1;
    int scratchPitch = 0, stripPitch = 0;
    auto* scratch = static_cast<unsigned char*>(lpScratch->LockData(0, 0, &scratchPitch));
    // The scratch image is shared by all glyphs, so the previous one must be wiped before a
    // narrower or lower one is copied in.
    std::memset(scratch, 0, size_t(kGlyphSide) * size_t(scratchPitch));
    // Upside down from the bottom row, as glyph textures hold their line
    // box; what does not fit the texture is cut off.
    const int columns = std::min(glyph->width, kGlyphSide), rows = std::min(iLineHeight, kGlyphSide);
    if (rows > 0 && columns > 0) {
        // Locking at row 1 skips the marker row. Strip row r then lands in scratch row kGlyphSide
        // - 1 - r.
        const auto* strip = static_cast<const unsigned char*>(lpStrip->LockData(glyph->x, 1, &stripPitch));
        for (int r = 0; r < rows; ++r)
            std::memcpy(scratch + ptrdiff_t(kGlyphSide - 1 - r) * scratchPitch,
                        strip + ptrdiff_t(r) * stripPitch, size_t(columns));
        lpStrip->UnlockData();
    }
    // The image gets the full glyph size, even where the copied pixels were cut. The call must
    // come before the unlock, as it is handed the locked memory.
    image->InitWithFontMem(scratch, glyph->width, iLineHeight);
    lpScratch->UnlockData();
    return 0;
}

ZQXEGLImage* ZQXCsmFont::GetCharEGLImage(int c) {
    if (!Glyph(c) || !lpScratch) return nullptr;
    ZQXEGLImage* image = ZQXEGLImage::Create();
    if (image && FillCharEGLImage(c, image) != 0) {
        image->Release();
        image = nullptr;
    }
    return image;
}

int ZQXCsmFont::GetCharSize(int ch, ZQXPoint* out) {
    if (!out) return 0;
    *out = ZQXPoint(0, 0);
    if (const ZQXCsmFontStub* glyph = Glyph(ch))
        *out = ZQXPoint(glyph->width, iLineHeight);
    else if (lpFallback)
        lpFallback->GetCharSize(ch, out);
    return 0;
}

// Widths add up and the height is the largest seen, starting from this font's line height even for
// an empty text. A unit with neither a glyph nor a fallback adds nothing.
void ZQXCsmFont::Measure(const unsigned short* units, int count, ZQXPoint* out) {
    *out = ZQXPoint(0, iLineHeight);
    ZQXFont* fallback = lpFallback;
    ZQXPoint other; // the fallback's measure, kept from unit to unit
    for (int i = 0; i < count; ++i) {
        if (const ZQXCsmFontStub* glyph = Glyph(units[i])) {
            out->x += glyph->width;
        } else if (fallback) {
            fallback->GetCharSize(units[i], &other);
            out->x += other.x;
            if (other.y > out->y) out->y = other.y;
        }
    }
}

int ZQXCsmFont::GetStringExtent(const ZQXString& text, ZQXPoint* out) {
    if (out) Measure(*text, text.Len(), out);
    return 0;
}

int ZQXCsmFont::GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out) {
    if (!out) return 0;
    // The start is clamped first because the room left for the count depends on it: in a text of 5
    // units, start 3 and count 10 measure 2 units, and start 9 measures none.
    start = std::clamp(start, 0, text.Len());
    count = std::clamp(count, 0, text.Len() - start);
    Measure(*text + start, count, out);
    return 0;
}
