/*
 * Runs a real application object on temporary bundle and home folders, with a fake service factory
 * that writes what the engine asks for into a shared log. A test writes a fixture bundle, starts
 * the object, feeds it input, and then reads the log, the home folder or the engine's properties.
 * Input is only queued when it arrives, so a frame has to run through Update before its effect can
 * be checked. The later tests evaluate script in the engine's own runtime to see callbacks, and
 * answer dialogs from a prepared list.
 */
#include "ShellFakes.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>
#include <jsapi.h>
#include <unistd.h>

#include "Dialogios.h"
#include "PlatformDialogs.h"
#include "ZQXEngineiPhone.h"
#include "ZQXJSConvert.h"
#include "ZQXString.h"

namespace {

class ZQXAppiPhoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQXAppiPhone::SetServiceFactory(&factory);
        ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
    }
    // The application goes first, while the factory and log it uses still exist; the static
    // factory pointer is cleared before the fixture's member dies.
    void TearDown() override {
        Stop();
        ZQXAppiPhone::SetServiceFactory(nullptr);
    }
    // A fresh application object started on the fixture folders.
    void Start(int w = 320, int h = 480) {
        app.reset(new ZQXAppiPhone());
        app->Init();
        app->RunZML(Z(ZQXAppiPhone::kEntryURL), w, h);
    }
    // Can be called twice: after the reset the pointer is null and Free is skipped, so a test may
    // stop by itself before TearDown does.
    void Stop() {
        if (app) app->Free();
        app.reset();
    }
    // A property the engine does not have reads as "(none)", which keeps it apart from an empty
    // value.
    std::string Property(const char* name) {
        ZQXObject* value = app->Engine()->GetProperty(ZQXString(name));
        return value ? ZQXToUtf8(value->ToString()) : "(none)";
    }
    // Clears the log, runs exactly one frame and returns what it logged without the "ui." entries,
    // so each call sees only the input queued since the last frame.
    std::vector<std::string> Dispatched() {
        log.Clear();
        app->Update();
        std::vector<std::string> pens;
        for (const std::string& c : log.iCalls)
            if (c.compare(0, 3, "ui.") != 0) pens.push_back(c);
        return pens;
    }

    // The order matters: the factory holds a reference to the log, and members die in reverse, so
    // the application is destroyed before both, and the folders last.
    TempDir dir;
    ShellLog log;
    ShellTestFactory factory{log};
    std::unique_ptr<ZQXAppiPhone> app;
};

} // namespace

TEST_F(ZQXAppiPhoneTest, FirstStartCopiesTheBundleDataAndSecondStartDoesNot) {
    WriteFixtureBundle(dir, "7");
    // The home folder starts with three kinds of old file: a cache file the bundle lacks, a cookie
    // file the bundle also has, and a cookie file only the home has.
    MakeDirs(dir / "home/Documents/cache/05");
    MakeDirs(dir / "home/Documents/save/cookies");
    dir.Write("home/Documents/cache/05/old.dat", "stale");
    dir.Write("home/Documents/save/cookies/shop_example_com", "edited by hand");
    dir.Write("home/Documents/save/cookies/only_here", "kept");

    Start();
    // The marker is an empty file; its name alone carries the mark.
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/7.ver"), "");
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/7.ver"));
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/cache/00/entry.dat"), "from the bundle");
    EXPECT_FALSE(PlatformFileExists(dir / "home/Documents/cache/05/old.dat")); // replaced wholesale
    // Cookies are merged, unlike the cache: a file of the same name is overwritten, and one the
    // bundle lacks stays.
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/shop_example_com"), "bundle cookie");
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/sub/nested"), "nested cookie");
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/only_here"), "kept");
    // The configuration's first cookies are each handed over once, and are also saved together in
    // a file named after the domain with its dot turned into an underscore.
    EXPECT_EQ(log.Count("cookie example.com a=1|0|0"), 1);
    EXPECT_EQ(log.Count("cookie example.com b=two|0|0"), 1);
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/example_com"), "a=1\nb=two\n");
    Stop();

    // This edit shows whether the copy runs again: with 7.ver present it must survive the next
    // start.
    dir.Write("home/Documents/save/cookies/shop_example_com", "edited again");
    log.Clear();
    Start();
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/shop_example_com"), "edited again");
    EXPECT_EQ(log.Count("cookie example.com a=1|0|0"), 0);
    Stop();

    // A new mark copies once more; the old marker stays.
    WriteFixtureBundle(dir, "8");
    Start();
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/8.ver"));
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/7.ver"));
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/shop_example_com"), "bundle cookie");
}

