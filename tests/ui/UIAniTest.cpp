/*
 * Runs tweens and speed moves started from scripts or directly from C++, and checks where the item
 * stands, what time the tween reports and which callbacks ran. A test starts its motion, moves the
 * frozen clock and steps the environment frame by frame, then reads the results back through the
 * item, the script's `log` array and the list of running tweens. Nothing moves between frames, so
 * each expected number follows from the milliseconds or frames given. Expected places are whole
 * pixels with the fraction cut, so a linear tween stands one pixel short of the round number until
 * its finishing step puts it exactly on the target. Loops within one test share the item and the
 * log, and put back what the next round depends on.
 */
#include "UIAniFixture.h"
#include "ZQXJSUIItem.h"

namespace {

class UIAni : public UIAniFixture {
protected:
    // Static because a native script function is a plain function pointer with no way to the
    // fixture; FreeAniOf reaches the environment through it.
    static ZQXGenUIEnv* current;
    ZQXUIDiv* b = nullptr;

    // The base set-up comes first, since the environment, the root page and the script context
    // that the rest uses must already exist.
    void SetUp() override {
        UIAniFixture::SetUp();
        current = Env();
        b = Box("b", 0, 0, 10, 10);
        // freeAniOf(item): the teardown path of an item's tweens.
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "freeAniOf", FreeAniOf, 1, 0));
    }
    // Cleared before the base tears down, so the pointer does not outlive the environment it
    // points to.
    void TearDown() override {
        current = nullptr;
        UIAniFixture::TearDown();
    }
    static bool FreeAniOf(JSContext*, unsigned argc, JS::Value* vp) {
        JS::CallArgs args = zqxJSArgs(argc, vp);
        // An argument that yields no native item is ignored, so the call then frees nothing.
        if (auto item = zqxJSNativeOf<ZQXUIItem>(args.get(0))) current->FreeAni(item);
        return true;
    }
    // The added `; undefined` replaces the value of the call, a tween object, so each test can
    // compare the result with one fixed text. The call is passed without its last semicolon.
    std::string Start(const std::string& call) { return h.Eval(call + "; undefined"); }
};
ZQXGenUIEnv* UIAni::current = nullptr;

struct CurveRow {
    int method;
    int frameMs; // the clock per frame; frame-driven tweens count frames
    // One "x,y" per frame, parted by single blanks, exactly as the test joins what it reads.
    const char* positions;
};

// From (0, 0) to (100, 200) over 500 ms (time-driven, 100 ms frames) or 5
// frames: the item's place after each frame.
const CurveRow kCurves[] = {
    {0, 100, "19,39 39,79 59,119 79,159 100,200"},
    {1, 100, "9,19 34,69 65,130 90,180 100,200"},
    {2, 100, "30,61 58,117 80,161 95,190 100,200"},
    {10, 7, "19,39 39,79 59,119 79,159 100,200"},
    {11, 7, "9,19 34,69 65,130 90,180 100,200"},
    {12, 7, "30,61 58,117 80,161 95,190 100,200"},
};

TEST_F(UIAni, SixCurvesFrameByFrame) {
    for (const CurveRow& r : kCurves) {
        // The previous round left the item on the target, and a tween starts from where the item
        // stands.
        b->SetPos(0, 0);
        // Methods from 10 up count the length in frames, the others in milliseconds. Five frames
        // of 100 ms use up 500 ms, and five frames of any duration use up a length of 5, so each
        // row ends on its fifth frame.
        const int aniLong = r.method >= 10 ? 5 : 500;
        ASSERT_EQ("undefined", Start("startAni(b, 100, 200, " + std::to_string(aniLong) + ", null, null, " +
                                     std::to_string(r.method) + ")"));
        std::string got;
        for (int i = 0; i < 5; ++i) {
            Frame(r.frameMs);
            got += (i ? " " : "") + Pos(b);
        }
        EXPECT_EQ(r.positions, got) << "method " << r.method;
        EXPECT_EQ(0, Running()) << "method " << r.method;
    }
}

