#include "FileLoaderRig.h"

// URLs of each scheme mapped to local paths; "" means no local file.
TEST(ZQXFileLoaderPaths, MapsEachSchemeToItsFolder) {
    LoaderRig rig;
    const std::string res = rig.sRes, widget = rig.sWidget;
    struct Case {
        std::string url;
        std::string path;
    } cases[] = {
        {"file:///tmp/a.txt?x=1#top", "/tmp/a.txt"},
        {"file:///tmp/b;jsessionid=1", "/tmp/b"},
        {"res://img/a.PNG", res + "/img/a.PNG"},
        {"res://img/a.png?v=2#x", res + "/img/a.png"},
        {"res://a;b.txt", res + "/a"},
        {"dod://res/x.zml?v=2", res + "/res/x.zml"},
        {"uwp://w/a;b.txt", widget + "/w/a;b.txt"},
        {"uwp://w/a.txt?q#f", widget + "/w/a.txt"},
        {"http://h/a.png", ""},
        {"https://h/a.png", ""},
        {"RES://a.png", ""}, // schemes are case-sensitive
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(rig->GetAbsolutePath(S(c.url))), c.path) << c.url;
}

// A leading "/" or "../" would reach any file: such URLs have no local path.
TEST(ZQXFileLoaderPaths, LocalSchemesStayInsideTheirFolders) {
    LoaderRig rig;
    const char* escapes[] = {
        "res:///etc/passwd", "res://../cache/x",  "res://a/../../x",
        "res://c:/x",        "dod:///etc/passwd", "dod://../../x",
        "uwp:///etc/passwd", "uwp://../a.zml",    "uwp://w/../../res/x",
    };
    for (const char* url : escapes)
        EXPECT_EQ(Utf8(rig->GetAbsolutePath(S(url))), "") << url;
    // Staying inside after a climb is fine.
    EXPECT_EQ(Utf8(rig->GetAbsolutePath(S("res://img/../a.png"))), rig.sRes + "/a.png");
    EXPECT_EQ(Utf8(rig->GetAbsolutePath(S("uwp://w/x/../a.png"))), rig.sWidget + "/w/a.png");
}

TEST(ZQXFileLoaderPaths, DesktopPrefixIsJoinedAsText) {
    LoaderRig rig("http://desk.example/files/");
    EXPECT_EQ(Utf8(rig->GetAbsolutePath(S("dod://res/x.zml?v=2"))),
              "http://desk.example/files/res/x.zml?v=2");
    EXPECT_EQ(Utf8(rig->GetAbsolutePath(S("res://x.zml"))), rig.sRes + "/x.zml");
}
