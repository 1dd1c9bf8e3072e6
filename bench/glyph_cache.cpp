// Text draws look glyphs up in the canvas's glyph-texture cache. Beside it,
// in the same run, FreeType rendering the same glyphs: what each draw would
// cost a canvas that rasterised text every frame instead.
#include "PlatformFont.h"
#include "PlatformWindow.h"
#include "ZQXEGLFontTexStore.h"
#include "ZQXFont.h"

#include <benchmark/benchmark.h>

#include <cstring>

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

void BM_FreeTypeRendersEachGlyph(benchmark::State& state) {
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
BENCHMARK(BM_FreeTypeRendersEachGlyph);

} // namespace