TEST_F(UIAni, TheFirstUpdateHasElapsedZero) {
    // A manager of its own, because the fixture has already stepped the environment's manager
    // through its first update.
    ZQXUIAni fresh(Env());
    ZQXUIAniStubItem* t = fresh.StartPosMove(b, 100, 0, 1000, ZQXUIAniStubItem::TIMELINEAR,
                                             JS::UndefinedHandleValue, JS::UndefinedHandleValue);
    ZQXDate::AdvanceTime(500);
    fresh.Update();
    // The 500 ms before the first update are not counted: that update only gives the manager a
    // clock reading to measure from.
    EXPECT_EQ(0, t->iTime);
    EXPECT_EQ("0,0", Pos(b));
    ZQXDate::AdvanceTime(100);
    fresh.Update();
    EXPECT_EQ(100, t->iTime);
    // 16777 * 100 is 1677700, just under a tenth of 16777216, so 100 pixels give 9.99..., cut to
    // 9.
    EXPECT_EQ("9,0", Pos(b)); // the rate 16777216 / 1000 is truncated
    fresh.ClearAni();
}

TEST_F(UIAni, FinishingCallsTheDoneCallbackOnceOnTheTarget) {
    ASSERT_EQ("undefined", Start("var o = {}; var t = startAni(b, 30, 40, 100, function(a) {"
                                 " log.push(arguments.length, a === t, b.getX(), b.getY(), this === o,"
                                 " a.getX()); }, o)"));
    Frame(60);
    EXPECT_EQ("\"\"", Log());
    // 60 + 60 ms passes the length of 100, so this frame finishes the tween. The item is already
    // on its target when the callback reads it, and the tween object still answers there.
    Frame(60);
    EXPECT_EQ("\"1 true 30 40 true 30\"", Log());
    EXPECT_EQ(0, Running());
    EXPECT_EQ(0, b->iHasAni);
    // The object is let go: its methods do nothing.
    EXPECT_EQ("[undefined, undefined]", h.Eval("[t.getX(), t.getTgtX()]"));
    Frame(60);
    EXPECT_EQ("\"1 true 30 40 true 30\"", Log());
}

TEST_F(UIAni, StopRemovesWithoutCallback) {
    ASSERT_EQ("undefined", Start("var t = startAni(b, 100, 0, 100, function() { log.push('done'); }, null, 0)"));
    Frame(50);
    h.Eval("t.stop()");
    // Together with the first 50 ms this would have finished the tween, had it not been stopped.
    Frame(50);
    EXPECT_EQ(0, Running());
    EXPECT_EQ("49,0", Pos(b));
    EXPECT_EQ("\"\"", Log());
}

TEST_F(UIAni, PauseKeepsTheTimeAndResumeGoesOn) {
    ASSERT_EQ("undefined", Start("var t = startAni(b, 100, 0, 1000, null, null, 0)"));
    Frame(100);
    h.Eval("t.pause(); t.pause()");
    Frame(100);
    Frame(100);
    // The 200 ms spent paused are not added: the time stays at 100 and the item at 9.
    EXPECT_EQ("[100, \"9,0\"]", h.Eval("[t.getTime(), b.getX() + ',' + b.getY()]"));
    h.Eval("t.resume(); t.resume()");
    // Counting goes on from 100, not from the clock: 200 ms of 1000 give 19.99..., cut to 19.
    Frame(100);
    EXPECT_EQ("[200, 19]", h.Eval("[t.getTime(), b.getX()]"));
    // stop wins over pause too
    h.Eval("t.pause(); t.stop(); t.resume()");
    Frame(100);
    EXPECT_EQ(0, Running());
}

