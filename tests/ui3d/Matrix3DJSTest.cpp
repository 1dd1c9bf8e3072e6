// The script class "ZQX3DMatrix" as pages get it: constructed with `new`,
// every method, rows outside 0 to 3, objects of other classes.
#include "Layer3DFixture.h"
#include "ScriptCase.h"
#include "ZQX3DMatrix.h"

namespace matrix3_djs_test {

// Runs page scripts on matrices made with `new` and compares the raw words of their rows. Setters
// take ordinary numbers while getRow gives 16.16 integers, so a 2 written by setRow reads back as
// 131072. SetUp provides a fresh identity `m`, a layer `it` that stands in for an object of
// another class, and helpers for reading and comparing rows. The table covers the methods as
// scripts see them, and the later tests look up the native matrix and force a collection.
class Matrix3DJS : public Layer3DFixture {
protected:
    void SetUp() override {
        Layer3DFixture::SetUp();
        Start();
        // `row` starts from nines so that an ignored read is visible. `near` allows 128 raw units,
        // about 0.002, because a quarter turn given as 1.5707963 does not come out exact in fixed
        // point.
        h.Eval("var it = createItemByType('3dlayer'); var m = new ZQX3DMatrix(); var a = [9, 9, 9];"
               "function row(x, i) { var r = [9, 9, 9]; x.getRow(i, r); return r; }"
               "function near(r, want) { return r.map(function (c, k) { return Math.abs(c - want[k]) <= 128; }); }");
    }
};

// Rows 0 to 2 are the axes and row 3 is the translation. After a quarter turn about z, row 0 is
// [0, 65536, 0]: transL([1, 0, 0]) moves along that turned axis and gives row 3 as [0, 65536, 0],
// while transR moves in the parent frame and gives [65536, 0, 0]. In the same way the L rotations
// leave row 3 alone and the R rotations turn it. load takes its numbers row by row, so row 3
// begins at the thirteenth.
const ScriptCase kCases[] = {
    {"NewIsIdentity", "[row(m, 0), row(m, 1), row(m, 2), row(m, 3)]",
     "[[65536, 0, 0], [0, 65536, 0], [0, 0, 65536], [0, 0, 0]]"},
    {"SetRowTakesNumbersGetRowGivesRawWords", "m.setRow(0, [2, 0.5, -1]); row(m, 0)", "[131072, 32768, -65536]"},
    {"RowsOutsideZeroToThreeAreIgnored",
     "m.setRow(4, [1, 1, 1]); m.setRow(-1, [1, 1, 1]); m.setRow(5, [7, 7, 7]); m.getRow(4, a); m.getRow(-1, a);"
     "[a, row(m, 3), row(m, 0)]",
     "[[9, 9, 9], [0, 0, 0], [65536, 0, 0]]"},
    {"LoadTakesSixteenNumbers",
     "m.load([1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0.5, 0.25, -2, 1]); [row(m, 0), row(m, 1), row(m, 3)]",
     "[[65536, 131072, 196608], [262144, 327680, 393216], [32768, 16384, -131072]]"},
    {"LoadOfNoArrayKeepsTheMatrix", "m.load(5); m.load(); row(m, 0)", "[65536, 0, 0]"},
    {"SetZeroAndSetIdentity", "m.setZero(); var z = row(m, 0); m.setIdentity(); [z, row(m, 0)]",
     "[[0, 0, 0], [65536, 0, 0]]"},
    {"CopyTakesAnotherMatrix", "var o = new ZQX3DMatrix(); o.setRow(3, [1, 2, 3]); m.copy(o); row(m, 3)",
     "[65536, 131072, 196608]"},
    {"CopyOfAnotherClassIsIgnored",
     "m.copy(it); m.copy(it.getCamera()); m.copy({}); m.copy(null); m.copy(3); [row(m, 0), row(m, 3)]",
     "[[65536, 0, 0], [0, 0, 0]]"},
    {"RotZLTurnsTheXAxisOntoY", "m.rotZL(1.5707963); [near(row(m, 0), [0, 65536, 0]), row(m, 3)]",
     "[[true, true, true], [0, 0, 0]]"},
    {"TransLMovesInTheMatrixOwnFrame", "m.rotZL(1.5707963); m.transL([1, 0, 0]); near(row(m, 3), [0, 65536, 0])",
     "[true, true, true]"},
    {"TransRMovesInTheParentFrame", "m.rotZL(1.5707963); m.transR([1, 0, 0]); near(row(m, 3), [65536, 0, 0])",
     "[true, true, true]"},
    {"LeftRotationsKeepTheTranslation",
     "m.transR([0, 1, 0]); m.rotXL(1.5707963); m.rotYL(0.5); m.rotZL(0.25); row(m, 3)", "[0, 65536, 0]"},
    {"RightRotationsTurnTheTranslation",
     "var p = []; m.transR([0, 1, 0]); m.rotXR(1.5707963); p.push(near(row(m, 3), [0, 0, 65536]));"
     "m.setIdentity(); m.transR([1, 0, 0]); m.rotYR(1.5707963); p.push(near(row(m, 3), [0, 0, -65536]));"
     "m.setIdentity(); m.transR([1, 0, 0]); m.rotZR(1.5707963); p.push(near(row(m, 3), [0, 65536, 0])); p",
     "[[true, true, true], [true, true, true], [true, true, true]]"},
    {"EveryMethodAnswersUndefined",
     "[m.load([]), m.setZero(), m.setIdentity(), m.copy(m), m.setRow(0, [1, 0, 0]), m.getRow(0, a),"
     " m.transL([0, 0, 0]), m.transR([0, 0, 0]), m.rotXL(0), m.rotXR(0), m.rotYL(0), m.rotYR(0), m.rotZL(0),"
     " m.rotZR(0)].every(function (r) { return r === undefined; })",
     "true"},
    {"WithoutNewNothingIsMade", "typeof ZQX3DMatrix()", "\"undefined\""},
    {"MethodsOnOtherObjectsDoNothing",
     "ZQX3DMatrix.prototype.setRow.call(it, 0, [2, 0, 0]); ZQX3DMatrix.prototype.getRow.call({}, 0, a);"
     "ZQX3DMatrix.prototype.getRow(0, a); [a, row(m, 0)]",
     "[[9, 9, 9], [65536, 0, 0]]"},
};

// Carries the table row as its parameter, which the plain tests below do not need.
class Matrix3DJSMethods : public Matrix3DJS, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(Matrix3DJSMethods, Answer) {
    EXPECT_EQ(h.Eval(GetParam().script), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Methods, Matrix3DJSMethods, ::testing::ValuesIn(kCases), ScriptCaseName);

TEST_F(Matrix3DJS, NativesFindTheMatrixOnlyBehindMatrixObjects) {
    JS::RootedValue v(CX());
    // Ending the script with `m` hands the object itself to the native side through `v`.
    ASSERT_TRUE(h.Eval("m.setRow(3, [1, 2, 3]); m", &v));
    ZQX3DMatrix* m = zqxJSNativeOf<ZQX3DMatrix>(v).get();
    ASSERT_NE(m, nullptr);
    // The sixteen words lie row by row with four to a row, so row 3 starts at word 3 * 4 = 12 and
    // its third number is word 14.
    EXPECT_EQ(m->iTM.m[12], kOne);
    EXPECT_EQ(m->iTM.m[14], 3 * kOne);
    // A camera object has a native too, but of another class, so the typed lookup must answer null
    // and not a wrongly cast pointer.
    ASSERT_TRUE(h.Eval("it.getCamera()", &v));
    EXPECT_EQ(zqxJSNativeOf<ZQX3DMatrix>(v).get(), nullptr);
    // The prototype carries the methods but has no matrix behind it, which is why calling a method
    // on it does nothing.
    ASSERT_TRUE(h.Eval("ZQX3DMatrix.prototype", &v));
    EXPECT_EQ(zqxJSNativeOf<ZQX3DMatrix>(v).get(), nullptr);
}

// The collector frees the matrices of dropped objects (the sanitizer build
// sees a leak or a double free here).
TEST_F(Matrix3DJS, DroppedMatricesAreFreedByTheCollector) {
    // Each pass overwrites `t`, so 199 of the 200 matrices become unreachable. SetUp's `m` is
    // dropped as well, and the last `t` stays reachable.
    EXPECT_EQ(h.Eval("for (var i = 0; i < 200; ++i) { var t = new ZQX3DMatrix(); t.rotXL(i); } m = null; 1"), "1");
    // Forces the collection at this point, so the test does not depend on when the engine would
    // choose to run one.
    JS_GC(CX());
    // A new matrix must still work after the collection: 3 * 65536 = 196608.
    EXPECT_EQ(h.Eval("var k = new ZQX3DMatrix(); k.setRow(1, [0, 0, 3]); row(k, 1)"), "[0, 0, 196608]");
}

} // namespace matrix3_djs_test
