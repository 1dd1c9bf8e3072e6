/*
 * Drives the iPhone engine in-process against recording fakes and compares the calls they log, in
 * order. The fixture's factory and the extras write to one ShellLog, which is what lets a test see
 * the order of purchases, social and UI work within a frame. Calls take effect at different
 * moments: queued input waits for the next Update, ad calls wait for the main thread's queue, and
 * a directly handled event arrives at once. The last test leaves the fixture aside and checks how
 * the real service factory picks the sound output.
 */
#include "ShellFakes.h"

#include <jsapi.h>

#include "GameGLView.h"
#include "ZQXAudioDeviceiPhone.h"
#include "ZQXShellOptions.h"
#include "ZQXShellServiceFactory.h"
#include "ZQXEngineiPhone.h"
#include "ZQXMainThread.h"

namespace {

// MakeExtras is a plain function that is handed only the engine, so the extras find the running
// test's log through this pointer. It is set for the length of one test.
ShellLog* gExtrasLog = nullptr;

// The store and tilt services as the platform engine sees them.
class RecordingExtras : public ZQXEngineiPhoneExtras {
public:
    // A null global is logged under another name, so a count of "extras.globals" also proves that
    // the object was there.
    void DefineGlobals(JSContext*, JS::HandleObject global) override {
        gExtrasLog->Add(global ? "extras.globals" : "extras.globals without global");
    }
    void DeliverPurchases(JSContext*, JS::HandleValue callback, JS::HandleObject) override {
        gExtrasLog->Add(callback.isObject() ? "extras.deliver" : "extras.deliver without callback");
    }
    void DropBindings() override { gExtrasLog->Add("extras.drop"); }
};

ZQXEngineiPhoneExtras* MakeExtras(ZQXEngineiPhone*) {
    return new RecordingExtras();
}

class ZQXEngineiPhoneTest : public ::testing::Test {
protected:
    // The maker, the log and the bundle folders are in place before the engine is built.
    // InitEngine is left to the tests, so one can look at an engine that is not running yet.
    void SetUp() override {
        gExtrasLog = &log;
        ZQXEngineiPhone::SetExtrasMaker(&MakeExtras);
        factory.iWithSocial = true;
        WriteFixtureBundle(dir, "1");
        ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
        engine.reset(new ZQXEngineiPhone(app, &factory));
    }
    // Runs for tests that never called Init or InitJSEngine too, so both frees must cope with
    // that. The log pointer goes last because freeing the runtime can still log "extras.drop".
    void TearDown() override {
        engine->FreeEngine();
        engine->FreeJSEngine();
        engine.reset();
        ZQXEngineiPhone::SetExtrasMaker(nullptr);
        gExtrasLog = nullptr;
    }
    void Init() {
        engine->InitEngine(Z(dir / "bundle"), Z(dir / "bundle/res"), Z(dir / "home/save"),
                           Z(dir / "home/cache"), Z(dir / "home/temp"), ZQXString());
    }
    // Clears the log first, so the result holds the calls of this one Update and nothing from the
    // setup.
    std::vector<std::string> Frame() {
        log.Clear();
        engine->Update();
        return log.iCalls;
    }

    TempDir dir;
    // Declared before the factory, which refers to it, and before the engine, so it outlives both.
    ShellLog log;
    ShellTestFactory factory{log};
    ZQXAppiPhone app;
    std::unique_ptr<ZQXEngineiPhone> engine;
};

} // namespace

TEST_F(ZQXEngineiPhoneTest, FrameRunsPurchasesAndSocialBeforeTheGenericFrame) {
    EXPECT_EQ(engine->GetApp(), &app);
    EXPECT_EQ(engine->BundleIdentifier(), ZQXString("org.zqx.test"));
    EXPECT_EQ(Frame(), std::vector<std::string>{}); // not running: nothing is touched

    Init();
    engine->InitJSEngine(4194304);
    EXPECT_EQ(log.Count("extras.globals"), 1);
    EXPECT_EQ(log.Count("social.init"), 1);
    EXPECT_TRUE(PlatformFileExists(dir / "home/save/security"));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"social.update", "ui.update"}));

    {
        // Stack roots end before the runtime goes.
        JSContext* cx = engine->GetJSCX();
        ASSERT_NE(cx, nullptr);
        JS::RootedObject global(cx, engine->GetJSGlobalObj());
        JS::RootedValue callback(cx, JS::ObjectValue(*global)); // any object stands for the function here
        engine->SetPurchaseCallback(cx, callback, nullptr);
        EXPECT_TRUE(engine->HasPurchaseCallback());
        EXPECT_EQ(Frame(), (std::vector<std::string>{"extras.deliver", "social.update", "ui.update"}));
    }

    // The callback belongs to the runtime: it goes with it, and the next
    // runtime gets the platform globals again.
    log.Clear();
    // The log was cleared just above and is not cleared again before the next runtime is made, so
    // the counts of 1 below cover exactly one drop and one new set of globals.
    engine->FreeJSEngine();
    EXPECT_FALSE(engine->HasPurchaseCallback());
    EXPECT_EQ(log.Count("extras.drop"), 1);
    engine->InitJSEngine(4194304);
    EXPECT_EQ(log.Count("extras.globals"), 1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"social.update", "ui.update"}));

    {
        JSContext* cx = engine->GetJSCX();
        JS::RootedValue none(cx, JS::UndefinedValue());
        // Undefined does not count as a callback.
        engine->SetPurchaseCallback(cx, none, nullptr);
        EXPECT_FALSE(engine->HasPurchaseCallback());
    }
}

