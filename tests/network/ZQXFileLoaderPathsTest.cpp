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

// A link anywhere in a local URL's path, its last part included, that
// leads out of the scheme's folder (or nowhere) gives no local path; one
// that stays inside is followed.
TEST(ZQXFileLoaderPaths, LinksOutOfASchemesFolderGiveNoPath) {
    LoaderRig rig;
    const std::string res = rig.sRes;
    rig.iDir.Write("outside/secret.txt", "s");
    rig.WriteRes("inner.txt", "i");
    std::filesystem::create_directories(rig.sWidget + "/w");
    std::filesystem::create_symlink(rig.iDir / "outside/secret.txt", res + "/file.txt");
    std::filesystem::create_symlink(rig.iDir / "outside", res + "/folder");
    std::filesystem::create_symlink(rig.iDir / "outside/not-yet.txt", res + "/dangling.txt");
    std::filesystem::create_symlink(res + "/inner.txt", res + "/alias.txt");
    std::filesystem::create_symlink(res + "/inner.txt", rig.sWidget + "/w/up.txt"); // widget folder -> res
    struct Case {
        std::string url, path;
    } cases[] = {
        {"res://file.txt", ""},           {"res://folder/secret.txt", ""}, {"res://dangling.txt", ""},
        {"dod://file.txt", ""},           {"uwp://w/up.txt", ""},          {"res://alias.txt", res + "/alias.txt"},
        {"res://inner.txt", res + "/inner.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(rig->GetAbsolutePath(S(c.url))), c.path) << c.url;
    // The loader answers such a request with one line giving the reason.
    LogCapture log;
    rig.Load("res://folder/secret.txt");
    rig.Update();
    ASSERT_EQ(rig.iListener.Count(), 1u);
    EXPECT_FALSE(rig.iListener.At(0).loaded);
    EXPECT_EQ(log.Count("Local file refused: res://folder/secret.txt leads out of its folder through a link (load)"),
              1u)
        << log.Joined();
}

// Rights follow who asked: after an application that came over the web,
// only a page of the installed bundle outside the widget folder runs with
// local rights, and no "file://" page opens.
TEST(ZQXFileLoaderPaths, RightsFollowWhoAsked) {
    LoaderRig rig;
    rig.WriteRes("game/ok.zml", "page");
    std::filesystem::create_directories(rig.sWidget + "/w");
    std::filesystem::create_symlink(rig.sWidget + "/w", rig.sRes + "/alias"); // into the widget folder
    std::filesystem::create_symlink(rig.iDir / "cache", rig.sRes + "/out");
    struct Case {
        const char* before; // the running application
        std::string url;    // the one it opens
        int remote;         // rights of the new one
        const char* refusal;
    } cases[] = {
        {"res://start.zml", "http://h/a.zml", 1, nullptr},
        {"res://start.zml", "file:///tmp/a.zml", 0, nullptr},
        {"res://start.zml", "uwp://w/page.zml", 0, nullptr},
        {"http://h/a.zml", "https://h/b.zml", 1, nullptr},
        {"http://h/a.zml", "res://game/ok.zml", 0, nullptr},
        {"http://h/a.zml", "dod://game/ok.zml", 0, nullptr},
        {"http://h/a.zml", "res://game/../game/ok.zml?x", 0, nullptr},
        {"http://h/a.zml", "uwp://w/page.zml", 1, nullptr},
        {"http://h/a.zml", "res://uwp/w/page.zml", 1, nullptr},
        {"http://h/a.zml", "res://alias/page.zml", 1, nullptr},
        {"http://h/a.zml", "res://out/page.zml", 1, nullptr},
        {"http://h/a.zml", "res://../cache/page.zml", 1, nullptr},
        {"http://h/a.zml", "file:///tmp/a.zml", 1, "opens no local file"},
        {"http://h/a.zml", "nowhere.zml", 1, nullptr},
    };
    for (const Case& c : cases) {
        rig->SetApplicationURL(S("res://start.zml")); // the player starts the first application
        rig->SetApplicationURL(S(c.before));
        const char* refusal = rig->PageRefusal(S(c.url));
        EXPECT_EQ(refusal != nullptr, c.refusal != nullptr) << c.before << " -> " << c.url;
        if (refusal && c.refusal) {
            EXPECT_NE(std::string(refusal).find(c.refusal), std::string::npos);
        }
        if (refusal) continue;
        LogCapture log;
        rig->SetApplicationURL(S(c.url));
        EXPECT_EQ(rig->IsRemoteApplication(), c.remote) << c.before << " -> " << c.url;
        const bool kept = c.remote && std::string(c.before).rfind("http", 0) == 0 && c.url.rfind("http", 0) != 0;
        EXPECT_EQ(log.Count("keeps remote rights"), kept ? 1u : 0u) << c.url;
    }
    // A remote application reads no named local file; the installed page it
    // opened does.
    rig->SetApplicationURL(S("http://h/a.zml"));
    EXPECT_EQ(Utf8(rig->ReadablePath(S("file://" + rig.sRes + "/game/ok.zml"), "door")), "");
    rig->SetApplicationURL(S("res://game/ok.zml"));
    EXPECT_EQ(Utf8(rig->ReadablePath(S("file://" + rig.sRes + "/game/ok.zml"), "door")), rig.sRes + "/game/ok.zml");
}
