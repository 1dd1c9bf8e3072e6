// The terrain's height lookup (16.16 bilinear over a wrapping byte map,
// mask and shift indexing) against the same lookup written the usual way
// in float with modulo wrapping.
#include "ZQX3DQHeightMap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const int kSide = 256;
const int kPoints = 4096;

void FillMap(ZQX3DQHeightMap& map) {
    map.iCellSize = 2 * 65536;
    map.iHFactor = 65536 / 4;
    map.AllocData(kSide, kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        map.lpHeights[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
}

// Points spread over several copies of the map, negative ones included.
std::vector<std::pair<int, int>> Points() {
    std::vector<std::pair<int, int>> p;
    unsigned s = 12345;
    for (int i = 0; i < kPoints; ++i) {
        s = s * 1103515245u + 12345u;
        const int x = int(s >> 8) - (1 << 23);
        s = s * 1103515245u + 12345u;
        const int y = int(s >> 8) - (1 << 23);
        p.push_back({x * 16, y * 16});
    }
    return p;
}

void BM_TerrainHeightAt(benchmark::State& state) {
    ZQX3DQHeightMap map;
    FillMap(map);
    const auto points = Points();
    for (auto _ : state) {
        long sum = 0;
        for (const auto& p : points)
            sum += map.HeightAt(p.first, p.second);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

float FloatHeightAt(const std::vector<unsigned char>& h, float cell, float factor, float x, float y) {
    const float fx = x / cell, fy = y / cell;
    const float cx = std::floor(fx), cy = std::floor(fy);
    const float tx = fx - cx, ty = fy - cy;
    // The side is a power of two: the wrap is a mask, as a plain lookup would write it.
    const int x0 = int(cx) & (kSide - 1), y0 = int(cy) & (kSide - 1);
    const int x1 = (x0 + 1) & (kSide - 1), y1 = (y0 + 1) & (kSide - 1);
    const float h00 = h[y0 * kSide + x0] * factor, h10 = h[y0 * kSide + x1] * factor;
    const float h01 = h[y1 * kSide + x0] * factor, h11 = h[y1 * kSide + x1] * factor;
    const float top = h00 + (h10 - h00) * tx, bottom = h01 + (h11 - h01) * tx;
    return top + (bottom - top) * ty;
}

void BM_FloatHeightAt(benchmark::State& state) {
    ZQX3DQHeightMap map;
    FillMap(map);
    const std::vector<unsigned char> heights(map.lpHeights, map.lpHeights + kSide * kSide);
    std::vector<std::pair<float, float>> points;
    for (const auto& p : Points())
        points.push_back({p.first / 65536.0f, p.second / 65536.0f});
    for (auto _ : state) {
        float sum = 0;
        for (const auto& p : points)
            sum += FloatHeightAt(heights, 2.0f, 0.25f, p.first, p.second);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

BENCHMARK(BM_TerrainHeightAt);
BENCHMARK(BM_FloatHeightAt);
