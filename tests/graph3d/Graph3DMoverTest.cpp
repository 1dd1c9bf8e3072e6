// Transform movers: the six modes step by step (exact 16.16 tables), their
// "onAniDone" calls, the value filter and the matrix of each kind.
#include "Scene3DFixture.h"
#include "ZQXDate.h"

namespace {

class Graph3DMover : public Scene3DFixture {
protected:
    FakeLayer layer;
    std::vector<ZQX3DTMMover*> made;
    void TearDown() override {
        for (ZQX3DTMMover* m : made)
            m->Release();
    }
    // A mover registered with the layer, its "onAniDone" recording its
    // argument in the script array done.
    ZQX3DTMMover* Mover(int kind) {
        ZQX3DTMMover* m = ZQX3DTMMover::Create(env.get(), kind);
        made.push_back(m);
        EXPECT_EQ(0, m->SetUpdate(1, &layer));
        // Running this again replaces done with an empty array that the handlers share, so Done()
        // covers the calls since the latest Mover(). Check an earlier mover before making the next
        // one.
        EvalWith(m->GetJSObject(1), "var done = []; it.onAniDone = function (v) { done.push(v); };");
        return m;
    }
    std::string Done() { return h.Eval("done.join()"); }
    // Steps the layer n times; the current x after each step.
    std::vector<int> StepX(ZQX3DTMMover* m, int n) {
        std::vector<int> xs;
        for (int i = 0; i < n; ++i) {
            layer.Step();
            xs.push_back(m->iCurValue.x);
        }
        return xs;
    }
};

TEST_F(Graph3DMover, LinearInNStepsEndsExactlyOnTheTarget) {
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kMove);
    m->StartAni(3, Vec(10 * kOne, 0, 0), 4);
    // 10.0 in 4 steps is 2.5 a step. Reading done between the halves shows that the handler waits
    // for the last step.
    EXPECT_EQ((std::vector<int>{163840, 327680}), StepX(m, 2));
    EXPECT_EQ("\"\"", Done());
    EXPECT_EQ((std::vector<int>{491520, 655360}), StepX(m, 2));
    EXPECT_EQ("\"1\"", Done()) << "once, with the argument 1";
    EXPECT_EQ(0, m->GetMode());
    EXPECT_EQ(655360, m->iTM.m[12]);
    EXPECT_EQ(4, m->iVersion);
    StepX(m, 3);
    EXPECT_EQ(4, m->iVersion) << "a stopped mover does not step";
}

TEST_F(Graph3DMover, ConstantVelocityCountsItsStepsOrRunsAgainstItsLimits) {
    ZQX3DTMMover* counted = Mover(ZQX3DTMMover::kMove);
    counted->StartAni(2, Vec(kOne, 0, 0), 3);
    EXPECT_EQ((std::vector<int>{kOne, 2 * kOne, 3 * kOne, 3 * kOne}), StepX(counted, 4));
    EXPECT_EQ("\"1\"", Done());

    ZQX3DTMMover* limited = Mover(ZQX3DTMMover::kMove);
    // In mode 2 the vector is the change per step, and a count of 0 sets no end, so only the
    // limits hold the value: x goes 1.0, 2.0, then 3.0 cut to 2.5 (163840), while y is held at
    // -1.5 (-98304) from its second step.
    limited->SetMaxLimit(1, Vec(163840, 0, 0));
    limited->SetMinLimit(1, Vec(-kOne, -98304, 0));
    limited->StartAni(2, Vec(kOne, -kOne, 0), 0);
    EXPECT_EQ((std::vector<int>{kOne, 2 * kOne, 163840, 163840}), StepX(limited, 4));
    EXPECT_EQ(-98304, limited->iCurValue.y);
    EXPECT_EQ(2, limited->GetMode()) << "limits hold it, they do not stop it";
    ZQXFXVECTOR v;
    EXPECT_EQ(1, limited->GetMaxLimit(v));
    EXPECT_EQ(Vec(163840, 0, 0), v);
    EXPECT_EQ(1, limited->GetMinLimit(v));

    ZQX3DTMMover* once = Mover(ZQX3DTMMover::kMove);
    once->StartAni(2, Vec(kOne, 0, 0), -1);
    EXPECT_EQ((std::vector<int>{kOne, kOne}), StepX(once, 2)) << "a negative count takes one step";
    EXPECT_EQ(0, once->GetMode());
}

