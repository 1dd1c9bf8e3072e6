// Grounds made from level descriptions: type matching, the leftover keys
// merged into the ground's script object, the answers of the base ground,
// and the terrain's configuration from its description.
#include <js/PropertyAndElement.h>

#include "GameFixture.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQXGroundFactory.h"
#include "ZQXJSHelper.h"

namespace {

// Stands in for the star, cloud and sea grounds: a plain script object
// and the layer it was made for.
class FakeGround : public ZQXGround {
public:
    // GetJSObject gets no context argument, so the fakes share this one; GroundTest::SetUp sets it
    // before a fake is made.
    static JSContext* cx;
    std::string tag;
    ZQX3DLayerHost* layer;
    int applied = 0;
    FakeGround(const char* t, ZQX3DLayerHost* l) : tag(t), layer(l) {}
    JSObject* GetJSObject(int create) override {
        // The object is made on the first call with create set and kept for later calls; with
        // create 0 and nothing made yet the answer is null.
        if (!iJSObj.Get() && create) iJSObj.Set(cx, JS_NewPlainObject(cx));
        return iJSObj.Get();
    }
    int ApplyFrom(JSContext*, JS::HandleObject) override {
        ++applied;
        // Fails on purpose: the type cases still expect Create to answer 0 and to keep the ground.
        return -1;
    }
    void Free() override {}
    void Releasei() override { delete this; }
};
JSContext* FakeGround::cx = nullptr;

// Adds no answers of its own, so calls on it reach the defaults of ZQXGround.
class BareGround : public ZQXGround {
public:
    void Free() override {}
    // Valid only for an instance made with new; one on the stack must not be released.
    void Releasei() override { delete this; }
};

class GroundTest : public GameFixture {
protected:
    ZQX3DLayerHost* layer = nullptr; // the fakes only pass it on
    ZQXGroundFactory factory;
    // Create fills this by reference and TearDown gives the reference back; it stays null when no
    // ground is made.
    ZQXGround* ground = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        FakeGround::cx = CX();
        // Each maker puts its own tag on the fake, so Kind can tell which of the three pointers
        // the factory called.
        factory.lpMakeStar = [](ZQX3DLayerHost* l) -> ZQXGround* { return new FakeGround("star", l); };
        factory.lpMakeCloud = [](ZQX3DLayerHost* l) -> ZQXGround* { return new FakeGround("cloud", l); };
        factory.lpMakeSea = [](ZQX3DLayerHost* l) -> ZQXGround* { return new FakeGround("sea", l); };
    }
    void TearDown() override {
        // The ground goes before the base fixture, whose env and script context it was made with.
        if (ground) ground->Release();
        GameFixture::TearDown();
    }
    int Make(const std::string& desc) {
        // Create works on script objects and may set off a garbage collection, so the description
        // is rooted for the whole call.
        JS::RootedObject d(CX(), Obj(desc));
        return factory.Create(CX(), d, env.get(), layer, ground);
    }
    std::string Kind() {
        // A dynamic_cast of null gives null, so a missing ground falls through both casts to
        // "none"; "other" would mean a ground of a class the tests don't know.
        if (auto* fake = dynamic_cast<FakeGround*>(ground)) return fake->tag;
        if (dynamic_cast<ZQX3DQPatch*>(ground)) return "map";
        return ground ? "other" : "none";
    }
    // Null when the ground is missing or is no terrain.
    ZQX3DQPatch* Patch() { return dynamic_cast<ZQX3DQPatch*>(ground); }
};

// One description with the result Create must give and the ground Kind must then see: 0 for a
// ground made, -1 for a type that matches none, -2 for a type that is missing or empty.
struct TypeCase {
    const char* name;
    const char* desc;
    int result;
    const char* kind;
};

// Cases print as their names in test output.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class GroundTypeTest : public GroundTest, public testing::WithParamInterface<TypeCase> {};

TEST_P(GroundTypeTest, MakesTheGroundOfItsType) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(c.result, Make(c.desc));
    EXPECT_EQ(c.kind, Kind());
    if (auto* fake = dynamic_cast<FakeGround*>(ground)) {
        EXPECT_EQ(layer, fake->layer);
        EXPECT_EQ(1, fake->applied); // once, its failure ignored
    }
}

INSTANTIATE_TEST_SUITE_P(Types, GroundTypeTest,
                         testing::Values(TypeCase{"StarAnyCase", "{type: 'Star'}", 0, "star"},
                                         TypeCase{"StarUpper", "{type: 'STAR'}", 0, "star"},
                                         TypeCase{"Map", "{type: 'map'}", 0, "map"},
                                         TypeCase{"MapMixed", "{type: 'mAp'}", 0, "map"},
                                         TypeCase{"Cloud", "{type: 'cloud'}", 0, "cloud"},
                                         TypeCase{"Sea", "{type: 'SEA'}", 0, "sea"},
                                         TypeCase{"TrailingLetter", "{type: 'stars'}", -1, "none"},
                                         TypeCase{"Unknown", "{type: 'lava'}", -1, "none"},
                                         TypeCase{"Missing", "{raw_size: 1}", -2, "none"},
                                         TypeCase{"Empty", "{type: ''}", -2, "none"}),
                         [](const testing::TestParamInfo<TypeCase>& i) { return std::string(i.param.name); });

