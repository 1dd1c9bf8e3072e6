// 16.16 matrix products and point transforms against the same work in
// plain single-precision float, the usual alternative.
#include "ZQX3DMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Row by row: row r, column c is m[r * 4 + c]. Points are row vectors, so the translation sits in
// m[12] to m[14].
struct FloatMatrix {
    float m[16];
};
struct FloatVector {
    float x, y, z;
};

// Each entry is a row of a times a column of b, so with row vectors a applies first. The result is
// built in r, which lets the caller assign it back to a.
FloatMatrix FloatMult(const FloatMatrix& a, const FloatMatrix& b) {
    FloatMatrix r;
    for (int row = 0; row < 16; row += 4)
        for (int col = 0; col < 4; col++)
            r.m[row + col] = a.m[row] * b.m[col] + a.m[row + 1] * b.m[4 + col] + a.m[row + 2] * b.m[8 + col] +
                             a.m[row + 3] * b.m[12 + col];
    return r;
}

// Treats the point as having a fourth component of 1, which is why m[12] to m[14] are added
// unscaled. The fourth column is not read and nothing is divided by w.
FloatVector FloatTransform(const FloatVector& v, const FloatMatrix& m) {
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12],
            v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14]};
}

// In 16.16, 65536 is 1.0, so the two vectors are (1, 2, -3) and (5, -7, 11). The fixed and float
// benchmarks all start from this matrix.
ZQXFXMATRIX FixedSample() {
    ZQXFXMATRIX m = ZQX3DMath::RotateMatrixA({65536, 2 * 65536, -3 * 65536}, 70000, 0);
    ZQX3DMath::TransR({5 * 65536, -7 * 65536, 11 * 65536}, m);
    return m;
}

// Keeps the element order and divides out the 16 fraction bits: 98304 becomes 1.5.
FloatMatrix ToFloat(const ZQXFXMATRIX& m) {
    FloatMatrix f;
    for (int i = 0; i < 16; i++)
        f.m[i] = m.m[i] / 65536.0f;
    return f;
}

const int kPoints = 4096;

void BM_Fixed_MatrixMult(benchmark::State& state) {
    ZQXFXMATRIX a = FixedSample(), b = ZQX3DMath::RotateZMatrixA(12345);
    for (auto _ : state) {
        // Makes the compiler treat a as changed, so it cannot work out the products ahead of the
        // loop.
        benchmark::DoNotOptimize(a);
        // The result is the next pass's input, so each product has to wait for the one before it
        // and the figure is the time of one product in a chain. The float peer is chained in the
        // same way.
        benchmark::DoNotOptimize(a = ZQX3DMath::MatrixMult(a, b));
    }
}

void BM_Fixed_MatrixMultS(benchmark::State& state) {
    ZQXFXMATRIX a = FixedSample(), b = ZQX3DMath::RotateZMatrixA(12345);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a = ZQX3DMath::MatrixMultS(a, b));
    }
}

void BM_Float_MatrixMult(benchmark::State& state) {
    FloatMatrix a = ToFloat(FixedSample()), b = ToFloat(ZQX3DMath::RotateZMatrixA(12345));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a = FloatMult(a, b));
    }
}

void BM_Fixed_TransformVector(benchmark::State& state) {
    ZQXFXMATRIX m = FixedSample();
    // The inputs stay small: the last point, i = 4095, is about (6.06, -1.94, 3.31).
    std::vector<ZQXFXVECTOR> in(kPoints), out(kPoints);
    for (int i = 0; i < kPoints; i++)
        in[i] = {i * 97, -i * 31, i * 53};
    for (auto _ : state) {
        for (int i = 0; i < kPoints; i++)
            out[i] = ZQX3DMath::TransformVector(in[i], m);
        benchmark::DoNotOptimize(out.data());
        // With the address of out given away on the line above, this makes the compiler carry out
        // every store to it, though nothing here reads the results.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Float_TransformVector(benchmark::State& state) {
    FloatMatrix m = ToFloat(FixedSample());
    std::vector<FloatVector> in(kPoints), out(kPoints);
    // The same points as in the fixed benchmark; the product is taken in int first and then scaled
    // to float.
    for (int i = 0; i < kPoints; i++)
        in[i] = {i * 97 / 65536.0f, -i * 31 / 65536.0f, i * 53 / 65536.0f};
    for (auto _ : state) {
        for (int i = 0; i < kPoints; i++)
            out[i] = FloatTransform(in[i], m);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Fixed_TransformVectorEx(benchmark::State& state) {
    // Built once before the loop, so only the point transforms are timed.
    ZQXFXMATRIX m =
        ZQX3DMath::MatrixMult(FixedSample(), ZQX3DMath::ProjectMatrixGL(80000, 87381, 65536, 6553600));
    // z runs from -1.0 to about -4.31, so no input point has a z of 0.
    std::vector<ZQXFXVECTOR> pts(kPoints);
    for (int i = 0; i < kPoints; i++)
        pts[i] = {i * 97, -i * 31, -65536 - i * 53};
    std::vector<ZQXFXVECTOR> out(kPoints);
    for (auto _ : state) {
        // The call gives back a value besides filling out[i], so both are kept: the value here,
        // the stored points by the clobber below.
        for (int i = 0; i < kPoints; i++)
            benchmark::DoNotOptimize(ZQX3DMath::TransformVectorEx(pts[i], m, out[i]));
        benchmark::ClobberMemory();
    }
    // Counts points, so the rate compares directly with the two plain transform benchmarks.
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

BENCHMARK(BM_Fixed_MatrixMult);
BENCHMARK(BM_Fixed_MatrixMultS);
BENCHMARK(BM_Float_MatrixMult);
BENCHMARK(BM_Fixed_TransformVector);
BENCHMARK(BM_Float_TransformVector);
BENCHMARK(BM_Fixed_TransformVectorEx);