TEST_F(ZQXAppiPhoneTest, MarkerNamesAndBundleWithoutCache) {
    struct Case {
        const char* mark;
        const char* marker;
    };
    // An empty mark and one that would lead out of the folder both fall back to the default name;
    // a plain "42" is used as it is.
    const Case cases[] = {{"", "3688.ver"}, {"../escape", "3688.ver"}, {"42", "42.ver"}};
    for (const Case& c : cases) {
        // Each case gets its own folders, so a marker left by the case before cannot satisfy the
        // check.
        TempDir fresh;
        ZQXBundleInfo::SetFolders(Z(fresh / "bundle"), Z(fresh / "home"));
        WriteFixtureBundle(fresh, c.mark, false);
        Start();
        EXPECT_TRUE(PlatformFileExists(fresh / ("home/Documents/" + std::string(c.marker)))) << c.mark;
        EXPECT_EQ(TempDir::Read(fresh / "home/Documents/save/cookies/shop_example_com"), "bundle cookie");
        Stop();
    }
    // The folders are static settings and still point into the last case's directory, which is
    // gone by now.
    ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
    // No config.xml at all: the default marker, no first cookies.
    MakeDirs(dir / "bundle");
    log.Clear();
    Start();
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/3688.ver"));
    EXPECT_EQ(log.Count("save example.com"), 0);
}

// A bundle folder that links back to itself (or out of the bundle) is not
// walked or copied: the first start ends and copies the real files.
TEST_F(ZQXAppiPhoneTest, FirstStartCopyDoesNotFollowLinks) {
    WriteFixtureBundle(dir, "7");
    // Following this link would lead from sub/loop back to cookies and so to sub/loop again,
    // without end.
    ASSERT_EQ(0,
              symlink((dir / "bundle/save/cookies").c_str(), (dir / "bundle/save/cookies/sub/loop").c_str()));
    // The other two links leave the bundle, one to a file and one to a folder, since the copy
    // meets the two in different ways.
    ASSERT_EQ(0, symlink("/etc/hostname", (dir / "bundle/save/cookies/host").c_str()));
    ASSERT_EQ(0, symlink("/etc", (dir / "bundle/cache/etc").c_str()));
    Start();
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/cache/00/entry.dat"), "from the bundle");
    EXPECT_FALSE(PlatformFileExists(dir / "home/Documents/cache/etc"));
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/save/cookies/sub/nested"), "nested cookie");
    EXPECT_FALSE(PlatformFileExists(dir / "home/Documents/save/cookies/sub/loop"));
    EXPECT_FALSE(PlatformFileExists(dir / "home/Documents/save/cookies/host"));
    // Skipped links do not count as a failed copy: the marker is still written.
    EXPECT_TRUE(PlatformFileExists(dir / "home/Documents/7.ver"));
}

// When the marker cannot be written the cache is kept, not replaced again
// at every start.
TEST_F(ZQXAppiPhoneTest, AMarkerThatCannotBeWrittenKeepsTheCache) {
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "home/Documents/cache/05");
    dir.Write("home/Documents/cache/05/kept.dat", "kept");
    // A folder that is not empty can neither be opened for writing nor removed by a plain delete,
    // so the marker fails whatever rights the test runs with.
    MakeDirs(dir / "home/Documents/7.ver.new/blocker"); // no file can be made at the passing name
    Start();
    EXPECT_EQ(TempDir::Read(dir / "home/Documents/cache/05/kept.dat"), "kept");
    EXPECT_FALSE(PlatformFileExists(dir / "home/Documents/7.ver"));
}