TEST_F(GroundTest, ATypeWhoseGroundIsNotAvailableMakesNone) {
    // The type name is still a known one, but without its maker it gets the same answer as an
    // unknown name.
    factory.lpMakeSea = nullptr;
    EXPECT_EQ(ZQXGroundFactory::UNKNOWN_TYPE, Make("{type: 'sea'}"));
    EXPECT_EQ(nullptr, ground);
    // A null description counts as one without a type instead of being read.
    EXPECT_EQ(ZQXGroundFactory::NO_TYPE, factory.Create(CX(), nullptr, env.get(), layer, ground));
}

TEST_F(GroundTest, LeftoverKeysLandOnTheScriptObjectWithoutOverwriting) {
    // The keys cover the different fates: raw_size and x are consumed by the terrain, getZ clashes
    // with a method of the class, and level is unknown to the terrain and only carried along.
    ASSERT_EQ(0, Make("{type: 'map', raw_size: 2, x: 5, level: 7, getZ: 3, fog: {r: 1}}"));
    // Asking with 0 makes nothing, so a non-null answer shows that Create had already made the
    // object for the merge.
    JSObject* obj = ground->GetJSObject(0);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ("7", EvalWith(obj, "it.level"));
    EXPECT_EQ("\"map\"", EvalWith(obj, "it.type"));
    EXPECT_EQ("1", EvalWith(obj, "it.fog.r"));
    EXPECT_EQ("\"function\"", EvalWith(obj, "typeof it.getZ")); // the class's method stays
    EXPECT_EQ("undefined", EvalWith(obj, "it.raw_size"));       // taken by the terrain
    EXPECT_EQ("undefined", EvalWith(obj, "it.x"));
}

TEST_F(GroundTest, TheBaseGroundIsFlatAndEmpty) {
    BareGround bare;
    bare.lpEnv = env.get();
    const ZQXFXVECTOR p{12345, -999999, 77};
    // Starting from 9 shows that GetN writes all three components, zeros included.
    ZQXFXVECTOR n{9, 9, 9};
    bare.GetN(p, n);
    EXPECT_EQ(0, n.x);
    EXPECT_EQ(0, n.y);
    EXPECT_EQ(kOne, n.z);
    EXPECT_EQ(0, bare.GetZ(p));
    EXPECT_EQ(0, bare.GetAttrib(p, 3));
    EXPECT_EQ(0, bare.GetGroundSize());
    EXPECT_EQ(0, bare.AddMark(p, 1));
    // The cast selects the overload that takes a node rather than a position.
    EXPECT_EQ(0, bare.AddMark(static_cast<ZQX3DNode*>(nullptr), 1));
    EXPECT_EQ(0, bare.RemoveMark(nullptr));
    EXPECT_EQ(nullptr, bare.GetColideResultJSObj());
    JS::RootedObject desc(CX(), Obj("{}"));
    EXPECT_EQ(-1, bare.ApplyFrom(CX(), desc));
}

TEST_F(GroundTest, TheCollisionFaceMakesTheScriptObject) {
    ZQX3DQPatch* patch = ZQX3DQPatch::Create(env.get());
    // The call goes through the base class, yet it must give the same script object as the patch's
    // own GetJSObject, and that object must lead back to the patch.
    ZQXColideResultObj* face = patch;
    JSObject* made = face->GetColideResultJSObj();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, patch->GetJSObject(0));
    EXPECT_EQ(patch, zqxJSNativeOf<ZQX3DQPatch>(made).get());
    patch->Release();
}

