// The mini-map and its marks: world points to map pixels for box, circle
// and ring maps (anchored, turning, zoomed, far away), marks placed on the
// map through their nodes and offsets, their modes, blinking and fathers,
// as the GL call recorder sees them.
#include "../ui3d/ScriptCase.h"
#include "HudFixture.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudMap.h"
#include "ZQX3DHudMapMark.h"
#include "ZQX3DNode.h"
#include "ZQXDate.h"

namespace {

// Tells Map() where to put the node it anchors the map to: none, the origin, the point (100, 50,
// 7), or (10, 0, 0) turned half a turn.
enum NodeKind { kNoNode, kAtOrigin, kAway, kTurned };

class HudMap : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // One white pixel is enough, as these tests read recorded GL calls and never the picture
        // itself.
        h.dir.Write("res/m.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    }
    // A scene node at (x, y, z), turned half a turn about z when turned.
    ZQX3DNode* Node(int x, int y, int z, bool turned = false) {
        ZQX3DNode* n = ZQX3DNode::Create(layer->lp3DEnv);
        ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
        // Half a turn about z negates the x and y axes, so local (1, 0, 0) points to world (-1, 0,
        // 0).
        if (turned) m.m[0] = m.m[5] = -kOne;
        m.m[12] = x * kOne;
        m.m[13] = y * kOne;
        m.m[14] = z * kOne;
        n->SetOffsetTM(m, 1);
        return n;
    }
    // Gives up the reference that Node() created once the item has the node; the caller must not
    // use the pointer afterwards.
    void Anchor(ZQX3DHudItem* item, ZQX3DNode* node) {
        item->SetAnchorNode(node, ZQXFXVECTOR{0, 0, 0});
        node->Release();
    }
    // Returns null when the description makes no map. With kNoNode the map stays unanchored and is
    // centred on its own position. The caller releases the map.
    ZQX3DHudMap* Map(const std::string& desc, NodeKind kind = kAtOrigin) {
        auto* map = dynamic_cast<ZQX3DHudMap*>(Make(desc));
        if (!map) return nullptr;
        if (kind == kAtOrigin) Anchor(map, Node(0, 0, 0));
        if (kind == kAway) Anchor(map, Node(100, 50, 7));
        if (kind == kTurned) Anchor(map, Node(10, 0, 0, true));
        return map;
    }
    // The mark made from desc under map, its texture loaded.
    ZQX3DHudMapMark* Mark(ZQX3DHudMap* map, const std::string& desc) {
        JS::RootedValue v(CX());
        // The parentheses make the script read the braces as an object and not as a block. The
        // keys of desc come last, so they win over the defaults before them.
        EXPECT_TRUE(h.Eval("({type:'map_mark', tex:'res://m.png', w:8, h:6, " + desc + "})", &v));
        JS::RootedObject d(CX(), &v.toObject());
        auto* mark = dynamic_cast<ZQX3DHudMapMark*>(map->AppendNewChild(d));
        EXPECT_NE(mark, nullptr) << desc;
        if (mark) {
            // Waits for the texture here, so that an empty frame later means the mark was hidden
            // and not still loading. It is EXPECT because ASSERT cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(TextureLoaded(mark));
        }
        return mark;
    }
    // The draws of one update and render of item.
    static std::vector<ZQXGLDraw> Frame(ZQX3DHudItem* item) {
        // Update comes first because a new zoom reaches the map only there, and because a mark's
        // blink moves on with each frame. The recorder starts after it and so holds the calls of
        // the render alone.
        item->Update();
        ZQXGLRecorder rec;
        item->Render();
        return rec.Draws();
    }
};

struct MapCase {
    const char* name;
    const char* desc;
    NodeKind node;
    int wx, wy, wz;    // the world point, whole units
    double x, y, z;    // where it lands, map pixels
    // What Spc2Map returns: 0 for a point that is not to be drawn, 1 for one on the map, or the
    // map's edge_mark value for a point moved to the rim.
    int result;
};

class HudMapPoints : public HudMap, public ::testing::WithParamInterface<MapCase> {};

TEST_P(HudMapPoints, WorldPointsLandOnTheMap) {
    const MapCase& c = GetParam();
    ZQX3DHudMap* map = Map(c.desc, c.node);
    ASSERT_NE(map, nullptr);
    map->Update();
    // Coordinates are 16.16 fixed point, whose whole part ends at 32767, so the table's 30000 is
    // close to the largest distance that fits. Spc2Map overwrites this vector with the map point.
    ZQXFXVECTOR v = {c.wx * kOne, c.wy * kOne, c.wz * kOne};
    EXPECT_EQ(map->Spc2Map(v), c.result);
    EXPECT_NEAR(v.x / 65536.0, c.x, 1e-3);
    EXPECT_NEAR(v.y / 65536.0, c.y, 1e-3);
    EXPECT_NEAR(v.z / 65536.0, c.z, 1e-3);
    map->Release();
}

// BOX and CIRCLE leave the brace open so that a case can add keys before closing it; RING is
// already closed.
#define BOX "{type:'map', w:100, h:100, zoom:1"
#define CIRCLE "{type:'map', mode:'c', w:100, h:100, zoom:1"
#define RING "{type:'map', mode:'ring', w:100, h:100, zoom:1, edge_size:4}"

// A box 100 wide puts its node at (50, 50) and turns y over: (30, 20) lands at (50 + 30, 50 - 20)
// = (80, 30), and depth is dropped. With rot the axes swap, so x is 50 - 20 = 30 and y is 50 - 30
// = 20. A circle's rim lies at half the width plus edge_size, 50 + 4 = 54, so (100, 0) is pulled
// in to x = 104. A ring uses the whole width, 100 + 4 = 104, and keeps depth, so (0, 30) lands at
// y = 50 - 104 = -54.
const MapCase kPoints[] = {
    {"BoxWorkedExample", BOX "}", kAtOrigin, 30, 20, 5, 80, 30, 0, 1},
    {"BoxOutside", BOX "}", kAtOrigin, 60, 0, 0, 110, 50, 0, 0},
    {"BoxEdgesAreInside", BOX "}", kAtOrigin, 50, -50, 0, 100, 100, 0, 1},
    {"BoxFollowsItsNode", BOX "}", kAway, 110, 40, 0, 60, 60, 0, 1},
    {"WithoutNodeTheMapCentresOnItsPos", BOX ", pos:[10, 20, 0]}", kNoNode, 10, 20, 0, 50, 50, 0, 1},
    {"ZoomScales", "{type:'map', w:100, h:100, zoom:0.5}", kAtOrigin, 60, -40, 0, 80, 70, 0, 1},
    {"WithoutRotTheNodesTurnIsIgnored", BOX "}", kTurned, 40, 5, 0, 80, 45, 0, 1},
    {"RotSwapsTheAxes", BOX ", rot:1}", kAtOrigin, 30, 20, 0, 30, 20, 0, 1},
    {"RotTurnsWithTheNode", BOX ", rot:1}", kTurned, 40, 5, 0, 55, 80, 0, 1},
    {"RotZooms", "{type:'map', w:100, h:100, zoom:2, rot:1}", kAtOrigin, 10, 5, 0, 40, 30, 0, 1},
    {"CircleWorkedExample", CIRCLE ", edge_mark:1, edge_size:4}", kAtOrigin, 100, 0, 0, 104, 50, 0, 1},
    {"CircleInside", CIRCLE ", edge_mark:1, edge_size:4}", kAtOrigin, 30, 20, 0, 80, 30, 0, 1},
    {"CircleOutsideWithoutEdgeMark", CIRCLE "}", kAtOrigin, 100, 0, 0, 150, 50, 0, 0},
    {"CircleRimReportsTheEdgeMark", CIRCLE ", edge_mark:3}", kAtOrigin, 0, -100, 0, 50, 100, 0, 3},
    // 200 squared is beyond 32767.0: the test must not wrap to inside.
    {"FarPointsStayOutside", CIRCLE "}", kAtOrigin, 200, 200, 0, 250, -150, 0, 0},
    {"FarPointsReachTheRim", CIRCLE ", edge_mark:1, edge_size:4}", kAtOrigin, 200, 200, 0, 50 + 54 / 1.41421356,
     50 - 54 / 1.41421356, 0, 1},
    {"VeryFarPointsReachTheRim", CIRCLE ", edge_mark:1, edge_size:4}", kAtOrigin, 30000, 0, 0, 104, 50, 0, 1},
    {"CircleWithoutWidthKeepsItsCentre", "{type:'map', mode:'c', zoom:1, edge_mark:1}", kAtOrigin, 0, 0, 0, 0, 0, 0,
     1},
    {"RingPlacesPointsAtWidthPlusEdge", RING, kAtOrigin, 0, 30, 0, 50, -54, 0, 1},
    {"RingCarriesDepth", RING, kAtOrigin, 0, 0, 10, 50, 50, 104, 1},
    {"RingCentreIsNotDrawn", RING, kAtOrigin, 0, 0, 0, 0, 0, 0, 0},
};

#undef BOX
#undef CIRCLE
#undef RING

// Test names may hold only letters, digits and underscores and must differ, so the name of each
// case has to follow that too.
INSTANTIATE_TEST_SUITE_P(Points, HudMapPoints, ::testing::ValuesIn(kPoints),
                         [](const ::testing::TestParamInfo<MapCase>& i) { return std::string(i.param.name); });

TEST_F(HudMap, ZoomTakesEffectOnTheNextUpdate) {
    ZQX3DHudMap* map = Map("{type:'map', w:100, h:100, zoom:1}");
    map->Update();
    map->SetZoom(2 * kOne);
    EXPECT_EQ(map->GetZoom(), 2 * kOne);
    ZQXFXVECTOR v = {10 * kOne, 0, 0};
    // GetZoom already gives 2, but the conversion still works with the zoom of the last Update: 50
    // + 10 = 60. After the next one it is 50 + 20 = 70.
    map->Spc2Map(v);
    EXPECT_EQ(v.x, 60 * kOne);
    map->Update();
    // The vector holds a map point by now and has to be set to the world point again.
    v = {10 * kOne, 0, 0};
    map->Spc2Map(v);
    EXPECT_EQ(v.x, 70 * kOne);
    map->Release();
}

TEST_F(HudMap, TheDescriptionKeepsTheMapsKeys) {
    // Only the first letter of the mode counts, in either case, so 'Ring' selects the ring.
    h.Eval("var d = {type:'map', mode:'Ring', w:10, h:20, rot:1, edge_mark:2, zoom:0.5, edge_size:3};");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    auto* map = dynamic_cast<ZQX3DHudMap*>(ZQX3DHudItem::MakeItem(layer, CX(), d));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetMode(), ZQX3DHudMap::RING);
    EXPECT_EQ(map->iW, 10 * kOne);
    EXPECT_EQ(map->iH, 20 * kOne);
    EXPECT_EQ(map->iRotate, 1);
    EXPECT_EQ(map->iEdgeMark, 2);
    EXPECT_EQ(map->GetZoom(), kOne / 2);
    EXPECT_EQ(map->iEdgeSize, 3 * kOne);
    // Of the keys given, only "type" is gone; the map's own keys stay in the description, unlike a
    // mark's "mode", which is removed.
    EXPECT_EQ(h.Eval("Object.keys(d).join()"), "\"mode,w,h,rot,edge_mark,zoom,edge_size\"");
    // Merged onto the item's script object, of the base class.
    EXPECT_EQ(EvalOn(map, "[it.getZoom === undefined, it.zoom, typeof it.fadeIn].join()"), "\"true,0.5,function\"");
    map->Release();
    map = Map("{type:'map', mode:'x'}", kNoNode); // another letter leaves the box
    EXPECT_EQ(map->GetMode(), ZQX3DHudMap::BOX);
    map->Release();
}