TEST_F(ZQXAppiPhoneTest, EnginePropertiesAndStartOrder) {
    WriteFixtureBundle(dir, "1");
    Start();
    EXPECT_EQ(Property("DeviceType"), "IPHONE");
    EXPECT_EQ(Property("Version"), "1.30.3688");
    EXPECT_EQ(Property("3DDriver"), "opengles");
    EXPECT_EQ(Property("DeviceSpeed"), "2");
    EXPECT_EQ(Property("EntryURL"), "dod://res/Trelk/ui_login.zml");
    EXPECT_EQ(Property("Identifier"), "org.zqx.test");
    EXPECT_EQ(Property("AppVersion"), "9.1");
    EXPECT_EQ(Property("dktmark"), "1"); // from the configuration
    EXPECT_EQ(Property("IMEI"), ZQXToUtf8(app->IMEI()));
    EXPECT_EQ(app->IMEI().Len(), 40);
    EXPECT_NE(Property("DeviceID"), "(none)");
    EXPECT_EQ(app->Engine()->BundleIdentifier(), ZQXString("org.zqx.test"));

    std::vector<std::string> ui;
    for (const std::string& c : log.iCalls)
        if (c.compare(0, 3, "ui.") == 0) ui.push_back(c);
    // The whole start order is compared, so an added or swapped call fails too. In the last entry
    // the slash binds tighter than the plus, so the path is joined before the prefix is added.
    const std::vector<std::string> expected = {"ui.new", "ui.pos 0,0", "ui.size 320,480",
                                               "ui.load dod://res/Trelk/ui_login.zml 1",
                                               "ui.ani " + dir / "bundle/res/res/assets/busy.png"};
    EXPECT_EQ(ui, expected);
    EXPECT_NE(app->Engine()->GetJSCX(), nullptr);
}

TEST_F(ZQXAppiPhoneTest, PenPackingInBothOrientations) {
    struct Case {
        int mode, x, y;
        bool packs;
        uint32_t p2;
    };
    // x goes in the low 16 bits and y in the high ones. Mode 1 keeps the point: 10,20 gives 10 +
    // 20 * 65536 = 1310730. Mode 2 turns it on the 480 backing: x becomes 480 - 20 = 460 and y
    // becomes 10. Each half is clamped to 0..65535, so 500 gives -20 and then 0, and 70000 cannot
    // spill into y. Modes 0 and 3 are refused.
    const Case cases[] = {
        {1, 10, 20, true, 10u + 20u * 65536u},
        {2, 10, 20, true, 460u + 10u * 65536u},
        {2, 0, 480, true, 0u},
        {2, 5, 500, true, 5u * 65536u}, // below the backing: clamped
        {1, -1, 7, true, 7u * 65536u},
        {1, 70000, 3, true, 65535u + 3u * 65536u},
        {1, 3, -2, true, 3u},
        {3, 10, 20, false, 0u},
        {0, 10, 20, false, 0u},
    };
    for (const Case& c : cases) {
        uint32_t p2 = 0;
        EXPECT_EQ(ZQXAppiPhone::PackPen(c.mode, 480, c.x, c.y, p2), c.packs)
            << c.mode << " " << c.x << "," << c.y;
        if (c.packs) {
            EXPECT_EQ(p2, c.p2) << c.mode << " " << c.x << "," << c.y;
        }
    }
}