// A length of 0 ends the first tween on its first step, so its callback starts the other two in
// the middle of the update. A speed move starts at rest and nears its target speed by the
// acceleration per update; 1000 is ample to reach 3 at once, so c moves 3 pixels in that same
// update, while tb is still at time 0.
TEST_F(UIAni, StartAniDuringTheUpdateWaitsWhileStartMoveSteps) {
    Box("c", 0, 50, 10, 10);
    ASSERT_EQ("undefined", Start("var tb, tc; startAni(b, 5, 5, 0, function() {"
                                 " tb = startAni(b, 55, 5, 100, null, null, 0);"
                                 " tc = startMove(c, 3, 0, 1000); }, null)"));
    Frame(40);
    EXPECT_EQ("[0, 5, 5, 3]", h.Eval("[tb.getTime(), b.getX(), b.getY(), c.getX()]"));
    Frame(40);
    // tb covers 40 of 100 ms from x 5 to 55, 5 + 19.99..., cut to 24. The speed move adds 3 pixels
    // per update, whatever the frame's duration.
    EXPECT_EQ("[40, 24, 6]", h.Eval("[tb.getTime(), b.getX(), c.getX()]"));
}

// An item's tweens are found through the item; freeing them from a callback
// still ends the update's walk with the current tween, as the walk over the
// whole list that freed them did.
TEST_F(UIAni, ANestedWalkTakesOverTheCursor) {
    Box("x", 0, 20, 10, 10);
    ZQXUIDiv* y = Box("y", 0, 40, 10, 10);
    ASSERT_EQ("undefined", Start("startAni(b, 1, 1, 0, function() { freeAniOf(x); }, null);"
                                 "var tx = startAni(x, 100, 20, 1000, null, null, 0);"
                                 "var ty = startAni(y, 100, 40, 1000, null, null, 0)"));
    Frame(100);
    // x's tween is gone; y's, after it in the list, waited for the next update.
    EXPECT_EQ("[undefined, 0]", h.Eval("[tx.getTime(), ty.getTime()]"));
    EXPECT_EQ("0,40", Pos(y));
    // b's tween had length 0 and ended, x's was freed, so y's alone is left.
    EXPECT_EQ(1, Running());
    Frame(100);
    // 100 and not 200: the time of the update that did not reach y's tween is not made up later.
    EXPECT_EQ("100", h.Eval("ty.getTime()"));
    EXPECT_EQ("9,40", Pos(y));
}

TEST_F(UIAni, ThePoolGrowsBy26AndKeepsItsRecords) {
    ZQXUIAni* ani = Ani();
    EXPECT_EQ(16, ani->iAniStore.iAllItems.Num());
    // Seventeen tweens are one more than the 16 records at hand, so the pool grows once, to 16 +
    // 26 = 42. With length 0 they all end in the next frame, which gives the records back for
    // reuse but does not shrink the pool.
    for (int i = 0; i < 17; ++i)
        ani->StartPosMove(b, i, 0, 0, 0, JS::UndefinedHandleValue, JS::UndefinedHandleValue);
    EXPECT_EQ(42, ani->iAniStore.iAllItems.Num());
    EXPECT_EQ(17, ani->iAniStore.iUsedNum);
    EXPECT_EQ(17, b->iHasAni);
    Frame();
    EXPECT_EQ(42, ani->iAniStore.iAllItems.Num());
    EXPECT_EQ(0, ani->iAniStore.iUsedNum);
    EXPECT_EQ(0, b->iHasAni);
    EXPECT_EQ("16,0", Pos(b)); // the last one decided
}

TEST_F(UIAni, ANonPositiveLengthFinishesOnTheFirstStep) {
    for (const char* len : {"0", "-5"}) {
        h.Eval("log = []");
        ASSERT_EQ("undefined", Start(std::string("startAni(b, 7, 8, ") + len +
                                     ", function() { log.push('done'); }, null)"));
        Frame();
        EXPECT_EQ("\"done\"", Log()) << len;
        EXPECT_EQ("7,8", Pos(b)) << len;
        // Moves the item off the target, so the second length has to bring it there again.
        b->SetPos(0, 0);
    }
}

