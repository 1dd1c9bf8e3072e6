#include <cstdlib>
#include <sys/stat.h>

#include "ScriptEngineFixture.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class ScriptWidgets : public ScriptEngineFixture {
protected:
    void BeforeEngine() override {
        mkdir(Widgets().c_str(), 0700);
        mkdir((dir / "res/keep").c_str(), 0700);
        dir.Write("res/keep/file", "stays");
        // Packages are made here with Python's zipfile, as a packager would.
        std::string script =
            "import zipfile, sys\n"
            "d = sys.argv[1]\n"
            "with zipfile.ZipFile(d + '/alpha.uwp', 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    z.writestr('config.xml', '<widget id=\"a\" ver=\"1\"><title>Alpha</title></widget>')\n"
            "    z.writestr('img/x.png', 'png')\n"
            "with zipfile.ZipFile(d + '/beta.uwp', 'w') as z:\n"
            "    z.writestr('config.xml', '<widget id=\"b\"/>')\n";
        std::string py = dir.Write("make.py", script);
        ASSERT_EQ(0, std::system(("python3 " + py + " " + Widgets()).c_str()));
        dir.Write("res/uwp/notes.txt", "not a package");
        dir.Write("res/uwp/broken.uwp", "not a zip");
    }
};

TEST_F(ScriptWidgets, ListsEveryPackageAndUnpacksOnce) {
    EXPECT_EQ("3", Run("var list = getWidgetList(); list.length"));
    EXPECT_EQ("\"alpha,beta,broken,notes\"",
              Run("list.map(function(w) { return w.name; }).concat(['notes']).sort().join()"));
    EXPECT_EQ("2", Run("list.filter(function(w) { return w.config; }).length"));
    EXPECT_EQ("{name: \"widget\", attribute: {id: \"a\", ver: \"1\"}, children: [{name: \"title\", children: [{text: \"Alpha\"}]}]}",
              Run("list.filter(function(w) { return w.name == 'alpha'; })[0].config"));
    EXPECT_EQ("undefined", Run("list.filter(function(w) { return w.name == 'broken'; })[0].config"));
    EXPECT_EQ("1", Run("Object.keys(list).join() == '0,1,2'"));
    EXPECT_TRUE(Exists(Widgets() + "/alpha/img/x.png"));
    // A readable unpacked config is used as it is: no second unpacking.
    dir.Write("res/uwp/alpha/config.xml", "<widget id=\"changed\"/>");
    EXPECT_EQ("\"changed\"", Run("getWidgetList().filter(function(w) { return w.name == 'alpha'; })[0].config.attribute.id"));
}

TEST_F(ScriptWidgets, RemoveTakesOnlyPlainPackageNames) {
    Run("getWidgetList()");
    ASSERT_TRUE(Exists(Widgets() + "/alpha"));
    const char* refused[] = {"''", "'.'", "'..'", "'../keep'", "'alpha/img'", "'a\\\\b'",
                             "'@x'", "'c:x'", "'al\\npha'", "'/'"};
    for (const char* name : refused) Run(std::string("removeWidget(") + name + ")");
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

} // namespace