TEST_F(ZQXAppiPhoneTest, PenEventsReachTheUIMergedAndTurned) {
    WriteFixtureBundle(dir, "1");
    ZQXAppiPhone idle;
    idle.OnPenDown(0, 1, 1); // no engine: nothing queued, nothing breaks
    Start();

    // The ten moves run from 10,20 to 19,29 and arrive as one, the last. The 3 given as first
    // argument does not reach the log, which shows 0.
    app->OnPenDown(3, 10, 20);
    for (int i = 0; i < 10; ++i)
        app->OnPenMove(3, 10 + i, 20 + i);
    app->OnPenUp(3, 19, 29);
    EXPECT_EQ(Dispatched(), (std::vector<std::string>{"down 0 10,20 1", "move 0 19,29 1", "up 0 19,29 1"}));

    // Only neighbouring moves merge: the pen down between these two keeps them apart and in order.
    app->OnPenMove(0, 1, 1);
    app->OnPenDown(0, 2, 2);
    app->OnPenMove(0, 3, 3);
    EXPECT_EQ(Dispatched(), (std::vector<std::string>{"move 0 1,1 1", "down 0 2,2 1", "move 0 3,3 1"}));

    app->OnKey(4, 37);
    app->OnKey(6, 37);
    EXPECT_EQ(Dispatched(), (std::vector<std::string>{"keydown 37 0", "keyup 37 0"}));

    log.Clear();
    // Mode 0 also answers 0 but changes nothing: the mode stays 1, and the log below holds only
    // the resize made by mode 2.
    EXPECT_EQ(app->SetOrientationMode(0), 0);
    EXPECT_EQ(app->GetOrientationMode(), 1);
    EXPECT_EQ(app->SetOrientationMode(2), 0);
    EXPECT_EQ(app->GetOrientationMode(), 2);
    EXPECT_EQ(log.iCalls, (std::vector<std::string>{"ui.size 480,320"}));
    // After the turn the same point packs as in mode 2: 480 - 20 = 460 for x, and the old x, 10,
    // for y.
    app->OnPenDown(0, 10, 20);
    EXPECT_EQ(Dispatched(), (std::vector<std::string>{"down 0 460,10 1"}));
}

TEST_F(ZQXAppiPhoneTest, RestartFreesTheUIEnvironmentOnceAndFreeLetsInitStartAgain) {
    WriteFixtureBundle(dir, "1");
    Start();
    // A second page without Free replaces the UI environment: the first is deleted and a second
    // made. The log is not cleared in this test, so the counts add up to its end.
    app->RunZML(Z("res://second.zml"), 320, 480);
    EXPECT_EQ(log.Count("ui.delete"), 1);
    EXPECT_EQ(log.Count("ui.new"), 2);
    app->Free();
    EXPECT_EQ(log.Count("ui.delete"), 2);
    EXPECT_EQ(app->Engine(), nullptr);
    EXPECT_EQ(Dialogios::Instance(), nullptr);
    app->Init();
    EXPECT_NE(Dialogios::Instance(), nullptr);
    app->RunZML(Z("res://third.zml"), 320, 480);
    EXPECT_EQ(log.Count("ui.new"), 3);
}

TEST_F(ZQXAppiPhoneTest, MessageTextsAndPlatformConstants) {
    ZQXAppiPhone a;
    EXPECT_EQ(a.GetString(9), ZQXString("Network error."));
    EXPECT_EQ(a.GetString(14), ZQXString("Server return wrong status code: %d!"));
    // Texts exist for ids 0 to 17; 18 is the first id past them and gives an empty string, as does
    // one far beyond.
    EXPECT_EQ(a.GetString(18), ZQXString());
    EXPECT_EQ(a.GetString(1000), ZQXString());
    ZQXString privilege = a.GetString(0);
    EXPECT_EQ(privilege.IndexOf(ZQX_T("\"%s\"")), 2);
    // The search starts at 3, just past the first placeholder's opening quote, so it can only find
    // a second one.
    EXPECT_GT(privilege.IndexOf(ZQX_T("\"%s\""), 3), 3);
    for (unsigned long id = 0; id < 18; ++id)
        EXPECT_GT(a.GetString(id).Len(), 0) << id;
    EXPECT_EQ(a.GetWindow(), nullptr);
    // The input method works here (ZQXAppiPhoneIMTest); with no edit open
    // these change nothing.
    EXPECT_EQ(a.StopIM(nullptr), 0);
    EXPECT_EQ(a.SetTextIM(nullptr, ZQXString()), 0);
    EXPECT_FALSE(a.iIMHook.EditOpen());
    EXPECT_EQ(a.Progress(ZQXString(), 5), 0);
    EXPECT_EQ(a.SendSMS(ZQXString(), ZQXString()), 0);
    EXPECT_EQ(a.ExitRequested(), 0);
    a.ExitAfterError();
    EXPECT_EQ(a.ExitRequested(), 2);
    // The later request wins: a plain exit replaces the 2 left by the exit after an error.
    a.Exit();
    EXPECT_EQ(a.ExitRequested(), 1);
}

