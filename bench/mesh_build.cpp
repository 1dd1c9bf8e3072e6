// Setting a mesh's faces one by one as a script does ("setFace"), from
// 10,000 to 1,000,000 faces, then asking for its largest index as the first
// draw does. Each size reports its time per face ("per_unit"); the table
// compares the largest size with the smallest, so linear work shows a ratio
// near 1 (each face once rescanned every index: 20,000 faces took 864 ms).
#include <benchmark/benchmark.h>

#include "ZQX3DMesh.h"

namespace {

void BM_MeshBuildFaceByFace(benchmark::State& state) {
    const int n = int(state.range(0));
    ZQX3DMesh* mesh = ZQX3DMesh::Create(nullptr);
    mesh->SetVertexNum(65536);
    for (auto _ : state) {
        // The arrays are made outside the timing: the allocator's first
        // touches of fresh pages would hide the faces' own cost.
        state.PauseTiming();
        mesh->SetFaceNum(n);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            mesh->SetFace(i, i & 0xFFFF, (i + 1) & 0xFFFF, (i + 2) & 0xFFFF);
        benchmark::DoNotOptimize(mesh->MaxIndex());
    }
    mesh->Release();
    state.counters["per_unit"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_MeshBuildFaceByFace)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
