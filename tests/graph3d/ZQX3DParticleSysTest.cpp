// The particle system: configuration, the pool, adding, stepping (motion,
// animation, fading, flags, line segments), queueing on the render list and
// the GL calls of one draw.
#include "GLCalls.h"
#include "ParticleLayer.h"
#include "ResLibPump.h"
#include "Scene3DFixture.h"

#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXMath.h"

namespace zqx3_d_particle_sys_test {

class ParticleTest : public Scene3DFixture {
protected:
    std::unique_ptr<ParticleLayer> layer;
    std::unique_ptr<ZQX3DParticleSys> sys;

    void SetUp() override {
        Scene3DFixture::SetUp();
        layer.reset(new ParticleLayer(env.get()));
        sys.reset(new ZQX3DParticleSys(env.get(), layer.get()));
    }
    void TearDown() override {
        // The particle system was built on the layer, so it is freed before it.
        sys.reset();
        layer.reset();
    }
    // ApplyFrom with the object of a script literal.
    void Apply(const std::string& literal) {
        JS::RootedValue v(CX());
        // The parentheses make the script engine read the braces as an object literal and not as a
        // block.
        ASSERT_TRUE(h.Eval("(" + literal + ")", &v)) << literal;
        ASSERT_TRUE(v.isObject());
        JS::RootedObject obj(CX(), &v.toObject());
        EXPECT_EQ(sys->ApplyFrom(CX(), obj), 0);
    }
    // Unless told otherwise, a particle starts four units in front of the viewer, at rest and with
    // size 1.0. The result is null when nothing could be added.
    ZQX3DParticle* Add(int type, uint32_t flags = 0, ZQXFXVECTOR speed = {0, 0, 0}, int size = kOne) {
        return sys->AddParticle(type, Vec(0, 0, -4 * kOne), speed, size, flags);
    }
    // Free and live records share the same link field, so a record belongs to one list at a time,
    // and this count falls as the live count rises.
    int FreeCount() {
        int n = 0;
        for (ZQX3DParticle* p = sys->lpFree; p; p = p->lpNext)
            ++n;
        return n;
    }
    // Only addresses are compared. Records stay in the pool after they are freed, so a test may
    // pass a pointer to a particle that has already ended.
    bool IsLive(const ZQX3DParticle* r) {
        for (ZQX3DParticle* p = sys->lpLive; p; p = p->lpNext)
            if (p == r) return true;
        return false;
    }
};

TEST_F(ParticleTest, ConfigurationBuildsThePoolAndTheTypes) {
    Apply("{num: 3, far: 7, gvforce: -0.5, wind: [1, 2.5, -3],"
          " types: [{name: 'smoke', frame: 4, strip: 2, playspeed: 0.5, fade: 1},"
          "         5, null, 'x', {name: 'spark', shaped: 2, aspect: 3}]}");
    EXPECT_EQ(sys->iPoolSize, 3);
    EXPECT_EQ(FreeCount(), 3);
    // The far value stays a plain integer, while gravity, wind and the type's rates are converted
    // to 16.16.
    EXPECT_EQ(sys->iFar, 7);
    EXPECT_EQ(sys->iGravity, -kOne / 2);
    EXPECT_EQ(sys->iWind, Vec(kOne, 5 * kOne / 2, -3 * kOne));
    ASSERT_EQ(sys->iTypes.Num(), 2); // non-objects are skipped
    // Skipped entries take no index: "spark" is the fifth element of the array but type 1.
    EXPECT_EQ(sys->GetType(ZQXString("spark")), 1);
    EXPECT_EQ(sys->GetTypeForSpark(ZQXString("smoke")), 0);
    EXPECT_EQ(sys->GetType(ZQXString("Smoke")), -1);
    const ZQX3DSpriteType* t = sys->iTypes[0];
    EXPECT_EQ(t->iFrame, 4);
    EXPECT_EQ(t->iStrip, 2);
    EXPECT_EQ(t->iPlaySpeed, kOne / 2);
    EXPECT_EQ(t->iW, kOne); // defaults stay
    EXPECT_EQ(t->iSpdFactor, kOne);
    EXPECT_EQ(sys->iTypes[1]->iAspect, 3 * kOne);
    // Every record belongs to the system; the free list runs in pool order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sys->lpPool[i].lpOwner, sys.get());
    EXPECT_EQ(sys->lpFree, &sys->lpPool[0]);
    // The records are also linked backwards.
    EXPECT_EQ(sys->lpPool[2].lpPre, &sys->lpPool[1]);

    // A new configuration drops the types and the live particles.
    ASSERT_NE(Add(0), nullptr);
    Apply("{num: 2, types: [{name: 'a'}, {name: 'a', frame: 9}]}");
    EXPECT_EQ(sys->iLiveNum, 0);
    EXPECT_EQ(sys->iFar, ZQX3DParticleSys::kDefaultFar); // missing "far"
    EXPECT_EQ(sys->iGravity, -kOne / 2);                 // missing "gvforce" keeps it
    EXPECT_EQ(sys->GetType(ZQXString("a")), 0);          // the first of two names
}

TEST_F(ParticleTest, ZeroFramesOrStripCountAsOne) {
    Apply("{num: 2, types: [{frame: 0, strip: 0, fade: 1}, {frame: -3, strip: -1}]}");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sys->iTypes[i]->iFrame, 1);
        EXPECT_EQ(sys->iTypes[i]->iStrip, 1);
    }
    ZQX3DParticle* p = Add(0);
    ASSERT_NE(p, nullptr);
    // The fade step is one divided by the frame count. With the count raised to 1 it is a full
    // 1.0, and the particle ends on its first update.
    EXPECT_EQ(p->iFadeStep, kOne);
    ZQXGLRecorder rec;
    sys->Render();
    layer->renderList.RenderNodes(); // the cell is found without dividing by zero
    sys->Update(0);
    EXPECT_EQ(sys->iLiveNum, 0);
}

