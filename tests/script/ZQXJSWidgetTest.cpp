#include <cstdlib>
#include <sys/stat.h>

#include "ScriptEngineFixture.h"
#include "ZQXUnpackJobs.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class ScriptWidgets : public ScriptEngineFixture {
protected:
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

// A package listed for the first time is unpacked before the list answers:
// its files are there when the script goes on. A readable unpacked
// description is used as it is, without unpacking again.
TEST_F(ScriptWidgets, ListsEveryPackageAndUnpacksItFirst) {
    EXPECT_EQ("3", Run("var list = getWidgetList(); list.length"));
    EXPECT_TRUE(Exists(Widgets() + "/alpha/img/x.png"));
    EXPECT_TRUE(Exists(Widgets() + "/beta/config.xml"));
    EXPECT_EQ("\"alpha,beta,broken,notes\"",
              Run("list.map(function(w) { return w.name; }).concat(['notes']).sort().join()"));
    EXPECT_EQ("2", Run("list.filter(function(w) { return w.config; }).length"));
    EXPECT_EQ("{name: \"widget\", attribute: {id: \"a\", ver: \"1\"}, children: [{name: \"title\", children: "
              "[{text: \"Alpha\"}]}]}",
              Run("list.filter(function(w) { return w.name == 'alpha'; })[0].config"));
    EXPECT_EQ("undefined", Run("list.filter(function(w) { return w.name == 'broken'; })[0].config"));
    EXPECT_EQ(1u, log.Count("Widget package not unpacked: broken (not a readable archive)"));
    EXPECT_EQ("1", Run("Object.keys(list).join() == '0,1,2'"));
    EXPECT_EQ("1", Run("toJSON(getWidgetList()) == toJSON(list)"));
    dir.Write("res/uwp/alpha/config.xml", "<widget id=\"changed\"/>");
    EXPECT_EQ(
        "\"changed\"",
        Run("getWidgetList().filter(function(w) { return w.name == 'alpha'; })[0].config.attribute.id"));
}

// A package that would take long or write much is refused, and logged,
// before anything is unpacked: too many entries, too many bytes, or bytes
// packed too well. It is listed without its description.
TEST_F(ScriptWidgets, PackagesThatWouldTakeLongAreRefusedBeforeUnpacking) {
    Python("with zipfile.ZipFile(d + '/many.uwp', 'w') as z:\n"
           "    z.writestr('config.xml', '<widget id=\"m\"/>')\n"
           "    for i in range(1024):\n"
           "        z.writestr('f/%d' % i, '')\n"
           "with zipfile.ZipFile(d + '/large.uwp', 'w') as z:\n"
           "    z.writestr('config.xml', '<widget id=\"l\"/>')\n"
           "    z.writestr('data.bin', bytes(32 << 20))\n"
           "with zipfile.ZipFile(d + '/bomb.uwp', 'w', zipfile.ZIP_DEFLATED) as z:\n"
           "    z.writestr('config.xml', '<widget id=\"b\"/>')\n"
           "    z.writestr('zeros.bin', bytes(4 << 20))\n"
           "with zipfile.ZipFile(d + '/fits.uwp', 'w', zipfile.ZIP_DEFLATED) as z:\n"
           "    z.writestr('config.xml', '<widget id=\"f\"/>')\n"
           "    for i in range(1022):\n"
           "        z.writestr('f/%d' % i, '')\n"
           "    z.writestr('zeros.bin', bytes(512 << 10))\n");
    EXPECT_EQ("\"bomb:-,fits:f,large:-,many:-\"",
              Run("getWidgetList().filter(function(w) { return w.name != 'alpha' && w.name != 'beta' &&"
                  " w.name != 'broken'; }).map(function(w) { return w.name + ':' + (w.config ?"
                  " w.config.attribute.id : '-'); }).sort().join()"));
    for (const char* refused : {"many (more than 1024 entries)", "large (unpacks to more than 32 MiB)",
                                "bomb (unpacks to more than 100 times its size)"})
        EXPECT_EQ(1u, log.Count(std::string("Widget package not unpacked: ") + refused)) << refused;
    for (const char* name : {"many", "large", "bomb"})
        EXPECT_FALSE(Exists(Widgets() + "/" + name)) << name;
    EXPECT_TRUE(Exists(Widgets() + "/fits/zeros.bin"));
}

TEST_F(ScriptWidgets, RemoveTakesOnlyPlainPackageNames) {
    Run("getWidgetList()");
    ASSERT_TRUE(Exists(Widgets() + "/alpha/img/x.png"));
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

// Removing a package whose unpacking (for a file request) is still under
// way stops that first: neither the package nor any of its files is left
// or comes back.
TEST_F(ScriptWidgets, RemovingAPackageStopsItsUnpacking) {
    Python("with zipfile.ZipFile(d + '/big.uwp', 'w', zipfile.ZIP_DEFLATED) as z:\n"
           "    z.writestr('config.xml', '<widget id=\"big\"/>')\n"
           "    for i in range(64):\n"
           "        z.writestr('data/%d.bin' % i, bytes(256 * 1024))\n");
    const ZQXString folder((Widgets() + "/big").c_str());
    ASSERT_EQ(0, ZQXUnpackJobs::Shared().Unpacked(ZQXString((Widgets() + "/big.uwp").c_str()), folder));
    Run("removeWidget('big')");
    EXPECT_EQ(0, ZQXUnpackJobs::Shared().Busy(folder));
    EXPECT_FALSE(Exists(Widgets() + "/big.uwp"));
    EXPECT_FALSE(Exists(Widgets() + "/big"));
}

// Descriptions are a few lines: one above 1 MiB is not read, and the
// package is listed without it (it is unpacked all the same).
TEST_F(ScriptWidgets, OversizedDescriptionsAreNotRead) {
    Python("with zipfile.ZipFile(d + '/huge.uwp', 'w') as z:\n"
           "    z.writestr('config.xml', '<widget id=\"h\">' + ' ' * (1 << 20) + '</widget>')\n");
    const char* huge = "getWidgetList().filter(function(w) { return w.name == 'huge'; })[0]";
    EXPECT_EQ("{name: \"huge\"}", Run(huge));
    ASSERT_TRUE(Exists(Widgets() + "/huge/config.xml"));
    EXPECT_EQ("{name: \"huge\"}", Run(huge));
    EXPECT_EQ(2u, log.Count("Widget description above 1 MiB not read: huge"));
}

} // namespace
