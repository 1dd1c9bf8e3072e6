#include "ZQX3DMath.h"
#include "ZQXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

const int kQuarterTurn = 102943; // pi/2 in 16.16 radians

ZQXFXMATRIX Rows(std::initializer_list<int> values) {
    ZQXFXMATRIX m{};
    int i = 0;
    for (int v : values)
        m.m[i++] = v;
    return m;
}

void ExpectMatrixEq(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b, int tolerance = 0) {
    for (int i = 0; i < 16; i++)
        EXPECT_LE(std::abs(a.m[i] - b.m[i]), tolerance) << "m" << i << ": " << a.m[i] << " vs " << b.m[i];
}

void ExpectVectorEq(const ZQXFXVECTOR& v, int x, int y, int z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// An affine matrix with no exact structure: rotation about a skew axis
// plus a translation.
ZQXFXMATRIX SampleRigid() {
    ZQXFXMATRIX m = ZQX3DMath::RotateMatrixA({65536, 2 * 65536, -3 * 65536}, 70000, 0);
    m.m[12] = 5 * 65536 + 123;
    m.m[13] = -7 * 65536 + 45;
    m.m[14] = 11 * 65536 - 6789;
    return m;
}

TEST(ZQX3DMathBuild, BasicMatrices) {
    ZQXFXMATRIX m;
    ZQX3DMath::ZeroMatrix(m);
    ExpectMatrixEq(m, ZQXFXMATRIX{});
    ZQX3DMath::IdentityMatrix(m);
    ExpectMatrixEq(m, Rows({65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536}));
    ExpectMatrixEq(ZQX3DMath::IdentityMatrix(), m);
    ExpectMatrixEq(ZQX3DMath::ScaleMatrix(2, 3, 4),
                   Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 65536}));
    ZQX3DMath::ScaleMatrix(m, 2, 3, 4);
    ExpectMatrixEq(m, ZQX3DMath::ScaleMatrix(2, 3, 4));
    ExpectMatrixEq(ZQX3DMath::TranslateMatrix({7, -8, 9}),
                   Rows({65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536, 0, 7, -8, 9, 65536}));
}

TEST(ZQX3DMathMult, IdentityLeavesAMatrixUnchanged) {
    ZQXFXMATRIX id = ZQX3DMath::IdentityMatrix(), m = SampleRigid();
    ExpectMatrixEq(ZQX3DMath::MatrixMult(id, m), m);
    ExpectMatrixEq(ZQX3DMath::MatrixMult(m, id), m);
    ExpectMatrixEq(ZQX3DMath::MatrixMultS(id, m), m);
    ExpectMatrixEq(ZQX3DMath::MatrixMultS(m, id), m);
}

TEST(ZQX3DMathMult, AffineProductForcesTheLastColumn) {
    ZQXFXMATRIX odd = SampleRigid();
    odd.m[3] = 17;
    odd.m[7] = -4;
    odd.m[11] = 99;
    odd.m[15] = 3;
    ZQXFXMATRIX r = ZQX3DMath::MatrixMultS(ZQX3DMath::IdentityMatrix(), odd);
    EXPECT_EQ(r.m[3], 0);
    EXPECT_EQ(r.m[7], 0);
    EXPECT_EQ(r.m[11], 0);
    EXPECT_EQ(r.m[15], 65536);
    // The full product keeps them.
    EXPECT_EQ(ZQX3DMath::MatrixMult(ZQX3DMath::IdentityMatrix(), odd).m[3], 17);
}

// Two half-unit products: shifted one by one they vanish, summed first they
// make one unit.
TEST(ZQX3DMathMult, PerProductAndPerSumDifferInTheLowBits) {
    ZQXFXMATRIX a = Rows({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65536});
    ZQXFXMATRIX b = Rows({32768, 0, 0, 0, 32768, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65536});
    EXPECT_EQ(ZQX3DMath::MatrixMult(a, b).m[0], 0);
    EXPECT_EQ(ZQX3DMath::MatrixMultS(a, b).m[0], 1);
    // Negative products round toward minus infinity one by one.
    a.m[0] = a.m[1] = -1;
    EXPECT_EQ(ZQX3DMath::MatrixMult(a, b).m[0], -2);
    EXPECT_EQ(ZQX3DMath::MatrixMultS(a, b).m[0], -1);
}