TEST_F(GroundTest, TerrainReadsItsDescription) {
    ASSERT_EQ(
        0, Make("{type: 'map', x: 1.5, y: -2, z: 3, h_factor: 0.25, raw_size: 2.5, color_r: 10, color_g: 20,"
                " color_b: 30, mark: 0, view_min: 3, view_max: 6, view_clip: 9, test: 1, raw_w: 64,"
                " raw_h: 32, uv_size: 4, view_minw: 1}"));
    ZQX3DQPatch* p = Patch();
    ASSERT_NE(nullptr, p);
    // Positions, factors and sizes are held in fixed point as multiples of kOne, so 1.5 becomes
    // kOne * 3 / 2; the colours below stay plain integers.
    EXPECT_EQ(kOne * 3 / 2, p->iPos.x);
    EXPECT_EQ(-2 * kOne, p->iPos.y);
    EXPECT_EQ(3 * kOne, p->iPos.z);
    EXPECT_EQ(kOne / 4, p->iHFactor);
    EXPECT_EQ(kOne * 5 / 2, p->iCellSize);
    EXPECT_EQ(10, p->iColorR);
    EXPECT_EQ(20, p->iColorG);
    EXPECT_EQ(30, p->iColorB);
    EXPECT_EQ(0, p->iMarkOn);
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    // The near distance is kept as given, while the other two are stored squared: 6 becomes 36 and
    // 9 becomes 81.
    EXPECT_EQ(3, rd.iViewMin);
    EXPECT_EQ(36, rd.iViewMax2);
    EXPECT_EQ(81, rd.iViewClip2);
    EXPECT_EQ(64, p->iRawW);
    EXPECT_EQ(32, p->iRawH);
    // The size is the number of cells across times the cell size: 64 cells of 2.5 make 160 units,
    // in fixed point.
    EXPECT_EQ(64 * kOne * 5 / 2, p->GetGroundSize());
    EXPECT_GE(rd.iGenCount, 1); // built once sized
    // Used keys go; "mark", the view distances and "test" stay.
    JSObject* obj = p->GetJSObject(0);
    ASSERT_NE(nullptr, obj);
    // Object.keys gives such names in the order they were added, so this also pins the merge to
    // the order of the description. uv_size and view_minw count as used keys too.
    EXPECT_EQ("\"type,mark,view_min,view_max,view_clip,test\"", EvalWith(obj, "Object.keys(it).join()"));
}

TEST_F(GroundTest, TerrainWithoutTestKeepsSizeZeroAndMissingDistancesAreZero) {
    // The same size keys as a terrain with "test" would use, but without that key they are not
    // applied and no heights are allocated.
    ASSERT_EQ(0, Make("{type: 'map', raw_size: 1, raw_w: 64, raw_h: 64}"));
    ZQX3DQPatch* p = Patch();
    EXPECT_EQ(0, p->iRawW);
    EXPECT_EQ(nullptr, p->lpHeights);
    EXPECT_EQ(0, p->lpRData->iViewMin);
    EXPECT_EQ(0, p->lpRData->iViewClip2);
    EXPECT_EQ(255, p->iColorR); // untouched without the key
}

TEST_F(GroundTest, FogDefaultsDifferBetweenConstructionAndDescription) {
    ZQX3DQPatch* fresh = ZQX3DQPatch::Create(env.get());
    EXPECT_EQ(1, fresh->iFogOn);
    EXPECT_EQ(6 * kOne, fresh->iFogMin);
    EXPECT_EQ(16 * kOne, fresh->iFogMax);
    EXPECT_EQ(0x00303030u, fresh->dwFogColor);
    fresh->Release();
    // A null fog switches fog off, yet the range is still set, to 0 and 100 instead of the
    // constructor's 6 and 16.
    ASSERT_EQ(0, Make("{type: 'map', fog: null}"));
    EXPECT_EQ(0, Patch()->iFogOn);
    EXPECT_EQ(0, Patch()->iFogMin);
    EXPECT_EQ(100 * kOne, Patch()->iFogMax);
}

// A fog object as script text and what the terrain must hold afterwards: the range in fixed point,
// the colour as alpha, red, green and blue from the top byte down.
struct FogCase {
    const char* name;
    const char* fog;
    int min, max;
    unsigned int colour;
};

// Cases print as their names in test output.
void PrintTo(const FogCase& c, std::ostream* os) {
    *os << c.name;
}

class TerrainFogTest : public GroundTest, public testing::WithParamInterface<FogCase> {};

TEST_P(TerrainFogTest, ReadsTheFogObject) {
    const FogCase& c = GetParam();
    ASSERT_EQ(0, Make(std::string("{type: 'map', fog: ") + c.fog + "}"));
    ZQX3DQPatch* p = Patch();
    // Giving an object is enough to turn fog on, even an empty one.
    EXPECT_EQ(1, p->iFogOn);
    EXPECT_EQ(c.min, p->iFogMin);
    EXPECT_EQ(c.max, p->iFogMax);
    EXPECT_EQ(c.colour, p->dwFogColor);
}