TEST_F(ParticleTest, ANumberBelowOneBuildsNoPool) {
    // The number is missing, zero and negative in turn. A type is present in each case, so the
    // null results come from the empty pool and not from a bad type index.
    for (const char* desc : {"{types: [{}]}", "{num: 0, types: [{}]}", "{num: -5, types: [{}]}"}) {
        Apply(desc);
        EXPECT_EQ(sys->iPoolSize, 0) << desc;
        EXPECT_EQ(Add(0), nullptr) << desc;
        // Line segments take their records from the same pool as sprites.
        EXPECT_EQ(sys->AddLineSeg(0, Vec(0, 0, 0), Vec(0, 0, 0), 0, 0, 0, 1), nullptr);
    }
    Apply("{num: 1, types: [{}]}");
    EXPECT_NE(Add(0), nullptr);
}

TEST_F(ParticleTest, AnimationEndsTheParticleOrLoops) {
    Apply("{num: 4, types: [{frame: 4, strip: 2}]}");
    ZQX3DParticle* once = Add(0);
    ZQX3DParticle* loop = Add(0, ZQX3DParticleSys::LOOP);
    for (int step = 1; step <= 3; ++step) {
        sys->Update(0);
        // The frame counter is 16.16 and grows by the type's rate, 1.0 by default, so it reads
        // 1.0, 2.0 and 3.0 while the particle lives.
        EXPECT_EQ(once->iFrame, step * kOne);
    }
    sys->Update(0);
    EXPECT_FALSE(IsLive(once)); // freed on the fourth update
    EXPECT_TRUE(IsLive(loop));
    // At 4.0 the counter has reached the frame count. A looping particle starts again at 0, and
    // one without the flag goes back to the free list.
    EXPECT_EQ(loop->iFrame, 0); // cell (0, 0) again
    EXPECT_EQ(sys->iLiveNum, 1);
}

