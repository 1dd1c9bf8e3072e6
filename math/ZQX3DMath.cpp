// Matrix builders and products.
#include "ZQX3DMath.h"
#include "ZQXFxOps.h"

using ZQXFx::Dot3;
using ZQXFx::MulSum3;
using ZQXFx::Neg;
using ZQXFx::Sum;

void ZQX3DMath::ZeroMatrix(ZQXFXMATRIX& out) {
    out = ZQXFXMATRIX{};
}

ZQXFXMATRIX ZQX3DMath::IdentityMatrix() {
    return ScaleMatrix(65536, 65536, 65536);
}

void ZQX3DMath::IdentityMatrix(ZQXFXMATRIX& out) {
    out = IdentityMatrix();
}

// Values are 16.16 fixed point, so 65536 is 1.0; the elements not set here stay zero from the
// initialiser.
ZQXFXMATRIX ZQX3DMath::ScaleMatrix(int sx, int sy, int sz) {
    ZQXFXMATRIX r{};
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    r.m[15] = 65536;
    return r;
}

void ZQX3DMath::ScaleMatrix(ZQXFXMATRIX& out, int sx, int sy, int sz) {
    out = ScaleMatrix(sx, sy, sz);
}

// The offset sits in the last row, so points are row vectors multiplied from the left.
ZQXFXMATRIX ZQX3DMath::TranslateMatrix(const ZQXFXVECTOR& v) {
    ZQXFXMATRIX r = IdentityMatrix();
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

ZQXFXMATRIX ZQX3DMath::RotateZMatrixA(int angle) {
    int c = ZQXMath::CosA(angle), s = ZQXMath::SinA(angle);
    ZQXFXMATRIX r = ScaleMatrix(c, c, 65536);
    r.m[1] = s;
    r.m[4] = Neg(s);
    return r;
}

// Applies a first, then b. Moving by 1 and then scaling by 2 gives an offset of 2 in m[12]; with
// the arguments swapped it stays 1.
ZQXFXMATRIX ZQX3DMath::MatrixMult(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b) {
    ZQXFXMATRIX r;
    for (int row = 0; row < 16; row += 4)
        for (int col = 0; col < 4; col++)
            r.m[row + col] =
                Sum(ZQXMath::FxMul(a.m[row], b.m[col]), ZQXMath::FxMul(a.m[row + 1], b.m[4 + col]),
                    ZQXMath::FxMul(a.m[row + 2], b.m[8 + col]), ZQXMath::FxMul(a.m[row + 3], b.m[12 + col]));
    return r;
}

void ZQX3DMath::MatrixMult(ZQXFXMATRIX& out, const ZQXFXMATRIX& a, const ZQXFXMATRIX& b) {
    out = MatrixMult(a, b); // built in a temporary, so out may alias a or b
}

// Shorter product that takes the last column of both inputs as 0, 0, 0, 1 without reading it. A
// projection matrix breaks that rule and needs MatrixMult.
ZQXFXMATRIX ZQX3DMath::MatrixMultS(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b) {
    ZQXFXMATRIX r;
    for (int row = 0; row < 12; row += 4) {
        for (int col = 0; col < 3; col++)
            r.m[row + col] =
                MulSum3(a.m[row], b.m[col], a.m[row + 1], b.m[4 + col], a.m[row + 2], b.m[8 + col]);
        r.m[row + 3] = 0;
    }
    // Sends a's offset through b's upper 3x3 part, then adds b's own offset.
    for (int col = 0; col < 3; col++)
        r.m[12 + col] =
            Sum(b.m[12 + col], MulSum3(a.m[12], b.m[col], a.m[13], b.m[4 + col], a.m[14], b.m[8 + col]));
    r.m[15] = 65536;
    return r;
}

// Here out comes last, while the MatrixMult overload takes it first.
void ZQX3DMath::MatrixMultS(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b, ZQXFXMATRIX& out) {
    out = MatrixMultS(a, b);
}

// Transposes instead of inverting, so m must be a pure rotation plus an offset: a scale of 2 would
// stay 2. For a quarter turn about z with offset (3, 0, 0), the result's offset is (0, 3, 0).
ZQXFXMATRIX ZQX3DMath::InverMatrix(const ZQXFXMATRIX& m) {
    ZQXFXMATRIX r{};
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            r.m[row * 4 + col] = m.m[col * 4 + row];
    // Translation: -(t . row j) for each axis row j of m.
    for (int j = 0; j < 3; j++)
        r.m[12 + j] = Neg(Dot3(m.m[12], m.m[j * 4], m.m[13], m.m[j * 4 + 1], m.m[14], m.m[j * 4 + 2]));
    r.m[15] = 65536;
    return r;
}