TEST(ZQX3DMathMult, OutFormsMayAliasAnOperand) {
    ZQXFXMATRIX m = SampleRigid(), r = ZQX3DMath::RotateZMatrixA(12345);
    ZQXFXMATRIX full = ZQX3DMath::MatrixMult(m, r), affine = ZQX3DMath::MatrixMultS(m, r);
    ZQXFXMATRIX x = m;
    ZQX3DMath::MatrixMult(x, x, r);
    ExpectMatrixEq(x, full);
    x = r;
    ZQX3DMath::MatrixMult(x, m, x);
    ExpectMatrixEq(x, full);
    x = m;
    ZQX3DMath::MatrixMultS(x, r, x);
    ExpectMatrixEq(x, affine);
}

TEST(ZQX3DMathRotate, QuarterTurnsAboutZGoOppositeWays) {
    ZQXFXVECTOR p{65536, 0, 0};
    // c = CosA = 6 and s = SinA = 65535 for a quarter turn.
    ExpectVectorEq(ZQX3DMath::TransformVector(p, ZQX3DMath::RotateZMatrixA(kQuarterTurn)), 6, 65535, 0);
    ZQXFXMATRIX axis = ZQX3DMath::RotateMatrixA({0, 0, 65536}, kQuarterTurn, 0);
    ExpectVectorEq(ZQX3DMath::TransformVector(p, axis), 6, -65535, 0);
    EXPECT_EQ(axis.m[1], -65535);
    EXPECT_EQ(axis.m[4], 65535);
    // A unit quaternion for +90 degrees about Z turns the same way as the
    // axis form.
    ZQXFXMATRIX q;
    ZQX3DMath::MatrixFromQuatn(q, {0, 0, 46341, 46341});
    ExpectMatrixEq(q, Rows({0, -65536, 0, 0, 65536, 0, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536}));
}

// Bit-exact: each product is shifted as it is formed, and the t*x*y term of
// m1 starts from x*y (18349) while that of m4 starts from t*x (18350).
TEST(ZQX3DMathRotate, AxisFormShiftsInTheStatedOrder) {
    ExpectMatrixEq(
        ZQX3DMath::RotateMatrixA({40001, 30067, 20001}, kQuarterTurn, 1),
        Rows({24418, -1651, 42272, 0, 38350, 13798, -30825, 0, -17860, 49175, 6109, 0, 0, 0, 0, 65536}));
}

TEST(ZQX3DMathRotate, QuaternionMatrixBitExact) {
    ZQXFXMATRIX m;
    ZQX3DMath::MatrixFromQuatn(m, {12345, -23457, 34567, 45679}); // not unit: nothing normalises it
    ExpectMatrixEq(
        m, Rows({12281, -57024, -19678, 0, 39348, 24422, -41954, 0, 45722, -7536, 44095, 0, 0, 0, 0, 65536}));
}

TEST(ZQX3DMathRotate, AxisFormNormalisesUnlessTold) {
    ZQXFXMATRIX a = ZQX3DMath::RotateMatrixA({0, 0, 5 * 65536}, kQuarterTurn, 0);
    ExpectMatrixEq(a, ZQX3DMath::RotateMatrixA({0, 0, 65536}, kQuarterTurn, 1));
    // A zero axis is a caller error; it yields a matrix, not a trap.
    ZQXFXMATRIX z = ZQX3DMath::RotateMatrixA({0, 0, 0}, kQuarterTurn, 0);
    EXPECT_EQ(z.m[0], 6);
    EXPECT_EQ(z.m[15], 65536);
}

// The in-place rotations equal a product with the basic rotation matrix
// to within the rounding of n = -s: bit-exact on the identity.
struct RotCase {
    const char* name;
    void (*rot)(int, ZQXFXMATRIX&);
    bool left; // R(angle) * M instead of M * R(angle)
    int axis;  // 0 x, 1 y, 2 z
};