namespace {

// Evaluates text in the engine's runtime; returns the global "name".
JS::Value Global(JSContext* cx, const char* text, const char* name) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::CompileOptions options(cx);
    JS::SourceText<mozilla::Utf8Unit> source;
    // The source only borrows the text, which must therefore stay in place until the evaluation is
    // over.
    EXPECT_TRUE(source.init(cx, text, std::strlen(text), JS::SourceOwnership::Borrowed));
    JS::RootedValue ignored(cx);
    EXPECT_TRUE(JS::Evaluate(cx, options, source, &ignored));
    JS::RootedValue value(cx);
    EXPECT_TRUE(JS_GetProperty(cx, global, name, &value));
    // The value leaves here without a root, so a caller must root it before anything that can
    // start a collection.
    return value;
}

// Joins the script's calls array into one string: the entries "1:typed" and "0:" read
// "1:typed;0:".
std::string Calls(JSContext* cx) {
    JS::Value v = Global(cx, "var joined = calls.join(';');", "joined");
    ZQXString out;
    JS::RootedValue rooted(cx, v);
    zqxJSVAL2String(cx, rooted, out);
    return ZQXToUtf8(out);
}

} // namespace

TEST_F(ZQXAppiPhoneTest, InputBoxCompletionCallsTheCallbackOnce) {
    WriteFixtureBundle(dir, "1");
    Start();
    JSContext* cx = app->Engine()->GetJSCX();
    ASSERT_NE(cx, nullptr);
    {
        // Stack roots end before the runtime goes.
        JS::RootedValue cb(
            cx,
            Global(cx, "var calls = []; function cb(code, text) { calls.push(code + ':' + text); }", "cb"));
        JS::RootedValue other(cx,
                              Global(cx, "function other(code) { calls.push('other' + code); }", "other"));
        // The callback travels as the raw bits of its JS value, which takes a 64-bit long; the
        // root above keeps the function alive meanwhile.
        const long cbBits = static_cast<long>(cb.get().asRawBits());
        const ZQXString t("initial"), b1("OK"), b2("Cancel");

        app->Async_LineInput(t, b1, b2, cbBits, nullptr);
        // Stands in for the user's answer: the text and the first number are what the callback
        // receives, in the next frame.
        app->iAsyncBox.Write(ZQXString("typed"), 1, 1); // the first button
        app->Update();
        app->Update(); // consumed once
        EXPECT_EQ(Calls(cx), "1:typed");

        app->Async_MemoInput(t, b1, b2, cbBits, nullptr);
        app->iAsyncBox.Write(ZQXString(), 0, 1); // the second button
        app->Update();
        EXPECT_EQ(Calls(cx), "1:typed;0:");

        // Dismissed: no call, and a later box whose callback is no function
        // does not call the dismissed box's callback.
        app->Async_LineInput(t, b1, b2, static_cast<long>(other.get().asRawBits()), nullptr);
        app->DismissAsyncBox();
        app->Update();
        // The number 5 is a valid JS value but cannot be called. Its answer is still consumed, so
        // the box is not done any more and the calls stay as they were.
        app->Async_LineInput(t, b1, b2, static_cast<long>(JS::Int32Value(5).asRawBits()), nullptr);
        app->iAsyncBox.Write(ZQXString("x"), 1, 1);
        app->Update();
        EXPECT_FALSE(app->iAsyncBox.Done());
        EXPECT_EQ(Calls(cx), "1:typed;0:");

        // A box still waiting when the application goes: its roots go first.
        app->Async_LineInput(t, b1, b2, cbBits, nullptr);
    }
    Stop();
}