// The callback and its this-object come only as a pair.
TEST_F(UIAni, AFifthArgumentAloneIsNoCallback) {
    ASSERT_EQ("undefined", Start("startAni(b, 1, 1, 0, function() { log.push('five'); });"
                                 "startAni(b, 1, 1, 0, function() { log.push('six'); }, 3)"));
    Frame();
    // The 3 is no object, yet it completes the pair, so the second callback runs.
    EXPECT_EQ("\"six\"", Log());
}

// With no method given the tween follows method 1, the cosine curve. Nine frames reach 900 of 1000
// ms, during which x may neither go back nor pass 77; the last frame overshoots the length by far
// and must still land on the target.
TEST_F(UIAni, ALateFrameFinishesExactlyOnTheTarget) {
    ASSERT_EQ("undefined", Start("startAni(b, 77, -33, 1000, function() { log.push(b.getX(), b.getY()); }, null)"));
    int lastX = 0;
    for (int i = 0; i < 9; ++i) {
        Frame(100);
        ZQXPoint p;
        b->GetPos(p);
        EXPECT_LE(lastX, p.x);
        EXPECT_LE(p.x, 77);
        lastX = p.x;
    }
    Frame(5000);
    EXPECT_EQ("77,-33", Pos(b));
    EXPECT_EQ("\"77 -33\"", Log());
}

// The length of 30 counts steps, so the 1 ms frames do not matter, and the time the callback reads
// is 30 steps.
TEST_F(UIAni, FrameCosFinishesOnItsThirtiethStep) {
    ASSERT_EQ("undefined", Start("var t = startAni(b, 300, 0, 30, function() { log.push(t.getTime()); }, null,"
                                 " UIAutoAni.FRAMECOS)"));
    for (int i = 0; i < 29; ++i)
        Frame(1);
    EXPECT_EQ(1, Running());
    EXPECT_EQ("\"\"", Log());
    EXPECT_NE("300,0", Pos(b));
    Frame(1);
    EXPECT_EQ("300,0", Pos(b));
    EXPECT_EQ("\"30\"", Log());
}

TEST_F(UIAni, TheLastOfTwoTweensDecides) {
    ASSERT_EQ("undefined", Start("startAni(b, 100, 0, 1000, null, null, 0); startAni(b, 0, 100, 1000, null, null, 0)"));
    Frame(500);
    // Each tween sets both coordinates: the first puts the item at 49,0, then the second, started
    // later, overwrites that with 0,49.
    EXPECT_EQ("0,49", Pos(b));
    EXPECT_EQ(2, b->iHasAni);
}

TEST_F(UIAni, OnlyADivisionFatherPausesTweens) {
    ZQXUIDiv* paused = Box("d", 0, 100, 100, 100);
    ZQXUIDiv* inPaused = Box("e", 0, 0, 10, 10, paused);
    TestItem* plain = Add(root, Item("plain", 0, 200));
    ZQXUIDiv* inPlain = Box("f", 0, 0, 10, 10, plain);
    // Set on the father, not on the tween or its item: e's tween stands still while f's, under a
    // plain item, runs on.
    paused->iSpritePause = 1;
    ASSERT_EQ("undefined", Start("var te = startAni(e, 100, 0, 1000, null, null, 0);"
                                 "var tf = startAni(f, 100, 0, 1000, null, null, 0)"));
    Frame(100);
    Frame(100);
    EXPECT_EQ("[0, 200]", h.Eval("[te.getTime(), tf.getTime()]"));
    EXPECT_EQ("0,0", Pos(inPaused));
    EXPECT_EQ("19,0", Pos(inPlain));
    paused->iSpritePause = 0;
    Frame(100);
    // Only the 100 ms since the pause ended count. Had the paused 200 ms been made up, x would be
    // 29.
    EXPECT_EQ("9,0", Pos(inPaused));
}

