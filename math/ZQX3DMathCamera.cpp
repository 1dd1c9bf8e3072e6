// Projection and view matrices for the camera, in OpenGL's layout.
#include "ZQX3DMath.h"
#include "ZQXFxOps.h"

using ZQXFx::Diff;
using ZQXFx::Dot3;
using ZQXFx::Neg;
using ZQXFx::Sum;

// The scale is the cotangent of half of fov, applied to x; y is multiplied by ratio on top. The
// sine of the half angle must not be zero, and zNear and zFar must differ.
ZQXFXMATRIX ZQX3DMath::ProjectMatrixGL(int fov, int ratio, int zNear, int zFar) {
    int h = fov >> 1;
    int f = ZQXMath::FxDiv(ZQXMath::CosA(h), ZQXMath::SinA(h));
    ZQXFXMATRIX r{};
    r.m[0] = f;
    r.m[5] = ZQXMath::FxMul(f, ratio);
    r.m[10] = ZQXMath::FxDiv(Diff(Neg(zFar), zNear), Diff(zFar, zNear));
    r.m[11] = -65536;
    // Equals -2 * zFar * zNear / (zFar - zNear) without forming the large product. For planes 1
    // and 3, m[10] is -2 and this is -3.
    r.m[14] = Diff(ZQXMath::FxMul(r.m[10], zNear), zNear);
    return r;
}

namespace {

// a x b with each product shifted on its own.
ZQXFXVECTOR Cross(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return ZQXFXVECTOR{Diff(ZQXMath::FxMul(a.y, b.z), ZQXMath::FxMul(a.z, b.y)),
                       Diff(ZQXMath::FxMul(a.z, b.x), ZQXMath::FxMul(a.x, b.z)),
                       Diff(ZQXMath::FxMul(a.x, b.y), ZQXMath::FxMul(a.y, b.x))};
}

int Dot(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return Dot3(a.x, b.x, a.y, b.y, a.z, b.z);
}

} // namespace

// dir is negated because the camera looks along its own negative z. up must not be parallel to
// dir, or s and u come out as zero.
ZQXFXMATRIX ZQX3DMath::ViewMatrixGL(const ZQXFXVECTOR& eye, const ZQXFXVECTOR& dir, const ZQXFXVECTOR& up) {
    ZQXFXVECTOR f{Neg(dir.x), Neg(dir.y), Neg(dir.z)};
    Normalize(f);
    ZQXFXVECTOR s = Cross(up, f);
    ZQXFXVECTOR u = Cross(f, s); // from s before it is normalised
    Normalize(s);
    Normalize(u);
    ZQXFXMATRIX r{};
    const ZQXFXVECTOR* axes[3] = {&s, &u, &f};
    // Axes fill columns, the transpose of the camera's rotation, so the matrix takes world points
    // to camera space.
    for (int col = 0; col < 3; col++) {
        r.m[col] = axes[col]->x;
        r.m[4 + col] = axes[col]->y;
        r.m[8 + col] = axes[col]->z;
        r.m[12 + col] = Neg(Dot(eye, *axes[col]));
    }
    r.m[15] = 65536;
    return r;
}
