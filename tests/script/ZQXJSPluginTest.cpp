/*
 * Runs the script's Plugin object against descriptions written to a test directory, checking what
 * it reports, what it loads and how it treats a foreign receiver.
 */
#include <cstdio>

#include "ScriptEngineFixture.h"
#include "ZQXPlugin.h"

namespace {

class ScriptPlugin : public ScriptEngineFixture {
protected:
    // The files must exist before the engine starts, which is when p1 is tried. Of the two files
    // naming p1 the one with version 5 wins over 3, and the version "x7" reads as 0.
    void BeforeEngine() override {
        dir.Write("Plugin/a.xml", "<Plugin Name=\"p1\" Dll=\"a.so\" Description=\"old\" Version=\"3\" Flag=\"1\"/>");
        dir.Write("Plugin/b.xml", "<Plugin Name=\"p1\" Dll=\"b.so\" Description=\"new\" Version=\"5\" Flag=\"1\"/>");
        dir.Write("Plugin/c.xml", "<Plugin Name=\"p2\" Description=\"two\" Version=\"x7\" Flag=\"2\"/>");
    }
    int Status(const char* name) {
        // -99 marks an unknown name, apart from the statuses 0 and 2 expected below.
        ZQXPlugin::PluginItem* item = engine->GetPlugin()->FindPlugin(ZQXString(name));
        return item ? item->GetStatus() : -99;
    }
};

TEST_F(ScriptPlugin, InfoLoadAndRefresh) {
    const Case cases[] = {
        {"Plugin.getInfo('p1')", "{name: \"p1\", description: \"new\", version: 5, flag: 1}"},
        {"Plugin.getInfo('p2')", "{name: \"p2\", description: \"two\", version: 0, flag: 2}"},
        {"Plugin.getInfo('nope')", "null"},
        {"Plugin.getInfo()", "null"},
        {"var i = Plugin.getInfo('p1'); i.version = 9; delete i.name; i.version + i.name", "\"5p1\""},
        {"Plugin.load('p2')", "undefined"},
        {"Plugin.load('nope')", "undefined"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, Run(c.script)) << c.script;
    // The flagged plug-in was tried when the runtime started; p2 on request.
    EXPECT_EQ(2, Status("p1"));
    EXPECT_EQ(2, Status("p2"));
    std::remove((dir / "Plugin/c.xml").c_str());
    EXPECT_EQ("undefined", Run("Plugin.refresh()"));
    // Refreshing keeps p2 known although its file is gone.
    EXPECT_EQ("\"two\"", Run("Plugin.getInfo('p2').description"));
}

TEST_F(ScriptPlugin, MethodsActOnlyOnThePluginObject) {
    EXPECT_EQ("undefined", Run("Plugin.getInfo.call({}, 'p1')"));
    EXPECT_EQ("undefined", Run("Plugin.refresh.call(window)"));
    EXPECT_EQ(0, Status("p2"));
    // A real load would move p2 from 0 to 2, so an unchanged 0 shows that the call did nothing.
    Run("Plugin.load.call(zqxEngine, 'p2')");
    EXPECT_EQ(0, Status("p2"));
}


} // namespace
