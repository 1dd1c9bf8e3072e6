// The "ZQX3DParticleSys" and "ZQXSparks" script classes: each method's
// result and effect, argument conversion, and calls on objects of another
// class or with arguments of the wrong kind.
#include "ParticleLayer.h"
#include "Scene3DFixture.h"

namespace {

class ParticleScript : public Scene3DFixture {
protected:
    // The spark system fires through the particle system and both were built on the layer, so
    // TearDown frees them in the reverse order of creation.
    std::unique_ptr<ParticleLayer> layer;
    std::unique_ptr<ZQX3DParticleSys> sys;
    std::unique_ptr<ZQX3DSparkSys> sparks;

    void SetUp() override {
        Scene3DFixture::SetUp();
        layer.reset(new ParticleLayer(env.get()));
        sys.reset(new ZQX3DParticleSys(env.get(), layer.get()));
        sparks.reset(new ZQX3DSparkSys(layer.get()));
        // The particle system becomes launcher 0, the index that spark types name in their
        // "launcher" field.
        sparks->AddLauncher(sys.get());
        sys->Init(4, 0);
        // Both script objects are created here. Later code asks with 0, which does not create one,
        // so these lines must come first.
        ASSERT_NE(sys->GetJSObject(1), nullptr);
        ASSERT_NE(sparks->GetJSObject(1), nullptr);
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        // The handles are rooted because setting a property can trigger a collection that moves or
        // frees an unrooted object.
        JS::RootedValue v(CX(), JS::ObjectValue(*sparks->GetJSObject(0)));
        ASSERT_TRUE(JS_SetProperty(CX(), global, "sparks", v));
    }
    void TearDown() override {
        sparks.reset();
        sys.reset();
        layer.reset();
    }
    std::string Run(const std::string& script) { return EvalWith(sys->GetJSObject(0), script); }
};

struct MethodCase {
    const char* name;
    const char* script; // `it` is the particle system, three types a, b, a
    const char* result;
    int types; // type count after
    int live;  // live records after
};

// addTypes answers with the type count before the call, which is the index of its first new type:
// with three present it gives 3, even if nothing is added. addParticle and addLineSeg give
// undefined whether or not they succeed, so for them the live count is the real check.
const MethodCase kMethods[] = {
    {"AddType", "it.addType({name: 'c'})", "3", 4, 0},
    {"AddTypes", "it.addTypes([{name: 'c'}, 7, {name: 'd'}])", "3", 5, 0},
    {"AddTypesNotAnArray", "it.addTypes({name: 'c'})", "3", 3, 0},
    {"GetTypeFirstOfTwo", "it.getType('a')", "0", 3, 0},
    {"GetTypeConvertsToText", "it.addType({name: '12'}); it.getType(12)", "3", 4, 0},
    {"GetTypeMissing", "it.getType('zz')", "-1", 3, 0},
    {"ClearTypes", "it.clearTypes()", "0", 0, 0},
    {"Reset", "it.reset({num: 2, types: [{name: 'x'}]})", "0", 1, 0},
    {"AddParticle", "it.addParticle(1, [1, 2, 3], [0, 0, 0], 0.5)", "undefined", 3, 1},
    {"AddParticleBadType", "it.addParticle(3, [1, 2, 3], [0, 0, 0], 0.5)", "undefined", 3, 0},
    {"AddParticleTypeNotInteger", "it.addParticle(1.5, [1, 2, 3], [0, 0, 0], 0.5)", "undefined", 3, 0},
    {"AddParticleNoVectors", "it.addParticle(0)", "undefined", 3, 1},
    {"AddLineSeg", "it.addLineSeg(0x3C, [0, 0, 0], [1, 0, 0], 0.5, 2, 3)", "undefined", 3, 1},
    // Arguments of the wrong kind: nothing changes.
    {"ResetNotAnObject", "it.reset(5)", "-1", 3, 0},
    {"AddTypeNotAnObject", "it.addType('c')", "-1", 3, 0},
    {"AddTypeNull", "it.addType(null)", "-1", 3, 0},
    {"AddTypesNull", "it.addTypes(null)", "3", 3, 0},
    // Another object as `this`: no native, no result.
    {"PlainThis", "it.addType.call({}, {name: 'c'})", "undefined", 3, 0},
    {"SparksAsThis", "it.addType.call(sparks, {name: 'c'})", "undefined", 3, 0},
    {"SparksMethodOnParticles", "sparks.getType.call(it, 'a')", "undefined", 3, 0},
};

class ParticleMethods : public ParticleScript, public testing::WithParamInterface<MethodCase> {};

TEST_P(ParticleMethods, ResultAndEffect) {
    // The list is empty before this call, hence the 0. The duplicate name "a" at indices 0 and 2
    // lets the table check that a lookup returns the first match.
    ASSERT_EQ(Run("it.addTypes([{name: 'a'}, {name: 'b'}, {name: 'a'}])"), "0");
    EXPECT_EQ(Run(GetParam().script), GetParam().result);
    EXPECT_EQ(sys->iTypes.Num(), GetParam().types);
    EXPECT_EQ(sys->iLiveNum, GetParam().live);
}

INSTANTIATE_TEST_SUITE_P(Methods, ParticleMethods, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<MethodCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(ParticleScript, AddParticleConvertsItsArguments) {
    Run("it.addType({frame: 4, fade: 1})");
    EXPECT_EQ(Run("it.addParticle(0, [1.5, -2, 0.25], [0, 0.5, 0], 0.75)"), "undefined");
    // New records go to the head of the live list, so the head is the particle just added.
    ZQX3DParticle* p = sys->lpLive;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->iPos, Vec(3 * kOne / 2, -2 * kOne, kOne / 4));
    EXPECT_EQ(p->iSpeed, Vec(0, kOne / 2, 0));
    EXPECT_EQ(p->iSize, 3 * kOne / 4);
    EXPECT_EQ(p->iPlaySpeed, kOne); // four arguments: the type's rate
    Run("it.addParticle(0, [0, 0, 0], [0, 0, 0], 1, 0.5)");
    EXPECT_EQ(sys->lpLive->iPlaySpeed, kOne / 2);
    // Four frames fade by a quarter per update, and the rate of 0.5 halves that to an eighth.
    EXPECT_EQ(sys->lpLive->iFadeStep, kOne / 8);
}

// Sizes follow the engine's 16.16 rule: the largest single-precision value
// below 2^31 keeps its value (it once saturated a step early).
TEST_F(ParticleScript, AddParticleSizesFollowTheFixedRule) {
    Run("it.addType({frame: 4, fade: 1})");
    // The script value is 32767.998046875, which single precision holds exactly. Scaled by 65536
    // it is 2147483520 again, so no saturation is due.
    Run("it.addParticle(0, [0, 0, 0], [0, 0, 0], 2147483520 / 65536)");
    ASSERT_NE(sys->lpLive, nullptr);
    EXPECT_EQ(sys->lpLive->iSize, 2147483520);
    // This is far past the 16.16 range, so it stops at the largest int.
    Run("it.addParticle(0, [0, 0, 0], [0, 0, 0], 1e9)");
    EXPECT_EQ(sys->lpLive->iSize, 0x7FFFFFFF);
}

TEST_F(ParticleScript, AddLineSegMakesTheColourAndWritesTheVectorsBack) {
    // The arrays return what was stored and not what was passed. 0.1 * 65536 is 6553.6, cut to
    // 6553, and 6553 / 65536 reads back as 0.0999908447265625, while 1.25 and 2 are exact.
    EXPECT_EQ(Run("var head = [1.25, 0, 0], dir = [0.1, 2, 0];"
                  "it.addLineSeg(0x3C, head, dir, 0.5, 2, 3); JSON.stringify([head, dir])"),
              "\"[[1.25,0,0],[0.0999908447265625,2,0]]\"");
    ZQX3DParticle* seg = sys->lpLive;
    ASSERT_NE(seg, nullptr);
    // Red is in the lowest byte and alpha in the highest, so the word must be taken apart in this
    // order.
    const uint32_t c = seg->dwColour;
    EXPECT_EQ(c & 0xFF, 192u);         // red
    EXPECT_EQ((c >> 8) & 0xFF, 48u);   // green
    EXPECT_EQ((c >> 16) & 0xFF, 255u); // blue
    EXPECT_EQ(c >> 24, 0u);            // alpha
    EXPECT_EQ(seg->iSpdFactor, kOne / 2);
    EXPECT_EQ(seg->iSize, 2 * kOne);
    EXPECT_EQ(seg->iFramesLeft, 3);
    // A full pool adds nothing; the arrays are written back all the same.
    sys->Init(0, 0);
    // The text element counts as 0 and is written back as 0, which shows that conversion and
    // write-back happen although no record was free.
    EXPECT_EQ(Run("var h2 = [0.5, 'x', 1]; it.addLineSeg(1, h2, [0, 0, 0], 0, 1, 1); JSON.stringify(h2)"),
              "\"[0.5,0,1]\"");
    EXPECT_EQ(sys->iLiveNum, 0);
}

TEST_F(ParticleScript, AFreedSystemLeavesItsScriptObjectInert) {
    JS::RootedObject obj(CX(), sys->GetJSObject(0));
    JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
    JS::RootedValue v(CX(), JS::ObjectValue(*obj));
    // The global keeps the script object reachable after its system is freed, so the calls below
    // reach a live object with no native behind it.
    ASSERT_TRUE(JS_SetProperty(CX(), global, "old", v));
    sys.reset();
    EXPECT_EQ(h.Eval("old.addType({name: 'x'})"), "undefined");
    EXPECT_EQ(h.Eval("old.getType('x')"), "undefined");
}

// ---- "ZQXSparks" ----

TEST_F(ParticleScript, TheSparksClassManagesSparkTypes) {
    // The sprite type has to exist before the spark type that names it, because "fire" is turned
    // into its index in launcher 0 as the spark type is added.
    Run("it.addType({name: 'fire'})");
    EXPECT_EQ(h.Eval("sparks.addType({name: 'boom', launcher: 0, type_name: 'fire'})"), "0");
    EXPECT_EQ(sparks->iTypes[0]->iType, 0);
    // One type is already present, yet the answer is 0: unlike the particle class, this method
    // does not return the first new index.
    EXPECT_EQ(h.Eval("sparks.addTypes([{name: 'a'}, 3, {name: 'b'}])"), "0");
    // The order is boom, a, b. The number 3 in the array was skipped and took no index.
    EXPECT_EQ(h.Eval("sparks.getType('b')"), "2");
    EXPECT_EQ(h.Eval("sparks.getType('none')"), "-1");
    EXPECT_EQ(h.Eval("sparks.reset('x')"), "-1"); // not an object: kept
    EXPECT_EQ(sparks->iTypes.Num(), 3);
    EXPECT_EQ(h.Eval("sparks.addType(7)"), "-1");
    EXPECT_EQ(h.Eval("sparks.addTypes(null)"), "0");
    EXPECT_EQ(h.Eval("sparks.reset({audio_group: 2, types: [{name: 'z'}]})"), "0");
    // A successful reset replaces the list, so three types become one. The failed reset above left
    // it untouched.
    EXPECT_EQ(sparks->iTypes.Num(), 1);
    EXPECT_EQ(sparks->iAudioGroup, 2);
    EXPECT_EQ(h.Eval("sparks.addType.call({}, {name: 'q'})"), "undefined");
    EXPECT_EQ(sparks->iTypes.Num(), 1);
    // The lookup checks the class as well as the pointer: an object gives its native only for its
    // own type, and null for the other.
    EXPECT_EQ(zqxJSNativeOf<ZQX3DSparkSys>(sparks->GetJSObject(0)).get(), sparks.get());
    EXPECT_EQ(zqxJSNativeOf<ZQX3DSparkSys>(sys->GetJSObject(0)).get(), nullptr);
    EXPECT_EQ(zqxJSNativeOf<ZQX3DParticleSys>(sparks->GetJSObject(0)).get(), nullptr);
    EXPECT_EQ(zqxJSNativeOf<ZQX3DParticleSys>(sys->GetJSObject(0)).get(), sys.get());
}

// The global name holds the prototype; there is no constructor.
TEST_F(ParticleScript, ClassesRegisterWithoutConstructors) {
    // Made on the first object's creation.
    EXPECT_EQ(h.Eval("Object.getPrototypeOf(sparks) === ZQXSparks"), "true");
    EXPECT_EQ(h.Eval("typeof ZQXSparks.getType"), "\"function\"");
    JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
    // SetUp has already made an object of each class, so these calls run after registration and
    // must still return a prototype.
    EXPECT_NE(ZQX3DParticleSys::InitClass(CX(), global), nullptr);
    EXPECT_NE(ZQX3DSparkSys::InitClass(CX(), global), nullptr);
    EXPECT_EQ(h.Eval("typeof ZQX3DParticleSys.addLineSeg"), "\"function\"");
    EXPECT_EQ(h.Eval("typeof ZQX3DParticleSys.constructor"), "\"function\""); // Object's, none of its own
    // The function seen above is inherited from Object.prototype, so a check by typeof alone would
    // not show that the class lacks a constructor.
    EXPECT_EQ(h.Eval("ZQX3DParticleSys.hasOwnProperty('constructor')"), "false");
}

} // namespace
