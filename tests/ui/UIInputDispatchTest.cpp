// Pen and key events queued through the OS event queue reach script
// handlers, the item under the finger and the top page in their order.
#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXJSConvert.h"

namespace {

// An environment whose top 3D layer takes touches when told to.
class Layer3DEnv : public ZQXGenUIEnv {
public:
    using ZQXGenUIEnv::ZQXGenUIEnv;
    int take = 0;
    std::vector<int> phases;
    int On3DTouch(int phase, int, int, int) override {
        phases.push_back(phase);
        return take;
    }
};

ZQXGenUIEnv* gEnv = nullptr;

// dispatchKey(code): a key press dispatched from inside script.
bool DispatchKey(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    int key = 0;
    zqxJSToInt32(cx, args.get(0), key);
    gEnv->OnKeyDown(key, 0);
    return true;
}

class InputTest : public UIFixture {
protected:
    void SetUp() override {
        UIHarness::Options o;
        o.makeEnv = [](ZQXEngine* e) -> ZQXGenUIEnv* { return new Layer3DEnv(e); };
        Begin(o);
        gEnv = h.env;
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "dispatchKey", DispatchKey, 1, 0));
        ASSERT_EQ("0", h.Eval("var log = []; function rec(tag, ret) { return function() {"
                              " log.push(tag + ':' + Array.prototype.join.call(arguments, ','));"
                              " return !!ret; }; } log.length"));
    }
    Layer3DEnv* Env3D() { return static_cast<Layer3DEnv*>(h.env); }

    // A division at a fixed place under father, known to script as name.
    ZQXUIDiv* Box(const std::string& name, int x, int y, int w, int hgt, ZQXUIItem* father = nullptr) {
        ZQXUIDiv* d = Div();
        d->iAutoX = d->iAutoY = d->iAutoW = d->iAutoH = 0;
        d->SetPos(x, y);
        d->SetSize(w, hgt);
        Add(father ? father : root, d);
        Expose(name, d);
        return d;
    }
    void Expose(const std::string& name, ZQXUIItem* item) {
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        JS::RootedObject obj(CX(), item->GetJSObject(1));
        ASSERT_TRUE(JS_DefineProperty(CX(), global, name.c_str(), obj, 0));
    }
    std::string Log() { return h.Eval("log.join(' ')"); }
    void Clear() { h.Eval("log = []"); }
    void Tap(int type, int x, int y) {
        h.Pen(type, x, y);
        h.Step();
    }
};

// The click items keep no order: whatever order they registered in, the
// topmost one under the point takes the click, and the one under it once
// it stops being clickable.
TEST_F(InputTest, TheTopmostClickItemUnderThePointWinsWhateverItsRegistration) {
    ZQXUIDiv* a = Box("a", 0, 0, 50, 50);
    ZQXUIDiv* b = Box("b", 0, 0, 50, 50);
    ZQXUIDiv* c = Box("c", 0, 0, 50, 50);
    ZQXUIDiv* aside = Box("aside", 60, 0, 10, 10);
    h.Step();
    for (ZQXUIDiv* d : {c, aside, a, b})
        d->SetCanSelect(1);
    ASSERT_EQ(4, Env()->iClickItems.Num());
    EXPECT_EQ(c, Env()->GetOnSelectItem(5, 5, 0));
    EXPECT_EQ(aside, Env()->GetOnSelectItem(65, 5, 0));
    c->SetCanSelect(0);
    EXPECT_EQ(b, Env()->GetOnSelectItem(5, 5, 0));
    b->SetCanSelect(0);
    EXPECT_EQ(a, Env()->GetOnSelectItem(5, 5, 0));
    EXPECT_EQ(nullptr, Env()->GetOnSelectItem(100, 100, 0));
    EXPECT_EQ(2, Env()->iClickItems.Num());
}

