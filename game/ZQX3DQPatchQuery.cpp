#include <cstdint>

#include "ZQX3DNode.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQXFxOps.h"

namespace {

// The length of a 16.16 vector whose squared length is s (> 0), found by
// bisection as the terrain always has (its lowest bits are relied on).
// Squares are compared in 128 bits: steep slopes give squared lengths far
// beyond 32 bits.
int64_t Length(int64_t s) {
    const int64_t one = 65536;
    if (s == one) return one;
    int64_t lo = s > one ? one : s;
    int64_t hi = s > one ? s : one;
    int64_t len = s;
    while (hi - lo > 1) {
        const int64_t mid = (lo + hi) >> 1;
        len = mid;
        const __int128 sq = __int128(mid) * mid, target = __int128(s) * 65536;
        if (sq > target)
            hi = mid;
        else if (sq == target)
            break;
        else
            lo = mid;
    }
    return len;
}

} // namespace

int ZQX3DQPatch::GetZ(const ZQXFXVECTOR& p) {
    return HeightAt(p.x, p.y);
}

void ZQX3DQPatch::GetN(const ZQXFXVECTOR& p, ZQXFXVECTOR& n) {
    const int64_t half = 32768;
    const int z0 = GetZ(p);
    // The neighbours half a unit on wrap as the device's arithmetic did (a
    // page may ask at the edge of the range).
    const int z1 = GetZ({ZQXFx::Sum(p.x, half), p.y, p.z});
    const int z2 = GetZ({p.x, ZQXFx::Sum(p.y, half), p.z});
    const int64_t ax = half, ay = 0, az = int64_t(z1) - z0;
    const int64_t bx = 0, by = half, bz = int64_t(z2) - z0;
    const int64_t nx = ZQXFx::WideMul(bz, ay) - ZQXFx::WideMul(by, az);
    const int64_t ny = ZQXFx::WideMul(bx, az) - ZQXFx::WideMul(bz, ax);
    const int64_t nz = ZQXFx::WideMul(ax, by) - ZQXFx::WideMul(bx, ay); // always 0.25
    const int64_t len = Length(ZQXFx::WideMul(nx, nx) + ZQXFx::WideMul(ny, ny) + ZQXFx::WideMul(nz, nz));
    n = {int(nx * 65536 / len), int(ny * 65536 / len), int(nz * 65536 / len)};
}

int ZQX3DQPatch::ColideTest(ZQColideChecker* chk) {
    return SurfaceColideTest(chk);
}

int ZQX3DQPatch::SetHotPos(const ZQXFXVECTOR& p) {
    if (iCellSize == 0) return 0;
    const int hx = static_cast<int>((int64_t(p.x) * 65536) / iCellSize) >> 16;
    const int hy = static_cast<int>((int64_t(p.y) * 65536) / iCellSize) >> 16;
    if (hx == lpRData->iHotX && hy == lpRData->iHotY) return 0;
    lpRData->iHotX = hx;
    lpRData->iHotY = hy;
    GenRenderData();
    return 0;
}
