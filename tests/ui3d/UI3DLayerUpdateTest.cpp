// The 3D layer's life and its per-frame update: simulation steps under the
// test clock, the update list, pausing, timers and teardown.
#include <chrono>
#include <thread>

#include "Layer3DFixture.h"
#include "ZQX3DNode.h"
#include "ZQX3DResLib.h"
#include "ZQX3DSparkSys.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXDate.h"

namespace {

// Drives a layer's Update under a clock the tests control and checks how many steps run, in what
// order they reach the game and the update list, and when timers fire. The fixture owns one layer
// for each test; Apply sets its timing fields, and the frame count and last step time show what an
// update did. Later tests free or release the layer early to check what is detached, then turn to
// the UI environment that creates layers and steps them through engine frames.
const int64_t kT0 = 1000000;

class UI3DLayerUpdate : public Layer3DFixture {
protected:
    // Owned by the test, not by a page. A test that releases it early must set it to null, or
    // TearDown releases it a second time.
    ZQXUI3DLayer* layer = nullptr;

    void SetUp() override {
        Layer3DFixture::SetUp();
        Start();
        layer = NewLayer();
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        if (layer) layer->Release();
        Layer3DFixture::TearDown();
    }
};

// Timing fields, the lag before the measured update, and the steps it runs.
struct StepCase {
    const char* name;
    const char* desc;
    int64_t lag;        // ms since the primed step (-1: no priming update)
    int steps;          // steps of the measured update
    int64_t carried;    // now - last step time afterwards
};

// A timed step runs only while the lag exceeds the step length. With 20 ms, a lag of 41 falls to
// 21 and then to 1, giving two steps and 1 ms carried, while a lag of exactly 20 runs none and
// carries all 20. A lag of 1001 or a clock going back gives one step and leaves nothing carried.
const StepCase kSteps[] = {
    {"FirstUpdateTakesOneStep", "{frame_time:20, frame_min:50}", -1, 1, 0},
    {"FixedCountThree", "{frame_update:3}", 5, 3, 0},
    {"NegativeCountNeverSteps", "{frame_update:-1}", 100, 0, 0},
    {"LagEqualToStepRunsNone", "{frame_time:20}", 20, 0, 20},
    {"LagOf41RunsTwoAndCarriesOne", "{frame_time:20}", 41, 2, 1},
    {"LagAboveMaxIsDropped", "{frame_time:20}", 1001, 1, 0},
    {"NoStepLengthStepsOncePerUpdate", "{}", 7, 1, 0},
    {"NegativeStepLengthMeansNone", "{frame_time:-5}", 50, 1, 0},
    {"ClockGoingBackResets", "{frame_time:20}", -300, 1, 0},
};

class UI3DLayerSteps : public UI3DLayerUpdate, public ::testing::WithParamInterface<StepCase> {};

TEST_P(UI3DLayerSteps, FollowTheTimingFields) {
    const StepCase& c = GetParam();
    ZQXScopedClock clock(kT0);
    Apply(layer, c.desc);
    // Only exactly -1 skips the priming update; the row with a lag of -300 still primes and then
    // moves the clock back.
    if (c.lag != -1) {
        layer->Update(); // the first update steps once and sets the last step time
        ZQXDate::AdvanceTime(c.lag);
    }
    // Read after priming, so only the steps of the measured update are counted.
    const int before = layer->GetFrameCount();
    layer->Update();
    EXPECT_EQ(layer->GetFrameCount() - before, c.steps);
    EXPECT_EQ(ZQXDate::NowTime() - layer->iLastTime, c.carried);
}

INSTANTIATE_TEST_SUITE_P(Cases, UI3DLayerSteps, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

// Kept outside the function so that a test can set the starting time before installing the clock.
int64_t gTick = 0;
int64_t TickingClock() {
    return gTick += 5; // each reading 5 ms later
}

// The clock moves only when it is read, so the second update must keep reading it to get past the
// gap: 30 ms takes six readings of 5 ms.
TEST_F(UI3DLayerUpdate, LeastGapWaitsUntilItHasPassed) {
    Apply(layer, "{frame_min:30}");
    gTick = kT0;
    ZQXDate::SetClock(&TickingClock);
    layer->Update();
    const int64_t first = layer->iLastTime;
    layer->Update();
    // This clock was installed by hand, not through a scoped object, so it has to be put back
    // before the test ends.
    ZQXDate::RestoreClock();
    EXPECT_EQ(layer->GetFrameCount(), 2);
    // What ground marks flash by, through the render environment's view.
    EXPECT_EQ(static_cast<ZQX3DLayerHost*>(layer)->GetStepCount(), 2);
    EXPECT_GE(layer->iLastTime - first, 30);
}

// Finishing at all is half the check: a wait that ended only on the clock's say would hang here.
TEST_F(UI3DLayerUpdate, LeastGapUnderAFrozenClockWaitsNoLongerThanTheGap) {
    ZQXScopedClock clock(kT0);
    Apply(layer, "{frame_min:20}");
    layer->Update();
    layer->Update(); // the clock never moves: the wait still ends
    EXPECT_EQ(layer->GetFrameCount(), 2);
}

// Two steps in one update must each run the game and then the whole list, not the game twice and
// then the movers.
TEST_F(UI3DLayerUpdate, AStepRunsParticlesCameraGameThenTheUpdateList) {
    ZQXScopedClock clock(kT0);
    ZQXSGameEnv::SetMaker(&FakeGame::Make);
    Apply(layer, "{frame_update:2}");
    JS::RootedValue desc(CX());
    ASSERT_TRUE(h.Eval("({type:'SGame'})", &desc));
    JS::RootedObject d(CX(), &desc.toObject());
    layer->InitGame(d);
    FakeMover a("a"), b("b");
    a.Join(layer);
    b.Join(layer);
    // Drops what creating the game wrote to the trace, so only the steps remain.
    Trace().clear();
    layer->Update();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"game step", "a step", "b step", "game step", "a step", "b step"}));
    EXPECT_EQ(layer->GetFrameCount(), 2);
}

