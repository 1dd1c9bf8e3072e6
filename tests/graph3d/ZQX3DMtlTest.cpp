// Materials: the material record, render styles, layer lighting and the
// texture loaded through the 3D resource library (real file loader).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "../graph2d/GLSurface.h"
#include "../graph2d/PictureFixtures.h"
#include "GLCalls.h"
#include "Scene3DFixture.h"
#include "ResLibPump.h"
#include "UIHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DMtl.h"
#include "ZQX3DNode.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXGenUIEnv.h"
#include "ZQXStream.h"

namespace zqx3_d_mtl_test {

// Loads one material record (colours ambient, diffuse, specular, value 7).
Ref<ZQX3DMtl> Record(int flags, unsigned ambient, const char* texture = "") {
    // The loader reads by position, so this order is the record layout: flags, ambient, diffuse,
    // specular, value, then the texture name. Moving one line shifts the fields after it.
    ZQXDataBuf buf;
    buf.PackInt(flags);
    buf.PackInt(int(ambient));
    buf.PackInt(int(0x80402010u));
    buf.PackInt(0);
    buf.PackInt(7);
    buf.PackStr(ZQXString(texture));
    Ref<ZQX3DMtl> mtl(ZQX3DMtl::Create(nullptr));
    ZQXMemStream* s = ZQXMemStream::Create(buf, 0);
    EXPECT_EQ(mtl->LoadFmStream(s, ZQXString("res://models")), 0);
    // The read position must end exactly at the buffer's end. A loader that read too little or too
    // much would still return 0 but would leave a following record misaligned.
    EXPECT_EQ(s->Tell(), buf.iBufSize);
    s->Close();
    return mtl;
}

// One row pairs a raw flag word with the three switches the loader must derive from it.
struct FlagCase {
    const char* name;
    int flags;
    int blend, doubleFace, lightOn;
};

// The rows pin how bits combine. 0x00060000 carries both 0x00020000 and 0x00040000 and gives blend
// 2, so the higher bit wins. Lighting needs 0x00080000 together with low bits: 0x00080000 alone
// gives 0, 0x00080001 gives 1.
const FlagCase kFlags[] = {
    {"None", 0, 0, 0, 0},
    {"DoubleFace", 0x00010000, 0, 1, 0},
    {"BlendOne", 0x00020000, 1, 0, 0},
    {"BlendTwoWinsOverOne", 0x00060000, 2, 0, 0},
    {"LightBitWithoutLowBits", 0x00080000, 0, 0, 0},
    {"LightBitWithLowBits", 0x00080001, 0, 0, 1},
    {"Everything", 0x000F0003, 2, 1, 1},
};

class ZQX3DMtlFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ZQX3DMtlFlags, SetTheirSwitches) {
    Ref<ZQX3DMtl> m = Record(GetParam().flags, 0);
    EXPECT_EQ(m->GetBlend(), GetParam().blend);
    EXPECT_EQ(m->GetDoubleFace(), GetParam().doubleFace);
    EXPECT_EQ(m->GetLightOn(), GetParam().lightOn);
}

// The lambda names a test after its row. Google Test wants these names unique and made of letters,
// digits or underscores, so a new row must follow that.
INSTANTIATE_TEST_SUITE_P(Records, ZQX3DMtlFlags, ::testing::ValuesIn(kFlags),
                         [](const ::testing::TestParamInfo<FlagCase>& i) { return std::string(i.param.name); });

TEST(ZQX3DMtlRecord, ColoursWidenEachByteAndAnEmptyNameLoadsNothing) {
    Ref<ZQX3DMtl> m = Record(0, 0xFF000000u);
    int c[4];
    m->GetAmbient(c);
    // A byte b widens to b * 256 + 255, so 0x00 becomes 0xFF and not 0, and 0xFF becomes 0xFFFF,
    // one below 1.0 in 16.16. Alpha sits in the top byte of the packed colour but comes last in
    // the array.
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFFFF}));
    m->GetDiffuset(c); // 0x80402010: alpha 0x80, red 0x40, green 0x20, blue 0x10
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{0x40FF, 0x20FF, 0x10FF, 0x80FF}));
    EXPECT_EQ(m->iMtlValue, 7);
    EXPECT_EQ(m->GetTexURL(0).Len(), 0);
    EXPECT_EQ(m->lpTexStub, nullptr);
}

