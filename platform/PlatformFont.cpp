#include "PlatformFont.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

// One FreeType library for the process. A face is used by one thread, but
// faces are made and dropped on several (the engine's text, the dialogs of
// the main thread): the library's face list is guarded by this lock.
std::mutex& FaceLock() {
    static std::mutex lock;
    return lock;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

struct FontFile {
    std::string path;
    int index = 0;
};

// Where Debian's fonts-dejavu-core package puts the three faces, the files
// fontconfig picks for them on a system that has the package. Found there,
// they are taken without fontconfig, which reads some sixty configuration
// files and its caches first (10 to 25 ms of a start, before the first page
// can draw text).
const char* const kPackagedFaces[3] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"};

// The file for DejaVu Sans in each style (regular, bold, oblique): the
// packaged files when all three are there, else what fontconfig picks; an
// empty path where none is found. Asked once, all three at once, with a
// configuration of our own that is destroyed afterwards: the library's
// implicit default one leaves blocks behind.
const FontFile& FindFile(int style) {
    static const std::vector<FontFile> files = [] {
        std::vector<FontFile> found(3);
        if (std::all_of(std::begin(kPackagedFaces), std::end(kPackagedFaces),
                        [](const char* path) { return access(path, R_OK) == 0; })) {
            for (int i = 0; i < 3; ++i)
                found[size_t(i)].path = kPackagedFaces[i];
            return found;
        }
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return found;
        static const char* const kNames[3] = {"DejaVu Sans", "DejaVu Sans:bold", "DejaVu Sans:oblique"};
        for (int i = 0; i < 3; ++i) {
            FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kNames[i]));
            if (!pattern) continue;
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, pattern, &result);
            FcChar8* file = nullptr;
            if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                found[size_t(i)].path = reinterpret_cast<const char*>(file);
                FcPatternGetInteger(match, FC_INDEX, 0, &found[size_t(i)].index);
            }
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
        return found;
    }();
    return files[style == 1 ? 1 : style == 2 ? 2 : 0];
}

} // namespace

void PlatformFont::FindFiles() {
    Library();
    FindFile(0);
}

std::unique_ptr<PlatformFont> PlatformFont::Open(int style, int pixelSize, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        return std::unique_ptr<PlatformFont>();
    };
    FT_Library library = Library();
    if (!library) return fail("cannot start FreeType");
    const FontFile& found = FindFile(style);
    const std::string& file = found.path;
    if (file.empty()) return fail("fontconfig finds no DejaVu Sans font");
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> hold(FaceLock());
        if (FT_New_Face(library, file.c_str(), found.index, &face) != 0) return fail("cannot open " + file);
    }
    std::unique_ptr<PlatformFont> font(new PlatformFont());
    font->face_ = face;
    font->file_ = file;
    font->pixelSize_ = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(font->pixelSize_)) != 0) return fail("cannot size " + file);
    // Scalable metrics in 26.6, already rounded outward to whole pixels.
    font->ascent_ = int(face->size->metrics.ascender >> 6);
    font->descent_ = int((-face->size->metrics.descender) >> 6);
    return font;
}

PlatformFont::~PlatformFont() {
    if (!face_) return;
    std::lock_guard<std::mutex> hold(FaceLock());
    FT_Done_Face(static_cast<FT_Face>(face_));
}

bool PlatformFont::LoadGlyph(unsigned short unit, bool render) {
    if (unit < 0x20) return false;
    auto face = static_cast<FT_Face>(face_);
    return FT_Load_Char(face, unit, render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) == 0;
}

void PlatformFont::Measure(unsigned short unit, int* advance, int* height) {
    *height = LineHeight();
    std::unique_ptr<int32_t[]>& page = advances_[unit >> 8];
    if (!page) {
        page.reset(new int32_t[256]);
        std::fill(page.get(), page.get() + 256, kUnmeasured);
    }
    int32_t& known = page[unit & 0xFF];
    if (known == kUnmeasured)
        known = LoadGlyph(unit, false) ? int32_t(static_cast<FT_Face>(face_)->glyph->advance.x >> 6) : 0;
    *advance = known;
}

void PlatformFont::Render(unsigned short unit, unsigned char* buffer, int side, int* advance, int* height) {
    *height = LineHeight();
    *advance = 0;
    if (!LoadGlyph(unit, true)) return;
    FT_GlyphSlot slot = static_cast<FT_Face>(face_)->glyph;
    *advance = int(slot->advance.x >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // Row of the line box, counted down from its top.
        int boxRow = ascent_ - slot->bitmap_top + int(row);
        if (boxRow < 0 || boxRow >= side) continue;
        unsigned char* out = buffer + size_t(side - 1 - boxRow) * size_t(side);
        const unsigned char* in = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = slot->bitmap_left + int(col);
            if (x < 0 || x >= side) continue;
            // Overlapping strokes of one glyph keep the stronger coverage.
            out[x] = std::max(out[x], in[col]);
        }
    }
}