// With no timing fields set the update takes one step, so the trace is a single walk: b is removed
// before its turn and never steps, while late, added from the last link, still steps in the same
// walk.
TEST_F(UI3DLayerUpdate, TheUpdateListSurvivesRemovalsAndAdditionsDuringItsWalk) {
    ZQXScopedClock clock(kT0);
    FakeMover a("a"), b("b"), c("c"), late("late");
    a.Join(layer);
    b.Join(layer);
    c.Join(layer);
    a.onUpdate = [&] { b.Leave(); };      // the link the walk visits next
    c.onUpdate = [&] { late.Join(layer); }; // added while on the last link
    layer->Update();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a step", "c step", "late step"}));
}

// The movers are on the heap so that they can be deleted after the layer is gone.
TEST_F(UI3DLayerUpdate, FreeDetachesListedObjectsSoTheyNeverHandTheirLinksBack) {
    auto* a = new FakeMover("a");
    auto* b = new FakeMover("b");
    a->Join(layer);
    b->Join(layer);
    layer->Free();
    EXPECT_EQ(a->layer, nullptr);
    EXPECT_EQ(b->link, nullptr);
    EXPECT_EQ(layer->iUpdates.Num(), 0);
    layer->Release();
    layer = nullptr;
    delete a; // outlives the layer: skips RemoveUpdate (the sanitizer would see a stale link)
    delete b;
}

TEST_F(UI3DLayerUpdate, FreeStopsRunningSparksAndDetachesMoversThatOutliveTheLayer) {
    ZQX3DNode* node = ZQX3DNode::Create(layer->lp3DEnv);
    ZQX3DSparkStub* stub = layer->lpSparkSys->BindSpark(node, 0);
    ASSERT_NE(stub, nullptr);
    ZQX3DTMMover* mover = ZQX3DTMMover::Create(layer->lp3DEnv, 0);
    ASSERT_EQ(mover->SetUpdate(1, layer), 0);
    // One entry is the running spark, the other the mover.
    EXPECT_EQ(layer->iUpdates.Num(), 2);
    layer->Free();
    // The stub has to be checked before the layer's Release, which deletes it.
    EXPECT_EQ(stub->iRunning, 0);
    EXPECT_EQ(stub->lpUpdateLink, nullptr);
    EXPECT_EQ(mover->lpLayer, nullptr);
    EXPECT_EQ(layer->iUpdates.Num(), 0);
    layer->Release(); // deletes the spark system and its stubs
    layer = nullptr;
    EXPECT_EQ(mover->SetUpdate(0, nullptr), 0); // off already: no link handed back
    mover->Release();
    node->Release();
}

// Counting from the start, the timer is due at 50 and the pause lasts until 200, which moves it to
// 250. The update at 240 must not fire it; the one at 260 must.
TEST_F(UI3DLayerUpdate, APausedLayerNeitherStepsNorFiresItsTimersAndResumeShiftsThem) {
    ZQXScopedClock clock(kT0);
    JSObject* obj = layer->GetJSObject(1);
    ASSERT_EQ(EvalWith(obj, "var fired = 0; it.setTimeout(50, function () { fired++; }, null)"), "1");
    layer->Update();
    EXPECT_EQ(EvalWith(obj, "it.pause()"), "0");
    // Longer than the timer's 50 ms, so a timer that was not shifted would fire on the first
    // update after the resume.
    ZQXDate::AdvanceTime(200);
    layer->Update();
    EXPECT_EQ(layer->GetFrameCount(), 1);
    EXPECT_EQ(h.Eval("fired"), "0");
    EXPECT_EQ(EvalWith(obj, "[it.isPaused(), it.resume(), it.isPaused()]"), "[1, 0, 0]");
    ZQXDate::AdvanceTime(40); // due 50 ms after it was set, not counting the 200 ms paused
    layer->Update();
    EXPECT_EQ(h.Eval("fired"), "0");
    ZQXDate::AdvanceTime(20);
    layer->Update();
    EXPECT_EQ(h.Eval("fired"), "1");
}