TEST_F(Graph3DMover, EaseMovesAQuarterOfTheWayAndNudgesComponentsAtTheTarget) {
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kMove);
    // For x, a quarter of 655360 is 163840; 491520 remain, a quarter of that is 122880, giving
    // 286720; then 92160 and 69120 are added.
    m->StartAni(1, Vec(10 * kOne, 0, 0), 0);
    // A component already at its target moves by -1, then back by +1.
    const ZQXFXVECTOR expected[4] = {Vec(163840, -1, -1), Vec(286720, 0, 0), Vec(378880, -1, -1),
                                     Vec(448000, 0, 0)};
    for (const ZQXFXVECTOR& e : expected) {
        layer.Step();
        EXPECT_EQ(e, m->iCurValue);
    }
    // Four steps were taken above. The cap of 100 makes a mover that never settles fail the count
    // of 26 rather than hang the test.
    int steps = 4;
    while (m->GetMode() && steps < 100) {
        layer.Step();
        ++steps;
    }
    EXPECT_EQ(26, steps);
    EXPECT_EQ(Vec(10 * kOne, 0, 0), m->iCurValue);
    EXPECT_EQ("\"1\"", Done());

    ZQX3DTMMover* far = Mover(ZQX3DTMMover::kMove);
    far->StartAni(1, Vec(1000 * kOne, -1000 * kOne, 0), 0);
    layer.Step();
    EXPECT_EQ(Vec(100 * kOne, -100 * kOne, -1), far->iCurValue) << "steps are cut to 100.0";
}

TEST_F(Graph3DMover, ShakeDrawsFromItsClockSeededSequenceAndDecays) {
    ZQXScopedClock clock(1000); // the seed becomes 1000
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kMove);
    m->SetMaxLimit(0, Vec(kOne, kOne, kOne));
    // The maximum limit is the shake's amplitude; with a count it shrinks with the steps left and
    // is 0 on the tenth.
    m->StartAni(4, Vec(0, 0, 0), 10);
    EXPECT_EQ(1000, m->iRandSeed);
    // A component is amplitude * (128 - draw) / 128: draw 232 gives 58880 * -104 / 128 = -47840,
    // and 29 gives 58880 * 99 / 128 = 45540.
    layer.Step();
    // Draws 232, 29, 225 at amplitude ((9 << 8) / 10) << 8 = 58880.
    EXPECT_EQ(Vec(-47840, 45540, -44620), m->iCurValue);
    StepX(m, 8);
    EXPECT_EQ("\"\"", Done());
    layer.Step();
    EXPECT_EQ(Vec(0, 0, 0), m->iCurValue);
    EXPECT_EQ("\"1\"", Done());

    ZQX3DTMMover* scale = Mover(ZQX3DTMMover::kScale);
    // The same seed makes 232 the first draw again; at full amplitude that is 65536 * 104 / 128 =
    // 53248 below 1.0.
    scale->iRandSeed = 1000;
    scale->SetMaxLimit(0, Vec(kOne, kOne, kOne));
    scale->StartAni(4, Vec(kOne, kOne, kOne), 0);
    EXPECT_EQ(1000, scale->iRandSeed) << "a seed once taken is kept";
    layer.Step();
    // Amplitude 1.0 without a count.
    EXPECT_EQ(kOne - 53248, scale->iCurValue.x);
    StepX(scale, 50);
    EXPECT_EQ(4, scale->GetMode()) << "without a count it shakes until stopped";
    scale->Stop();
    layer.Step();
    EXPECT_EQ(0, scale->GetMode());
    EXPECT_EQ("\"\"", Done()) << "Stop never calls the handler";
}

