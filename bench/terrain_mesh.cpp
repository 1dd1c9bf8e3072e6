// The terrain's level-of-detail mesh of a 256 x 256 map as the hot position
// crosses one cell a frame: rebuild and draw (GL calls counted, so only
// engine CPU is measured), and beside it a plain full-resolution grid of the
// clip area rebuilt and drawn the same way. The two draw different
// triangles, so the table shows each time alone rather than a ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "ZQX3DEnv.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQXGL.h"

namespace {

const int kSide = 256;
const int kOne = 65536;
const int kClip = 60; // cells: the plain grid covers the same square

void FillMap(ZQX3DQHeightMap& map) {
    map.iCellSize = kOne;
    map.iHFactor = kOne / 4;
    map.AllocData(kSide, kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        map.lpHeights[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
}

void BM_TerrainLODCrossingCells(benchmark::State& state) {
    ZQX3DEnv env(nullptr);
    ZQX3DQPatch* patch = ZQX3DQPatch::Create(&env);
    FillMap(*patch);
    patch->lpRData->SetViewDist(8, 40, kClip);
    ZQXGLRecorder rec{ZQXGLRecorder::CountOnly{}};
    int x = 0;
    for (auto _ : state) {
        patch->SetHotPos({(x++ % kSide) * kOne + kOne / 2, 100 * kOne, 0});
        patch->Render(nullptr);
        rec.Clear();
    }
    state.counters["vertices"] = patch->lpRData->iVertices.Num();
    patch->Release();
}

// What one would write without a quad tree: every cell within the clip
// distance as two triangles, rebuilt when the hot cell moves.
void BM_PlainGridCrossingCells(benchmark::State& state) {
    ZQX3DQHeightMap map;
    FillMap(map);
    std::vector<ZQXFXVECTOR> vertices;
    std::vector<uint32_t> colours;
    std::vector<int> uvs;
    std::vector<unsigned short> indices;
    ZQXGLRecorder rec{ZQXGLRecorder::CountOnly{}};
    int x = 0;
    const int n = 2 * kClip / 3; // keeps the grid within 16-bit indices
    for (auto _ : state) {
        const int hx = x++ % kSide, hy = 100;
        vertices.clear(), colours.clear(), uvs.clear(), indices.clear();
        for (int cy = hy - n; cy <= hy + n; ++cy)
            for (int cx = hx - n; cx <= hx + n; ++cx) {
                vertices.push_back({cx * kOne, cy * kOne, map.HeightByte(cx, cy) * map.iHFactor});
                const uint32_t s = map.lpShades[((cy & map.iRawMask) << map.iRawShift) + (cx & map.iRawMask)];
                colours.push_back(s | s << 8 | s << 16 | 0xFF000000u);
                uvs.push_back((cx * kOne) >> map.iRawShift);
                uvs.push_back((cy * kOne) >> map.iRawShift);
            }
        const int row = 2 * n + 1;
        for (int r = 0; r + 1 < row; ++r)
            for (int c = 0; c + 1 < row; ++c) {
                const unsigned short a = static_cast<unsigned short>(r * row + c);
                for (int k : {0, 1, row + 1, 0, row + 1, row})
                    indices.push_back(static_cast<unsigned short>(a + k));
            }
        ZQXGL::VertexPointer(3, GL_FIXED, 0, vertices.data());
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, uvs.data());
        ZQXGL::ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
        ZQXGL::DrawElements(GL_TRIANGLES, int(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        rec.Clear();
    }
    state.counters["vertices"] = double(vertices.size());
}

} // namespace

BENCHMARK(BM_TerrainLODCrossingCells);
BENCHMARK(BM_PlainGridCrossingCells);