// The count of 2 is reached on the second of three updates and fires once, so n ends at 1; had the
// cleared callback run, it would have added 100.
TEST_F(UI3DLayerUpdate, FrameoutsCountUpdatesEvenWithoutSteps) {
    ZQXScopedClock clock(kT0);
    Apply(layer, "{frame_update:-1}");
    JSObject* obj = layer->GetJSObject(1);
    EvalWith(obj, "var n = 0; var id = it.setFrameout(2, function () { n++; }, null);"
                  "var gone = it.setFrameout(1, function () { n += 100; }, null); it.clearTimeout(gone)");
    for (int i = 0; i < 3; ++i)
        layer->Update();
    EXPECT_EQ(h.Eval("n"), "1");
    EXPECT_EQ(layer->GetFrameCount(), 0);
}

// Nothing here calls Update directly: the steps come from engine frames. The test's own reference
// keeps the frame count readable after Free.
TEST_F(UI3DLayerUpdate, TheEngineStepsTheLayerFromCreationUntilFree) {
    const int before = layer->GetFrameCount();
    h.Step(2);
    EXPECT_EQ(layer->GetFrameCount() - before, 2);
    layer->Free();
    h.Step(2);
    EXPECT_EQ(layer->GetFrameCount() - before, 2);
}

// The type matches in either case, and the new world is made before the old one is freed. The last
// two descriptions make no world and leave the second one in place.
TEST_F(UI3DLayerUpdate, InitGameReplacesAndReleasesThePreviousWorld) {
    ZQXSGameEnv::SetMaker(&FakeGame::Make);
    JS::RootedValue v(CX());
    for (const char* desc : {"({type:'sgame'})", "({type:'SGAME'})", "({type:'other'})", "({})"}) {
        ASSERT_TRUE(h.Eval(desc, &v));
        JS::RootedObject d(CX(), &v.toObject());
        layer->InitGame(d);
    }
    EXPECT_EQ(Trace(), (std::vector<std::string>{"game made", "game made", "game freed"}));
    EXPECT_NE(layer->lpGame, nullptr);
    layer->FreeGame();
    EXPECT_EQ(layer->lpGame, nullptr);
}

// ---- The UI environment's 3D hooks ----

TEST_F(UI3DLayerUpdate, TheEnvironmentMakesBothKindsAndOneRenderEnvironmentPerApplication) {
    ZQX3DEnv* env3d = h.env->Get3DEnv();
    ASSERT_NE(env3d, nullptr);
    EXPECT_EQ(layer->lp3DEnv, env3d);
    EXPECT_EQ(h.env->Get3DEnv(), env3d);
    EXPECT_EQ(layer->InstanceOf(ZQXString("3DLayer")), 1);
    EXPECT_EQ(layer->InstanceOf(ZQXString("div")), 0);
    EXPECT_EQ(layer->InstanceOf(ZQXString("ZQXUIItem")), 0);
    ZQXUIItem* div = h.env->CreateItemByType(ZQXString("3ddiv"));
    ASSERT_NE(div, nullptr);
    EXPECT_TRUE(div->IsDiv());
    div->Release();
    EXPECT_EQ(h.env->CreateItemByType(ZQXString("3DLayer")), nullptr); // exact names only
    // The layer points at the render environment, so it is released before loading another
    // application deletes that environment.
    layer->Release();
    layer = nullptr;
    h.LoadApp("res://app/other.zml"); // FreeApp deleted the render environment
    // Reads the field directly, since Get3DEnv would make a new environment and hide that the old
    // one is gone.
    EXPECT_EQ(h.env->lp3DEnv, nullptr);
    EXPECT_NE(h.env->Get3DEnv(), nullptr);
}

TEST_F(UI3DLayerUpdate, ScriptsCreateLayersAndTheItemMethodsAcceptThem) {
    EXPECT_EQ(h.Eval("var l = createItemByType('3dlayer'); l.setW(40); UIBody.appendChild(l);"
                     "[typeof ZQX3DLayer, l.getW(), l.getFather() === UIBody, typeof l.getTPF()]"),
              "[\"object\", 40, true, \"number\"]");
}

TEST_F(UI3DLayerUpdate, TheEnvironmentStepsTheRenderLibraryEveryUpdate) {
    ZQX3DEnv* env3d = h.env->Get3DEnv();
    ZQXResStub* stub = env3d->lpResLib->LoadRes(ZQXString("res://missing.png"), nullptr, 0, 0, 0, 0);
    ASSERT_NE(stub, nullptr);
    // Takes a reference for the test, so the stub can still be read after the load has failed; the
    // Release at the end returns it.
    ++stub->iRefCount;
    // Engine frames step the UI environment, which steps the render library.
    for (int i = 0; i < 5000 && stub->iState < ZQXResStub::STATE_LOADED; ++i) {
        h.Step();
        // Lets real time pass between frames; 5000 rounds of at least 1 ms give the load five
        // seconds or more before the check below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(stub->iState, int(ZQXResStub::STATE_FAILED));
    stub->Release();
}

} // namespace