TEST_F(Graph3DMover, GoAndReturnCallsTheHandlerOnlyAfterTheReturn) {
    ZQXScopedClock clock(5);
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kScale);
    m->StartAni(5, Vec(2 * kOne, 2 * kOne, 2 * kOne), 0);
    layer.Step();
    EXPECT_EQ(Vec(kOne + 16384, kOne + 16384, kOne + 16384), m->iCurValue) << "a quarter of the way";
    int steps = 1;
    // iStepCount stays 0 on the way out and changes on the step that reaches the target, so the
    // loop ends exactly at the turn. steps carries on into the second loop, whose cap of 400
    // covers both legs.
    while (m->iStepCount == 0 && steps < 200) {
        layer.Step();
        ++steps;
    }
    EXPECT_EQ(Vec(2 * kOne, 2 * kOne, 2 * kOne), m->iCurValue);
    ZQXFXVECTOR t;
    m->GetTgtValue(t);
    EXPECT_EQ(Vec(kOne, kOne, kOne), t);
    EXPECT_EQ("\"\"", Done());
    while (m->GetMode() && steps < 400) {
        layer.Step();
        ++steps;
    }
    EXPECT_EQ(Vec(kOne, kOne, kOne), m->iCurValue);
    EXPECT_EQ("\"1\"", Done());
}

TEST_F(Graph3DMover, BounceTargetsShrinkByAQuarterAndFlip) {
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kRotate);
    m->StartAni(6, Vec(kOne, 0, 0), 0);
    // Seeded with the first target because the loop records only changes. A new target is the old
    // one times -1/4, as from 65536 to -16384.
    std::vector<int> targets{m->iTgtValue.x};
    for (int steps = 0; m->GetMode() && steps < 1000; ++steps) {
        layer.Step();
        if (m->iTgtValue.x != targets.back()) targets.push_back(m->iTgtValue.x);
    }
    // 1.0, -0.25, 0.0625, -0.015625, then 0.00390625: small enough to stop.
    EXPECT_EQ((std::vector<int>{65536, -16384, 4096, -1024, 256}), targets);
    EXPECT_EQ(-1024, m->iCurValue.x);
    EXPECT_EQ("\"1\"", Done());
}

TEST_F(Graph3DMover, LinearWithoutStepsArrivesAtOnce) {
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kMove);
    m->StartAni(3, Vec(3 * kOne, 0, 0), 0);
    EXPECT_EQ((std::vector<int>{3 * kOne}), StepX(m, 1));
    EXPECT_EQ("\"1\"", Done());
}

TEST_F(Graph3DMover, FactorsOutsideZeroToSevenReadAsZero) {
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kMove);
    // In 16.16 these are 0.25, 0.125, about 0.01 and 100.0; the first and last match the quarter
    // and the cut seen in the ease test.
    EXPECT_EQ(16384, m->GetFactor(0));
    EXPECT_EQ(8192, m->GetFactor(1));
    EXPECT_EQ(655, m->GetFactor(2));
    EXPECT_EQ(6553600, m->GetFactor(3));
    EXPECT_EQ(0, m->GetFactor(7));
    EXPECT_EQ(0, m->GetFactor(8));
    EXPECT_EQ(0, m->GetFactor(-1));
    m->SetFactor(8, 5);
    m->SetFactor(-1, 5);
    EXPECT_EQ(0, m->GetFactor(8));
    m->SetFactor(7, 5);
    EXPECT_EQ(5, m->GetFactor(7));
}

TEST_F(Graph3DMover, SineFilterMapsTheValueIntoTheLimits) {
    ZQX3DTMMover* m = Mover(ZQX3DTMMover::kScale);
    m->SetFilter(1);
    EXPECT_EQ(1, m->GetFilter());
    m->SetMinLimit(0, Vec(0, 0, kOne));
    m->SetMaxLimit(0, Vec(2 * kOne, 2 * kOne, 3 * kOne));
    // The result per axis is min + sin(value) * (max - min). For x, 102944 is pi/2 in 16.16, so
    // the sine is 1 and gives 0 + 2.0; for z, a sine of 0 leaves the minimum, 1.0.
    m->SetCurValue(Vec(102944, 0, 0)); // pi/2
    EXPECT_EQ(2 * kOne, m->iTM.m[0]);
    EXPECT_EQ(0, m->iTM.m[5]) << "a zero value gives the minimum";
    EXPECT_EQ(kOne, m->iTM.m[10]);
    EXPECT_EQ(1, m->iVersion);
}