TEST_F(ParticleTest, FadingLosesAQuarterPerUpdateAndDrawsThatAlpha) {
    Apply("{num: 2, types: [{frame: 4, fade: 1}]}");
    ZQX3DParticle* p = Add(0);
    // Four frames give a step of 1/4, so the particle would reach full transparency just as its
    // animation ends.
    EXPECT_EQ(p->iFadeStep, kOne / 4);
    ZQXGLRecorder rec;
    for (int step = 1; step <= 3; ++step) {
        sys->Update(0);
        EXPECT_EQ(p->iFade, step * kOne / 4);
        // The recorder is emptied for each step, so the comparison sees the calls of one paint
        // only.
        rec.Clear();
        // Render only queues the particles. The GL calls come from RenderNodes, so both are needed
        // for a paint.
        sys->Render();
        layer->renderList.RenderNodes();
        // Without a texture only the colour is set (and put back).
        const std::vector<ZQXGLCall> want = {C("glColor4x", {kOne, kOne, kOne, kOne - step * kOne / 4}),
                                             C("glColor4x", {kOne, kOne, kOne, kOne})};
        // Alpha is one minus the fade, so the three steps draw at 0.75, 0.5 and 0.25. The second
        // call restores full white, or the next thing drawn would inherit the faded alpha.
        EXPECT_EQ(rec.Named("glColor4x"), want) << step;
    }
}

// One row gives a flag word, whether an update moves and animates the particle, and whether it is
// still live afterwards.
struct FlagCase {
    const char* name;
    uint32_t flags;
    bool moves;
    bool liveAfterOneUpdate;
};

// Bits 1 and 2 each freeze a particle on their own. In 0x2004 the single-update bit ends the
// particle although a second bit is set with it.
const FlagCase kFlags[] = {
    {"None", 0, true, true},
    {"Freeze1", 1, false, true},
    {"Freeze2", 2, false, true},
    {"SingleUpdate", 0x2000, true, false},
    {"LoopAndSingleUpdate", 0x2004, true, false},
};