TEST_F(InputTest, MouseHandlersRunFrontToBackThenBackToFrontWithTheirArguments) {
    Box("a", 0, 0, 50, 50);
    Box("b", 60, 0, 50, 50);
    h.Eval("addEventHandler('mouse', a, rec('a')); addEventHandler('pen', b, rec('b'));");
    Tap(2, 5, 6);
    EXPECT_EQ("\"a:0,0,5,6,1,0 b:0,0,5,6,1,0 b:0,0,5,6,1,1 a:0,0,5,6,1,1\"", Log());
    Clear();
    Tap(1, 7, 8);
    Tap(3, 9, 10);
    EXPECT_EQ("\"a:0,1,7,8,1,0 b:0,1,7,8,1,0 b:0,1,7,8,1,1 a:0,1,7,8,1,1 "
              "a:0,2,9,10,1,0 b:0,2,9,10,1,0 b:0,2,9,10,1,1 a:0,2,9,10,1,1\"",
              Log());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Env3D()->phases);
}

TEST_F(InputTest, NewRecordGoesBehindTheFirstRecordAtOrAboveItsDepth) {
    ZQXUIDiv* items[5];
    for (int i = 0; i < 5; ++i)
        items[i] = Box("k" + std::to_string(i + 1), 0, 0, 5, 5);
    h.Step();
    ASSERT_EQ(1, items[0]->iQDIndex);
    ASSERT_EQ(5, items[4]->iQDIndex);
    h.Eval("addEventHandler('key', k1, rec(1)); addEventHandler('key', k5, rec(5));"
           "addEventHandler('key', k3, rec(3));");
    h.Key(4, 65);
    h.Step();
    EXPECT_EQ("\"1:0,65,0,0 5:0,65,0,0 3:0,65,0,0 3:0,65,1,0 5:0,65,1,0 1:0,65,1,0\"", Log());
}

// A record's draw index grows as its item moves up: a new record still goes
// behind the first one at or above its depth, not to the back.
TEST_F(InputTest, ANewRecordGoesBehindAnItemMovedAboveIt) {
    ZQXUIDiv* items[4];
    for (int i = 0; i < 4; ++i)
        items[i] = Box("k" + std::to_string(i + 1), 0, 0, 5, 5);
    h.Step();
    h.Eval("addEventHandler('key', k1, rec(1)); addEventHandler('key', k2, rec(2));");
    ASSERT_EQ(0, root->MoveChildToLast(items[0]));
    ASSERT_GT(items[0]->iQDIndex, items[3]->iQDIndex);
    h.Eval("addEventHandler('key', k4, rec(4));");
    h.Key(4, 65);
    h.Step();
    EXPECT_EQ("\"1:0,65,0,0 4:0,65,0,0 2:0,65,0,0 2:0,65,1,0 4:0,65,1,0 1:0,65,1,0\"", Log());
}

TEST_F(InputTest, RegisteringTwiceInOneListKeepsOneRecord) {
    ZQXUIDiv* a = Box("a", 0, 0, 5, 5);
    h.Eval("addEventHandler('mouse', a, rec('m1')); addEventHandler('mouse', a, rec('m2'));"
           "addEventHandler('key', a, rec('k')); addEventHandler('wheel', a, rec('w'));");
    EXPECT_EQ(2, a->iHandlerCount);
    Tap(2, 1, 1);
    EXPECT_EQ("\"m1:0,0,1,1,1,0 m1:0,0,1,1,1,1\"", Log());
    h.Eval("removeEventHandler('pen', a); removeEventHandler('key', {}); removeEventHandler('key')");
    EXPECT_EQ(1, a->iHandlerCount);
}

TEST_F(InputTest, BadCallbacksEndTheScriptWithTheirMessages) {
    Box("a", 0, 0, 5, 5);
    LogCapture capture;
    EXPECT_EQ("<error>", h.Eval("addEventHandler('key', a)"));
    EXPECT_EQ("<error>", h.Eval("addEventHandler('key', a, {})"));
    EXPECT_TRUE(capture.Has("No Callback!"));
    EXPECT_TRUE(capture.Has("Callback is not a function!"));
    EXPECT_EQ("undefined", h.Eval("addEventHandler('key', {}, function() {})"));
}