TEST_F(Graph3DMover, EachKindBuildsItsMatrix) {
    ZQX3DTMMover* move = Mover(ZQX3DTMMover::kMove);
    ZQXFXMATRIX turned = ZQX3DMath::IdentityMatrix();
    turned.m[0] = 0;
    turned.m[1] = kOne;
    move->SetTM(turned);
    move->SetCurValue(Vec(1, 2, 3));
    EXPECT_EQ(kOne, move->iTM.m[1]) << "a move keeps the rotation it was given";
    EXPECT_EQ(1, move->iTM.m[12]);
    EXPECT_EQ(3, move->iTM.m[14]);

    ZQX3DTMMover* scale = Mover(ZQX3DTMMover::kScale);
    scale->SetCurValue(Vec(2 * kOne, 3 * kOne, 4 * kOne));
    EXPECT_EQ(ZQX3DMath::ScaleMatrix(2 * kOne, 3 * kOne, 4 * kOne), scale->iTM);

    // A point turns about Z first, then about X: X -> Y -> Z.
    ZQX3DTMMover* rotate = Mover(ZQX3DTMMover::kRotate);
    // Two quarter turns. Words 0 to 2 are the image of the X axis, which ends on Z; turning about
    // X first would leave it on Y. The tolerance of 4 units absorbs rounding in pi/2 and the
    // sines.
    rotate->SetCurValue(Vec(102944, 0, 102944));
    EXPECT_NEAR(0, rotate->iTM.m[0], 4);
    EXPECT_NEAR(0, rotate->iTM.m[1], 4);
    EXPECT_NEAR(kOne, rotate->iTM.m[2], 4);

    rotate->StartAni(3, Vec(kOne, 0, 0), 5);
    rotate->Reset();
    EXPECT_EQ(Vec(0, 0, 0), rotate->iCurValue);
    EXPECT_EQ(Vec(0, 0, 0), rotate->iTgtValue);
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), rotate->iTM);
    EXPECT_EQ(3, rotate->GetMode()) << "Reset keeps the mode";
}

// Without a layer the owner's transform pass steps the mover, once per UI
// frame however often the owner is transformed.
TEST_F(Graph3DMover, AnUnregisteredMoverStepsOncePerUIFrame) {
    ZQX3DNode* node = Node(1);
    ZQX3DTMMover* m = static_cast<ZQX3DTMMover*>(node->AddAdTMLast(ZQXString("move")));
    // This mover is not in made: the node holds it, and the test releases only the node.
    m->StartAni(3, Vec(4 * kOne, 0, 0), 4);
    EXPECT_EQ(0, m->Update()) << "the layer's step is not its road";
    node->Transform(0);
    EXPECT_EQ(0, m->iCurValue.x) << "no UI frame has run yet";
    UIFrame();
    node->Transform(0);
    // A second transform in the same UI frame must leave x at 1.0, one of the four steps to 4.0.
    node->Transform(0);
    EXPECT_EQ(kOne, m->iCurValue.x);
    EXPECT_EQ(kOne, node->iWorldTM.m[12]);
    UIFrame();
    node->Transform(0);
    EXPECT_EQ(2 * kOne, node->iWorldTM.m[12]);

    FakeLayer own;
    m->SetUpdate(1, &own);
    UIFrame();
    node->Transform(0);
    EXPECT_EQ(2 * kOne, m->iCurValue.x) << "a registered mover steps with its layer only";
    own.Step();
    EXPECT_EQ(3 * kOne, m->iCurValue.x);
    node->Transform(0);
    EXPECT_EQ(3 * kOne, node->iWorldTM.m[12]) << "the new version makes the owner recompute";
    m->SetUpdate(0, nullptr);
    node->Release();
}

} // namespace
