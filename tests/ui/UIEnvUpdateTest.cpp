/*
 * Follows the environment through its frame update and checks what an update does with timers,
 * rebuilds, releases, application switches and queued input. SpyEnv notes the steps it overrides
 * in one list while recording is on, and the fixture's Steps() hands that list over and empties
 * it. A typical test prepares the tree or script, turns recording on, runs h.Step() and compares
 * the text. The other tests look directly at history, screen size, item lifetime and the tree
 * lock, and InputEnv does the noting for pen and key events.
 */
#include "UIFixture.h"
#include "ZQXDate.h"

namespace {

// An environment that records the steps of its frame update.
class SpyEnv : public ZQXGenUIEnv {
public:
    std::vector<std::string> steps;
    using ZQXGenUIEnv::ZQXGenUIEnv;
    int CheckAndBuildQDList() override {
        // The base call comes first because only its result tells whether the list was rebuilt; a
        // frame with nothing to rebuild leaves no entry.
        const int r = ZQXGenUIEnv::CheckAndBuildQDList();
        if (r && recording) steps.push_back("rebuild");
        return r;
    }
    int LoadApp(const ZQXString& url, int a, int b, int o) override {
        if (recording) steps.push_back("load " + Utf8(url) + " " + std::to_string(b) + " " + std::to_string(o));
        return ZQXGenUIEnv::LoadApp(url, a, b, o);
    }
    // Off at first, so the application load during setup and a test's own preparations leave no
    // entries.
    bool recording = false;

protected:
    int RunTimers() override {
        if (recording) steps.push_back("timers");
        return ZQXGenUIEnv::RunTimers();
    }
    int UpdateAnimations() override {
        // Only noted, without the base call, so animations do no work in these tests. The 3D step
        // is handled the same way.
        if (recording) steps.push_back("animations");
        return 0;
    }
    int ReleaseAwaitingItems() override {
        // The count is taken before the base call, which works through the waiting items.
        if (recording) steps.push_back("releases " + std::to_string(iReleaseItems.Num()));
        return ZQXGenUIEnv::ReleaseAwaitingItems();
    }
    int Update3DResLib() override {
        if (recording) steps.push_back("3d");
        return 0;
    }
    int UpdateFadeImage() override {
        if (recording) steps.push_back("fades");
        return ZQXGenUIEnv::UpdateFadeImage();
    }
};

class UIEnvUpdate : public UIFixture {
protected:
    SpyEnv* spy = nullptr;
    void SetUp() override {
        UIHarness::Options o;
        o.makeEnv = [this](ZQXEngine* e) { return spy = new SpyEnv(e); };
        Begin(o);
    }
    std::string Steps() {
        std::string s;
        for (const std::string& x : spy->steps)
            s += (s.empty() ? "" : "|") + x;
        spy->steps.clear();
        return s;
    }
};

TEST_F(UIEnvUpdate, StepsRunInOrder) {
    Add(root, Item("a"));
    TestItem* gone = Add(root, Item("gone"));
    root->RemoveChild(gone);
    spy->recording = true;
    h.Step();
    // RemoveChild() only queued the item, hence "releases 1". The rebuild comes before the
    // releases, so the list no longer refers to the item when it goes.
    EXPECT_EQ("timers|animations|rebuild|releases 1|3d|fades", Steps());
    h.Step();
    EXPECT_EQ("timers|animations|releases 0|3d|fades", Steps());
    EXPECT_EQ(2, Env()->iFrameCount);
}

// A switch asked for from a timer is performed in the same update, after
// that update's timers, animations, rebuild and releases.
TEST_F(UIEnvUpdate, SwitchFromATimerLoadsInTheSameUpdate) {
    ZQXScopedClock clock(1000);
    // The delay comes first in this setTimeout. Its 10 are passed by advancing the scoped clock by
    // 11, and the closing "undefined" keeps the timer's own result out of the comparison.
    ASSERT_EQ("undefined", h.Eval("setTimeout(10, function() { switchApp('res://b.zml', 3, 2); }); undefined"));
    ZQXDate::AdvanceTime(11);
    spy->recording = true;
    h.Step();
    const std::string steps = Steps();
    // Compares only the start of the text, because the steps of the same update go on after the
    // load.
    EXPECT_EQ(0u, steps.find("timers|animations|rebuild|releases 0|load res://b.zml 3 2|")) << steps;
    EXPECT_EQ(0, Env()->sPendingURL.Len());
    EXPECT_EQ(2, h.app.GetOrientationMode());
}

TEST_F(UIEnvUpdate, TheLastSwitchOfAFrameWins) {
    h.Eval("switchApp('res://x.zml'); switchApp('res://y.zml', 'NaN')");
    spy->recording = true;
    h.Step();
    // The second call replaced the pending URL, and the text 'NaN' given as a number arrives as 0.
    EXPECT_NE(std::string::npos, Steps().find("load res://y.zml 0 0"));
}

TEST_F(UIEnvUpdate, HistoryKeepsOneEntryPerRepeatedLoad) {
    Env()->LoadApp(ZQXString("A"), 0, 0, 1);
    Env()->LoadApp(ZQXString("A"), 0, 0, 1);
    Env()->LoadApp(ZQXString("B"), 0, 0, 1);
    Env()->LoadApp(ZQXString("A"), 0, 0, 1);
    // Only a direct repeat is merged: after the fixture's entry, loading A, A, B, A leaves A, B,
    // A.
    ASSERT_EQ(4, Env()->iHistory.Num()); // the fixture's own first
    EXPECT_EQ("A", Utf8(Env()->iHistory[1]));
    EXPECT_EQ("B", Utf8(Env()->iHistory[2]));
    EXPECT_EQ("A", Utf8(Env()->iHistory[3]));
}

TEST_F(UIEnvUpdate, AppBackGoesToThePreviousApplicationThenExits) {
    // Removes the fixture's own entry so that A and B are the whole history. Going back from B
    // takes effect at the next frame, while going back with one entry or none asks for the exit at
    // once.
    Env()->iHistory.Free();
    Env()->LoadApp(ZQXString("A"), 0, 0, 1);
    Env()->LoadApp(ZQXString("B"), 0, 0, 1);
    h.Eval("appBack()");
    h.Step();
    ASSERT_EQ(1, Env()->iHistory.Num());
    EXPECT_EQ("A", Utf8(Env()->iHistory[0]));
    EXPECT_EQ(0, h.app.iExitRequested);
    h.Eval("appBack()");
    EXPECT_EQ(1, h.app.iExitRequested);
    h.app.iExitRequested = 0;
    Env()->iHistory.Free();
    Env()->AppBack();
    EXPECT_EQ(1, h.app.iExitRequested);
    // The comparison gives 0 when the script ran without an error; the call's own result is not
    // looked at.
    EXPECT_EQ(0, h.Eval("appExit()") == "<error>");
}

TEST_F(UIEnvUpdate, ScreenShowsTheSizeAtLoadTime) {
    EXPECT_EQ("320", h.Eval("Screen.w"));
    // Neither a new size nor a write from script changes what Screen shows; the next LoadApp()
    // takes over the new size.
    Env()->SetScreenSize(ZQXPoint(100, 200));
    EXPECT_EQ("480", h.Eval("Screen.h"));
    h.Eval("Screen.w = 5");
    EXPECT_EQ("320", h.Eval("Screen.w"));
    Env()->LoadApp(ZQXString("res://again.zml"), 0, 0, 1);
    EXPECT_EQ("100", h.Eval("Screen.w"));
}

TEST_F(UIEnvUpdate, CreateItemByTypeLowerCasesScriptNames) {
    EXPECT_EQ("true", h.Eval("createItemByType('DIV') instanceof Object"));
    EXPECT_EQ("null", h.Eval("createItemByType('nothing')"));
    // Names from native code are matched as given, so "DIV" finds nothing here, while the same
    // name from script is turned to lower case first.
    ZQXUIItem* native = Env()->CreateItemByType(ZQXString("DIV"));
    EXPECT_EQ(nullptr, native);
    ZQXUIItem* div = Env()->CreateItemByType(ZQXString("div"));
    ASSERT_NE(nullptr, div);
    EXPECT_EQ(1, div->IsDiv());
    EXPECT_EQ(1u, div->iClassID.dwLow);
    div->Release();
}

// An item made by script and never attached goes at the next update; one
// attached before it survives.
TEST_F(UIEnvUpdate, CreatedItemsLiveOnlyWhenAttached) {
    // Making the lost item selectable enters it in iClickItems, so the count going from 1 to 0
    // shows that a released item also leaves that list.
    h.Eval("var kept = createItemByType('div'); var lost = createItemByType('div');"
           "kept.setId('kept'); UIBody.appendChild(kept); lost.setSelectable(true);");
    EXPECT_EQ(1, Env()->iClickItems.Num());
    h.Step();
    EXPECT_EQ(0, Env()->iClickItems.Num());
    EXPECT_EQ("\"kept\"", h.Eval("UIBody.getFirstChild().getId()"));
    EXPECT_EQ("<error>", h.Eval("lost.getW()")); // freed: the script ends
    EXPECT_EQ("undefined", h.Eval("lost.getOpacity()"));
}

TEST_F(UIEnvUpdate, FreeAppDropsTheApplicationAndTheFonts) {
    Add(root, Item("a"));
    const int before = TestItem::alive;
    // Puts a font in the cache, so that the check for empty slots after FreeApp() has something to
    // prove.
    Env()->GetFont(0, 0, 12);
    const int cleared = h.resLib->clearScripts;
    Env()->FreeApp();
    EXPECT_EQ(before - 1, TestItem::alive);
    EXPECT_EQ(nullptr, Env()->GetRootPage());
    EXPECT_EQ(0, Env()->iQDList.Num());
    for (ZQXFont* f : Env()->lpFonts)
        EXPECT_EQ(nullptr, f);
    EXPECT_EQ(cleared + 1, h.resLib->clearScripts);
}

TEST_F(UIEnvUpdate, EveryApplicationHasTheFakeResource) {
    ASSERT_NE(nullptr, h.resLib->Find("fake://fake"));
    EXPECT_GE(h.resLib->Find("fake://fake")->locks, 1);
}

TEST_F(UIEnvUpdate, LockingTheTreeKeepsTheListClean) {
    EXPECT_EQ(0, Env()->LockUITree());
    // Cleared by hand, so that a 1 afterwards could only come from adding the item. Under the lock
    // it stays 0; after the unlock the same kind of change sets it again.
    Env()->iQDDirty = 0;
    Add(root, Item("x"));
    EXPECT_EQ(0, Env()->iQDDirty);
    EXPECT_EQ(1, Env()->UnlockUITree());
    Add(root, Item("y"));
    EXPECT_EQ(1, Env()->iQDDirty);
}

} // namespace