TEST_F(InputTest, ConsumingFirstSweepStopsBeforeTheHitTest) {
    ZQXUIDiv* a = Box("a", 0, 0, 50, 50);
    a->SetCanSelect(1);
    a->SetHasOnClick(1);
    h.Eval("a.onTouch = rec('touch'); a.onFocus = rec('focus'); addEventHandler('mouse', a, rec('h', true));");
    Tap(2, 10, 10);
    EXPECT_EQ("\"h:0,0,10,10,1,0\"", Log());
    EXPECT_EQ(nullptr, Env()->lpHoldItem);
    EXPECT_EQ(nullptr, Env()->GetFocusItem());
    EXPECT_TRUE(Env3D()->phases.empty());
}

TEST_F(InputTest, Layer3DTakingTheTouchStopsSweepHoldFocusAndClick) {
    ZQXUIDiv* a = Box("a", 0, 0, 50, 50);
    a->SetCanSelect(1);
    a->SetHasOnClick(1);
    Env3D()->take = 1;
    h.Eval("a.onTouch = rec('touch'); a.onFocus = rec('focus'); a.onClick = rec('click');"
           "addEventHandler('mouse', a, rec('h'));");
    Tap(2, 10, 10);
    Tap(3, 10, 10);
    EXPECT_EQ("\"h:0,0,10,10,1,0 h:0,2,10,10,1,0\"", Log());
    EXPECT_EQ(nullptr, Env()->GetFocusItem());
}

TEST_F(InputTest, TouchStatesAndTheClickSquare) {
    ZQXUIDiv* a = Box("a", 0, 0, 200, 200);
    a->SetHasOnClick(1);
    h.Eval("a.onTouch = rec('t'); a.onClick = rec('click');");
    Tap(2, 50, 50);
    Tap(1, 65, 50); // 15 pixels: still inside
    Tap(1, 66, 50); // 16: out
    Tap(1, 55, 50); // back
    Tap(1, 66, 50);
    Tap(3, 70, 50); // 20 pixels from the press point: clicks
    EXPECT_EQ("\"t:1 t:2 t:3 t:2 t:0 click:\"", Log());
    Clear();
    Tap(2, 50, 50);
    Tap(3, 76, 50); // 26 pixels: no click
    EXPECT_EQ("\"t:1 t:0\"", Log());
}

TEST_F(InputTest, FocusMovesWithTheirScriptObjects) {
    ZQXUIDiv* a = Box("a", 0, 0, 50, 50);
    ZQXUIDiv* b = Box("b", 60, 0, 50, 50);
    a->SetCanSelect(1);
    b->SetCanSelect(1);
    h.Eval("a.onFocus = function(on, o) { log.push('a' + on + (o === b) + (o === null)); };"
           "b.onFocus = function(on, o) { log.push('b' + on + (o === a) + (o === null)); };");
    Tap(2, 10, 10);
    Tap(3, 10, 10);
    Tap(2, 70, 10);
    EXPECT_EQ("\"a1falsetrue a0truefalse b1truefalse\"", Log());
    EXPECT_EQ(b, Env()->GetFocusItem());
}

TEST_F(InputTest, DialogPageIsTheFloorForHandlersAndHits) {
    ZQXUIDiv* under = Box("under", 0, 0, 100, 100);
    under->SetHasOnClick(1);
    TestPage* dialog = new TestPage(h.env);
    dialog->mode = ZQXUIPage::MODE_DIALOG;
    dialog->iAutoX = dialog->iAutoY = 0;
    dialog->SetSize(320, 200);
    Add(root, dialog);
    ZQXUIDiv* inside = Box("inside", 0, 100, 50, 50, dialog);
    h.Eval("addEventHandler('mouse', under, rec('under')); addEventHandler('mouse', inside, rec('inside'));"
           "under.onClick = rec('uclick');");
    h.Step();
    ASSERT_EQ(dialog, Env()->GetTopPage());
    Tap(2, 10, 10);
    Tap(3, 10, 10);
    EXPECT_EQ("\"inside:0,0,10,10,1,0 inside:0,0,10,10,1,1 inside:0,2,10,10,1,0 inside:0,2,10,10,1,1\"",
              Log());
    EXPECT_NE(nullptr, inside);
}