TEST_F(HudMap, AMarkIsDrawnCentredOnItsPointInsideTheMapsTransform) {
    ZQX3DHudMap* map = Map("{type:'map', pos:[20, 10, 0], w:100, h:100, zoom:1}");
    // A point one unit along the turned node's x (so one unit back in the
    // world), then two up in the world: (29, 22, 0).
    ZQX3DHudMapMark* mark = Mark(map, "offset_local:[1, 0, 0], offset_world:[0, 2, 0]");
    ASSERT_NE(mark, nullptr);
    // The description names no anchor, so centring is the mark's default. It is what puts the 8 x
    // 6 corners below at -4..4 and -3..3 around the point.
    EXPECT_EQ(mark->iAnchorH, 1);
    EXPECT_EQ(mark->iAnchorV, 1);
    Anchor(mark, Node(30, 20, 0, true));
    const std::vector<ZQXGLDraw> d = Frame(map);
    ASSERT_EQ(d.size(), 1u);
    // The map's position, half its size and the world offset add up: x is 20 + 50 + 29 = 99, and y
    // is 10 + 50 - 22 = 38, as up in the world is up on the map.
    EXPECT_EQ(d[0].iModelView[12], (20 + 50 + 29) * kOne);
    EXPECT_EQ(d[0].iModelView[13], (10 + 50 - 22) * kOne);
    EXPECT_EQ(d[0].iVertices,
              (std::vector<GLfixed>{-4 * kOne, -3 * kOne, 0, 4 * kOne, -3 * kOne, 0, 4 * kOne, 3 * kOne, 0, -4 * kOne,
                                    3 * kOne, 0})); // its own size: no distance scaling
    // Without a node the mark's own position is the world point.
    mark->SetAnchorNode(nullptr, ZQXFXVECTOR{0, 0, 0});
    mark->SetPos(ZQXFXVECTOR{-10 * kOne, 5 * kOne, 0});
    const std::vector<ZQXGLDraw> own = Frame(map);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].iModelView[12], (20 + 50 - 10) * kOne);
    EXPECT_EQ(own[0].iModelView[13], (10 + 50 - 5) * kOne);
    map->Release();
}