namespace {

// An environment that records the input the engine hands it.
class InputEnv : public ZQXGenUIEnv {
public:
    std::vector<std::string> input;
    using ZQXGenUIEnv::ZQXGenUIEnv;
    int OnMouseDown(int p, int x, int y, int f) override { return Note("down", p, x, y, f); }
    int OnMouseMove(int p, int x, int y, int f) override { return Note("move", p, x, y, f); }
    int OnMouseUp(int p, int x, int y, int f) override { return Note("up", p, x, y, f); }
    int OnKeyDown(int k, int f) override { return Note("key down", k, f); }
    int OnKeyRepeat(int k, int f) override { return Note("key repeat", k, f); }
    int OnKeyUp(int k, int f) override { return Note("key up", k, f); }

private:
    // Joins the name and its numbers with spaces, so a pen call with 0, 10, 20, 1 becomes "down 0
    // 10 20 1". The loop needs at least one number, all of them int.
    template <class... A> int Note(const char* what, A... a) {
        std::string s = what;
        for (int v : {a...})
            s += " " + std::to_string(v);
        input.push_back(s);
        return 0;
    }
};

// Pen and key events queued on the engine reach the environment in order
// at the next frame.
TEST(UIHarnessInput, EventsGoThroughTheOSEventQueue) {
    UIHarness h;
    InputEnv* env = nullptr;
    UIHarness::Options o;
    o.makeEnv = [&env](ZQXEngine* e) { return env = new InputEnv(e); };
    ASSERT_EQ("", h.Start(o));
    h.LoadApp("res://x.zml");
    h.Pen(2, 10, 20);
    h.Pen(1, 11, 21);
    h.Pen(3, 12, 22);
    h.Key(4, -2);
    h.Key(6, -2);
    // Nothing may arrive before the frame runs: the events wait in the queue until h.Step(). In
    // the expected list, pen events 2, 1 and 3 come out as down, move and up, and key events 4 and
    // 6 as down and up.
    EXPECT_TRUE(env->input.empty());
    h.Step();
    EXPECT_EQ((std::vector<std::string>{"down 0 10 20 1", "move 0 11 21 1", "up 0 12 22 1", "key down -2 0",
                                        "key up -2 0"}),
              env->input);
}

} // namespace