TEST_F(ZQXEngineiPhoneTest, EventsMergeAtTheTailAndReachTheUI) {
    Init();
    // Ten moves in a row: one move with the last position.
    for (int i = 0; i < 10; ++i)
        engine->AddOSEvent(1, 0, uint32_t(i) | (uint32_t(i) << 16));
    engine->AddOSEvent(2, 0, 5u | (20u << 16));
    // Same kind as the ten moves, but the pen-down now sits at the tail, so it stays an event of
    // its own.
    engine->AddOSEvent(1, 0, 6u | (21u << 16));
    engine->AddOSEvent(3, 0, 6u | (21u << 16));
    engine->AddOSEvent(7, 0, 0); // queued and ignored
    engine->AddOSEvent(5, 40, 0);
    std::vector<std::string> pens;
    for (const std::string& c : Frame())
        if (c.compare(0, 3, "ui.") != 0 && c.compare(0, 7, "social.") != 0) pens.push_back(c);
    // The low 16 bits are x and the high 16 bits y: 5u | (20u << 16) arrives as 5,20. The ten
    // moves leave only the last, 9,9.
    EXPECT_EQ(pens, (std::vector<std::string>{"move 0 9,9 1", "down 0 5,20 1", "move 0 6,21 1", "up 0 6,21 1",
                                              "keyrepeat 40 0"}));
    EXPECT_EQ(engine->HandleOSEvent(4, 13, 0), 0);
    EXPECT_EQ(log.iCalls.back(), "keydown 13 0");
}

TEST_F(ZQXEngineiPhoneTest, AdCallsGoToTheControllerOnTheMainThread) {
    // The queue is shared by the whole process; leftovers from another test would upset the counts
    // below.
    ZQXMainThread::Static()->Discard();
    EXPECT_EQ(engine->ShowAd(1), 0); // no controller: nothing happens
    EXPECT_EQ(ZQXMainThread::Static()->RunPending(0), 0);

    GameGLView controller;
    controller.viewDidLoad();
    EXPECT_EQ(engine->InitAd(), 0);
    EXPECT_EQ(engine->ShowAd(1), 0);
    EXPECT_EQ(controller.iADPos, -1); // not yet: it runs on the main thread
    // One task each from InitAd and ShowAd.
    EXPECT_EQ(ZQXMainThread::Static()->RunPending(0), 2);
    EXPECT_EQ(controller.iADPos, 1);
    EXPECT_EQ(engine->HideAd(), 0);
    ZQXMainThread::Static()->RunPending(0);
    EXPECT_EQ(controller.iADPos, -1);
}

TEST(ZQXShellServiceFactory, SoundDeviceFollowsTheCommandLine) {
    TempDir dir;
    ZQXShellServiceFactory factory;
    ZQXAppiPhone app;
    ZQXShellOptions options;
    options.audio = "wav:" + dir / "out.wav";
    ZQXShellOptions::SetActive(&options);
    {
        ZQXEngineiPhone engine(app, &factory);
        engine.InitEngine(Z(dir.Path()), Z(dir / "res"), Z(dir / "save"), Z(dir / "cache"), Z(dir / "temp"),
                          ZQXString());
        // The cast is unchecked and relies on the factory making this type; the null test only
        // catches a device that is absent.
        auto* device = static_cast<ZQXAudioDeviceiPhone*>(engine.GetAudioDevice());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->sOutput, Z("wav:" + dir / "out.wav"));
        EXPECT_NE(engine.GetAudioRecorder(), nullptr);
        engine.FreeEngine();
        engine.FreeJSEngine();
    }
    // With no active options the second engine must fall back to "none".
    ZQXShellOptions::SetActive(nullptr);
    {
        ZQXEngineiPhone engine(app, &factory);
        engine.InitEngine(Z(dir.Path()), Z(dir / "res"), Z(dir / "save"), Z(dir / "cache"), Z(dir / "temp"),
                          ZQXString());
        auto* device = static_cast<ZQXAudioDeviceiPhone*>(engine.GetAudioDevice());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->sOutput, ZQXString("none"));
        engine.FreeEngine();
        engine.FreeJSEngine();
    }
}