void PrintTo(const RotCase& c, std::ostream* os) {
    *os << c.name;
}

ZQXFXMATRIX Basic(int axis, int angle) {
    int c = ZQXMath::CosA(angle), s = ZQXMath::SinA(angle);
    switch (axis) {
    case 0:
        return Rows({65536, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 65536});
    case 1:
        return Rows({c, 0, -s, 0, 0, 65536, 0, 0, s, 0, c, 0, 0, 0, 0, 65536});
    default:
        return Rows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536});
    }
}

class ZQX3DMathInPlace : public ::testing::TestWithParam<RotCase> {};

TEST_P(ZQX3DMathInPlace, MatchesTheProductWithTheBasicRotation) {
    const RotCase& c = GetParam();
    const int angle = 54321;
    ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
    c.rot(angle, m);
    ExpectMatrixEq(m, Basic(c.axis, angle));

    m = SampleRigid();
    ZQXFXMATRIX expected = c.left ? ZQX3DMath::MatrixMult(Basic(c.axis, angle), m)
                                  : ZQX3DMath::MatrixMult(m, Basic(c.axis, angle));
    c.rot(angle, m);
    ExpectMatrixEq(m, expected, 1);
    if (c.left) { // the translation row stays
        EXPECT_EQ(m.m[12], SampleRigid().m[12]);
        EXPECT_EQ(m.m[13], SampleRigid().m[13]);
        EXPECT_EQ(m.m[14], SampleRigid().m[14]);
    }
}