TEST_F(UIAni, AClockSteppingBackCountsAsNoTime) {
    ASSERT_EQ("undefined", Start("var t = startAni(b, 100, 0, 1000, null, null, 0)"));
    Frame(100);
    ZQXDate::AdvanceTime(-60000);
    h.Step();
    EXPECT_EQ("[100, 9]", h.Eval("[t.getTime(), b.getX()]"));
    // The set-back clock has become the new reference, so the next 100 ms count in full at once
    // instead of after the lost minute.
    Frame(100);
    EXPECT_EQ("[200, 19]", h.Eval("[t.getTime(), b.getX()]"));
}

TEST_F(UIAni, NoItemIsReportedAndTheScriptGoesOn) {
    LogCapture logs;
    EXPECT_EQ("[undefined, undefined, \"after\"]",
              h.Eval("[startAni(5, 1, 2, 3), startMove({}, 1, 2, 3, 0), 'after']"));
    // Both complaints name the same script line: written once, counted after.
    EXPECT_EQ(1u, logs.Count("No UIItem for startAni"));
    EXPECT_FALSE(JS_IsExceptionPending(CX()));
    EXPECT_EQ("\"caught nothing\"", h.Eval("var r = 'caught nothing'; try { startAni(null, 1, 2, 3); }"
                                           " catch (e) { r = 'caught'; } r"));
    EXPECT_EQ(0, Running());
}

TEST_F(UIAni, ScriptSurface) {
    EXPECT_EQ("[0, 1, 2, 10, 11, 12, 1, 2, 4, 8, 16, 32]",
              h.Eval("[UIAutoAni.TIMELINEAR, UIAutoAni.TIMECOS, UIAutoAni.TIMECOS2, UIAutoAni.FRAMELINEAR,"
                     " UIAutoAni.FRAMECOS, UIAutoAni.FRAMECOS2, UIAutoAni.COLIDGROUP1, UIAutoAni.COLIDGROUP2,"
                     " UIAutoAni.COLIDGROUP3, UIAutoAni.COLIDGROUP4, UIAutoAni.COLIDGROUP5, UIAutoAni.COLIDGROUP6]"));
    EXPECT_EQ("[100, 50, 1, 500, 1, 12]",
              h.Eval("var t = startAni(b, 100, 50, 500); var u = startAni(b, 1, 1, 5, null, null);"
                     "var v = startAni(b, 1, 1, 5, null, null, 12);"
                     "[t.getTgtX(), t.getTgtY(), t.getMethod(), t.getAniLong(), u.getMethod(), v.getMethod()]"));
    // These values are all multiples of 1/65536, the step in which speeds are stored, so they come
    // back exactly.
    EXPECT_EQ("[2.5, -1.25, 3, 7.5, -0.5, 4]",
              h.Eval("t.setSpeedX(2.5); t.setSpeedY(-1.25); t.setASpeedX(3); t.setASpeedY(7.5);"
                     "t.setTgtSpeedX(-0.5); t.setTgtSpeedY(4);"
                     "[t.getSpeedX(), t.getSpeedY(), t.getASpeedX(), t.getASpeedY(), t.getTgtSpeedX(),"
                     " t.getTgtSpeedY()]"));
    // The tween keeps 12.5 while the item gets whole pixels, 12. Targets are cut towards zero: 9.9
    // becomes 9 and -3.7 becomes -3.
    EXPECT_EQ("[12.5, 12, 0, 9, -3]", h.Eval("t.setX(12.5); t.setTgtX(9.9); t.setTgtY(-3.7);"
                                              "[t.getX(), b.getX(), b.getY(), t.getTgtX(), t.getTgtY()]"));
    // getColideRect fills the array it is handed; the 7 is no array and is passed over without an
    // error.
    EXPECT_EQ("[[1, 2, 3, 4], 2, 5]",
              h.Eval("t.setColideRect(1, 2, 3, 4); var r = []; t.getColideRect(r); t.getColideRect(7);"
                     "t.setColideAction(2); t.setColide(5, function() {}, {});"
                     "[r, t.getColideAction(), t.__CldThis !== undefined ? 5 : 0]"));
    // New tweens join the end of the list, so its head is t, the first one started.
    ZQXUIAniStubItem* first = Ani()->iAniList.lpHead;
    EXPECT_EQ(5, first->iColideMask);
    h.Eval("t.clearColide()");
    EXPECT_EQ(0, first->iColideMask);
    EXPECT_EQ("undefined", h.Eval("t.__CldCBK"));
    // A tween moved to a new target starts from where the item stands.
    h.Eval("t.initPosMove(40, 0, 100, 0)");
    // 12 and not 12.5: the start is taken from the item's whole pixels, not from the tween's own
    // finer place.
    EXPECT_EQ(12, first->iFromPos.x);
    h.Eval("t.initSpeedMove(1.5, -2, 0.25)");
    EXPECT_EQ(3, first->iMethod);
    // Speeds are held in 65536ths of a pixel: 1.5 * 65536 = 98304, -2 * 65536 = -131072 and, for
    // the acceleration, 0.25 * 65536 = 16384.
    EXPECT_EQ(98304, first->iTgtSpeed.x);
    EXPECT_EQ(-131072, first->iTgtSpeed.y);
    EXPECT_EQ(16384, first->iASpeed.y);
}

