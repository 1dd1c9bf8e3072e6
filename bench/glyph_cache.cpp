// Text draws look glyphs up in the canvas's glyph-texture cache. Compared
// in the same run, cache with cache: FreeType's own cache answering the same
// characters from its character-map and small-bitmap caches (both hits,
// counted: the peer fails when one misses).
// And rendering with rendering: the engine's glyph rasteriser against plain
// FreeType rendering the same glyphs.
#include "PlatformFont.h"
#include "PlatformWindow.h"
#include "ZQXEGLFontTexStore.h"
#include "ZQXFont.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_MODULE_H

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

// Every glyph FreeType loads and every character it maps, by whoever asks:
// its caches call these entry points on a miss (and FT_Load_Char calls
// both), a hit calls neither, so the count tells hits from misses. The
// bench exports both names, so FreeType's own calls land here too.
namespace {
std::atomic<long> gFreeTypeWork{0};
} // namespace

extern "C" FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph, FT_Int32 flags) {
    using Real = FT_Error (*)(FT_Face, FT_UInt, FT_Int32);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "FT_Load_Glyph"));
    gFreeTypeWork.fetch_add(1, std::memory_order_relaxed);
    return real(face, glyph, flags);
}

extern "C" FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code) {
    using Real = FT_UInt (*)(FT_Face, FT_ULong);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "FT_Get_Char_Index"));
    gFreeTypeWork.fetch_add(1, std::memory_order_relaxed);
    return real(face, code);
}

namespace {

const char kText[] = "The quick brown fox jumps over the lazy dog, 0123456789!";
const int kUnits = int(sizeof(kText)) - 1;

std::unique_ptr<PlatformWindow> OpenWindow() {
    PlatformWindowConfig config;
    config.width = 16;
    config.height = 16;
    config.headless = true;
    std::string error;
    return PlatformWindow::Create(config, &error);
}

void BM_GlyphCacheHits(benchmark::State& state) {
    auto window = OpenWindow();
    if (!window) return state.SkipWithError("no GL context");
    ZQXFont* font = ZQXFont::CreateFont(0, 0, 16);
    {
        ZQXEGLFontTexStore store;
        for (int i = 0; i < kUnits; ++i) // every glyph rendered once
            store.GetCharTexImg(kText[i], 16, 0, 0, font);
        for (auto _ : state)
            for (int i = 0; i < kUnits; ++i)
                benchmark::DoNotOptimize(store.GetCharTexImg(kText[i], 16, 0, 0, font));
        state.SetItemsProcessed(state.iterations() * kUnits);
    }
    font->Release();
}
BENCHMARK(BM_GlyphCacheHits);

// The file fontconfig picks for DejaVu Sans, as the engine's fonts do.
std::string FontFile() {
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

// FreeType's cache keys the face by this string's address.
const std::string kFontFile = FontFile();

FT_Error OpenFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
    return FT_New_Face(library, static_cast<const std::string*>(id)->c_str(), 0, face);
}

// FreeType 2.12's cache manager leaves its weight counter unset (its block
// is allocated unzeroed). On a heap that earlier code used (the engine's
// bench before it, in the same process) the counter can start past any
// limit, and the cache then drops every node it makes: each lookup loaded
// and rendered its glyph again. The peer's library therefore allocates
// zeroed blocks, as later FreeType releases set the counter.
void* ZeroedAlloc(FT_Memory, long size) {
    return std::calloc(1, size_t(size));
}
void ZeroedFree(FT_Memory, void* block) {
    std::free(block);
}
void* ZeroedRealloc(FT_Memory, long, long size, void* block) {
    return std::realloc(block, size_t(size));
}
FT_MemoryRec_ gZeroedMemory = {nullptr, ZeroedAlloc, ZeroedFree, ZeroedRealloc};

// FreeType's cache on hits: character to glyph index (character-map cache),
// then the glyph's rendered bitmap (small-bitmap cache). The bench fails
// when a lookup in the timed loop misses.
void BM_FreeTypeCacheHits(benchmark::State& state) {
    const std::string& file = kFontFile;
    if (file.empty()) return state.SkipWithError("no DejaVu Sans");
    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_CMapCache cmaps = nullptr;
    FTC_SBitCache sbits = nullptr;
    if (FT_New_Library(&gZeroedMemory, &library) == 0) {
        FT_Add_Default_Modules(library);
        FT_Set_Default_Properties(library);
    }
    if (!library || FTC_Manager_New(library, 0, 0, 0, OpenFace, nullptr, &manager) ||
        FTC_CMapCache_New(manager, &cmaps) || FTC_SBitCache_New(manager, &sbits))
        return state.SkipWithError("no FreeType cache");
    FTC_ImageTypeRec type;
    type.face_id = const_cast<std::string*>(&file);
    type.width = 0;
    type.height = 16;
    type.flags = FT_LOAD_DEFAULT | FT_LOAD_RENDER;
    auto lookUp = [&](int i) {
        FT_UInt glyph = FTC_CMapCache_Lookup(cmaps, type.face_id, -1, FT_UInt32(kText[i]));
        FTC_SBit sbit = nullptr;
        FTC_SBitCache_Lookup(sbits, &type, glyph, &sbit, nullptr);
        return sbit;
    };
    for (int i = 0; i < kUnits; ++i) // every glyph rendered once
        lookUp(i);
    const long workBefore = gFreeTypeWork.load();
    for (auto _ : state)
        for (int i = 0; i < kUnits; ++i)
            benchmark::DoNotOptimize(lookUp(i));
    const long misses = gFreeTypeWork.load() - workBefore;
    state.counters["misses"] = double(misses);
    if (misses > 0) state.SkipWithError((std::to_string(misses) + " lookups missed the cache").c_str());
    state.SetItemsProcessed(state.iterations() * kUnits);
    FTC_Manager_Done(manager);
    FT_Done_Library(library);
}
BENCHMARK(BM_FreeTypeCacheHits);

// Rendering with rendering: the engine's rasteriser (a miss's work) ...
void BM_EngineRendersEachGlyph(benchmark::State& state) {
    std::string error;
    auto font = PlatformFont::Open(0, 16, &error);
    if (!font) return state.SkipWithError(error.c_str());
    unsigned char buffer[32 * 32];
    for (auto _ : state)
        for (int i = 0; i < kUnits; ++i) {
            std::memset(buffer, 0, sizeof buffer);
            int w = 0, h = 0;
            font->Render(static_cast<unsigned short>(kText[i]), buffer, 32, &w, &h);
            benchmark::DoNotOptimize(buffer);
        }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_EngineRendersEachGlyph);

// ... and plain FreeType loading and rendering the same glyphs.
void BM_FreeTypeRendersEachGlyph(benchmark::State& state) {
    const std::string& file = kFontFile;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (file.empty() || FT_Init_FreeType(&library) || FT_New_Face(library, file.c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, 16))
        return state.SkipWithError("no FreeType face");
    for (auto _ : state)
        for (int i = 0; i < kUnits; ++i) {
            FT_Load_Char(face, FT_ULong(kText[i]), FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    state.SetItemsProcessed(state.iterations() * kUnits);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRendersEachGlyph);

} // namespace