TEST(ZQX3DMtlRecord, ADamagedNameLengthLeavesTheMaterialUntextured) {
    ZQXDataBuf buf;
    // Five zero fields are followed by a name length of 1000, while only three bytes of text come
    // after it. The load still reports 0, and neither the fragment nor the base may turn up as a
    // URL.
    for (int v : {0, 0, 0, 0, 0, 1000})
        buf.PackInt(v);
    buf.PackData("abc", 3);
    Ref<ZQX3DMtl> m(ZQX3DMtl::Create(nullptr));
    ZQXMemStream* s = ZQXMemStream::Create(buf, 0);
    EXPECT_EQ(m->LoadFmStream(s, ZQXString("res://")), 0);
    s->Close();
    EXPECT_EQ(m->GetTexURL(0).Len(), 0);
}

TEST(ZQX3DMtlStyle, BlendAndFacesChooseTheRenderStyle) {
    // Rows are indexed by blend and columns by the face switch. Blend 4 lies past the known modes
    // and gets the same pair as blend 0.
    const int want[5][2] = {{0, 6}, {2, 4}, {1, 5}, {7, 7}, {0, 6}}; // blend 0 .. 4
    for (int blend = 0; blend < 5; ++blend)
        for (int df = 0; df < 2; ++df)
            EXPECT_EQ(ZQX3DMtl::StyleOf(blend, df), want[blend][df]) << blend << "," << df;
    // Blend 3 gives 7 whatever the face switch holds, even a value other than 0 or 1.
    EXPECT_EQ(ZQX3DMtl::StyleOf(3, 5), 7);
}

// A layer that only records. The list keeps the sequence of switches and the flag keeps the latest
// state, so a test can check both the order and the outcome.
class LightLayer : public ZQX3DLayerHost {
public:
    int on = 0;
    std::vector<int> set;
    void Space2View(ZQXFXVECTOR&) override {}
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return on; }
    int SetLightOn(int v) override {
        set.push_back(v);
        on = v ? 1 : 0;
        return 0;
    }
};

TEST(ZQX3DMtlActive, SetsStyleUntexturedAndSwitchesTheLayersLightingBack) {
    ZQX3DEnv env(nullptr);
    LightLayer layer;
    // The material reaches the layer through its environment, so the current layer has to be set
    // before Active is called.
    env.lpCurLayer = &layer;
    Ref<ZQX3DMtl> m(ZQX3DMtl::Create(&env));
    m->SetBlend(1);
    ZQXGLRecorder rec;
    EXPECT_EQ(m->Active(), 0);
    // Blend 1 with single faces is style 2, the entry StyleOf gives for (1, 0).
    EXPECT_EQ(env.iRenderStyle, 2);
    EXPECT_EQ(rec.Named("glBindTexture").size(), 0u);
    EXPECT_TRUE(layer.set.empty()); // lighting is left alone when the material does not switch it

    m->SetLightOn(1);
    m->Active();
    EXPECT_EQ(layer.on, 1);
    EXPECT_EQ(m->RestoreLight(), 0);
    // The layer was unlit beforehand, so Active switches it to 1 and RestoreLight puts back 0.
    // Without the second call the lighting would leak into whatever is drawn next.
    EXPECT_EQ(layer.set, (std::vector<int>{1, 0}));

    // A clone keeps blend and faces but not lighting.
    m->SetDoubleFace(1);
    Ref<ZQX3DMtl> copy(m->Clone());
    EXPECT_EQ(copy->GetBlend(), 1);
    EXPECT_EQ(copy->GetDoubleFace(), 1);
    EXPECT_EQ(copy->GetLightOn(), 0);
}

TEST(ZQX3DMtlNode, AskingForAMaterialMakesOne) {
    ZQX3DNode* node = ZQX3DNode::Create(nullptr);
    // An argument of 0 only looks, so a new node answers null. An argument of 1 creates the
    // material on first use and returns the same one afterwards.
    EXPECT_EQ(node->GetMtl(0), nullptr);
    ZQX3DMtl* m = node->GetMtl(1);
    ASSERT_NE(m, nullptr);
    // The single reference belongs to the node. The pointer is borrowed, which is why the test
    // releases the node and not the material.
    EXPECT_EQ(m->iRefCount, 1);
    EXPECT_EQ(node->GetMtl(1), m);
    node->Release();
}

// ---- Textures through the real resource library ----