TEST_F(UIAni, SpeedMovesAccelerateAndCome) {
    Box("c", 0, 50, 10, 10);
    ASSERT_EQ("undefined", Start("var still = startMove(c, 5, 5, 0); var t = startMove(b, 0, 0, 1); t.setSpeedX(3)"));
    std::string xs;
    for (int i = 0; i < 5; ++i) {
        Frame();
        xs += Pos(b) + " ";
    }
    // 3 eases to 0 by 1 per update: 2, 1, 0 more pixels.
    EXPECT_EQ("2,0 3,0 3,0 3,0 3,0 ", xs);
    // An acceleration of 0 never takes c from rest towards its target speed of 5. The substr cuts
    // off the quotes that Eval puts around a string.
    EXPECT_EQ("0,50", h.Eval("c.getX() + ',' + c.getY()").substr(1, 4));
    // A speed move has no length and does not end by itself, not even at speed 0, so both are
    // still listed.
    EXPECT_EQ(2, Running());
    // Half pixels round upwards.
    h.Eval("t.setSpeedX(0.5); t.setTgtSpeedX(0.5)");
    // Speed and target speed are equal, so the speed stays 0.5: 3 + 0.5 = 3.5 is shown as 4.
    Frame();
    EXPECT_EQ("4,0", Pos(b));
}

TEST_F(UIAni, XOnlyMethodsLeaveTheItem) {
    ASSERT_EQ("undefined", Start("var t = startAni(b, 80, 90, 100, function() { log.push(t.getX()); }, null, 6)"));
    Frame(50);
    // Half of the 100 ms brings the tween's own x to half of 80, while the item stays where it
    // was; a script reads the value from the tween.
    EXPECT_EQ("[40, 0, 0]", h.Eval("[t.getX(), b.getX(), b.getY()]"));
    Frame(50);
    EXPECT_EQ("\"80\"", Log());
    EXPECT_EQ("0,0", Pos(b));
}

TEST_F(UIAni, TeardownAndNewApplicationsEndTweens) {
    ASSERT_EQ("undefined", Start("var t = startAni(b, 80, 90, 100, function() { log.push('done'); })"));
    Env()->FreeAni(b);
    EXPECT_EQ(0, Running());
    EXPECT_EQ("undefined", h.Eval("t.getTime()"));
    ZQXUIDiv* lone = Div(); // held by its tween alone
    Ani()->StartPosMove(lone, 1, 1, 100, 0, JS::UndefinedHandleValue, JS::UndefinedHandleValue);
    // Gives up the test's own hold, so `lone` must not be used after the new application has ended
    // the tween.
    lone->Release();
    h.LoadApp("res://app/next.zml");
    EXPECT_EQ(0, Running());
    // The records are back in the pool too, not merely off the running list.
    EXPECT_EQ(0, Ani()->iAniStore.iUsedNum);
}

} // namespace