TEST_F(InputTest, KeyHandlersAndTheKeyBlockingDivision) {
    ZQXUIDiv* low = Box("low", 0, 0, 5, 5);
    ZQXUIDiv* detached = Div();
    Expose("detached", detached);
    h.Eval("addEventHandler('key', low, rec('low')); addEventHandler('key', detached, rec('det'));");
    h.Key(6, 13);
    h.Step();
    EXPECT_EQ("\"low:1,13,0,0 det:1,13,0,0 det:1,13,1,0 low:1,13,1,0\"", Log());
    Clear();
    ZQXUIDiv* block = Box("block", 0, 0, 5, 5);
    block->SetKeyBlock(1);
    Box("high", 0, 0, 5, 5, block);
    h.Eval("addEventHandler('key', high, rec('high'));");
    h.Step();
    ASSERT_EQ(block, Env()->GetKeyBlockDiv());
    h.Key(5, 7);
    h.Step();
    EXPECT_EQ("\"high:2,7,0,0 high:2,7,1,0\"", Log());
    EXPECT_NE(nullptr, low);
    detached->Release();
}

// A pause menu's handler takes Enter's press and resumes the game: the
// release that follows must not press the page's focused item. A press the
// page took keeps its release from the handlers behind the page. Handlers
// in front hear every key.
TEST_F(InputTest, APressTakenKeepsItsReleaseFromWhatComesAfterTheTaker) {
    TestPage* page = new TestPage(h.env);
    page->mode = page->iPageMode = ZQXUIPage::MODE_HOVER;
    page->iAutoX = page->iAutoY = 0;
    page->SetSize(320, 480);
    Add(root, page);
    ZQXUIDiv* back = Box("back", 0, 100, 50, 50, page);
    back->SetCanSelect(1);
    h.Eval("var paused = true; back.onClick = rec('click');"
           "addEventHandler('key', back, function (phase, key, pass) {"
           "  log.push('h' + phase + pass + ':' + key);"
           "  if (pass == 0 && phase == 0 && paused) { paused = false; return true; }"
           "  return false; });");
    h.Step();
    ASSERT_EQ(page, Env()->GetTopPage());
    ASSERT_EQ(0, Env()->FocusItem(back));
    const int kSelect = -5;
    Env()->OnKeyDown(kSelect, 0);
    Env()->OnKeyRepeat(kSelect, 0);
    Env()->OnKeyUp(kSelect, 0);
    EXPECT_EQ("\"h00:-5 h20:-5 h10:-5\"", Log()) << "no click, no second sweep";
    Clear();
    Env()->OnKeyDown(kSelect, 0); // not paused: the page takes it
    Env()->OnKeyUp(kSelect, 0);
    EXPECT_EQ("\"h00:-5 h10:-5 click:\"", Log());
    Clear();
    Env()->OnKeyDown(13, 0); // nobody takes it
    Env()->OnKeyUp(13, 0);
    EXPECT_EQ("\"h00:13 h01:13 h10:13 h11:13\"", Log());
}

