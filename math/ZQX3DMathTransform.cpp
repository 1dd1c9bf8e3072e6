// Moving a matrix, and transforming points and directions by one.
#include "ZQX3DMath.h"
#include "ZQXFxOps.h"

using ZQXFx::Dot3;
using ZQXFx::Sum;

void ZQX3DMath::TransR(const ZQXFXVECTOR& v, ZQXFXMATRIX& m) {
    m.m[12] = Sum(m.m[12], v.x);
    m.m[13] = Sum(m.m[13], v.y);
    m.m[14] = Sum(m.m[14], v.z);
}

void ZQX3DMath::TransL(const ZQXFXVECTOR& v, ZQXFXMATRIX& m) {
    ZQXFXVECTOR d = TransNormal(v, m);
    TransR(d, m);
}

ZQXFXVECTOR ZQX3DMath::TransNormal(const ZQXFXVECTOR& v, const ZQXFXMATRIX& m) {
    return ZQXFXVECTOR{Dot3(v.x, m.m[0], v.y, m.m[4], v.z, m.m[8]),
                       Dot3(v.x, m.m[1], v.y, m.m[5], v.z, m.m[9]),
                       Dot3(v.x, m.m[2], v.y, m.m[6], v.z, m.m[10])};
}

ZQXFXVECTOR ZQX3DMath::TransformVector(const ZQXFXVECTOR& v, const ZQXFXMATRIX& m) {
    ZQXFXVECTOR d = TransNormal(v, m);
    return ZQXFXVECTOR{Sum(d.x, m.m[12]), Sum(d.y, m.m[13]), Sum(d.z, m.m[14])};
}

int ZQX3DMath::TransformVectorEx(const ZQXFXVECTOR& v, const ZQXFXMATRIX& m, ZQXFXVECTOR& out) {
    // Everything is read from v before out is written: callers project in
    // place.
    ZQXFXVECTOR p = TransformVector(v, m);
    int w = Sum(Dot3(v.x, m.m[3], v.y, m.m[7], v.z, m.m[11]), m.m[15]);
    int k = ZQXMath::FxDiv(65536, w); // 2^32 / w; 0 when w is 0
    out = ZQXFXVECTOR{ZQXMath::FxMul(k, p.x), ZQXMath::FxMul(k, p.y), ZQXMath::FxMul(k, p.z)};
    return k;
}
