#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "ScriptEngineFixture.h"
#include "ZQXUnpackJobs.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class ScriptWidgets : public ScriptEngineFixture {
protected:
    // Packages go on unpacking after the list answered: waits (about a
    // millisecond a round, at most 20 s) until none of them is being unpacked.
    void WaitForUnpacking() {
        for (const char* name : {"alpha", "beta", "broken", "big", "huge"})
            for (int i = 0;
                 i < 20000 && ZQXUnpackJobs::Shared().Busy(ZQXString((Widgets() + "/" + name).c_str())); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Python(const std::string& script) {
        std::string py = dir.Write("make.py", "import zipfile, sys\nd = sys.argv[1]\n" + script);
        ASSERT_EQ(0, std::system(("python3 " + py + " " + Widgets()).c_str()));
    }

    void BeforeEngine() override {
        mkdir(Widgets().c_str(), 0700);
        mkdir((dir / "res/keep").c_str(), 0700);
        dir.Write("res/keep/file", "stays");
        // Packages are made here with Python's zipfile, as a packager would.
        Python("with zipfile.ZipFile(d + '/alpha.uwp', 'w', zipfile.ZIP_DEFLATED) as z:\n"
               "    z.writestr('config.xml', '<widget id=\"a\" ver=\"1\"><title>Alpha</title></widget>')\n"
               "    z.writestr('img/x.png', 'png')\n"
               "with zipfile.ZipFile(d + '/beta.uwp', 'w') as z:\n"
               "    z.writestr('config.xml', '<widget id=\"b\"/>')\n");
        dir.Write("res/uwp/notes.txt", "not a package");
        dir.Write("res/uwp/broken.uwp", "not a zip");
    }
};

// The list answers at once, each description read from its package, while
// the packages unpack off the engine thread; once they have, the answer is
// the same, read from the unpacked files.
TEST_F(ScriptWidgets, ListsEveryPackageAndUnpacksOnce) {
    EXPECT_EQ("3", Run("var list = getWidgetList(); list.length"));
    EXPECT_EQ("\"alpha,beta,broken,notes\"",
              Run("list.map(function(w) { return w.name; }).concat(['notes']).sort().join()"));
    EXPECT_EQ("2", Run("list.filter(function(w) { return w.config; }).length"));
    EXPECT_EQ("{name: \"widget\", attribute: {id: \"a\", ver: \"1\"}, children: [{name: \"title\", children: "
              "[{text: \"Alpha\"}]}]}",
              Run("list.filter(function(w) { return w.name == 'alpha'; })[0].config"));
    EXPECT_EQ("undefined", Run("list.filter(function(w) { return w.name == 'broken'; })[0].config"));
    EXPECT_EQ("1", Run("Object.keys(list).join() == '0,1,2'"));
    WaitForUnpacking();
    EXPECT_TRUE(Exists(Widgets() + "/alpha/img/x.png"));
    EXPECT_EQ("1", Run("toJSON(getWidgetList()) == toJSON(list)"));
    // A readable unpacked config is used as it is: no second unpacking.
    dir.Write("res/uwp/alpha/config.xml", "<widget id=\"changed\"/>");
    EXPECT_EQ(
        "\"changed\"",
        Run("getWidgetList().filter(function(w) { return w.name == 'alpha'; })[0].config.attribute.id"));
}

TEST_F(ScriptWidgets, RemoveTakesOnlyPlainPackageNames) {
    Run("getWidgetList()");
    ASSERT_TRUE(Exists(Widgets() + "/alpha"));
    WaitForUnpacking();
    const char* refused[] = {"''",       "'.'",  "'..'",  "'../keep'",  "'alpha/img'",
                             "'a\\\\b'", "'@x'", "'c:x'", "'al\\npha'", "'/'"};
    for (const char* name : refused)
        Run(std::string("removeWidget(") + name + ")");
    EXPECT_EQ(10u, log.Count("removeWidget refused"));
    EXPECT_TRUE(Exists(Widgets() + "/alpha/img/x.png"));
    EXPECT_TRUE(Exists(dir / "res/keep/file"));
    EXPECT_TRUE(Exists(Widgets()));
    Run("removeWidget('alpha')");
    EXPECT_FALSE(Exists(Widgets() + "/alpha.uwp"));
    EXPECT_FALSE(Exists(Widgets() + "/alpha"));
    EXPECT_TRUE(Exists(Widgets() + "/beta.uwp"));
    EXPECT_EQ("2", Run("getWidgetList().length"));
}

// Removing a package whose unpacking is still under way stops that first:
// neither the package nor any of its files is left or comes back.
TEST_F(ScriptWidgets, RemovingAPackageStopsItsUnpacking) {
    Python("with zipfile.ZipFile(d + '/big.uwp', 'w', zipfile.ZIP_DEFLATED) as z:\n"
           "    z.writestr('config.xml', '<widget id=\"big\"/>')\n"
           "    for i in range(64):\n"
           "        z.writestr('data/%d.bin' % i, bytes(256 * 1024))\n");
    EXPECT_EQ("\"big\"",
              Run("getWidgetList().filter(function(w) { return w.name == 'big'; })[0].config.attribute.id"));
    Run("removeWidget('big')");
    EXPECT_EQ(0, ZQXUnpackJobs::Shared().Busy(ZQXString((Widgets() + "/big").c_str())));
    EXPECT_FALSE(Exists(Widgets() + "/big.uwp"));
    EXPECT_FALSE(Exists(Widgets() + "/big"));
}

// Descriptions are a few lines: one above 1 MiB is not read, packed or
// unpacked, and the package is listed without it.
TEST_F(ScriptWidgets, OversizedDescriptionsAreNotRead) {
    Python("with zipfile.ZipFile(d + '/huge.uwp', 'w', zipfile.ZIP_DEFLATED) as z:\n"
           "    z.writestr('config.xml', '<widget id=\"h\">' + ' ' * (1 << 20) + '</widget>')\n");
    const char* huge = "getWidgetList().filter(function(w) { return w.name == 'huge'; })[0]";
    EXPECT_EQ("{name: \"huge\"}", Run(huge));
    WaitForUnpacking();
    ASSERT_TRUE(Exists(Widgets() + "/huge/config.xml"));
    EXPECT_EQ("{name: \"huge\"}", Run(huge));
    EXPECT_EQ(2u, log.Count("Widget description above 1 MiB not read: huge"));
}

} // namespace
