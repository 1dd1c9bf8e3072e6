// The engine's life: folders, configuration, building and freeing services,
// the script host seam and the generic answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFakes.h"
#include "TempDir.h"
#include "ZQXPlugin.h"
#include "ZQXSystem.h"

namespace fs = std::filesystem;

namespace {

// Drives the engine through start, restart, update and teardown, with a factory that logs each
// service call, and compares the log with the expected order. One service at a time is then left
// out to show that the engine copes with a null field. Other tests write configuration files
// before the start and read the resulting properties back through this helper, which turns an
// unset property into "(none)". The last ones cover the script host, which is built only on
// demand, and the fixed answers of an engine that was never started.
std::string Prop(ZQXEngine& engine, const char* name) {
    ZQXObject* value = engine.GetProperty(Text(name));
    return value ? Utf8(value->ToString()) : "(none)";
}

TEST(ZQXGenEngine, InitEngineBuildsEveryServiceInOrder) {
    TempDir dir;
    RecordingFactory factory;
    TestEngine engine(&factory);
    ASSERT_EQ(0, engine.Start(dir.Path()));

    const std::string base = dir.Path();
    // The order carries dependencies: the loader is given the hub (hub=yes) and the resource
    // library is given the loader (loader=yes), so each must exist before the next is built.
    // Moving a step up would hand a null to the service that needs it.
    std::vector<std::string> expected = {
        "make audio",
        "audio.reset 0,0,8000,200,16",
        "make recorder",
        "recorder.init 0,0,8000,8000,1",
        "make system",
        "make hub",
        "hub.new 3",
        "make loader",
        "loader.new hub=yes cache=" + base + "/cache res=" + base + "/res dod= widget=" + base + "/res/uwp",
        "loader.initcache",
        "make reslib",
        "reslib.new loader=yes",
        "make dwr",
        "make plugin",
        "make ui",
        "ui.new",
    };
    EXPECT_EQ(expected, factory.iLog.iCalls);

    EXPECT_EQ(1, engine.IsRunning());
    EXPECT_NE(nullptr, engine.GetAudioDevice());
    EXPECT_NE(nullptr, engine.GetAudioRecorder());
    EXPECT_NE(nullptr, engine.GetSystem());
    EXPECT_NE(nullptr, engine.GetHttpHub());
    EXPECT_NE(nullptr, engine.GetFileLoader());
    EXPECT_NE(nullptr, engine.GetResLib());
    EXPECT_NE(nullptr, engine.GetDWREngine());
    EXPECT_NE(nullptr, engine.GetPlugin());
    EXPECT_NE(nullptr, engine.GetUIEnv());

    EXPECT_TRUE(fs::is_directory(base + "/save"));
    EXPECT_TRUE(fs::is_directory(base + "/save/cookies"));
    EXPECT_FALSE(fs::exists(base + "/res/uwp")) << "the bundle is read, never written";
    EXPECT_EQ(base + "/save/cookies/x", Utf8(engine.GetDomainFilePath(Text("x"))));
    EXPECT_EQ(base + "/res/uwp", Utf8(engine.GetWidgetPath()));
    EXPECT_EQ(base, Utf8(engine.GetRootPath()));
    EXPECT_EQ(base + "/res", Utf8(engine.GetResPath()));
    EXPECT_EQ(base + "/save", Utf8(engine.GetSavePath()));
    EXPECT_EQ(base + "/cache", Utf8(engine.GetCachePath()));
    EXPECT_EQ(base + "/temp", Utf8(engine.GetTempPath()));
    EXPECT_EQ("", Utf8(engine.GetPluginPath()));
}

TEST(ZQXGenEngine, FreeEngineTearsDownInOrderAndKeepsProperties) {
    TempDir dir;
    dir.Write("config.xml", "<ZQX><Property kept=\"yes\"/></ZQX>");
    RecordingFactory factory;
    TestEngine engine(&factory);
    engine.Start(dir.Path());
    // Drops the entries logged while building, so the comparison below sees the teardown alone.
    factory.iLog.iCalls.clear();

    EXPECT_EQ(0, engine.FreeEngine());
    // Running requests are cancelled and the user interface is freed before the services beneath
    // it. The resource library, the loader and the hub then go in the reverse of their building
    // order, so none outlives what it was given. The Runtime jar, live since the start, is
    // released last.
    std::vector<std::string> expected = {
        "hub.cancel",        "audio.clear",   "ui.freeapp",    "ui.delete",
        "dwr.free",          "audio.free",    "recorder.free", "reslib.delete",
        "loader.closecache", "loader.delete", "hub.delete",    "domain.release Runtime",
    };
    EXPECT_EQ(expected, factory.iLog.iCalls);

    EXPECT_EQ(0, engine.IsRunning());
    EXPECT_EQ(nullptr, engine.GetAudioDevice());
    EXPECT_EQ(nullptr, engine.GetAudioRecorder());
    EXPECT_EQ(nullptr, engine.GetSystem());
    EXPECT_EQ(nullptr, engine.GetHttpHub());
    EXPECT_EQ(nullptr, engine.GetFileLoader());
    EXPECT_EQ(nullptr, engine.GetResLib());
    EXPECT_EQ(nullptr, engine.GetDWREngine());
    EXPECT_EQ(nullptr, engine.GetPlugin());
    EXPECT_EQ(nullptr, engine.GetUIEnv());
    EXPECT_EQ("yes", Prop(engine, "kept"));
    // The paths are kept as well as the properties, so both can still be read from a stopped
    // engine.
    EXPECT_EQ(dir.Path(), Utf8(engine.GetRootPath()));
}

TEST(ZQXGenEngine, InitEngineTwiceFreesTheFirstSetFirst) {
    TempDir dir;
    RecordingFactory factory;
    TestEngine engine(&factory);
    engine.Start(dir.Path());
    factory.iLog.iCalls.clear();

    engine.Start(dir.Path());
    const auto& calls = factory.iLog.iCalls;
    ASSERT_FALSE(calls.empty());
    // The second start must open with the teardown, whose first step is cancelling the hub's
    // requests.
    EXPECT_EQ("hub.cancel", calls.front());
    auto freed = std::find(calls.begin(), calls.end(), "hub.delete");
    auto made = std::find(calls.begin(), calls.end(), "hub.new 3");
    ASSERT_NE(calls.end(), freed);
    ASSERT_NE(calls.end(), made);
    // Compares positions in the log: the old hub must be deleted before the new one is made, so
    // two sets never exist side by side.
    EXPECT_LT(freed - calls.begin(), made - calls.begin());
    // One deletion and one creation since the log was cleared mean that the first interface was
    // freed and only the second is alive.
    EXPECT_EQ(1, factory.iLog.Count("ui.delete"));
    EXPECT_EQ(1, factory.iLog.Count("ui.new"));
    EXPECT_EQ(1, engine.IsRunning());
}

// A service that fails to build leaves a null field; no step of the engine
// may touch it, and every other service still runs.
TEST(ZQXGenEngine, EachMissingServiceIsSkipped) {
    const char* services[] = {"audio",  "recorder", "system", "hub", "loader",
                              "reslib", "dwr",      "plugin", "ui",  "domain"};
    for (const char* missing : services) {
        SCOPED_TRACE(missing);
        TempDir dir;
        RecordingFactory factory;
        // Makes the factory withhold this one service, so the engine is left with a null field for
        // it.
        factory.iMissing.insert(missing);
        {
            // The inner block destroys the engine before the log is counted. The set from the
            // first start is freed by FreeEngine and the set from the second by the destructor,
            // which gives the two deletions expected below.
            TestEngine engine(&factory);
            EXPECT_EQ(0, engine.Start(dir.Path()));
            engine.AddOSEvent(ZQXOSEVENT_KEYDOWN, 1, 0);
            EXPECT_EQ(0, engine.Update());
            // The event must reach the handler whichever service is absent, the user interface
            // included.
            EXPECT_EQ(1u, engine.iEvents.size());
            EXPECT_EQ(0, engine.ClearCache(Text("x")));
            EXPECT_EQ(0, engine.OptimizeCache(2));
            EXPECT_EQ(0, engine.FreeEngine());
            // A start after a free must work as well, so the gap is met in building, stepping and
            // freeing alike.
            EXPECT_EQ(0, engine.Start(dir.Path()));
        }
        // The services that were built were also stepped and freed.
        const std::string name = missing;
        if (name != "hub") {
            // Update ran once, in the first of the two lives, hence one step against two
            // deletions.
            EXPECT_EQ(1, factory.iLog.Count("hub.update"));
            EXPECT_EQ(2, factory.iLog.Count("hub.delete"));
        }
        if (name != "ui") {
            EXPECT_EQ(1, factory.iLog.Count("ui.update"));
            EXPECT_EQ(2, factory.iLog.Count("ui.delete"));
        }
        if (name != "loader") {
            EXPECT_EQ(2, factory.iLog.Count("loader.closecache"));
        }
    }
}

TEST(ZQXGenEngine, RunsWithNoServiceOfOtherSubsystems) {
    TempDir dir;
    TestEngine engine; // the default factory: system service and plug-ins only
    ASSERT_EQ(0, engine.Start(dir.Path()));
    EXPECT_NE(nullptr, engine.GetSystem());
    EXPECT_NE(nullptr, engine.GetPlugin());
    EXPECT_EQ(nullptr, engine.GetHttpHub());
    EXPECT_EQ(nullptr, engine.GetUIEnv());
    // This factory builds no domains, so GetDomain returns null; callers must check the pointer
    // before using it.
    EXPECT_EQ(nullptr, engine.GetDomain(Text("host")));
    engine.AddOSEvent(ZQXOSEVENT_PENDOWN, 0, 5);
    EXPECT_EQ(0, engine.Update());
    EXPECT_EQ(1u, engine.iEvents.size());
    // With no domain to clear or save, both calls count as done and return 0.
    EXPECT_EQ(0, engine.ClearDomainCookies(Text("host")));
    EXPECT_EQ(0, engine.SaveAllLiveDomain());
    // Returns 0 although there is no script host, so success here does not promise a context:
    // GetJSCX still gives null.
    EXPECT_EQ(0, engine.InitJSEngine(4194304));
    EXPECT_EQ(nullptr, engine.GetJSCX());
    EXPECT_EQ(nullptr, engine.GetJSGlobalObj());
    EXPECT_EQ(0, engine.FreeEngine());
}

struct ConfigCase {
    const char* name;
    const char* config;   // null: no file
    const char* configex; // null: no file
    const char* property;
    const char* expected; // "(none)" when unset
};

class ZQXGenEngineConfig : public testing::TestWithParam<ConfigCase> {};

TEST_P(ZQXGenEngineConfig, ReadsPropertyAttributes) {
    const ConfigCase& c = GetParam();
    TempDir dir;
    // A null text means that no file is written at all, which is a different case from a file that
    // holds nothing usable.
    if (c.config) dir.Write("config.xml", c.config);
    if (c.configex) dir.Write("configex.xml", c.configex);
    TestEngine engine;
    engine.Start(dir.Path());
    EXPECT_EQ(c.expected, Prop(engine, c.property));
}

// The files are merged attribute by attribute, with configex.xml winning. With a=1 and b=2 in
// config.xml and a=9 in configex.xml, a reads 9 while b stays 2. A file that cannot be parsed adds
// nothing and leaves the other file's values alone, and a Property node counts only under a ZQX
// root.
INSTANTIATE_TEST_SUITE_P(
    Files, ZQXGenEngineConfig,
    testing::Values(ConfigCase{"OnlyInConfig", "<ZQX><Property a=\"1\" b=\"2\"/></ZQX>", nullptr, "b", "2"},
                    ConfigCase{"ConfigexWins", "<ZQX><Property a=\"1\"/></ZQX>",
                               "<ZQX><Property a=\"9\"/></ZQX>", "a", "9"},
                    ConfigCase{"ConfigKeptBesideConfigex", "<ZQX><Property a=\"1\" b=\"2\"/></ZQX>",
                               "<ZQX><Property a=\"9\"/></ZQX>", "b", "2"},
                    ConfigCase{"OnlyInConfigex", nullptr, "<ZQX><Property c=\"3\"/></ZQX>", "c", "3"},
                    ConfigCase{"MalformedConfigContributesNothing", "this is not xml <<<",
                               "<ZQX><Property c=\"3\"/></ZQX>", "c", "3"},
                    ConfigCase{"TruncatedConfigex", "<ZQX><Property a=\"1\"/></ZQX>", "<ZQX><Prop", "a", "1"},
                    ConfigCase{"NoPropertyNode", "<ZQX><Other a=\"1\"/></ZQX>", nullptr, "a", "(none)"},
                    ConfigCase{"PropertyElsewhereIgnored", "<Other><Property a=\"1\"/></Other>", nullptr, "a",
                               "(none)"},
                    ConfigCase{"NoFiles", nullptr, nullptr, "a", "(none)"}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

TEST(ZQXGenEngine, PropertiesSetLaterReplaceConfiguration) {
    TempDir dir;
    dir.Write("config.xml", "<ZQX><Property Version=\"0.1\"/></ZQX>");
    TestEngine engine;
    engine.Start(dir.Path());
    ZQXString* value = ZQXString::Create(ZQX_T("1.30.3688"));
    engine.SetProperty(Text("Version"), value);
    // Gives up the test's own reference; the read that follows relies on the engine having kept
    // one of its own.
    value->Release();
    EXPECT_EQ("1.30.3688", Prop(engine, "Version"));
    EXPECT_EQ("(none)", Prop(engine, "missing"));
}

TEST(ZQXGenEngine, DesktopFolderComesFromDktpath) {
    TempDir dir;
    dir.Write("config.xml", "<ZQX><Property dktpath=\"http://example.org/dkt\"/></ZQX>");
    RecordingFactory factory;
    TestEngine engine(&factory);
    engine.Start(dir.Path());
    auto made = factory.iLog.With("loader.new");
    ASSERT_EQ(1u, made.size());
    // The spaces on both sides pin the whole field, so a longer or cut-off path would not match.
    // Without the property this field is empty, as in the list of the first test.
    EXPECT_NE(std::string::npos, made[0].find(" dod=http://example.org/dkt "));
}

TEST(ZQXGenEngine, ScriptOperationsGoToTheScriptHost) {
    RecordingFactory factory;
    {
        TestEngine engine(&factory);
        EXPECT_EQ(nullptr, engine.GetJSCX()); // no host before the first runtime
        // The first call builds the host and its runtime; the engine has not been started, so
        // neither depends on the other services.
        EXPECT_EQ(0, engine.InitJSEngine(4194304));
        EXPECT_NE(nullptr, engine.GetJSCX());
        EXPECT_EQ(0, engine.InitJSEngine(1024));
        engine.OnScriptError(nullptr, "boom", nullptr);
        EXPECT_EQ(0, engine.FreeJSEngine());
    }
    // The host is made once and reused. The first "script.free" comes from the second
    // InitJSEngine, which drops the old runtime before making the 1024 one. The next comes from
    // FreeJSEngine, and the last comes with the deletion of the host when the engine is destroyed
    // at the end of the block.
    std::vector<std::string> expected = {"make script",      "script.init 4194304", "script.free",
                                         "script.init 1024", "script.error boom",   "script.free",
                                         "script.free",      "script.delete"};
    EXPECT_EQ(expected, factory.iLog.iCalls);
}

TEST(ZQXGenEngine, GenericAnswers) {
    TestEngine engine;
    // Starts with a known text to show that Evaluate leaves it alone: the 0 it returns does not
    // mean that a result was written.
    ZQXString result(ZQX_T("unchanged"));
    EXPECT_EQ(0, engine.Evaluate(Text("1+1"), result));
    EXPECT_EQ("unchanged", Utf8(result));
    ZQXIDClass id;
    id.dwLow = 7;
    int object = 0;
    EXPECT_EQ(-1, engine.RegisterInterface(id, &object));
    EXPECT_EQ(nullptr, engine.GetInterface(id));
    EXPECT_EQ(-1, engine.InitAd());
    EXPECT_EQ(-1, engine.ShowAd(1));
    EXPECT_EQ(-1, engine.HideAd());
    ZQXPostionInfo info;
    // A failed call must leave the caller's structure as it was, so the 42 has to survive.
    info.iTime = 42;
    EXPECT_EQ(-1, engine.GetPositionInfo(info));
    EXPECT_EQ(42, info.iTime);
    EXPECT_EQ(0, engine.IsRunning());
    // The qualified name skips virtual dispatch, so the engine's own default handler runs and not
    // an override in the test class.
    EXPECT_EQ(0, engine.ZQXGenEngine::HandleOSEvent(1, 2, 3));
}

} // namespace
