// Ground marks: the per-frame update (life and fade, shrink, approach,
// speed, node following), recycling, and the "ZQXGroundMark" script class.
#include "GameFixture.h"
#include "ZQX3DQPatch.h"
#include "ZQXGroundMark.h"

namespace {

// Alpha sits in the top byte of dwColor, so shifting right by 24 leaves it alone as 0 to 255.
unsigned Alpha(const ZQXGroundMark& m) {
    return m.dwColor >> 24;
}

// No SetLife call, so iLife stays at its default. In that state iTime does not advance, while the
// flash counter still goes up by one per update.
TEST(GroundMarkUpdateTest, AnEndlessMarkNeverEndsNorFades) {
    ZQXGroundMark m;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(0, m.Update());
    EXPECT_EQ(0, m.iTime);
    EXPECT_EQ(0xFFFFFFFFu, m.dwColor);
    EXPECT_EQ(50, m.iFlashCount);
}

// Update returns 0 for each of the three living frames and 1 on the fourth call, so a mark of life
// 3 is still there on the frame where its alpha reaches 0.
TEST(GroundMarkUpdateTest, LifeThreeFadingOverThreeFrames) {
    ZQXGroundMark m;
    m.SetLife(3, 3);
    // The step is a 16.16 alpha amount per frame. 255 / 3 is 85, hence 255, 170, 85, 0 in the list
    // below.
    EXPECT_EQ(255 * kOne / 3, m.iFadeStep);
    std::vector<unsigned> alphas;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, m.Update());
        alphas.push_back(Alpha(m));
        EXPECT_EQ(i + 1, m.iTime);
    }
    EXPECT_EQ((std::vector<unsigned>{170, 85, 0}), alphas);
    EXPECT_EQ(1, m.Update());
    EXPECT_EQ(0x00FFFFFFu, m.dwColor & 0x00FFFFFFu); // colour bytes kept
}

TEST(GroundMarkUpdateTest, LifeWithoutFadeKeepsTheAlpha) {
    ZQXGroundMark m;
    m.SetColor(1, 2, 3, 200);
    m.SetLife(2, 0);
    EXPECT_EQ(0, m.Update());
    EXPECT_EQ(0, m.Update());
    EXPECT_EQ(1, m.Update());
    EXPECT_EQ(200u, Alpha(m));
}

// Both size rules are set here to show that only one applies. Approach alone would give 2 + (4 -
// 2) / 4 = 2.5 after the first frame; shrink gives 1, then 0.5.
TEST(GroundMarkUpdateTest, ShrinkHalvesAndWinsOverApproach) {
    ZQXGroundMark m;
    m.iSize = 2 * kOne;
    m.iShrink = kOne / 2;
    m.iTgtSize = 4 * kOne;
    m.iApproach = kOne / 4;
    m.Update();
    EXPECT_EQ(kOne, m.iSize);
    m.Update();
    EXPECT_EQ(kOne / 2, m.iSize);
}

// The share is taken of what remains, not of the original gap: 2 + 2 / 4 = 2.5, then 2.5 + 1.5 / 4
// = 2.875. The steps therefore get smaller as the size nears the target.
TEST(GroundMarkUpdateTest, ApproachClosesAShareOfTheGap) {
    ZQXGroundMark m;
    m.iSize = 2 * kOne;
    m.iTgtSize = 4 * kOne;
    m.iApproach = kOne / 4;
    m.Update();
    EXPECT_EQ(kOne * 5 / 2, m.iSize); // 2.5
    m.Update();
    EXPECT_EQ(kOne * 23 / 8, m.iSize); // 2.875
}

TEST(GroundMarkUpdateTest, SpeedAndTurnAddUpEachFrame) {
    ZQXGroundMark m;
    m.iSpeed = {kOne, -2, 3};
    m.iDitSpeed = 100;
    m.Update();
    m.Update();
    EXPECT_EQ(2 * kOne, m.iPos.x);
    EXPECT_EQ(-4, m.iPos.y);
    EXPECT_EQ(6, m.iPos.z);
    EXPECT_EQ(200, m.iDit);
    // Huge speeds wrap instead of stopping the frame.
    m.iSpeed = {0x7FFFFFFF, 0, 0};
    m.Update();
    // 0x7FFFFFFF added to 2.0 (0x20000) wraps to 0x8001FFFF. The expected value is built in
    // unsigned arithmetic because signed overflow is undefined in C++.
    EXPECT_EQ(int(0x80000000u + 2 * kOne - 1), m.iPos.x);
}

TEST(GroundMarkUpdateTest, BeginClearsTheFlashOfARecycledMark) {
    ZQXGroundMark m;
    m.iFlashPeriod = 12;
    m.iFlashSize = 3 * kOne;
    m.SetColor(1, 2, 3, 4);
    m.Free(); // ended: the flash settings survive the reset
    EXPECT_EQ(12, m.iFlashPeriod);
    // Begin has to clear the flash because Free leaves it alone; otherwise a reused mark would go
    // on flashing with its previous owner's settings.
    m.Begin(2, 5 * kOne, nullptr);
    EXPECT_EQ(0, m.iFlashPeriod);
    EXPECT_EQ(2, m.iKind);
    EXPECT_EQ(5 * kOne, m.iSize);
    EXPECT_EQ(0xFFFFFFFFu, m.dwColor);
}

