// The game-unit base and its script class "ZQX3DGameUnit".
#include <gtest/gtest.h>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"

namespace {

class GameUnitTest : public ::testing::Test {
protected:
    GameHarness g;
    TestUnit* unit = nullptr;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        GameTrace().clear();
        // The unit is built on the harness layer, so the harness has to be started first.
        unit = new TestUnit(g.layer);
    }
    void TearDown() override {
        // The pointer is null when a test has already released the unit, or when SetUp failed
        // before making it.
        if (unit) unit->Release();
    }
    // Sets the global u to the unit's script object.
    void Expose() {
        // The handles are rooted because making the unit's object or setting the property may run
        // the garbage collector.
        JS::RootedObject global(g.CX(), JS::CurrentGlobalOrNull(g.CX()));
        JS::RootedValue v(g.CX(), JS::ObjectOrNullValue(unit->GetJSObject(1)));
        ASSERT_TRUE(JS_SetProperty(g.CX(), global, "u", v));
    }
};

TEST_F(GameUnitTest, ApplyFromReadsItsKeysAndLeavesHeightAndCentre) {
    JS::RootedObject desc(g.CX(), g.Obj("{unit_id: 7, name: 'tank', mess: 2.5, size: 1.5, height: 3, render: 0,"
                                        " side: 2, group: 4, wait: 1, center_pos: [1, 2, 3], extra: 'x'}"));
    ASSERT_EQ(0, unit->ApplyFrom(g.CX(), desc));
    EXPECT_EQ(7, unit->iUnitID);
    EXPECT_EQ(ZQXString("tank"), unit->sName);
    // Fractions become 16.16 numbers: 2.5 is 2 * 65536 + 32768 = 163840.
    EXPECT_EQ(2 * kOne + kOne / 2, unit->iMess);
    EXPECT_EQ(kOne + kOne / 2, unit->iSize);
    EXPECT_EQ(3 * kOne, unit->iHeight);
    EXPECT_EQ(0, unit->iRender);
    EXPECT_EQ(2, unit->iSide);
    EXPECT_EQ(4, unit->iGroup);
    EXPECT_EQ(1, unit->iWait);
    EXPECT_EQ(2 * kOne, unit->iCntOffset.y);
    JS::RootedObject global(g.CX(), JS::CurrentGlobalOrNull(g.CX()));
    JS::RootedValue v(g.CX(), JS::ObjectValue(*desc));
    ASSERT_TRUE(JS_SetProperty(g.CX(), global, "d", v));
    // Keys that were read are deleted, except height and center_pos, which stay although their
    // values were taken. The key extra stays because the unit does not know it. Sorting makes the
    // check independent of key order.
    EXPECT_EQ("\"center_pos,extra,height\"", g.Eval("Object.keys(d).sort().join()"));
    // A missing key keeps the field; an empty name keeps the old name.
    desc = g.Obj("{name: ''}");
    unit->ApplyFrom(g.CX(), desc);
    EXPECT_EQ(ZQXString("tank"), unit->sName);
    EXPECT_EQ(7, unit->iUnitID);
    EXPECT_EQ(0, unit->iRender);
}

TEST_F(GameUnitTest, DeathCallsOnDeadEachTimeAndCountsAsCrashed) {
    // With 0 the call only looks up an existing script object, and there is none yet; Expose
    // passes 1 to have one made.
    EXPECT_EQ(nullptr, unit->GetJSObject(0));
    EXPECT_EQ(0, unit->IsCrashed());
    Expose();
    g.Eval("var dead = 0; u.onDead = function () { dead++; };");
    EXPECT_EQ("0", g.Eval("u.signAsDead()"));
    // The comma runs signAsDead a second time before dead is tested, so 2 proves that the handler
    // is called again for a unit already dead. The -1 would mark a missed call.
    EXPECT_EQ("1", g.Eval("u.signAsDead(), dead === 2 ? u.isDead() : -1"));
    EXPECT_EQ(4, unit->GetUnitState());
    // Nothing called setCrashed: the crashed answer, 0 at the start, follows from the death alone.
    EXPECT_EQ(1, unit->IsCrashed());
    EXPECT_EQ("4", g.Eval("u.getUnitState()"));
    EXPECT_EQ("1", g.Eval("u.isCrashed()"));
}

TEST_F(GameUnitTest, ScriptNumbersPassThroughSinglePrecision) {
    Expose();
    g.Eval("u.setSize(0.5)");
    EXPECT_EQ(32768, unit->iSize);
    // The float nearest to 1.99999999 is exactly 2. Cutting the double straight to 16.16 would
    // give 131071, just under 2.
    EXPECT_EQ("2", g.Eval("u.setSize(1.99999999), u.getSize()"));
    EXPECT_EQ("-1.25", g.Eval("u.setHeight(-1.25), u.getHeight()"));
    // Not a number reads as 0.
    EXPECT_EQ("0", g.Eval("u.setHeight('high'), u.getHeight()"));
    // Ids, groups and sides are plain integers and come back unscaled, unlike size and height.
    EXPECT_EQ("\"5,9,3,1\"", g.Eval("u.setUnitID(5); u.setUnitGroup(9); u.setUnitSide(3); u.setCrashed(1);"
                                    " [u.getUnitID(), u.getUnitGroup(), u.getUnitSide(), u.isCrashed()].join()"));
}