class MtlTextureTest : public ::testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQX3DEnv> env;

    void SetUp() override {
        UIHarness::Options options;
        options.gl = true;
        options.network = true; // the file loader
        options.width = 8;
        options.height = 8;
        // Start answers with an error text, and an empty one means success.
        ASSERT_EQ(h.Start(options), "");
        env.reset(new ZQX3DEnv(h.env));
    }
    // The environment was built on the harness's own, so it goes first, while the harness is still
    // alive.
    void TearDown() override { env.reset(); }

    std::string Picture(const std::string& name) {
        // Four pixels of four channels, 16 bytes, with the value 200 throughout.
        std::vector<unsigned char> rgba(2 * 2 * 4, 200);
        return "file://" + h.dir.Write(name, fixtures::EncodeRgbaPng(2, 2, rgba));
    }
    bool PumpUntil(const std::function<bool()>& done) { return PumpResLib(h, env.get(), done); }
};

TEST_F(MtlTextureTest, ATextureLoadsOnceAndIsBoundByActive) {
    const std::string url = Picture("wall.png");
    ZQXGLRecorder rec(true);
    Ref<ZQX3DMtl> m(ZQX3DMtl::Create(env.get()));
    // Slot 0 is the one in use here: index 1 is refused with -1 and leaves no request behind.
    EXPECT_EQ(m->SetTexURL(1, ZQXString(url.c_str()), ZQXString()), -1);
    EXPECT_EQ(m->lpTexStub, nullptr);
    ASSERT_EQ(m->SetTexURL(0, ZQXString(url.c_str()), ZQXString()), 0);
    ZQXResStub* stub = m->lpTexStub;
    ASSERT_NE(stub, nullptr);
    m->SetTexURL(0, ZQXString(url.c_str()), ZQXString());
    EXPECT_EQ(m->lpTexStub, stub); // the same URL again issues no new request
    // The stub exists as soon as the URL is set, but the texture pointer is filled only once the
    // library has been pumped.
    ASSERT_TRUE(PumpUntil([&] { return m->lpTexture != nullptr; }));
    // Calls recorded during loading are dropped, so the single bind counted below belongs to
    // Active.
    rec.Clear();
    m->Active();
    ASSERT_EQ(rec.Named("glBindTexture").size(), 1u);
    EXPECT_EQ(rec.Named("glBindTexture")[0].iArgs[1], int64_t(m->lpTexture->iTexID));

    // A clone shares the request by URL.
    Ref<ZQX3DMtl> copy(m->Clone());
    EXPECT_EQ(copy->lpTexStub, stub);
    // Clearing the URL lets the texture go and binds none.
    m->SetTexURL(0, ZQXString(), ZQXString());
    EXPECT_EQ(m->lpTexStub, nullptr);
    EXPECT_EQ(m->lpTexture, nullptr);
}

// A model from the web may name only web URLs and names inside its folder;
// models from the device's own stores may name anything.
struct NameCase {
    const char* name;
    const char* base;
    const char* texture;
    bool loads;
};

// Dots are judged by where the path ends up. "sub/../t.png" goes down one and up one and stays
// inside, while "a/../../t.png" goes up once more and leaves the folder. The upper-case "HTTP" row
// shows that the scheme test ignores case.
const NameCase kNames[] = {
    {"WebRelative", "http://example.invalid/m", "t.png", true},
    {"WebDotsInside", "http://example.invalid/m", "sub/../t.png", true},
    {"WebAbsoluteWeb", "http://example.invalid/m", "https://cdn.invalid/t.png", true},
    {"WebClimbsOut", "http://example.invalid/m", "../t.png", false},
    {"WebClimbsOutLater", "https://example.invalid/m", "a/../../t.png", false},
    {"WebNamesAFile", "http://example.invalid/m", "file:///etc/passwd", false},
    {"WebNamesTheStore", "HTTP://example.invalid/m", "dod://save/t.png", false},
    {"WebRootPath", "http://example.invalid/m", "/t.png", false},
    {"LocalNamesAFile", "res://models", "file:///tmp/t.png", true},
    {"LocalClimbs", "file:///tmp/m", "../t.png", true},
};