// Each field gets a value other than its reset value first, so a field that Free skips shows up.
// Kind and size are set again by Begin; iID must survive because it is the mark's index in the
// pool.
TEST(GroundMarkUpdateTest, FreeResetsAllButPlaceSizeKindAndIdentity) {
    ZQXGroundMark m;
    m.iPos = {1, 2, 3};
    m.iSize = 7;
    m.iTgtSize = 8;
    m.iKind = 4;
    m.iID = 9;
    m.SetLife(5, 5);
    m.iTime = 2;
    m.iDit = m.iDitSpeed = m.iShrink = m.iApproach = 11;
    m.iSpeed = {1, 1, 1};
    m.SetColor(0, 0, 0, 0);
    m.Free();
    EXPECT_EQ(0, m.iLife);
    EXPECT_EQ(0, m.iTime);
    EXPECT_EQ(0, m.iFadeStep);
    EXPECT_EQ(0, m.iDit + m.iDitSpeed + m.iShrink + m.iApproach);
    EXPECT_EQ(0, m.iSpeed.x | m.iSpeed.y | m.iSpeed.z);
    EXPECT_EQ(0xFFFFFFFFu, m.dwColor);
    EXPECT_EQ(3, m.iPos.z);
    EXPECT_EQ(7, m.iSize);
    EXPECT_EQ(8, m.iTgtSize);
    EXPECT_EQ(4, m.iKind);
    EXPECT_EQ(9, m.iID);
}

TEST(GroundMarkPoolTest, TheTerrainMakesThirtyMarksNumberedByIndex) {
    ZQX3DQPatch* patch = ZQX3DQPatch::Create(nullptr);
    ASSERT_EQ(30, patch->iMarks.iAllItems.Num());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(i, patch->iMarks.iAllItems[i]->iID);
    // Made at the front of the free list: the first handed out is 29.
    EXPECT_EQ(29, patch->iMarks.iFreeItems.lpHead->iID);
    patch->Release();
}

// The mark is a plain member, not a pooled one. TearDown frees it before the base fixture shuts
// down, so its script object is let go while the script environment still exists.
class GroundMarkScriptTest : public GameFixture {
protected:
    ZQXGroundMark mark;
    void SetUp() override {
        GameFixture::SetUp();
        mark.Begin(0, kOne, env.get());
        Global("it", mark.GetJSObject(1));
    }
    void TearDown() override {
        mark.Free();
        GameFixture::TearDown();
    }
};

// The first argument goes to the lowest byte and the fourth to the highest: 10, 20, 30, 40 become
// 0x281E140A. getColorR reads the third byte and getColorB the lowest, so the first and third
// values come back swapped.
TEST_F(GroundMarkScriptTest, ColourBytesReadBackAsScriptsAlwaysSawThem) {
    EXPECT_EQ("undefined", h.Eval("it.setColor(10, 20, 30, 40)"));
    EXPECT_EQ("30", h.Eval("it.getColorR()"));
    EXPECT_EQ("20", h.Eval("it.getColorG()"));
    EXPECT_EQ("10", h.Eval("it.getColorB()"));
    EXPECT_EQ("40", h.Eval("it.getColorA()"));
    EXPECT_EQ(0x281E140Au, mark.dwColor);
    // Not script integers: nothing changes.
    h.Eval("it.setColor(1.5, 2, 3, 4)");
    EXPECT_EQ(0x281E140Au, mark.dwColor);
}

TEST_F(GroundMarkScriptTest, NumbersAreSixteenSixteen) {
    EXPECT_EQ("0.5", h.Eval("it.setSize(2); it.setShrink(0.5); it.getShrink()"));
    EXPECT_EQ(2 * kOne, mark.iSize);
    // setSize moves the target along with the size, so no gap is left for approach to close until
    // setTgtSize is called.
    EXPECT_EQ(2 * kOne, mark.iTgtSize);
    EXPECT_EQ("4", h.Eval("it.setTgtSize(4, 0.25); it.getTgtSize()"));
    EXPECT_EQ(kOne / 4, mark.iApproach);
    EXPECT_EQ("1.5", h.Eval("it.setDit(1.5); it.getDit()"));
    EXPECT_EQ("-0.25", h.Eval("it.setDitSpeed(-0.25); it.getDitSpeed()"));
    EXPECT_EQ("2", h.Eval("it.getSize()"));
    // 0.1 through single precision, truncated: 6553.
    h.Eval("it.setShrink(0.1)");
    EXPECT_EQ(6553, mark.iShrink);
}