TEST_F(HudMap, MarksOffABoxAreHiddenAndOffACircleWithEdgeMarksSitOnTheRim) {
    ZQX3DHudMap* box = Map("{type:'map', w:100, h:100, zoom:1}");
    // 80 to the right lands at 50 + 80 = 130, past the width of 100; the 40 set below lands at 90,
    // inside.
    ZQX3DHudMapMark* mark = Mark(box, "pos:[80, 0, 0]");
    EXPECT_TRUE(Frame(box).empty());
    mark->SetPos(ZQXFXVECTOR{40 * kOne, 0, 0});
    EXPECT_EQ(Frame(box).size(), 1u);
    box->Release();

    ZQX3DHudMap* circle = Map("{type:'map', mode:'c', w:100, h:100, zoom:1, edge_mark:1, edge_size:4}");
    Mark(circle, "pos:[0, 80, 0]");
    const std::vector<ZQXGLDraw> d = Frame(circle);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].iModelView[12], 50 * kOne);
    // 80 up is outside the radius of 50, so the mark moves to the rim at 54, and y is 50 - 54 =
    // -4. It is drawn even though that lies above the map's top.
    EXPECT_EQ(d[0].iModelView[13], -4 * kOne);
    circle->Release();
}

// A map fades and scales its marks as any item does, but does not flash;
// its marks flash on their own.
TEST_F(HudMap, AFadingMapDimsAndScalesItsMarksAndOnlyMarksFlash) {
    // With flash_alpha 0, a map that passed its flash on would leave its marks with no alpha at
    // all in the dim half, so the half alpha seen below shows that it does not.
    ZQX3DHudMap* map = Map("{type:'map', pos:[20, 10, 0], w:100, h:100, zoom:1, fade:1, flash:1, flash_alpha:0}");
    ZQX3DHudMapMark* mark = Mark(map, "pos:[10, 0, 0]");
    map->iAlpha = kOne / 2;
    map->iSize = kOne / 2;
    ZQXScopedClock clock(10240 + 600); // the dim half of a blink
    std::vector<ZQXGLDraw> d = Frame(map);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].iColor[3], 65535 / 2);
    EXPECT_EQ(d[0].iModelView[0], kOne / 2);
    // The scale works on the mark's place within the map, 50 + 10 = 60, which becomes 30; the
    // map's own position of 20 is not scaled.
    EXPECT_EQ(d[0].iModelView[12], (20 + 60 / 2) * kOne);
    mark->SetFlash(1, kOne / 4);
    d = Frame(map);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].iColor[3], 8191); // 65535 x 1/2 x 1/4
    // The environment is shared by the whole HUD, so its alpha has to be full again after the
    // frame; otherwise the map's fade would outlast the map's own drawing.
    EXPECT_EQ(layer->lp3DEnv->iHudAlpha, kOne);
    map->Release();
}

