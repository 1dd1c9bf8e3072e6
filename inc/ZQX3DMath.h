#pragma once
#include <cstdint>

// 16.16 fixed-point vectors, quaternions and matrices for every 3D layer; the
// matrices go unchanged to OpenGL ES's fixed-point matrix calls.
//
// Points are row vectors multiplied from the left, v' = v * M, so A * B
// applies A first, then B. Matrices are stored by rows: row 0 (m[0..3]) is
// the X axis, row 1 the Y axis, row 2 the Z axis, row 3 (m[12..14]) the
// translation and m[15] the homogeneous 1.0.
//
// Products are 64-bit and shifted right arithmetically by 16; quotients are
// (a << 16) / b truncating toward zero, 0 for a zero divisor. Nothing
// saturates: results that leave the 32-bit range wrap. Some operations shift
// each product before adding ("per product"), others add the 64-bit
// products and shift once ("per sum"); they differ in the lowest bits, and
// callers rely on the exact bits.

struct ZQXFXVECTOR {
    int x, y, z;
};

// w is the scalar part.
struct ZQXFXQUATN {
    int x, y, z, w;
};

struct ZQXFXMATRIX {
    int m[16];
};

class ZQX3DMath {
public:
    static void ZeroMatrix(ZQXFXMATRIX& out);
    static ZQXFXMATRIX IdentityMatrix();
    static void IdentityMatrix(ZQXFXMATRIX& out);
    static ZQXFXMATRIX ScaleMatrix(int sx, int sy, int sz);
    static void ScaleMatrix(ZQXFXMATRIX& out, int sx, int sy, int sz);
    static ZQXFXMATRIX TranslateMatrix(const ZQXFXVECTOR& v);

    // Rotations by 16.16 radians. RotateMatrixA and MatrixFromQuatn turn the
    // opposite way to RotateZMatrixA for the same axis and angle; callers
    // depend on both as they are.
    static ZQXFXMATRIX RotateZMatrixA(int angle);
    static ZQXFXMATRIX RotateMatrixA(const ZQXFXVECTOR& axis, int angle, int axisIsUnit);
    static void MatrixFromQuatn(ZQXFXMATRIX& out, const ZQXFXQUATN& q);
    // Linear blend along the shorter arc, not renormalised. out may alias.
    static void InterQuatn(const ZQXFXQUATN& q1, const ZQXFXQUATN& q2, int t, ZQXFXQUATN& out);

    // Full 4x4 product A * B, per product. out may alias a or b.
    static ZQXFXMATRIX MatrixMult(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b);
    static void MatrixMult(ZQXFXMATRIX& out, const ZQXFXMATRIX& a, const ZQXFXMATRIX& b);
    // Affine product, per sum: the 3x3 part and translation only, with
    // column 3 forced to (0, 0, 0, 1.0). out may alias a or b.
    static ZQXFXMATRIX MatrixMultS(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b);
    static void MatrixMultS(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b, ZQXFXMATRIX& out);

    // Moves: R in the parent frame, L along the matrix's own axes.
    static void TransR(const ZQXFXVECTOR& v, ZQXFXMATRIX& m);
    static void TransL(const ZQXFXVECTOR& v, ZQXFXMATRIX& m);
    // M := M * R(angle), every row including the translation.
    static void RotXRA(int angle, ZQXFXMATRIX& m);
    static void RotYRA(int angle, ZQXFXMATRIX& m);
    static void RotZRA(int angle, ZQXFXMATRIX& m);
    // M := R(angle) * M, two axis rows change, translation untouched.
    static void RotXLA(int angle, ZQXFXMATRIX& m);
    static void RotYLA(int angle, ZQXFXMATRIX& m);
    static void RotZLA(int angle, ZQXFXMATRIX& m);

    // Point: v * 3x3 part + translation. Direction: v * 3x3 part.
    static ZQXFXVECTOR TransformVector(const ZQXFXVECTOR& v, const ZQXFXMATRIX& m);
    static ZQXFXVECTOR TransNormal(const ZQXFXVECTOR& v, const ZQXFXMATRIX& m);
    // Projective transform: divides by w and returns 1/w in 16.16. A point
    // with w = 0 gives 0 and out (0, 0, 0). out may be the same object as v.
    static int TransformVectorEx(const ZQXFXVECTOR& v, const ZQXFXMATRIX& m, ZQXFXVECTOR& out);

    // Inverse of a rigid transform (transposed rotation, no scale).
    static ZQXFXMATRIX InverMatrix(const ZQXFXMATRIX& m);
    // Perspective projection in GL layout; fov in 16.16 radians.
    static ZQXFXMATRIX ProjectMatrixGL(int fov, int ratio, int zNear, int zFar);
    // Look-at view matrix; points in front of the camera get negative z.
    static ZQXFXMATRIX ViewMatrixGL(const ZQXFXVECTOR& eye, const ZQXFXVECTOR& dir, const ZQXFXVECTOR& up);

    // 16.16 square root by bisection, within about one unit of the true root
    // and exact where the midpoint squares exactly.
    static int SqrtBisect(int l);
    // The same search over 64 bits, for sums of squares that leave the
    // 32-bit range.
    static int64_t SqrtBisectWide(int64_t l);
    // Scales v to unit length through SqrtBisect; a zero vector stays zero.
    // Squared lengths above 32767.0 overflow first, so |v| < ~181.0.
    static void Normalize(ZQXFXVECTOR& v);
};