class MtlTextureNames : public MtlTextureTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(MtlTextureNames, FollowTheModelsOrigin) {
    Ref<ZQX3DMtl> m(ZQX3DMtl::Create(env.get()));
    // A refused name also returns 0, so only the stub tells the outcomes apart. It appears when
    // the request is issued, so no pumping and no real file are needed.
    EXPECT_EQ(m->SetTexURL(0, ZQXString(GetParam().texture), ZQXString(GetParam().base)), 0);
    EXPECT_EQ(m->lpTexStub != nullptr, GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Names, MtlTextureNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// ---- The "ZQX3DMtl" script class ----

class MtlScript : public Scene3DFixture {};

TEST_F(MtlScript, MethodsReachTheMaterial) {
    ZQX3DNode* node = Node();
    ZQX3DMtl* m = node->GetMtl(1);
    // An argument of 1 makes the script object, and 0 returns one that already exists.
    JSObject* obj = m->GetJSObject(1);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(m->GetJSObject(0), obj);
    EXPECT_EQ(zqxJSNativeOf<ZQX3DMtl>(obj).get(), m);
    // The object stays bound to the global name "it", which the plain Eval calls further down rely
    // on.
    EXPECT_EQ(EvalWith(obj, "it.setBlend(3); it.setDoubleFace(1); it.setLightOn(1);"
                            "[it.getBlend(), it.getDoubleFace(), it.getLightOn()].join()"),
              "\"3,1,1\"");
    // These values are exact in 16.16, so they come back with the same text: 0.5 is stored as
    // 32768 and read as 0.5.
    EXPECT_EQ(h.Eval("it.setAmbient(0.5, 1, -0.25, 2); var a = [0, 0, 0, 0]; it.getAmbient(a); a.join()"),
              "\"0.5,1,-0.25,2\"");
    EXPECT_EQ(m->iAmbient[0], kOne / 2);
    EXPECT_EQ(m->iAmbient[2], -kOne / 4);
    // The array starts with nines to prove that the getter overwrites the caller's elements. The
    // ones are the diffuse colour of a new material.
    EXPECT_EQ(h.Eval("var d = [9, 9, 9, 9]; it.getDiffuset(d); d.join()"), "\"1,1,1,1\"");
    // The refused index leaves slot 0 empty, so the joined text ends right after the comma.
    EXPECT_EQ(h.Eval("[it.setTexURL(1, 'a.png', ''), it.getTexURL(0)].join()"), "\"-1,\"");
    EXPECT_EQ(h.Eval("it.setTexURL(0, 'a.png', 'res://m'); it.getTexURL(0)"), "\"res://m/a.png\"");
    // Once the material is gone the object does nothing.
    node->Release();
    // The script object outlives its native material, and calls on it then yield undefined.
    EXPECT_EQ(h.Eval("it.setBlend(1); it.getBlend()"), "undefined");
}

// Colour components follow the engine's 16.16 rule: NaN is 0 (it once went
// through an unchecked float-to-int conversion) and values beyond the range
// saturate.
TEST_F(MtlScript, ColourComponentsFollowTheFixedRule) {
    ZQX3DNode* node = Node();
    ZQX3DMtl* m = node->GetMtl(1);
    // A 16.16 number reaches just under 32768, so 40000 and -40000 stop at the two ends of the int
    // range. The text 'x' converts to NaN and therefore gives 0.
    EvalWith(m->GetJSObject(1), "it.setSpecular(NaN, 40000, -40000, 'x')");
    EXPECT_EQ(m->iSpecular[0], 0);
    EXPECT_EQ(m->iSpecular[1], 0x7FFFFFFF);
    EXPECT_EQ(m->iSpecular[2], int(0x80000000u));
    EXPECT_EQ(m->iSpecular[3], 0);
    node->Release();
}

// Another class's object as `this` is no material.
TEST_F(MtlScript, MethodsOnAnotherClassDoNothing) {
    ZQX3DNode* node = Node();
    ZQX3DMtl* m = node->GetMtl(1);
    JSObject* mtlObj = m->GetJSObject(1);
    // The method is saved in a global first, so that it can be called with the node's object as
    // its receiver.
    EvalWith(mtlObj, "var setBlend = it.setBlend;");
    // Reaching 'ok' shows that the call raised no exception, and the blend checked below shows
    // that it had no effect.
    EXPECT_EQ(EvalWith(node->GetJSObject(1), "setBlend.call(it, 2); 'ok'"), "\"ok\"");
    EXPECT_EQ(m->GetBlend(), 0);
    EXPECT_EQ(zqxJSNativeOf<ZQX3DMtl>(node->GetJSObject(0)).get(), nullptr);
    node->Release();
}

} // namespace zqx3_d_mtl_test