namespace {

// Answers every dialog from a list, shown from the calling thread.
class ListAnswers : public PlatformDialogs {
public:
    std::vector<PlatformDialogAnswer> iAnswers;
    std::vector<PlatformDialogRequest> iShown;
    PlatformDialogAnswer Show(const PlatformDialogRequest& request) override {
        // Recorded before the answer is picked, so the first request makes the size 1 and takes
        // answer 0; requests past the end get a default answer.
        iShown.push_back(request);
        if (iShown.size() > iAnswers.size()) return PlatformDialogAnswer();
        return iAnswers[iShown.size() - 1];
    }
};

PlatformDialogAnswer Button(int button, const std::string& text = "") {
    PlatformDialogAnswer a;
    a.button = button;
    a.text = text;
    return a;
}

} // namespace

TEST_F(ZQXAppiPhoneTest, DialogEntryPoints) {
    WriteFixtureBundle(dir, "1");
    Start();
    ListAnswers answers;
    // One answer for each dialog, in the order of the calls below; a dialog too many or too few
    // would shift all the later ones.
    answers.iAnswers = {Button(1),
                        Button(0),
                        Button(1, ""),
                        Button(1, "pw"),
                        Button(1, "typed"),
                        Button(0, "no"),
                        Button(1, dir / "missing.png")};
    // The presenter is a pointer to a local object, so it is taken back at the end of the test.
    Dialogios::SetPresenter(nullptr, &answers);

    EXPECT_EQ(app->Prompt(ZQXString("sure?")), 1);
    app->Alert(ZQXString("note"));
    ZQXString password("before");
    EXPECT_EQ(app->GetPassword(ZQXString("Password"), 0, password), 0); // empty: refused
    EXPECT_EQ(password, ZQXString("before"));
    EXPECT_EQ(app->GetPassword(ZQXString("Password"), 0, password), 1);
    EXPECT_EQ(password, ZQXString("pw"));
    ZQXString text("start");
    EXPECT_EQ(app->GetText(ZQXString("Name"), 0, 0, text), 1);
    EXPECT_EQ(text, ZQXString("typed"));
    // Button 0 refuses: the answer's text "no" is dropped and the earlier "typed" stays.
    EXPECT_EQ(app->GetText(ZQXString("Name"), 0, 0, text), 0);
    EXPECT_EQ(text, ZQXString("typed"));
    // Answers 0 without showing a dialog, which is why it has no entry in the list.
    EXPECT_EQ(app->TakePhoto(Z(dir / "cam.jpg")), 0);
    ZQXString path;
    EXPECT_EQ(app->OpenFile(ZQXString("Pick"), ZQXStrings(), path), 0); // no picture at the answer's path
    std::string chosen = ZQXToUtf8(path);
    // Only the start of the name is fixed. The path is filled in even though the call answers 0,
    // and it ends in .jpg although the picked file was a .png.
    EXPECT_EQ(
        chosen.compare(0, (dir / "home/Documents/temp/photo").size(), dir / "home/Documents/temp/photo"), 0)
        << chosen;
    EXPECT_EQ(chosen.substr(chosen.size() - 4), ".jpg");

    // Stops the test on a wrong count, as the lines below index into the list.
    ASSERT_EQ(answers.iShown.size(), 7u);
    EXPECT_EQ(answers.iShown[0].title, "Skerrow 3D");
    // The place in this list is the button number: OK is 1 here, which is what Prompt returned,
    // while the alert's only button is 0.
    EXPECT_EQ(answers.iShown[0].buttons, (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(answers.iShown[1].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(answers.iShown[2].password);
    // The text the caller passes in is offered as the default.
    EXPECT_EQ(answers.iShown[4].defaultText, "start");
    Dialogios::SetPresenter(nullptr, nullptr);
}