TEST_F(GroundMarkScriptTest, PositionsGoThroughArrays) {
    EXPECT_EQ("undefined", h.Eval("it.setPos([1, 2.5, -3])"));
    EXPECT_EQ(kOne * 5 / 2, mark.iPos.y);
    EXPECT_EQ("undefined", h.Eval("var a = []; it.getPos(a)"));
    EXPECT_EQ("\"1,2.5,-3\"", h.Eval("a.join()"));
    // The getter overwrites elements 0 to 2 of the caller's array and leaves the rest, so the
    // fourth 9 stays.
    h.Eval("it.setSpeed([0, 0, 1]); var s = [9, 9, 9, 9]; it.getSpeed(s)");
    EXPECT_EQ("\"0,0,1,9\"", h.Eval("s.join()"));
    h.Eval("it.setPos(5)"); // not an array
    EXPECT_EQ(kOne * 5 / 2, mark.iPos.y);
}

TEST_F(GroundMarkScriptTest, LifeAndFlashTakeIntegers) {
    h.Eval("it.setLife(3, 3)");
    EXPECT_EQ(3, mark.iLife);
    EXPECT_EQ("3", h.Eval("it.getLife()"));
    mark.Update();
    EXPECT_EQ("1", h.Eval("it.getTime()"));
    // The period is a plain integer, while size and alpha are stored as 16.16. The call also
    // restarts the flash count.
    h.Eval("it.setFlash(16, 3, 0.5)");
    EXPECT_EQ(16, mark.iFlashPeriod);
    EXPECT_EQ(3 * kOne, mark.iFlashSize);
    EXPECT_EQ(kOne / 2, mark.iFlashAlpha);
    EXPECT_EQ(0, mark.iFlashCount);
    // A fractional life is refused, not truncated to 2, so the earlier 3 stays.
    h.Eval("it.setLife(2.5, 1)");
    EXPECT_EQ(3, mark.iLife);
}

TEST_F(GroundMarkScriptTest, FollowsANodeGivenByScript) {
    ZQX3DNode* node = Node({3 * kOne, 4 * kOne, 5 * kOne});
    Global("node", node->GetJSObject(1));
    EXPECT_EQ("null", h.Eval("it.getPosNode()"));
    h.Eval("it.setPosNode(node)");
    EXPECT_EQ(node, mark.lpPosNode);
    EXPECT_EQ(4 * kOne, mark.iPos.y); // taken at once
    EXPECT_EQ("true", h.Eval("it.getPosNode() === node"));
    // The speed is added, then the node's place replaces it.
    mark.iSpeed = {kOne, kOne, kOne};
    node->SetObjPos({-kOne, 0, 0}, 0);
    node->Transform(1);
    mark.Update();
    // Were the speed added after the node's place was copied, x would be -1 + 1 = 0 here and y
    // would be 1.
    EXPECT_EQ(-kOne, mark.iPos.x);
    EXPECT_EQ(0, mark.iPos.y);
    // Objects of other classes and non-objects detach.
    for (const char* v : {"it", "{}", "7", "null", "undefined"}) {
        // The node is attached again each round, so every value has to detach it by itself.
        h.Eval("it.setPosNode(node)");
        h.Eval(std::string("it.setPosNode(") + v + ")");
        EXPECT_EQ(nullptr, mark.lpPosNode) << v;
    }
    // Only the reference from creation is left: each detach gave back the one the mark had taken.
    EXPECT_EQ(1, node->iRefCount);
    node->Release();
}

TEST_F(GroundMarkScriptTest, TheSameNodeWithItsLastReferenceStaysAlive) {
    ZQX3DNode* node = Node({kOne, 0, 0});
    mark.SetPosNode(node);
    node->Release(); // the mark holds the last reference
    // Setting the same node again must not drop the old reference before taking the new one, since
    // the count would pass through 0 and free the node.
    mark.SetPosNode(node);
    ASSERT_EQ(node, mark.lpPosNode);
    EXPECT_EQ(1, node->iRefCount);
    EXPECT_EQ(kOne, mark.iPos.x);
}

TEST_F(GroundMarkScriptTest, FreeLetsTheScriptObjectGo) {
    JSObject* before = mark.GetJSObject(0);
    EXPECT_EQ(&mark, zqxJSNativeOf<ZQXGroundMark>(before).get());
    EXPECT_EQ("undefined", h.Eval("it.free()"));
    EXPECT_EQ(nullptr, mark.GetJSObject(0));
    // The old object no longer reaches the mark.
    EXPECT_EQ("undefined", h.Eval("it.getLife()"));
    h.Eval("it.setSize(9)");
    // Still the size from Begin, as Free keeps the size and the detached object's setSize(9) had
    // no effect.
    EXPECT_EQ(kOne, mark.iSize);
    // The mark gets a new script object on request; the old one, still held by the global, is not
    // bound to it again.
    EXPECT_NE(before, mark.GetJSObject(1));
}

TEST_F(GroundMarkScriptTest, MethodsOnOtherObjectsDoNothing) {
    EXPECT_EQ("undefined", h.Eval("it.getLife.call({})"));
    // An object that merely inherits from the mark's script object is not accepted: the methods
    // are found through the prototype, but the native mark is not.
    EXPECT_EQ("undefined", h.Eval("it.setSize.call(Object.create(it), 5)"));
    EXPECT_EQ(kOne, mark.iSize);
}

} // namespace
