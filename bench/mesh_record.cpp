// Decoding a mesh record (byte vertices, UVs, normals, 16-bit faces) against
// the floor any decoder has to pay: copying the same bytes out of the stream
// into arrays of the same sizes.
#include "ZQX3DMesh.h"
#include "ZQXStream.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A record of n vertices (and as many UVs and normals) and n faces.
ZQXDataBuf* Record(int n) {
    ZQXDataBuf* buf = ZQXDataBuf::Create();
    buf->PackInt(0);
    for (int i = 0; i < 3; ++i)
        buf->PackInt(0);
    for (int i = 0; i < 3; ++i)
        buf->PackInt(10 << 16);
    std::vector<unsigned char> bytes(size_t(n) * 6);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37);
    buf->PackInt(n);
    buf->PackData(bytes.data(), n * 3);
    buf->PackInt(n);
    buf->PackData(bytes.data(), n * 2);
    buf->PackInt(n);
    buf->PackData(bytes.data(), n * 3);
    buf->PackInt(0);
    buf->PackInt(n);
    for (int i = 0; i < n * 3; ++i) {
        const unsigned char index[2] = {static_cast<unsigned char>(i % n), static_cast<unsigned char>((i % n) >> 8)};
        buf->PackData(index, 2);
    }
    for (int i = 0; i < 6; ++i)
        buf->PackInt(0);
    return buf;
}

void BM_MeshRecord(benchmark::State& state) {
    const int n = int(state.range(0));
    ZQXDataBuf* buf = Record(n);
    for (auto _ : state) {
        ZQXMemStream* s = ZQXMemStream::Create(*buf, 0);
        ZQX3DMesh* mesh = ZQX3DMesh::Create(nullptr);
        benchmark::DoNotOptimize(mesh->LoadFmStream(s));
        mesh->Release();
        s->Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buf->iBufSize);
    buf->Release();
}

void BM_CopyBytesOnly(benchmark::State& state) {
    const int n = int(state.range(0));
    ZQXDataBuf* buf = Record(n);
    for (auto _ : state) {
        ZQXMemStream* s = ZQXMemStream::Create(*buf, 0);
        std::vector<int> vertices(size_t(n) * 3), uvs(size_t(n) * 2), normals(size_t(n) * 3);
        std::vector<unsigned short> indices(size_t(n) * 3);
        std::vector<unsigned char> scratch(size_t(buf->iBufSize));
        s->Read(scratch.data(), 1, buf->iBufSize);
        benchmark::DoNotOptimize(scratch.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(uvs.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(indices.data());
        s->Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buf->iBufSize);
    buf->Release();
}

BENCHMARK(BM_MeshRecord)->Arg(64)->Arg(4096);
BENCHMARK(BM_CopyBytesOnly)->Arg(64)->Arg(4096);

} // namespace