// Missing keys give a range of 0 to 100 and black with full alpha. In "Colour", 255 << 16 and 128
// << 8 under alpha 0xFF give 0xFFFF8000. In "Unclamped", 256 << 16 is 0x01000000, a bit that alpha
// 0xFF already has, so the value stays 0xFF000000; adding instead of or-ing would carry out of the
// top byte.
INSTANTIATE_TEST_SUITE_P(
    Fog, TerrainFogTest,
    testing::Values(
        FogCase{"RightNameWins", "{range_min: 50, rang_min: 10}", 50 * kOne, 100 * kOne, 0xFF000000u},
        FogCase{"MisspeltAlone", "{rang_min: 10, rang_max: 20}", 10 * kOne, 20 * kOne, 0xFF000000u},
        FogCase{"Colour", "{r: 255, g: 128, b: 0, range_max: 40}", 0, 40 * kOne, 0xFFFF8000u},
        // Components are not clamped: 256 reaches the alpha byte.
        FogCase{"Unclamped", "{r: 256}", 0, 100 * kOne, 0xFF000000u | (256u << 16)},
        FogCase{"Empty", "{}", 0, 100 * kOne, 0xFF000000u}),
    [](const testing::TestParamInfo<FogCase>& i) { return std::string(i.param.name); });

class TerrainScriptTest : public GroundTest {
protected:
    JSObject* it = nullptr;
    void SetUp() override {
        GroundTest::SetUp();
        // With cells of 1 unit and a height factor of 1, a height byte reads directly as units and
        // the map is 16 units wide.
        ASSERT_EQ(0, Make("{type: 'map', raw_size: 1, h_factor: 1, test: 1, raw_w: 16, raw_h: 16}"));
        // Index 1 is the cell at x 1, y 0; it is the only raised cell, so places away from it are
        // flat at 0.
        Patch()->lpHeights[1] = 255;
        it = ground->GetJSObject(1);
        Global("it", it);
    }
};

TEST_F(TerrainScriptTest, AnswersHeightsNormalsAndSize) {
    // Halfway between cell 0 with height 0 and cell 1 with 255 lies 127.5; the 99 given as z has
    // no part in it.
    EXPECT_EQ("127.5", h.Eval("it.getZ([0.5, 0, 99])"));
    EXPECT_EQ("0", h.Eval("it.getZ([5, 5, 0])"));
    EXPECT_EQ("\"0,0,1\"", h.Eval("var n = [7, 7, 7]; it.getN([5, 5, 0], n); n.join()"));
    EXPECT_EQ("undefined", h.Eval("it.getN([5, 5, 0], [])"));
    EXPECT_EQ("16", h.Eval("it.getGroundSize()"));
    EXPECT_EQ("0", h.Eval("it.setFogRange(2, 30)"));
    EXPECT_EQ(2 * kOne, Patch()->iFogMin);
    EXPECT_EQ(30 * kOne, Patch()->iFogMax);
}

TEST_F(TerrainScriptTest, MethodsOnAnotherObjectDoNothing) {
    EXPECT_EQ("undefined", h.Eval("it.getZ.call({}, [0.5, 0, 0])"));
    // An object that merely inherits from the terrain's finds the method but is not the terrain's
    // own object, so the range stays as it was.
    EXPECT_EQ("undefined", h.Eval("it.setFogRange.call(Object.create(it), 1, 1)"));
    EXPECT_NE(kOne, Patch()->iFogMin);
}

TEST_F(TerrainScriptTest, HotNodeTakesOnlyNodes) {
    ZQX3DNode* node = Node({0, 0, 0});
    Global("node", node->GetJSObject(1));
    EXPECT_EQ("0", h.Eval("it.setHotNode(node)"));
    EXPECT_EQ(node, Patch()->lpHotNode);
    // One reference is the test's own, the other is the terrain's.
    EXPECT_EQ(2, node->iRefCount);
    // Each drawn frame the hot cell follows the node.
    node->SetObjPos({5 * kOne + kOne / 2, -3 * kOne, 0}, 0);
    node->Transform(1);
    Patch()->Render(nullptr);
    // With cells of 1 unit, 5.5 lies in cell 5; the cell at -3 is kept negative and not wrapped
    // into the 16 cells of the map.
    EXPECT_EQ(5, Patch()->lpRData->iHotX);
    EXPECT_EQ(-3, Patch()->lpRData->iHotY);
    // Another class's object counts as none: the node is let go.
    EXPECT_EQ("0", h.Eval("it.setHotNode(it)"));
    EXPECT_EQ(nullptr, Patch()->lpHotNode);
    EXPECT_EQ(1, node->iRefCount);
    node->Release();
}

TEST_F(TerrainScriptTest, HotNodeGivenAgainWithTheLastReferenceStaysAlive) {
    ZQX3DNode* node = Node({0, 0, 0});
    Patch()->SetHotNode(node);
    node->Release(); // the terrain holds the last reference
    // The new reference has to be taken before the old one is dropped; the other way round the
    // count would reach 0 and the node would be gone before it is stored again.
    Patch()->SetHotNode(node);
    ASSERT_EQ(node, Patch()->lpHotNode);
    EXPECT_EQ(1, node->iRefCount);
    // Drops the last reference, which is why the test doesn't release the node itself.
    Patch()->SetHotNode(nullptr);
}

} // namespace
