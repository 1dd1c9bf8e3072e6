// The software canvas's main blitters on a 1024 x 1024 surface, each beside
// pixman doing the same operation in the same run. Throughput is reported as
// "Mpix" per second (millions of target pixels written per second).
#include "ZQXCanvas.h"

#include <benchmark/benchmark.h>

#include "BenchInterleavedMain.h"
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

const int kSide = 1024;

void CountPixels(benchmark::State& state, int64_t pixels) {
    state.counters["Mpix"] =
        benchmark::Counter(double(state.iterations()) * double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

struct Images {
    ZQXRawImage* src;
    ZQXRawImage* dst;
    ZQXRawCanvas* canvas;

    Images(ZQXImage::PIXELFORMAT srcFmt, int srcSide, ZQXImage::PIXELFORMAT dstFmt) {
        src = ZQXRawImage::Create();
        dst = ZQXRawImage::Create();
        src->Reset(srcSide, srcSide, srcFmt, 0);
        dst->Reset(kSide, kSide, dstFmt, 0);
        std::mt19937 rng(7);
        for (int y = 0; y < srcSide; ++y)
            for (int x = 0; x < srcSide; ++x)
                src->SetPixelValue(x, y, rng());
        canvas = ZQXRawCanvas::Create(dst);
    }
    ~Images() {
        canvas->Release();
        src->Release();
        dst->Release();
    }
};

struct PixmanImages {
    pixman_image_t* src;
    pixman_image_t* dst;

    PixmanImages(pixman_format_code_t srcFmt, int srcSide, pixman_format_code_t dstFmt) {
        src = pixman_image_create_bits(srcFmt, srcSide, srcSide, nullptr, 0);
        dst = pixman_image_create_bits(dstFmt, kSide, kSide, nullptr, 0);
        std::mt19937 rng(7);
        auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(src));
        int bytes = pixman_image_get_stride(src) * srcSide;
        for (int i = 0; i < bytes; ++i)
            bits[i] = uint8_t(rng());
        // pixman takes premultiplied colour: never above its alpha.
        if (srcFmt == PIXMAN_a8r8g8b8)
            for (int i = 0; i + 3 < bytes; i += 4)
                for (int c = 0; c < 3; ++c)
                    bits[i + c] = uint8_t(bits[i + c] * bits[i + 3] / 255);
    }
    ~PixmanImages() {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
};

// pixman's nearest-pixel sampling of a source half the target's side.
void ScaleByHalf(pixman_image_t* src) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// Once per run for the XRGB8888 copies: pixman, given the engine's source
// pixels, leaves the colours the engine's draw left (the X byte is not
// compared); the bench fails when they differ.
template <class Draw> void CheckCopy(benchmark::State& state, int srcSide, bool scaled, Draw engineDraw) {
    Images im(ZQXImage::XRGB8888, srcSide, ZQXImage::XRGB8888);
    PixmanImages peer(PIXMAN_x8r8g8b8, srcSide, PIXMAN_x8r8g8b8);
    uint32_t* src = pixman_image_get_data(peer.src);
    const int srcStride = pixman_image_get_stride(peer.src) / 4;
    for (int y = 0; y < srcSide; ++y)
        for (int x = 0; x < srcSide; ++x)
            src[y * srcStride + x] = uint32_t(im.src->GetPixelValue(x, y));
    if (scaled) ScaleByHalf(peer.src);
    pixman_image_composite32(PIXMAN_OP_SRC, peer.src, nullptr, peer.dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    engineDraw(im);
    const uint32_t* dst = pixman_image_get_data(peer.dst);
    const int dstStride = pixman_image_get_stride(peer.dst) / 4;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (((uint32_t(im.dst->GetPixelValue(x, y)) ^ dst[y * dstStride + x]) & 0xFFFFFF) != 0)
                return state.SkipWithError("the engine and pixman copied differently");
}

// A pixel of a pixman image of 16 or 32 bits a pixel, read or written raw.
uint32_t PeerPixel(pixman_image_t* image, int x, int y) {
    const auto* row = reinterpret_cast<const uint8_t*>(pixman_image_get_data(image)) +
                      ptrdiff_t(y) * pixman_image_get_stride(image);
    if (PIXMAN_FORMAT_BPP(pixman_image_get_format(image)) == 16)
        return reinterpret_cast<const uint16_t*>(row)[x];
    return reinterpret_cast<const uint32_t*>(row)[x];
}

void SetPeerPixel(pixman_image_t* image, int x, int y, uint32_t v) {
    auto* row = reinterpret_cast<uint8_t*>(pixman_image_get_data(image)) + ptrdiff_t(y) * pixman_image_get_stride(image);
    if (PIXMAN_FORMAT_BPP(pixman_image_get_format(image)) == 16)
        reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
    else
        reinterpret_cast<uint32_t*>(row)[x] = v;
}

// A packed ARGB value of `bits` a channel, its colour multiplied by its
// alpha (rounded), as pixman takes it.
uint32_t Premultiplied(uint32_t v, int bits) {
    const uint32_t max = (1u << bits) - 1, a = (v >> (3 * bits)) & max;
    uint32_t out = a << (3 * bits);
    for (int c = 0; c < 3; ++c)
        out |= ((((v >> (c * bits)) & max) * a + max / 2) / max) << (c * bits);
    return out;
}

// Once per run for the blends: the engine blends straight alpha, pixman
// premultiplied, so pixman gets the engine's source pixels premultiplied
// (alphaBits a channel; 0: an opaque source, taken as it is), both blend
// over the same random backdrop, and the colours they leave (as 8-bit
// channels) must agree within `tolerance`; the bench fails when they do
// not. The largest difference is the counter max_difference.
void CheckBlend(benchmark::State& state, ZQXImage::PIXELFORMAT srcFmt, int alphaBits, ZQXImage::PIXELFORMAT dstFmt,
                pixman_format_code_t peerSrcFmt, pixman_format_code_t peerDstFmt, int globalAlpha, int tolerance) {
    Images im(srcFmt, kSide, dstFmt);
    PixmanImages peer(peerSrcFmt, kSide, peerDstFmt);
    std::mt19937 rng(11);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t v = uint32_t(im.src->GetPixelValue(x, y));
            SetPeerPixel(peer.src, x, y, alphaBits ? Premultiplied(v, alphaBits) : v);
            const uint32_t back = rng();
            im.dst->SetPixelValue(x, y, back);
            SetPeerPixel(peer.dst, x, y, uint32_t(im.dst->GetPixelValue(x, y)));
        }
    pixman_image_t* mask = nullptr;
    if (globalAlpha < 65536) {
        pixman_color_t part = {0, 0, 0, uint16_t(globalAlpha)};
        mask = pixman_image_create_solid_fill(&part);
        im.canvas->SetGlobalAlpha(globalAlpha);
    }
    pixman_image_composite32(PIXMAN_OP_OVER, peer.src, mask, peer.dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    if (mask) pixman_image_unref(mask);
    im.canvas->DrawImage(im.src, 0, 0, 0ul);
    // pixman's pixels read as colours through an engine image of their format.
    ZQXRawImage* peerPixels = ZQXRawImage::Create();
    peerPixels->Reset(1, 1, dstFmt, 0);
    int most = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            peerPixels->SetPixelValue(0, 0, PeerPixel(peer.dst, x, y));
            const uint32_t theirs = uint32_t(peerPixels->GetPixelColor(0, 0));
            const uint32_t ours = uint32_t(im.dst->GetPixelColor(x, y));
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, std::abs(int((ours >> shift) & 0xFF) - int((theirs >> shift) & 0xFF)));
        }
    peerPixels->Release();
    state.counters["max_difference"] = most;
    if (most > tolerance) state.SkipWithError("the engine and pixman blended differently");
}

// Copy: XRGB8888 to XRGB8888.
void BM_Copy_ZQX(benchmark::State& state) {
    CheckCopy(state, kSide, false, [](Images& im) { im.canvas->DrawImage(im.src, 0, 0, 0ul); });
    Images im(ZQXImage::XRGB8888, kSide, ZQXImage::XRGB8888);
    for (auto _ : state)
        benchmark::DoNotOptimize(im.canvas->DrawImage(im.src, 0, 0, 0ul));
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_Copy_Pixman(benchmark::State& state) {
    PixmanImages im(PIXMAN_x8r8g8b8, kSide, PIXMAN_x8r8g8b8);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, im.src, nullptr, im.dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    CountPixels(state, int64_t(kSide) * kSide);
}

// Alpha blend: per-pixel alpha ARGB8888 over XRGB8888.
void BM_AlphaBlend_ZQX(benchmark::State& state) {
    CheckBlend(state, ZQXImage::ARGB8888, 8, ZQXImage::XRGB8888, PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, 65536, 2);
    Images im(ZQXImage::ARGB8888, kSide, ZQXImage::XRGB8888);
    for (auto _ : state)
        benchmark::DoNotOptimize(im.canvas->DrawImage(im.src, 0, 0, 0ul));
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_AlphaBlend_Pixman(benchmark::State& state) {
    PixmanImages im(PIXMAN_a8r8g8b8, kSide, PIXMAN_x8r8g8b8);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, im.src, nullptr, im.dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    CountPixels(state, int64_t(kSide) * kSide);
}

// Alpha blend onto 16-bit: ARGB4444 over RGB565, the UI's usual pair.
void BM_AlphaBlend4444to565_ZQX(benchmark::State& state) {
    // Coarse on both sides: pixman's source premultiplied in 4 bits loses up
    // to half a step of 17 levels, and a 5-bit result channel keeps steps of
    // 8; measured against the exact blend of the straight colours, each
    // side is off by up to 23 levels, and they differ by up to 32.
    CheckBlend(state, ZQXImage::ARGB4444, 4, ZQXImage::RGB565, PIXMAN_a4r4g4b4, PIXMAN_r5g6b5, 65536, 32);
    Images im(ZQXImage::ARGB4444, kSide, ZQXImage::RGB565);
    for (auto _ : state)
        benchmark::DoNotOptimize(im.canvas->DrawImage(im.src, 0, 0, 0ul));
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_AlphaBlend4444to565_Pixman(benchmark::State& state) {
    PixmanImages im(PIXMAN_a4r4g4b4, kSide, PIXMAN_r5g6b5);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, im.src, nullptr, im.dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    CountPixels(state, int64_t(kSide) * kSide);
}

// Global alpha: XRGB8888 at half opacity over XRGB8888.
void BM_GlobalAlpha_ZQX(benchmark::State& state) {
    CheckBlend(state, ZQXImage::XRGB8888, 0, ZQXImage::XRGB8888, PIXMAN_x8r8g8b8, PIXMAN_x8r8g8b8, 32768, 2);
    Images im(ZQXImage::XRGB8888, kSide, ZQXImage::XRGB8888);
    im.canvas->SetGlobalAlpha(32768);
    for (auto _ : state)
        benchmark::DoNotOptimize(im.canvas->DrawImage(im.src, 0, 0, 0ul));
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_GlobalAlpha_Pixman(benchmark::State& state) {
    PixmanImages im(PIXMAN_x8r8g8b8, kSide, PIXMAN_x8r8g8b8);
    pixman_color_t half = {0, 0, 0, 0x8000};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, im.src, mask, im.dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    pixman_image_unref(mask);
    CountPixels(state, int64_t(kSide) * kSide);
}

// Scaled blit: 512 x 512 XRGB8888 stretched to 1024 x 1024, nearest pixel.
void BM_Scaled_ZQX(benchmark::State& state) {
    CheckCopy(state, kSide / 2, true, [](Images& im) {
        im.canvas->DrawImage(im.src, 0, 0, kSide, kSide, 0, 0, kSide / 2, kSide / 2, 0ul);
    });
    Images im(ZQXImage::XRGB8888, kSide / 2, ZQXImage::XRGB8888);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            im.canvas->DrawImage(im.src, 0, 0, kSide, kSide, 0, 0, kSide / 2, kSide / 2, 0ul));
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_Scaled_Pixman(benchmark::State& state) {
    PixmanImages im(PIXMAN_x8r8g8b8, kSide / 2, PIXMAN_x8r8g8b8);
    ScaleByHalf(im.src);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, im.src, nullptr, im.dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    CountPixels(state, int64_t(kSide) * kSide);
}

// Large fill: the whole XRGB8888 surface with one colour.
void BM_Fill_ZQX(benchmark::State& state) {
    Images im(ZQXImage::XRGB8888, 1, ZQXImage::XRGB8888);
    im.canvas->SetDrawColor(0xFF336699);
    for (auto _ : state)
        benchmark::DoNotOptimize(im.canvas->FillRect(0, 0, kSide, kSide));
    CountPixels(state, int64_t(kSide) * kSide);
}

// pixman filling its whole target of format fmt (bpp bits a pixel) with value.
void PixmanFill(benchmark::State& state, pixman_format_code_t fmt, int bpp, uint32_t value) {
    PixmanImages im(fmt, 1, fmt);
    uint32_t* bits = pixman_image_get_data(im.dst);
    const int stride = pixman_image_get_stride(im.dst) / 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(pixman_fill(bits, stride, bpp, 0, 0, kSide, kSide, value));
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_Fill_Pixman(benchmark::State& state) {
    PixmanFill(state, PIXMAN_x8r8g8b8, 32, 0xFF336699);
}

// ---- A8 masks (glyphs) in one colour onto XRGB8888, and RGB565 fills ----

const uint32_t kInk = 0xFF336699;
const uint32_t kInk565 = 0x3333; // kInk in 5-6-5, as the canvas stores it

// A glyph-like mask: mostly empty, solid strokes, soft edges.
ZQXRawImage* MaskImage(int side) {
    ZQXRawImage* m = ZQXRawImage::Create();
    m->Reset(side, side, ZQXImage::ALPHA256, 0);
    std::mt19937 rng(11);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t r = rng() & 7;
            m->SetPixelValue(x, y, r < 4 ? 0 : r < 6 ? 255 : rng() & 255);
        }
    return m;
}

// The same mask bytes as a pixman a8 image.
pixman_image_t* PixmanMask(ZQXRawImage* m) {
    pixman_image_t* p = pixman_image_create_bits(PIXMAN_a8, m->iWidth, m->iHeight, nullptr, 0);
    auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(p));
    const int stride = pixman_image_get_stride(p);
    for (int y = 0; y < m->iHeight; ++y)
        for (int x = 0; x < m->iWidth; ++x)
            bits[y * stride + x] = uint8_t(m->GetPixelValue(x, y));
    return p;
}

// Where the n-th small glyph goes.
void GlyphAt(int n, int& x, int& y) {
    x = (n * 37) % (kSide - 16);
    y = (n * 91) % (kSide - 16);
}

const int kGlyphs = 1000;

struct MaskRun {
    Images engine{ZQXImage::XRGB8888, 1, ZQXImage::XRGB8888};
    PixmanImages peer{PIXMAN_x8r8g8b8, 1, PIXMAN_x8r8g8b8};
    ZQXRawImage* mask;
    pixman_image_t* peerMask;
    pixman_image_t* ink;

    explicit MaskRun(int side) : mask(MaskImage(side)), peerMask(PixmanMask(mask)) {
        const pixman_color_t c = {0x3333, 0x6666, 0x9999, 0xFFFF};
        ink = pixman_image_create_solid_fill(&c);
        engine.canvas->SetDrawColor(kInk);
        // Both targets start from the same pixels.
        uint32_t* bits = pixman_image_get_data(peer.dst);
        std::mt19937 rng(5);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t v = rng() & 0xFFFFFF;
                engine.dst->SetPixelValue(x, y, v);
                bits[y * kSide + x] = v;
            }
    }
    ~MaskRun() {
        mask->Release();
        pixman_image_unref(peerMask);
        pixman_image_unref(ink);
    }
    void Engine(bool glyphs) {
        if (!glyphs) {
            engine.canvas->DrawImage(mask, 0, 0, 0ul);
            return;
        }
        for (int n = 0; n < kGlyphs; ++n) {
            int x, y;
            GlyphAt(n, x, y);
            engine.canvas->DrawImage(mask, x, y, 0ul);
        }
    }
    void Peer(bool glyphs) {
        const int side = mask->iWidth;
        if (!glyphs) {
            pixman_image_composite32(PIXMAN_OP_OVER, ink, peerMask, peer.dst, 0, 0, 0, 0, 0, 0, side, side);
            return;
        }
        for (int n = 0; n < kGlyphs; ++n) {
            int x, y;
            GlyphAt(n, x, y);
            pixman_image_composite32(PIXMAN_OP_OVER, ink, peerMask, peer.dst, 0, 0, 0, 0, x, y, side, side);
        }
    }
    // The colour channels of both targets within 2 of each other (the two
    // round a mixed channel differently; the alpha byte is not compared).
    bool Agree() {
        const uint32_t* bits = pixman_image_get_data(peer.dst);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t a = uint32_t(engine.dst->GetPixelValue(x, y)), b = bits[y * kSide + x];
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                    if (d > 2 || d < -2) return false;
                }
            }
        return true;
    }
};

// Once per run: one pass of each side leaves the same picture.
void CheckMask(benchmark::State& state, int side, bool glyphs) {
    MaskRun run(side);
    run.Engine(glyphs);
    run.Peer(glyphs);
    if (!run.Agree()) state.SkipWithError("the engine and pixman drew the mask differently");
}

void BM_MaskA8_ZQX(benchmark::State& state) {
    CheckMask(state, kSide, false);
    MaskRun run(kSide);
    for (auto _ : state)
        run.Engine(false);
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_MaskA8_Pixman(benchmark::State& state) {
    MaskRun run(kSide);
    for (auto _ : state)
        run.Peer(false);
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_Glyphs16_ZQX(benchmark::State& state) {
    CheckMask(state, 16, true);
    MaskRun run(16);
    for (auto _ : state)
        run.Engine(true);
    CountPixels(state, int64_t(kGlyphs) * 256);
}

void BM_Glyphs16_Pixman(benchmark::State& state) {
    MaskRun run(16);
    for (auto _ : state)
        run.Peer(true);
    CountPixels(state, int64_t(kGlyphs) * 256);
}

// Large fill of an RGB565 surface.
void BM_Fill565_ZQX(benchmark::State& state) {
    Images im(ZQXImage::RGB565, 1, ZQXImage::RGB565);
    im.canvas->SetDrawColor(0xFF336699);
    PixmanImages peer(PIXMAN_r5g6b5, 1, PIXMAN_r5g6b5);
    const uint32_t v = uint32_t(im.canvas->iDrawColor);
    if (v != kInk565) state.SkipWithError("the canvas stores another 5-6-5 colour");
    pixman_fill(pixman_image_get_data(peer.dst), pixman_image_get_stride(peer.dst) / 4, 16, 0, 0, kSide, kSide, v);
    im.canvas->FillRect(0, 0, kSide, kSide);
    if (std::memcmp(pixman_image_get_data(peer.dst), im.dst->lpRow0, size_t(kSide) * kSide * 2) != 0)
        state.SkipWithError("the engine and pixman filled differently");
    for (auto _ : state)
        benchmark::DoNotOptimize(im.canvas->FillRect(0, 0, kSide, kSide));
    CountPixels(state, int64_t(kSide) * kSide);
}

void BM_Fill565_Pixman(benchmark::State& state) {
    PixmanFill(state, PIXMAN_r5g6b5, 16, kInk565);
}

} // namespace

BENCHMARK(BM_MaskA8_ZQX);
BENCHMARK(BM_MaskA8_Pixman);
BENCHMARK(BM_Glyphs16_ZQX);
BENCHMARK(BM_Glyphs16_Pixman);
BENCHMARK(BM_Fill565_ZQX);
BENCHMARK(BM_Fill565_Pixman);
BENCHMARK(BM_Copy_ZQX);
BENCHMARK(BM_Copy_Pixman);
BENCHMARK(BM_AlphaBlend_ZQX);
BENCHMARK(BM_AlphaBlend_Pixman);
BENCHMARK(BM_AlphaBlend4444to565_ZQX);
BENCHMARK(BM_AlphaBlend4444to565_Pixman);
BENCHMARK(BM_GlobalAlpha_ZQX);
BENCHMARK(BM_GlobalAlpha_Pixman);
BENCHMARK(BM_Scaled_ZQX);
BENCHMARK(BM_Scaled_Pixman);
BENCHMARK(BM_Fill_ZQX);
BENCHMARK(BM_Fill_Pixman);