// A page that comes on top while a key is down hears none of its repeats
// nor its release, whoever took the press: Enter pressed on one page's
// focused button does not press the focused button of a page opened over
// it, and Down's repeats do not move that page's focus. Its own presses
// reach it.
TEST_F(InputTest, APageThatCameOnTopWhileAKeyWasDownHearsNothingOfIt) {
    auto hover = [&](int y) {
        TestPage* page = new TestPage(h.env);
        page->mode = page->iPageMode = ZQXUIPage::MODE_HOVER;
        page->iAutoX = page->iAutoY = 0;
        page->SetSize(320, 240);
        page->SetPos(0, y);
        Add(root, page);
        return page;
    };
    TestPage* first = hover(0);
    ZQXUIDiv* under = Box("under", 0, 100, 50, 50, first);
    under->SetCanSelect(1);
    h.Step();
    ASSERT_EQ(first, Env()->GetTopPage());
    ASSERT_EQ(0, Env()->FocusItem(under));
    const int kSelect = -5, kDown = -2;
    Env()->OnKeyDown(kSelect, 0); // the page takes it (its focused button)
    Env()->OnKeyDown(13, 0);      // nobody takes it
    TestPage* second = hover(240);
    ZQXUIDiv* top = Box("top", 0, 10, 50, 50, second);
    ZQXUIDiv* below = Box("below", 0, 100, 50, 50, second);
    top->SetCanSelect(1);
    below->SetCanSelect(1);
    h.Eval("under.onClick = rec('under'); top.onClick = rec('top');");
    h.Step();
    ASSERT_EQ(second, Env()->GetTopPage());
    ASSERT_EQ(0, Env()->FocusItem(top));
    Env()->OnKeyRepeat(kSelect, 0);
    Env()->OnKeyUp(kSelect, 0);
    Env()->OnKeyUp(13, 0);
    EXPECT_EQ("\"\"", Log()) << "no button pressed";
    // Down went down on the first page, which did not move its focus
    // (nothing below "under"); its repeats reach the second page no more.
    Env()->OnKeyDown(kDown, 0);
    h.Eval("top.onClick = rec('top2');");
    TestPage* third = hover(240);
    ZQXUIDiv* upper = Box("upper", 0, 10, 50, 50, third);
    ZQXUIDiv* lower = Box("lower", 0, 100, 50, 50, third);
    upper->SetCanSelect(1);
    lower->SetCanSelect(1);
    h.Step();
    ASSERT_EQ(third, Env()->GetTopPage());
    ASSERT_EQ(0, Env()->FocusItem(upper));
    Env()->OnKeyRepeat(kDown, 0);
    Env()->OnKeyRepeat(kDown, 0);
    Env()->OnKeyUp(kDown, 0);
    EXPECT_EQ(upper, Env()->GetFocusItem()) << "the focus stays";
    Env()->OnKeyDown(kDown, 0);
    Env()->OnKeyUp(kDown, 0);
    EXPECT_EQ(lower, Env()->GetFocusItem()) << "a press made on the page moves it";
}

// A page that comes while a key is down hears nothing of it however close
// to the press it came: a press read only after the page came (its event
// waited while the page loaded) but whose key went down before reaches
// neither the page, its focused item nor the key handlers, and nor do its
// repeats and release. A key that went down after the page came reaches it;
// a press whose moment is not known (0) is taken as it comes.
TEST_F(InputTest, APressMadeJustBeforeThePageCameReachesNothingOfIt) {
    ZQXScopedClock clock(100000);
    TestPage* page = new TestPage(h.env);
    page->mode = page->iPageMode = ZQXUIPage::MODE_HOVER;
    page->iAutoX = page->iAutoY = 0;
    page->SetSize(320, 480);
    ZQXUIDiv* upper = Box("upper", 0, 10, 50, 50, page);
    ZQXUIDiv* lower = Box("lower", 0, 100, 50, 50, page);
    upper->SetCanSelect(1);
    lower->SetCanSelect(1);
    h.Eval("upper.onClick = rec('click');"
           "addEventHandler('key', upper, function (phase, key) { log.push('h' + phase + ':' + key); });");
    ZQXDate::SetFixedTime(100010);
    Add(root, page); // the page comes at 100010
    h.Step();
    ASSERT_EQ(page, Env()->GetTopPage());
    ASSERT_EQ(0, Env()->FocusItem(upper));
    const int kSelect = -5, kDown = -2;
    ZQXDate::SetFixedTime(100040);
    const uint32_t before[] = {100009, 99000};
    for (uint32_t at : before) {
        Env()->SetPressTime(at);
        Env()->OnKeyDown(kDown, 0);
        Env()->OnKeyRepeat(kDown, 0);
        Env()->OnKeyUp(kDown, 0);
        Env()->SetPressTime(at);
        Env()->OnKeyDown(kSelect, 0);
        Env()->OnKeyUp(kSelect, 0);
    }
    EXPECT_EQ("\"\"", Log()) << "nothing heard";
    EXPECT_EQ(upper, Env()->GetFocusItem()) << "the focus stays";
    Env()->SetPressTime(100010); // as the page came
    Env()->OnKeyDown(kSelect, 0);
    Env()->OnKeyUp(kSelect, 0);
    EXPECT_EQ("\"h0:-5 h1:-5 click:\"", Log());
    Clear();
    Env()->OnKeyDown(kDown, 0); // when, not known
    Env()->OnKeyUp(kDown, 0);
    EXPECT_EQ(lower, Env()->GetFocusItem());
}

