// Rotation matrices, quaternions and in-place rotations of a matrix.
#include "ZQX3DMath.h"
#include "ZQXFxOps.h"

using ZQXFx::Diff;
using ZQXFx::Neg;
using ZQXFx::Sum;

namespace {

// Doubled-component product (2a * b) >> 16 of the quaternion matrix.
int Mul2(int a, int b) {
    return ZQXMath::FxMul(ZQXMath::FxWrap(2 * static_cast<int64_t>(a)), b);
}

// Cosine and negated sine of an in-place rotation: the products are formed
// with n = -s, and their rounding is part of the result.
struct Turn {
    int c, n;
    explicit Turn(int angle) : c(ZQXMath::CosA(angle)), n(Neg(ZQXMath::SinA(angle))) {}
};

// Rotates elements p and q of every row, translation included (M := M * R).
// New p = c*p + sp*n*q, new q = c*q + sq*n*p, each product shifted.
void RotateColumns(const Turn& t, ZQXFXMATRIX& m, int p, int q, int sp, int sq) {
    for (int row = 0; row < 16; row += 4) {
        int a = m.m[row + p], b = m.m[row + q];
        m.m[row + p] = Sum(ZQXMath::FxMul(t.c, a), sp * static_cast<int64_t>(ZQXMath::FxMul(t.n, b)));
        m.m[row + q] = Sum(ZQXMath::FxMul(t.c, b), sq * static_cast<int64_t>(ZQXMath::FxMul(t.n, a)));
    }
}

// Rotates whole rows p and q (M := R * M); the translation row is untouched.
void RotateRows(const Turn& t, ZQXFXMATRIX& m, int p, int q, int sp, int sq) {
    for (int col = 0; col < 4; col++) {
        int a = m.m[p * 4 + col], b = m.m[q * 4 + col];
        m.m[p * 4 + col] = Sum(ZQXMath::FxMul(t.c, a), sp * static_cast<int64_t>(ZQXMath::FxMul(t.n, b)));
        m.m[q * 4 + col] = Sum(ZQXMath::FxMul(t.c, b), sq * static_cast<int64_t>(ZQXMath::FxMul(t.n, a)));
    }
}

} // namespace

ZQXFXMATRIX ZQX3DMath::RotateMatrixA(const ZQXFXVECTOR& axis, int angle, int axisIsUnit) {
    ZQXFXVECTOR a = axis;
    if (!axisIsUnit) Normalize(a);
    int c = ZQXMath::CosA(angle), s = ZQXMath::SinA(angle);
    int t = Diff(65536, c);
    int tx = ZQXMath::FxMul(t, a.x), ty = ZQXMath::FxMul(t, a.y);
    ZQXFXMATRIX r{};
    r.m[0] = Sum(c, ZQXMath::FxMul(t, ZQXMath::FxMul(a.x, a.x)));
    r.m[1] = Diff(ZQXMath::FxMul(t, ZQXMath::FxMul(a.x, a.y)), ZQXMath::FxMul(s, a.z));
    r.m[2] = Sum(ZQXMath::FxMul(tx, a.z), ZQXMath::FxMul(s, a.y));
    r.m[4] = Sum(ZQXMath::FxMul(tx, a.y), ZQXMath::FxMul(s, a.z));
    r.m[5] = Sum(c, ZQXMath::FxMul(t, ZQXMath::FxMul(a.y, a.y)));
    r.m[6] = Diff(ZQXMath::FxMul(ty, a.z), ZQXMath::FxMul(s, a.x));
    r.m[8] = Diff(ZQXMath::FxMul(tx, a.z), ZQXMath::FxMul(s, a.y));
    r.m[9] = Sum(ZQXMath::FxMul(ty, a.z), ZQXMath::FxMul(s, a.x));
    r.m[10] = Sum(c, ZQXMath::FxMul(t, ZQXMath::FxMul(a.z, a.z)));
    r.m[15] = 65536;
    return r;
}

void ZQX3DMath::MatrixFromQuatn(ZQXFXMATRIX& out, const ZQXFXQUATN& q) {
    int xx2 = Mul2(q.x, q.x), yy2 = Mul2(q.y, q.y), zz2 = Mul2(q.z, q.z);
    int xy2 = Mul2(q.x, q.y), xz2 = Mul2(q.x, q.z), yz2 = Mul2(q.y, q.z);
    int xw2 = Mul2(q.x, q.w), yw2 = Mul2(q.y, q.w), zw2 = Mul2(q.z, q.w);
    ZQXFXMATRIX r{};
    r.m[0] = Diff(Diff(65536, yy2), zz2);
    r.m[1] = Diff(xy2, zw2);
    r.m[2] = Sum(xz2, yw2);
    r.m[4] = Sum(xy2, zw2);
    r.m[5] = Diff(Diff(65536, xx2), zz2);
    r.m[6] = Diff(yz2, xw2);
    r.m[8] = Diff(xz2, yw2);
    r.m[9] = Sum(yz2, xw2);
    r.m[10] = Diff(Diff(65536, xx2), yy2);
    r.m[15] = 65536;
    out = r;
}

void ZQX3DMath::InterQuatn(const ZQXFXQUATN& q1, const ZQXFXQUATN& q2, int t, ZQXFXQUATN& out) {
    ZQXFXQUATN b = q2;
    int d = Sum(ZQXMath::FxMul(q1.x, b.x), ZQXMath::FxMul(q1.y, b.y), ZQXMath::FxMul(q1.z, b.z),
                ZQXMath::FxMul(q1.w, b.w));
    if (d < 0) b = ZQXFXQUATN{Neg(b.x), Neg(b.y), Neg(b.z), Neg(b.w)};
    int u = Diff(65536, t);
    out = ZQXFXQUATN{Sum(ZQXMath::FxMul(u, q1.x), ZQXMath::FxMul(t, b.x)),
                     Sum(ZQXMath::FxMul(u, q1.y), ZQXMath::FxMul(t, b.y)),
                     Sum(ZQXMath::FxMul(u, q1.z), ZQXMath::FxMul(t, b.z)),
                     Sum(ZQXMath::FxMul(u, q1.w), ZQXMath::FxMul(t, b.w))};
}

// Element indices within a row: x = 0, y = 1, z = 2.
void ZQX3DMath::RotXRA(int angle, ZQXFXMATRIX& m) {
    RotateColumns(Turn(angle), m, 1, 2, +1, -1);
}
void ZQX3DMath::RotYRA(int angle, ZQXFXMATRIX& m) {
    RotateColumns(Turn(angle), m, 0, 2, -1, +1);
}
void ZQX3DMath::RotZRA(int angle, ZQXFXMATRIX& m) {
    RotateColumns(Turn(angle), m, 0, 1, +1, -1);
}
void ZQX3DMath::RotXLA(int angle, ZQXFXMATRIX& m) {
    RotateRows(Turn(angle), m, 1, 2, -1, +1);
}
void ZQX3DMath::RotYLA(int angle, ZQXFXMATRIX& m) {
    RotateRows(Turn(angle), m, 0, 2, +1, -1);
}
void ZQX3DMath::RotZLA(int angle, ZQXFXMATRIX& m) {
    RotateRows(Turn(angle), m, 0, 1, -1, +1);
}