class ParticleFlags : public ParticleTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(ParticleFlags, DecideWhatAnUpdateDoes) {
    // Ten frames keep the animation from ending within one update, so a particle that disappears
    // does so because of its flags.
    Apply("{num: 2, types: [{frame: 10, fade: 1}]}");
    ZQX3DParticle* p = Add(0, GetParam().flags, Vec(kOne, 0, 0));
    sys->Update(0);
    EXPECT_EQ(IsLive(p), GetParam().liveAfterOneUpdate);
    // For the single-update rows the record is already free here but still readable. Its position,
    // frame and fade have advanced, so the update applies the step before it frees the record.
    EXPECT_EQ(p->iPos.x, GetParam().moves ? kOne : 0);
    EXPECT_EQ(p->iFrame, GetParam().moves ? kOne : 0);
    EXPECT_EQ(p->iFade, GetParam().moves ? kOne / 10 : 0);
    // Frozen particles are still queued.
    if (GetParam().liveAfterOneUpdate) {
        sys->Render();
        EXPECT_EQ(Queued(layer->renderList.lpRoot), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleFlags, testing::ValuesIn(kFlags),
                         [](const testing::TestParamInfo<FlagCase>& i) { return std::string(i.param.name); });

TEST_F(ParticleTest, ADeadParticleIsQueuedForExactlyOnePaint) {
    Apply("{num: 2, types: [{}]}");
    ZQX3DParticle* p = Add(0, ZQX3DParticleSys::DEAD);
    Add(0);
    sys->Render();
    // Render queues the dead particle and then takes it off the live list, so it is painted one
    // last time. Freeing it before queueing would lose that paint.
    EXPECT_EQ(Queued(layer->renderList.lpRoot), 2);
    EXPECT_FALSE(IsLive(p));
    EXPECT_EQ(sys->iLiveNum, 1);
    // Drawing empties the render list, so the next Render is counted from nothing.
    layer->renderList.RenderNodes();
    sys->Render();
    EXPECT_EQ(Queued(layer->renderList.lpRoot), 1);
}

TEST_F(ParticleTest, MotionFollowsSpeedFactorShrinkGravityAndWind) {
    Apply("{num: 4, gvforce: -2, wind: [1, 0, 0.5],"
          " types: [{spd_factor: 0.5, shrink: 0.5, grv: 0.25, wind: 0.5, frame: 100},"
          "         {spd_factor: 0, frame: 100}, {dz: 0.5, frame: 100}]}");
    // The particle is given speed 4 along x and size 2, which makes each factor of type 0 visible
    // after one update.
    ZQX3DParticle* p = Add(0, 0, Vec(4 * kOne, 0, 0), 2 * kOne);
    sys->Update(0);
    // The position advances by the speed held before the update: x goes from 0 to 4, not to the
    // damped value.
    EXPECT_EQ(p->iPos, Vec(4 * kOne, 0, -4 * kOne));
    // speed * 0.5, then z += 0.25 * -2, then + wind * 0.5
    EXPECT_EQ(p->iSpeed, Vec(2 * kOne + kOne / 2, 0, -kOne / 2 + kOne / 4));
    // Size 2 times the shrink factor 0.5 is 1.
    EXPECT_EQ(p->iSize, kOne);
    ZQX3DParticle* steady = Add(1, 0, Vec(kOne, kOne, 0));
    sys->Update(0);
    // The speed is also untouched by the system's gravity and wind, since this type sets no share
    // of either.
    EXPECT_EQ(steady->iSpeed, Vec(kOne, kOne, 0)); // a factor of 0 is off
    // dz lifts a new particle by size * dz.
    ZQX3DParticle* lifted = sys->AddParticle(2, Vec(0, 0, kOne), Vec(0, 0, 0), 2 * kOne, 0);
    EXPECT_EQ(lifted->iPos.z, 2 * kOne);
}

TEST_F(ParticleTest, RandomAnglesForFlatTypesOnly) {
    Apply("{num: 3, types: [{rnd_angle: 1}, {rnd_angle: 1, shaped: 1}]}");
    // A new system starts from this same seed. Rand advances the variable it is given, so the
    // test's copy runs in step with the system's and predicts the angle.
    int seed = 1977;
    const int first = ZQXMath::Rand(seed);
    ZQX3DParticle* flat = Add(0);
    EXPECT_EQ(flat->iAngle, first);
    EXPECT_EQ(flat->dwFlags, 0u);
    ZQX3DParticle* shaped = Add(1);
    EXPECT_EQ(shaped->iAngle, 0);
    // The type's shape is carried over to the record as a flag when the particle is added.
    EXPECT_EQ(shaped->dwFlags, uint32_t(ZQX3DParticleSys::SHAPED));
    // Equal seeds prove that a single random number was drawn. One drawn needlessly for the shaped
    // particle would shift the whole sequence that follows.
    EXPECT_EQ(sys->iRandSeed, seed); // the shaped one drew nothing
}

TEST_F(ParticleTest, RatesScaleAnimationAndFade) {
    Apply("{num: 4, types: [{frame: 4, fade: 1}]}");
    // A rate of 0.5 halves both the frame advance and the fade step, 1/4 to 1/8, so the fade still
    // ends together with the slower animation.
    sys->AddParticle_JS(0, Vec(0, 0, 0), Vec(0, 0, 0), kOne, kOne / 2);
    EXPECT_EQ(sys->lpLive->iPlaySpeed, kOne / 2);
    EXPECT_EQ(sys->lpLive->iFadeStep, kOne / 8);
    sys->AddParticle_JS(0, Vec(0, 0, 0), Vec(0, 0, 0), kOne, 0); // 0 keeps the type's rate
    EXPECT_EQ(sys->lpLive->iPlaySpeed, kOne);
    ZQXFXVECTOR pos = Vec(1, 2, 3), speed = Vec(0, 0, 0);
    // Sparks take the same kind of rate: 2.0 plays at double speed. The result is only a status,
    // so the particle is read from the head of the live list.
    EXPECT_EQ(sys->AddSpark(0, pos, speed, kOne, 2 * kOne), 0);
    EXPECT_EQ(sys->lpLive->iPlaySpeed, 2 * kOne);
    EXPECT_EQ(sys->lpLive->iPos, Vec(1, 2, 3));
    EXPECT_EQ(sys->AddSpark(-1, pos, speed, kOne, kOne), -1); // dropped
    // One type exists, so index 1 is just past the end. This call and the one before it are
    // refused before a record is taken.
    EXPECT_EQ(sys->AddSpark(1, pos, speed, kOne, kOne), -1);
    // Two script particles and one spark remain; the refused calls left no trace.
    EXPECT_EQ(sys->iLiveNum, 3);
}

TEST_F(ParticleTest, AFullPoolAddsNothingAndDisturbsNothing) {
    Apply("{num: 2, types: [{frame: 9}]}");
    ZQX3DParticle* a = Add(0, 0, Vec(kOne, 0, 0));
    ZQX3DParticle* b = Add(0);
    EXPECT_EQ(sys->lpLive, b); // newest first
    EXPECT_EQ(Add(0), nullptr);
    // With the pool full and the type index out of range, the answer is the same null.
    EXPECT_EQ(Add(5), nullptr);
    EXPECT_EQ(sys->AddLineSeg(0, Vec(0, 0, 0), Vec(0, 0, 0), 0, 0, 0, 1), nullptr);
    EXPECT_EQ(sys->iLiveNum, 2);
    // An update walks the whole live list, so it would expose links damaged by the refused calls.
    sys->Update(0);
    EXPECT_EQ(a->iPos.x, kOne);
    EXPECT_TRUE(IsLive(a) && IsLive(b));
}

TEST_F(ParticleTest, LineSegmentsLiveTheirFramesAndNeverShrink) {
    Apply("{num: 3, types: [{shrink: 0.5, frame: 1}]}");
    // A sprite that shrinks leaves its record to the next segment.
    Add(0);
    // The one-frame sprite ends here and its record returns to the free list, still holding
    // whatever the sprite left in it.
    sys->Update(0);
    ASSERT_EQ(sys->iLiveNum, 0);
    ZQX3DParticle* seg =
        sys->AddLineSeg(0x00FF00FFu, Vec(0, 0, 0), Vec(kOne, 0, 0), kOne / 2, 3 * kOne, 0, 3);
    // A lifetime of 0 means no limit, and the flag 4 must be kept beside the line flag.
    ZQX3DParticle* forever = sys->AddLineSeg(0, Vec(0, 0, 0), Vec(0, 0, 0), 0, kOne, 4, 0);
    ASSERT_NE(seg, nullptr);
    // A segment has no sprite type, so code that looks up a type by index must test for -1 first.
    EXPECT_EQ(seg->iType, -1);
    EXPECT_EQ(seg->dwFlags, uint32_t(ZQX3DParticleSys::LINESEG));
    EXPECT_EQ(forever->dwFlags, uint32_t(ZQX3DParticleSys::LINESEG | 4));
    // The segment has to clear the shrink factor itself, or a reused record would shorten it on
    // each update.
    EXPECT_EQ(seg->iShrink, 0);
    sys->Update(0);
    EXPECT_EQ(seg->iSize, 3 * kOne); // length kept
    EXPECT_EQ(seg->iPos, Vec(kOne, 0, 0));
    // The head has moved by the full speed of 1, and only then was the speed multiplied by 0.5.
    EXPECT_EQ(seg->iSpeed, Vec(kOne / 2, 0, 0)); // damped
    sys->Update(0);
    EXPECT_TRUE(IsLive(seg));
    sys->Update(0);
    EXPECT_FALSE(IsLive(seg)); // three updates
    // Fifty more updates stand in for an unlimited life.
    for (int i = 0; i < 50; ++i)
        sys->Update(0);
    EXPECT_TRUE(IsLive(forever));
    // Clearing the types ends live segments too, although they refer to none.
    sys->ClearTypes();
    EXPECT_EQ(sys->iLiveNum, 0);
}

TEST_F(ParticleTest, ClearTypesKeepsThePoolResetDropsIt) {
    Apply("{num: 3, far: 9, types: [{}]}");
    Add(0);
    Add(0);
    sys->ClearTypes();
    EXPECT_EQ(sys->iLiveNum, 0);
    EXPECT_EQ(FreeCount(), 3);
    EXPECT_EQ(sys->iTypes.Num(), 0);
    EXPECT_EQ(sys->iFar, 9);
    // Three records are free, so this null comes from the missing type.
    EXPECT_EQ(Add(0), nullptr);
    sys->Reset();
    // Reset goes further than ClearTypes: it also gives up the pool and puts the far value back to
    // its default, so particles need a new Init or configuration afterwards.
    EXPECT_EQ(sys->iPoolSize, 0);
    EXPECT_EQ(sys->lpFree, nullptr);
    EXPECT_EQ(sys->iFar, ZQX3DParticleSys::kDefaultFar);
}

// ---- Drawing: the GL calls ----

class ParticleDrawCalls : public ParticleTest {
protected:
    // The type is added directly, without a script description. The texture is a bare number that
    // the recorded calls can be compared with, and 0 stands for none.
    ZQX3DSpriteType* Type(int shaped, int texture = 7) {
        auto* t = new ZQX3DSpriteType();
        t->iShaped = shaped;
        t->iTexture = texture;
        sys->iTypes.AddItem(t);
        return t;
    }
    void SetUp() override {
        ParticleTest::SetUp();
        sys->Init(8, 0);
        // The draw callback works on the environment's current layer, which is therefore set
        // before a test calls it.
        env->lpCurLayer = layer.get();
    }
    // Reduces the record to call names, for tests that check the order and not the arguments.
    std::vector<std::string> Names(const ZQXGLRecorder& rec) {
        std::vector<std::string> out;
        for (const ZQXGLCall& c : rec.Calls())
            out.push_back(c.sName);
        return out;
    }
};

TEST_F(ParticleDrawCalls, AFlatSpriteIsATexturedStripAtItsViewPosition) {
    ZQX3DSpriteType* t = Type(0);
    t->iBlend = 1;
    ZQX3DParticle* p = Add(0);
    p->iAngle = 30;
    ZQXGLRecorder rec;
    // The view position differs from the particle's own (0, 0, -4), so the translation below shows
    // that the callback draws where it is told to.
    ZQXFXVECTOR view = Vec(kOne, 2 * kOne, -3 * kOne);
    ZQX3DParticleSys::RenderCallback(view, p, nullptr);
    EXPECT_EQ(layer->envMapOffs, 1);
    EXPECT_EQ(env->iRenderStyle, 3); // additive for blend 1
    EXPECT_EQ(rec.Named("glTranslatex"),
              (std::vector<ZQXGLCall>{C("glTranslatex", {kOne, 2 * kOne, -3 * kOne})}));
    // The angle is kept in whole degrees and scaled to 16.16 for GL. The rotation axis is z, so
    // the sprite turns within the screen plane.
    EXPECT_EQ(rec.Named("glRotatex"), (std::vector<ZQXGLCall>{C("glRotatex", {30 * kOne, 0, 0, kOne})}));
    EXPECT_EQ(rec.Named("glBindTexture"), (std::vector<ZQXGLCall>{C("glBindTexture", {GL_TEXTURE_2D, 7})}));
    ASSERT_EQ(rec.Named("glDrawElements").size(), 1u);
    EXPECT_EQ(rec.Named("glDrawElements")[0].iArgs[0], GL_TRIANGLE_STRIP);
    EXPECT_EQ(rec.Named("glDrawElements")[0].iArgs[1], 4);
    // Equal counts keep the matrix stack level. One missing pop per sprite would soon overflow it.
    EXPECT_EQ(rec.Named("glPushMatrix").size(), rec.Named("glPopMatrix").size());
    EXPECT_EQ(rec.Named("glVertexPointer")[0].iArgs[1], GL_FIXED);
}

TEST_F(ParticleDrawCalls, NothingIsDrawnTooNearOrWithoutTexture) {
    // In index order the types are a normal sprite, one without a texture and one with a shape
    // number that has no drawing.
    Type(0);
    Type(0, 0);
    Type(4);
    ZQX3DParticle* p = Add(0);
    ZQXGLRecorder rec;
    // In 16.16, 0.3 is 19660.8. The depth -19659 is just nearer than that, and the callback
    // returns before it touches GL or the layer.
    ZQXFXVECTOR near = Vec(0, 0, -19659); // nearer than about 0.3
    ZQX3DParticleSys::RenderCallback(near, p, nullptr);
    EXPECT_TRUE(rec.Calls().empty());
    EXPECT_EQ(layer->envMapOffs, 0);
    ZQXFXVECTOR far = Vec(0, 0, -19660);
    ZQX3DParticleSys::RenderCallback(far, Add(1), nullptr);
    // Only the absence of a draw is checked here. Other calls may have been recorded, which is why
    // the recorder is cleared before the next case.
    EXPECT_EQ(rec.Named("glDrawElements").size(), 0u);
    rec.Clear();
    ZQX3DParticleSys::RenderCallback(far, Add(2), nullptr); // shaped 4 draws nothing
    EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(ParticleDrawCalls, ShapedSpritesAreFansOfFour) {
    for (int shaped = 1; shaped <= 3; ++shaped) {
        Type(shaped);
        // Types are added in step with the loop, so shape n has index n - 1. The speed has both an
        // x and a z part because these shapes take their direction from the motion.
        ZQX3DParticle* p = Add(shaped - 1, 0, Vec(kOne, 0, kOne));
        ZQXGLRecorder rec;
        ZQXFXVECTOR view = Vec(0, 0, -4 * kOne);
        ZQX3DParticleSys::RenderCallback(view, p, nullptr);
        ASSERT_EQ(rec.Named("glDrawElements").size(), 1u) << shaped;
        EXPECT_EQ(rec.Named("glDrawElements")[0].iArgs[0], GL_TRIANGLES);
        // Twelve indices make four triangles, the fan named in the test.
        EXPECT_EQ(rec.Named("glDrawElements")[0].iArgs[1], 12);
        // Shaped sprites set no colour of their own and are drawn in the current one.
        EXPECT_TRUE(rec.Named("glColor4x").empty());
    }
    // Shaped 1 with no motion on screen has no direction: nothing drawn.
    ZQX3DParticle* still = Add(0);
    ZQXGLRecorder rec;
    ZQXFXVECTOR view = Vec(0, 0, -4 * kOne);
    ZQX3DParticleSys::RenderCallback(view, still, nullptr);
    EXPECT_TRUE(rec.Named("glDrawElements").empty());
}

TEST_F(ParticleDrawCalls, ALineSegmentIsOneColouredLineWithoutTexture) {
    // A texture and a known render style are set before recording starts. The segment then has a
    // texture to switch off, and the style check at the end has a value to compare with.
    env->SetTexture(1, 9);
    env->SetRenderStyle(0, 1);
    ZQX3DParticle* seg = sys->AddLineSeg(0x11223344u, Vec(0, 0, -kOne), Vec(kOne, 0, 0), 0, kOne, 0, 0);
    ZQXGLRecorder rec;
    ZQXFXVECTOR view = Vec(0, 0, -kOne);
    ZQX3DParticleSys::RenderCallback(view, seg, nullptr);
    const std::vector<std::string> want = {
        "glDisable",           "glEnableClientState", "glDisableClientState", "glDisableClientState",
        "glEnableClientState", "glVertexPointer",     "glColorPointer",       "glDrawArrays",
        "glDisableClientState"};
    // The full sequence is compared, so an added, dropped or reordered state call fails the test.
    // The last call switches off an array that the segment had enabled.
    EXPECT_EQ(Names(rec), want);
    // Two vertices make one line, drawn from the arrays without indices.
    EXPECT_EQ(rec.Named("glDrawArrays")[0], C("glDrawArrays", {GL_LINES, 0, 2}));
    EXPECT_EQ(rec.Named("glColorPointer")[0].iArgs[1], GL_UNSIGNED_BYTE);
    EXPECT_EQ(env->iRenderStyle, 0); // left alone
}

// ---- Sprite textures through the 3D resource library ----

class SpriteTextureTest : public ::testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQX3DEnv> env;
    std::unique_ptr<ParticleLayer> layer;
    std::unique_ptr<ZQX3DParticleSys> sys;

    void SetUp() override {
        UIHarness::Options options;
        options.gl = true;
        options.network = true; // the file loader
        options.width = 8;
        options.height = 8;
        ASSERT_EQ(h.Start(options), "");
        h.LoadApp("res://app/main.zml");
        env.reset(new ZQX3DEnv(h.env));
        layer.reset(new ParticleLayer(env.get()));
        // Texture names are resolved against this base, so a bare file name leads to the temporary
        // folder written below. The closing slash is needed because the name is simply appended.
        layer->pageBase = "file://" + h.dir.Path() + "/";
        sys.reset(new ZQX3DParticleSys(env.get(), layer.get()));
        // Two by two pixels of four channels make the 16 bytes.
        h.dir.Write("spark.png", fixtures::EncodeRgbaPng(2, 2, std::vector<unsigned char>(16, 200)));
        h.dir.Write("ship.j3d", std::string(64, '\0'));
    }
    void TearDown() override {
        // Freed from the user to the used: the system needs the layer, and the layer needs the
        // environment.
        sys.reset();
        layer.reset();
        env.reset();
    }
    // Goes through AddType with a script object, so the name takes the same route as a page's own
    // description. The returned index then finds the new type.
    ZQX3DSpriteType* Type(const std::string& tex) {
        JS::RootedValue v(h.CX());
        EXPECT_TRUE(h.Eval("({tex: '" + tex + "'})", &v));
        JS::RootedObject obj(h.CX(), &v.toObject());
        return sys->iTypes[sys->AddType(h.CX(), obj)];
    }
    bool PumpUntil(const std::function<bool()>& done) { return PumpResLib(h, env.get(), done); }
};

TEST_F(SpriteTextureTest, ATextureNamedOnThePageLoadsAndAModelIsNoTexture) {
    ZQX3DSpriteType* spark = Type("spark.png");
    ASSERT_NE(spark->lpTexStub, nullptr);
    EXPECT_EQ(spark->lpTexStub->sName, ZQXString(layer->pageBase.c_str()) + ZQXString("spark.png"));
    // The type's texture number stays 0 until the library has delivered the picture, and then
    // matches the number held by the stub.
    ASSERT_TRUE(PumpUntil([&] { return spark->iTexture != 0; }));
    EXPECT_EQ(spark->iTexture, ZQX3DResStub::TexOf(spark->lpTexStub)->iTexID);

    // A stub shared by URL may hold a model: the type stays untextured.
    ZQX3DSpriteType* ship = Type("ship.j3d");
    ASSERT_NE(ship->lpTexStub, nullptr);
    // The wait matters: before loading finishes, the texture number is 0 for a picture as well, so
    // the check below would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return ship->lpTexStub->iState >= ZQXResStub::STATE_LOADED; }));
    EXPECT_NE(ship->lpTexStub->iResType, int(ZQX3DResStub::KIND_TEXTURE));
    EXPECT_EQ(ship->iTexture, 0u);

    // Clearing the types lets the textures go.
    ZQXResStub* stub = spark->lpTexStub;
    // The extra reference keeps the stub alive after its type is gone, so that its lock count can
    // still be read. The Release at the end gives it back.
    ++stub->iRefCount;
    sys->ClearTypes();
    // A count of 0 shows that the type dropped its lock as well as its pointer. A lock left behind
    // would keep the texture in use.
    EXPECT_EQ(static_cast<ZQXGenResStub*>(stub)->iLockCount, 0);
    stub->Release();
}

} // namespace zqx3_d_particle_sys_test
