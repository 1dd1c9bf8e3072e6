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

// What a page may read: the application's folders (and the folder of an
// application loaded from "file://"), files the player chose, and for an
// application that came over the web no "file://" URL or plain path at all.
TEST(ZQXFileLoaderPaths, PagesReadOnlyTheApplicationsFilesAndRemoteOnesNoNamedFile) {
    LoaderRig rig;
    const std::string res = rig.sRes, outside = rig.iDir / "elsewhere/a.txt", chosen = rig.iDir / "picked.png";
    rig->AddWritableFolder(S(rig.iDir / "save"));
    std::filesystem::create_directories(rig.iDir / "elsewhere");
    std::filesystem::create_symlink("/etc", res + "/etc");
    struct Case {
        std::string app, target, path, log;
    } cases[] = {
        {"res://main.zml", "res://a.txt", res + "/a.txt", ""},
        {"res://main.zml", "file://" + res + "/a.txt?x", res + "/a.txt", ""},
        {"res://main.zml", rig.iDir / "save/../save/s.txt", rig.iDir / "save/s.txt", ""},
        {"res://main.zml", "/etc/passwd", "", "outside the application's folders: /etc/passwd (door)"},
        {"res://main.zml", res + "/etc/passwd", "", "outside the application's folders"}, // a link out
        {"res://main.zml", res + "/../elsewhere/a.txt", "", "outside the application's folders"},
        {"res://main.zml", "file://" + outside, "", "outside the application's folders"},
        {"res://main.zml", "relative.txt", "", "outside the application's folders"},
        {"res://main.zml", "http://h/a.txt", "", "names no file of the application's folders"},
        {"res://main.zml", "res://../x", "", "names no file of the application's folders"},
        {"file://" + rig.iDir / "elsewhere/main.zml", outside, outside, ""},
        {"file://" + rig.iDir / "elsewhere/main.zml", "/etc/passwd", "", "outside the application's folders"},
        {"http://h/main.zml", "res://a.txt", res + "/a.txt", ""},
        {"https://h/main.zml", "uwp://w/a.txt", rig.sWidget + "/w/a.txt", ""},
        {"http://h/main.zml", res + "/a.txt", "", "refused to a remote application: " + res + "/a.txt (door)"},
        {"HTTP://h/main.zml", "file:///etc/passwd", "", "refused to a remote application"},
    };
    for (const Case& c : cases) {
        rig->SetApplicationURL(S(c.app));
        LogCapture log;
        EXPECT_EQ(Utf8(rig->ReadablePath(S(c.target), "door")), c.path) << c.app << " " << c.target;
        if (!c.log.empty()) {
            EXPECT_EQ(log.Count("Local file refused"), 1u) << c.target;
            EXPECT_TRUE(log.Has(c.log)) << c.target << "\n" << log.Joined();
        }
    }
    // A file the player picked is readable wherever it lies, until the
    // application changes.
    rig->SetApplicationURL(S("res://main.zml"));
    EXPECT_EQ(Utf8(rig->ReadablePath(S(chosen), "door")), "");
    rig->AllowChosenFile(S(chosen));
    EXPECT_EQ(Utf8(rig->ReadablePath(S("file://" + chosen), "door")), chosen);
    rig->SetApplicationURL(S("res://other.zml"));
    EXPECT_EQ(Utf8(rig->ReadablePath(S(chosen), "door")), "");
}