class HudMarkMode : public HudMap, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(HudMarkMode, OnlyModeZeroDraws) {
    ZQX3DHudMap* map = Map("{type:'map', w:100, h:100, zoom:1}");
    // The description is kept in a script variable, which Mark() does not do, so that its keys can
    // be looked at after the mark is made.
    h.Eval(std::string("var d = {type:'map_mark', tex:'res://m.png', w:4, h:4, ") + GetParam().script + "};");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    auto* mark = dynamic_cast<ZQX3DHudMapMark*>(map->AppendNewChild(d));
    ASSERT_NE(mark, nullptr);
    // Without this wait, a mark still loading could pass for one hidden by its mode.
    ASSERT_TRUE(TextureLoaded(mark));
    EXPECT_EQ(std::to_string(mark->GetMode()), GetParam().result);
    EXPECT_EQ(Frame(map).size(), mark->GetMode() == 0 ? 1u : 0u);
    EXPECT_EQ(h.Eval("'mode' in d"), "false");
    map->Release();
}

// A string counts by its first letter in either case, an integer is taken as it is, and an unknown
// letter or no mode at all gives 0.
const ScriptCase kMarkModes[] = {
    {"Default", "id:'m'", "0"},       {"Icon", "mode:'i'", "0"},  {"View", "mode:'v'", "1"},
    {"CapitalR", "mode:'Radar'", "2"}, {"Integer", "mode:2", "2"}, {"OtherLetter", "mode:'x'", "0"},
};