TEST_F(InputTest, HandlerRemovingItselfOrOthersKeepsTheWalk) {
    Box("a", 0, 0, 5, 5);
    Box("b", 0, 0, 5, 5);
    Box("c", 0, 0, 5, 5);
    h.Eval("addEventHandler('key', a, rec('a'));"
           "addEventHandler('key', b, function(p, k, pass) { log.push('b' + pass);"
           "  removeEventHandler('key', b); removeEventHandler('key', c); return false; });"
           "addEventHandler('key', c, rec('c'));");
    h.Key(4, 1);
    h.Step();
    EXPECT_EQ("\"a:0,1,0,0 b0 a:0,1,1,0\"", Log());
}

TEST_F(InputTest, NestedDispatchOnTheSameListNeitherSkipsNorRepeats) {
    Box("a", 0, 0, 5, 5);
    Box("b", 0, 0, 5, 5);
    Box("c", 0, 0, 5, 5);
    // b dispatches a second key from inside its own call and, in the
    // nested walk, c removes a (already visited by the outer walk).
    h.Eval("addEventHandler('key', a, rec('a'));"
           "addEventHandler('key', b, function(p, k, pass) { log.push('b' + k + pass);"
           "  if (k == 1 && pass == 0) dispatchKey(2); return false; });"
           "addEventHandler('key', c, function(p, k, pass) { log.push('c' + k + pass);"
           "  if (k == 2 && pass == 0) removeEventHandler('key', a); return false; });");
    h.Key(4, 1);
    h.Step();
    EXPECT_EQ("\"a:0,1,0,0 b10 a:0,2,0,0 b20 c20 c21 b21 c10 c11 b11\"", Log());
}

TEST_F(InputTest, JoystickHandlersRunInOrderUntilOneTakesIt) {
    ZQXUIDiv* detached = Div();
    Expose("j1", detached);
    Box("j2", 0, 0, 5, 5);
    Box("j3", 0, 0, 5, 5);
    h.Eval("addEventHandler('joystick', j1, rec('1')); addEventHandler('joystick', j2, rec('2', true));"
           "addEventHandler('joystick', j3, rec('3'));");
    Env()->OnJoystick(4, 5, 6);
    EXPECT_EQ("\"1:4,5,6 2:4,5,6\"", Log());
    detached->Release();
}

TEST_F(InputTest, FreeAppDropsEveryHandler) {
    ZQXUIDiv* a = Box("a", 0, 0, 5, 5);
    ++a->iRefCount;
    h.Eval("addEventHandler('key', a, rec('a')); addEventHandler('joystick', a, rec('j'));");
    EXPECT_EQ(2, a->iHandlerCount);
    Env()->FreeApp();
    EXPECT_EQ(0, a->iHandlerCount);
    EXPECT_EQ(nullptr, Env()->iEvHandlers.iLists[ZQXEvHandlers::LIST_KEY].lpHead);
    a->Release();
}

} // namespace