INSTANTIATE_TEST_SUITE_P(All, ZQX3DMathInPlace,
                         ::testing::Values(RotCase{"RotXRA", ZQX3DMath::RotXRA, false, 0},
                                           RotCase{"RotYRA", ZQX3DMath::RotYRA, false, 1},
                                           RotCase{"RotZRA", ZQX3DMath::RotZRA, false, 2},
                                           RotCase{"RotXLA", ZQX3DMath::RotXLA, true, 0},
                                           RotCase{"RotYLA", ZQX3DMath::RotYLA, true, 1},
                                           RotCase{"RotZLA", ZQX3DMath::RotZLA, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The products use n = -s and shift each one: a lone unit in y becomes
// floor(-65535 / 65536) = -1 in x, where s * y shifted and negated would be 0.
TEST(ZQX3DMathRotate, InPlaceRotationRoundsWithTheNegatedSine) {
    ZQXFXMATRIX m{};
    m.m[1] = 1;
    ZQX3DMath::RotZRA(kQuarterTurn, m);
    EXPECT_EQ(m.m[0], -1);
    EXPECT_EQ(m.m[1], 0);
}

TEST(ZQX3DMathMove, TranslationsInParentAndOwnFrame) {
    ZQXFXMATRIX m = ZQX3DMath::RotateZMatrixA(kQuarterTurn);
    ZQX3DMath::TransR({65536, 2, 3}, m);
    ExpectVectorEq({m.m[12], m.m[13], m.m[14]}, 65536, 2, 3);
    ZQX3DMath::TransL({65536, 0, 0}, m); // along the matrix's own X axis: row 0
    ExpectVectorEq({m.m[12], m.m[13], m.m[14]}, 65542, 65537, 3);
}

TEST(ZQX3DMathTransform, PointsAndDirections) {
    ZQXFXMATRIX m = Rows({2 * 65536, 0, 0, 0, 0, 65536, 65536, 0, 0, 0, 32768, 0, 10, 20, 30, 65536});
    ZQXFXVECTOR v{65536, -65536, 65536};
    ExpectVectorEq(ZQX3DMath::TransNormal(v, m), 131072, -65536, -32768);
    ExpectVectorEq(ZQX3DMath::TransformVector(v, m), 131082, -65516, -32738);
}

TEST(ZQX3DMathTransform, ProjectiveTransformDividesByW) {
    ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
    m.m[15] = 131072; // w = 2
    ZQXFXVECTOR out;
    EXPECT_EQ(ZQX3DMath::TransformVectorEx({65536, 131072, -65536}, m, out), 32768);
    ExpectVectorEq(out, 32768, 65536, -32768);
}

TEST(ZQX3DMathTransform, ProjectiveTransformInPlace) {
    // Every output and w depend on every input component.
    ZQXFXMATRIX prj =
        ZQX3DMath::MatrixMult(SampleRigid(), ZQX3DMath::ProjectMatrixGL(80000, 87381, 65536, 100 * 65536));
    ZQXFXVECTOR v{3 * 65536, -2 * 65536, -10 * 65536}, separate;
    int k = ZQX3DMath::TransformVectorEx(v, prj, separate);
    EXPECT_EQ(ZQX3DMath::TransformVectorEx(v, prj, v), k);
    ExpectVectorEq(v, separate.x, separate.y, separate.z);
}

TEST(ZQX3DMathTransform, PointInTheCameraPlaneGivesZeroInsteadOfTrapping) {
    ZQXFXMATRIX prj = ZQX3DMath::ProjectMatrixGL(80000, 65536, 65536, 100 * 65536);
    ZQXFXVECTOR v{5 * 65536, 7 * 65536, 0}; // w = -z = 0
    EXPECT_EQ(ZQX3DMath::TransformVectorEx(v, prj, v), 0);
    ExpectVectorEq(v, 0, 0, 0);
}

TEST(ZQX3DMathInverse, RigidInverseUndoesTheMatrix) {
    // The table rotation is orthonormal only to a few units, and that error
    // scales with the translation: keep it near 1.0.
    ZQXFXMATRIX m = SampleRigid();
    m.m[12] = 98304;
    m.m[13] = -73728;
    m.m[14] = 49152;
    ZQXFXMATRIX inv = ZQX3DMath::InverMatrix(m);
    ExpectMatrixEq(ZQX3DMath::MatrixMultS(m, inv), ZQX3DMath::IdentityMatrix(), 8);
    ExpectMatrixEq(ZQX3DMath::MatrixMultS(inv, m), ZQX3DMath::IdentityMatrix(), 8);
    EXPECT_EQ(inv.m[1], m.m[4]);
    EXPECT_EQ(inv.m[15], 65536);
}

TEST(ZQX3DMathInverse, HandComputedTranslation) {
    // Rotation rows (0,1,0), (-1,0,0), (0,0,1), translation (2, 3, 4).
    ZQXFXMATRIX m = Rows({0, 65536, 0, 0, -65536, 0, 0, 0, 0, 0, 65536, 0, 131072, 196608, 262144, 65536});
    ExpectMatrixEq(ZQX3DMath::InverMatrix(m),
                   Rows({0, -65536, 0, 0, 65536, 0, 0, 0, 0, 0, 65536, 0, -196608, 131072, -262144, 65536}));
}

struct RootCase {
    int l, root;
};

TEST(ZQX3DMathRoot, BisectionRoot) {
    const RootCase cases[] = {
        {0, 0},         {65536, 65536}, {262144, 131072},
        {16384, 32768}, {65537, 65537}, // bracket narrower than 2 from the start: l itself
        {65535, 65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQX3DMath::SqrtBisect(c.l), c.root) << c.l;
}

TEST(ZQX3DMathRoot, BisectionRootIsWithinAUnit) {
    for (int64_t l = 1; l < 0x7FFFFFFF; l = l * 3 / 2 + 7) {
        double exact = std::sqrt(static_cast<double>(l) * 65536.0);
        EXPECT_NEAR(ZQX3DMath::SqrtBisect(static_cast<int>(l)), exact, 1.0) << l;
    }
}

TEST(ZQX3DMathRoot, NormaliseScalesToUnitLengthAndLeavesZeroAlone) {
    ZQXFXVECTOR v{3 * 65536, 4 * 65536, 0};
    ZQX3DMath::Normalize(v);
    EXPECT_NEAR(v.x, 39322, 1);
    EXPECT_NEAR(v.y, 52429, 1);
    EXPECT_EQ(v.z, 0);
    ZQXFXVECTOR zero{0, 0, 0};
    ZQX3DMath::Normalize(zero);
    ExpectVectorEq(zero, 0, 0, 0);
}

TEST(ZQX3DMathQuatn, BlendEndsAndShorterArc) {
    ZQXFXQUATN q1{65536, 0, 0, 0}, q2{0, 65536, 0, 0}, out;
    ZQX3DMath::InterQuatn(q1, q2, 0, out);
    EXPECT_EQ(out.x, 65536);
    EXPECT_EQ(out.y, 0);
    ZQX3DMath::InterQuatn(q1, q2, 65536, out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 65536);
    ZQX3DMath::InterQuatn(q1, q2, 32768, out); // linear, not renormalised
    EXPECT_EQ(out.x, 32768);
    EXPECT_EQ(out.y, 32768);

    // A negative dot product blends toward -q2.
    ZQXFXQUATN a{0, 0, 0, 65536}, b{0, 0, 0, -65536};
    ZQX3DMath::InterQuatn(a, b, 65536, out);
    EXPECT_EQ(out.w, 65536);
    // out may be q1 itself.
    ZQX3DMath::InterQuatn(q1, q2, 16384, q1);
    EXPECT_EQ(q1.x, 49152);
    EXPECT_EQ(q1.y, 16384);
}

TEST(ZQX3DMathCamera, Projection) {
    // fov 90 degrees: f = cos/sin of 45 degrees; near 1, far 100.
    ZQXFXMATRIX p = ZQX3DMath::ProjectMatrixGL(kQuarterTurn, 2 * 65536, 65536, 100 * 65536);
    int h = kQuarterTurn >> 1;
    int f = static_cast<int>(static_cast<int64_t>(ZQXMath::CosA(h)) * 65536 / ZQXMath::SinA(h));
    EXPECT_NEAR(f, 65536, 32); // table interpolation, not exact
    EXPECT_EQ(p.m[0], f);
    EXPECT_EQ(p.m[5], 2 * f);
    EXPECT_EQ(p.m[10], -66859); // -101/99, truncated toward zero
    EXPECT_EQ(p.m[11], -65536);
    EXPECT_EQ(p.m[14], -132395); // about 2 * far * near / (near - far)
    EXPECT_EQ(p.m[15], 0);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13})
        EXPECT_EQ(p.m[i], 0) << i;
}

TEST(ZQX3DMathCamera, DegenerateProjectionDoesNotTrap) {
    ZQXFXMATRIX p = ZQX3DMath::ProjectMatrixGL(0, 65536, 65536, 65536); // sin 0, far = near
    EXPECT_EQ(p.m[0], 0);
    EXPECT_EQ(p.m[10], 0);
    EXPECT_EQ(p.m[14], -65536);
    EXPECT_EQ(p.m[11], -65536);
}

TEST(ZQX3DMathCamera, ViewLooksDownMinusZ) {
    ZQXFXVECTOR eye{65536, 2 * 65536, 3 * 65536}, dir{0, 0, -65536}, up{0, 65536, 0};
    ZQXFXMATRIX v = ZQX3DMath::ViewMatrixGL(eye, dir, up);
    ExpectMatrixEq(v,
                   Rows({65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536, 0, -65536, -131072, -196608, 65536}));
    // A point ahead of the eye gets negative view z.
    ZQXFXVECTOR ahead = ZQX3DMath::TransformVector({65536, 2 * 65536, -2 * 65536}, v);
    ExpectVectorEq(ahead, 0, 0, -5 * 65536);
}

TEST(ZQX3DMathCamera, ViewAxesAreColumns) {
    // Looking along +X with Z up: f = -X, s = up x f = -Y, u = f x s = +Z,
    // stored as columns.
    ZQXFXMATRIX v = ZQX3DMath::ViewMatrixGL({0, 0, 0}, {65536, 0, 0}, {0, 0, 65536});
    ExpectMatrixEq(v, Rows({0, 0, -65536, 0, -65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 0, 65536}));
    // A zero direction is a caller error; it must not trap.
    ZQXFXMATRIX z = ZQX3DMath::ViewMatrixGL({0, 0, 0}, {0, 0, 0}, {0, 65536, 0});
    EXPECT_EQ(z.m[15], 65536);
}

} // namespace