INSTANTIATE_TEST_SUITE_P(Modes, HudMarkMode, ::testing::ValuesIn(kMarkModes), ScriptCaseName);

TEST_F(HudMap, ABlinkShowsEightFramesAndHidesEightUntilItsLengthRunsOut) {
    ZQX3DHudMap* map = Map("{type:'map', w:100, h:100, zoom:1}");
    ZQX3DHudMapMark* mark = Mark(map, "id:'m'");
    const int rgba[4] = {1, 2, 3, 400};
    // The alpha of 400 does not fit a byte and is held at 255, so the colour packs to FF 01 02 03,
    // alpha first.
    mark->SetFX(ZQX3DHudMapMark::BLINK, 32, 7, 9, rgba);
    EXPECT_EQ(mark->dwFXColor, 0xFF010203u);
    std::string seen;
    // Each call to Frame is one step of the blink, so 40 calls run past its length of 32.
    for (int i = 0; i < 40; ++i)
        seen += Frame(map).empty() ? '.' : '#';
    // Frames count from 1 and change at multiples of eight: 1 to 7 shown, 8 to 15 hidden, 16 to 23
    // shown, 24 to 31 hidden. The first run is therefore one short, and from frame 32 on the mark
    // stays visible.
    EXPECT_EQ(seen, "#######........########........#########");
    EXPECT_EQ(mark->iFXKind, 0);
    map->Release();
}

// A mark can be put under any item by a script; only a map places it.
TEST_F(HudMap, MarksOutsideAMapAreNotDrawn) {
    ZQX3DHudItem* icon = Top("{type:'icon', tex:'res://m.png', w:4, h:4, items:[{type:'map_mark', id:'under',"
                             " tex:'res://m.png', w:4, h:4}]}");
    ZQX3DHudItem* alone = Top("{type:'map_mark', tex:'res://m.png', w:4, h:4}");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(alone, nullptr);
    auto* under = static_cast<ZQX3DHudMapMark*>(icon->GetItemById(ZQXString("under")));
    // All three textures are loaded first, so the single draw counted below cannot come from marks
    // that were merely not ready.
    ASSERT_TRUE(TextureLoaded(static_cast<ZQX3DHudTexItem*>(icon)));
    ASSERT_TRUE(TextureLoaded(under));
    ASSERT_TRUE(TextureLoaded(static_cast<ZQX3DHudMapMark*>(alone)));
    ZQXGLRecorder rec;
    PaintHud(rec);
    EXPECT_EQ(rec.Draws().size(), 1u); // the icon alone
}

} // namespace