TEST_F(GameUnitTest, PositionArraysAreFilledWhateverTheirLength) {
    unit->iPos = {kOne, -2 * kOne, kOne / 2};
    Expose();
    EXPECT_EQ("\"1,-2,0.5\"", g.Eval("var a = []; u.getPos(a); a.join()"));
    // The old 9 is overwritten and the array grows to three items, so callers need not size it
    // first.
    EXPECT_EQ("\"0.25,2,-3\"", g.Eval("u.setCntOffset([0.25, 2, -3]); var c = [9]; u.getCntOffset(c); c.join()"));
    EXPECT_EQ(kOne / 4, unit->iCntOffset.x);
    // Not an array: nothing read, nothing written.
    EXPECT_EQ("\"0.25,2,-3\"", g.Eval("u.setCntOffset(4); u.getPos(null); u.getCntOffset(c); c.join()"));
}

TEST_F(GameUnitTest, AFreedUnitsScriptObjectReachesNothing) {
    Expose();
    // The handler adds 1 to tell a live answer from a dead one: id 4 gives 5, while undefined + 1
    // would give NaN.
    g.Eval("var freed = 0, about = 0; u.onFree = function () { freed = this.getUnitID() + 1; };"
           " u.onAboutFree = function () { about++; }; u.setUnitID(4)");
    // The test sends this notice itself, while the unit is still whole; the Release below is what
    // triggers onFree.
    unit->AboutFree();
    EXPECT_EQ("1", g.Eval("about"));
    unit->Release();
    // Cleared so that TearDown does not release the unit a second time.
    unit = nullptr;
    // "onFree" ran while the unit still answered; afterwards the object is
    // empty and its methods do nothing.
    EXPECT_EQ("5", g.Eval("freed"));
    EXPECT_EQ("undefined", g.Eval("u.getUnitID()"));
    EXPECT_EQ("undefined", g.Eval("u.signAsDead()"));
    // A gone unit counts as dead; a foreign object is still no unit.
    EXPECT_EQ("\"1 undefined\"", g.Eval("u.isDead() + ' ' + u.isDead.call({})"));
}

TEST_F(GameUnitTest, MethodsCheckThatThisIsAUnit) {
    Expose();
    EXPECT_EQ("undefined", g.Eval("u.getUnitID.call({})"));
    EXPECT_EQ("undefined", g.Eval("u.getUnitID.call(layer)"));
    // The layer's script object wraps a native of another class, so the lookup gives null instead
    // of a wrongly typed pointer.
    EXPECT_EQ(nullptr, zqxJSNativeOf<ZQX3DGameUnit>(g.layer->GetJSObject(1)).get());
    EXPECT_EQ(unit, zqxJSNativeOf<ZQX3DGameUnit>(unit->GetJSObject(0)).get());
    // A unit class that joins the family is recognised by the base methods.
    static const JSClass kKind = ZQXJS_CLASS("TestKindUnit");
    // The class is static, so the address registered here stays valid after the test ends.
    ZQX3DGameUnit::RegisterClass(&kKind);
    JS::RootedObject global(g.CX(), JS::CurrentGlobalOrNull(g.CX()));
    ASSERT_TRUE(zqxJSInitDynaClass<ZQX3DGameUnit>(g.CX(), global, kKind));
    TestUnit* other = new TestUnit(g.layer);
    other->iUnitID = 12;
    // The cast stores the pointer as the base type, the same type the base methods read back from
    // the object.
    JS::RootedObject obj(g.CX(), zqxJSNewObject(g.CX(), kKind, static_cast<ZQX3DGameUnit*>(other)));
    // Links the unit to its object by hand, since this object was not made through GetJSObject.
    other->iJSObj.Set(g.CX(), obj);
    JS::RootedValue v(g.CX(), JS::ObjectValue(*obj));
    ASSERT_TRUE(JS_SetProperty(g.CX(), global, "k", v));
    EXPECT_EQ("12", g.Eval("k.getUnitID()"));
    other->Release();
}

TEST_F(GameUnitTest, ListLinksInsertAfterAndUnlink) {
    TestUnit* b = new TestUnit(g.layer);
    TestUnit* c = new TestUnit(g.layer);
    // Each call inserts directly after unit, so adding c and then b puts b in front of c.
    unit->GridAddNext(c);
    unit->GridAddNext(b); // unit, b, c
    EXPECT_EQ(b, unit->lpGridNext);
    EXPECT_EQ(c, b->lpGridNext);
    EXPECT_EQ(b, c->lpGridPrev);
    // Removal joins the two neighbours and clears b's own links, which leaves b free to be linked
    // again.
    b->GridRemove();
    EXPECT_EQ(c, unit->lpGridNext);
    EXPECT_EQ(unit, c->lpGridPrev);
    EXPECT_EQ(nullptr, b->lpGridNext);
    EXPECT_EQ(nullptr, b->lpGridPrev);
    // The Lnr links are a second list, separate from the Grid links: here unit is in both, with c
    // still its grid neighbour.
    unit->LnrAddNext(b);
    b->LnrRemove();
    EXPECT_EQ(nullptr, unit->lpLnrNext);
    // c leaves the list before it is released, so unit does not keep a link to it.
    c->GridRemove();
    b->Release();
    c->Release();
}

} // namespace
