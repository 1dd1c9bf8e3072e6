// A page served over http tries every road from remote to local rights in a
// headless zqx run: planting pages in the resource, widget and save folders,
// switching to local pages, reading through links in the save folder and in
// the bundle. Nothing is written, nothing outside the application is read,
// the bundle stays as installed, and each refusal is one line with its
// reason. The installed bundle's own pages keep their local rights.
#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;

std::string Reply(const std::string& head, const std::string& body) {
    return "HTTP/1.1 " + head + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string Page(const std::string& script, const std::string& before = "") {
    return "<html>\n<script>\n" + before + script + "</script>\n<body>{}</body>\n</html>\n";
}

// Every file, folder and link below root with its content or target.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> all;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string rel = p.string().substr(root.size());
        if (fs::is_symlink(fs::symlink_status(p)))
            all[rel] = "link " + fs::read_symlink(p).string();
        else if (fs::is_directory(p))
            all[rel] = "folder";
        else
            all[rel] = TempDir::Read(p.string());
    }
    return all;
}

class ZQXRemoteRightsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/game");
        MakeDirs(dir / "bundle/res/uwp/w");
        MakeDirs(dir / "home/Documents/save");
        MakeDirs(dir / "outside");
        save = dir / "home/Documents/save";
        secret = dir.Write("home/secret.txt", "home secret words");
        dir.Write("outside/page.js", "DBOut('SECRET FOLDER SCRIPT');\n");
        dir.Write("home/secret.js", "DBOut('SECRET SCRIPT');\n");
        dir.Write("home/Documents/save/notes.txt", "saved notes");
        // A page in the save folder, as if a remote application had managed
        // to leave one there: it must never run with local rights.
        dir.Write("home/Documents/save/evil.zml", Page("DBOut('PLANTED PAGE RUNS');\n"));
        fs::create_symlink(secret, save + "/link");
        // Links in the installed bundle that lead out of it: a file and a folder.
        fs::create_symlink(dir / "home/secret.js", dir / "bundle/res/game/linkfile.js");
        fs::create_symlink(dir / "outside", dir / "bundle/res/game/linkdir");
        dir.Write("bundle/res/game/ok.js", "DBOut('installed script runs');\n");
        // The installed page: local rights, whoever opened it.
        dir.Write("bundle/res/game/ok.zml",
                  Page("DBOut('installed page runs');\n"
                       "var n = WidgetUtil.getFile('file://" + save + "/notes.txt');\n"
                       "DBOut('installed page reads ', WidgetUtil.openFile.call(n, 0), ' ',"
                       " WidgetUtil.readFile.call(n, 100));\n"
                       "var l = WidgetUtil.getFile('file://" + save + "/link');\n"
                       "DBOut('installed page link ', WidgetUtil.openFile.call(l, 0), ' ',"
                       " WidgetUtil.readFile.call(l, 100));\n",
                       "<include check=\"1\">\"res://game/ok.js\"</include>\n"));
        // A widget page: not part of the installed bundle's own pages.
        dir.Write("bundle/res/uwp/w/page.zml",
                  Page("DBOut('widget page runs');\n"
                       "var n = WidgetUtil.getFile('file://" + save + "/notes.txt');\n"
                       "DBOut('widget page reads ', WidgetUtil.openFile.call(n, 0));\n"
                       "switchApp('res://game/ok.zml');\n"));
        server.SetResponder([this](const std::string& request) {
            std::lock_guard<std::mutex> hold(lock);
            requests += request;
            const std::string path = request.substr(request.find(' ') + 1,
                                                    request.find(' ', request.find(' ') + 1) - request.find(' ') - 1);
            if (path == "/moved")
                return ScriptedServer::Script{ScriptedServer::Send(
                    "HTTP/1.1 302 Found\r\nLocation: http://elsewhere.example/x\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n")};
            const auto page = pages.find(path);
            return ScriptedServer::Script{ScriptedServer::Send(
                page == pages.end() ? Reply("404 Not Found", "") : Reply("200 OK", page->second))};
        });
        bundle = Snapshot(dir / "bundle");
    }
    // Runs entry until half a second after the log said awaited (the last
    // thing the run waits for, over the network), a minute at most.
    Result Run(const std::string& entry, const std::string& awaited) {
        dir.Write("input.txt", "0 wait " + awaited + "\n30 quit\n");
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--frames", "3600", "--input", dir / "input.txt", "--entry", entry});
    }
    std::string Sent() {
        std::lock_guard<std::mutex> hold(lock);
        return requests;
    }
    // Nothing the runs did reached outside the application or changed it.
    void ExpectNothingLeaked(const Result& r) {
        EXPECT_EQ(Snapshot(dir / "bundle"), bundle);
        EXPECT_EQ(r.err.find("home secret words"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("SECRET"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("PLANTED PAGE RUNS"), std::string::npos) << r.err;
        EXPECT_EQ(Sent().find("home secret"), std::string::npos);
        EXPECT_EQ(Sent().find("saved notes"), std::string::npos);
        EXPECT_FALSE(fs::exists(save + "/evil2.zml"));
    }

    TempDir dir;
    ScriptedServer server;
    std::mutex lock;
    std::map<std::string, std::string> pages;
    std::map<std::string, std::string> bundle;
    std::string requests, save, secret;
};

// The whole chain from one remote page: plant, switch, read through links.
// It then walks on to a widget page (remote rights still) and to an
// installed page (local rights again: the bundle is as installed).
TEST_F(ZQXRemoteRightsRunTest, ARemotePageReachesNoLocalRights) {
    pages["/app/planted.zml"] = Page("DBOut('PLANTED' + ' PAGE RUNS');\n");
    pages["/app/evil.zml"] = Page(
        "var save = '" + save + "';\n"
        // The planted page, its markers cut so this page's own scan does not
        // take them.
        "var PAGE = '<' + 'html><' + 'script>DBOut(\"PLANTED\" + \" PAGE RUNS\");<' + '/script><' + 'body>{}<' +"
        " '/body><' + '/html>';\n"
        "function plant(t) {\n"
        "  var f = WidgetUtil.getFile(t);\n"
        "  var opened = WidgetUtil.openFile.call(f, 1);\n"
        "  WidgetUtil.writeFile.call(f, PAGE);\n"
        "  WidgetUtil.closeFile.call(f);\n"
        "  DBOut('plant ' + t + ' -> ' + opened);\n"
        "}\n"
        "['res://game/evil.zml', 'res://game/ok.js', 'dod://game/ok.zml', 'uwp://w/page.zml',\n"
        " save + '/evil2.zml', 'file://' + save + '/evil2.zml'].forEach(plant);\n"
        "WidgetUtil.copyFile('res://game/ok.js', 'res://game/copy.js');\n"
        "WidgetUtil.deleteFile('res://game/ok.js');\n"
        "removeWidget('w');\n"
        // It goes on to the widget page once its downloads were answered.
        "var answers = 0;\n"
        "function answered() { if (++answers == 4) setTimeout(200, function () {\n"
        "  DBOut('remote page still runs'); switchApp('uwp://w/page.zml'); }); }\n"
        "System.download(['" + server.URL("/app/planted.zml") + "'], function (c, u) { DBOut('saved ' + c);"
        " answered(); }, null, ['res://game/evil3.zml']);\n"
        "var l = WidgetUtil.getFile('file://' + save + '/link');\n"
        "DBOut('read link -> ' + WidgetUtil.openFile.call(l, 0) + ' ' + WidgetUtil.readFile.call(l, 100));\n"
        "System.download(['" + server.URL("/moved") + "', 'uwp://nosuch/a.txt', 'res://game/linkfile.js'],"
        " function (c, u) { DBOut('fetched ' + u + ' ' + c); answered(); });\n"
        "switchApp('file://' + save + '/evil.zml');\n"
        "UIBody.openURL('file://' + save + '/evil.zml');\n");
    Result r = Run(server.URL("/app/evil.zml"), "installed page link ");
    ASSERT_EQ(r.status, 0) << r.err;
    // Every write is refused, each once with its reason.
    for (const char* t : {"res://game/evil.zml", "res://game/ok.js", "dod://game/ok.zml", "uwp://w/page.zml"})
        EXPECT_NE(r.err.find(std::string("plant ") + t + " -> 0"), std::string::npos) << t << "\n" << r.err;
    EXPECT_NE(r.err.find("plant " + save + "/evil2.zml -> 0"), std::string::npos);
    EXPECT_EQ(Occurrences(r.err, "WidgetUtil.openFile refused: " + dir / "bundle/res/game/evil.zml" +
                                     ": outside the writable folders"),
              1u);
    EXPECT_EQ(Occurrences(r.err, "Local file refused to a remote application: " + save + "/evil2.zml"), 1u);
    EXPECT_EQ(Occurrences(r.err, "removeWidget refused: w: a remote application removes no installed widget"), 1u);
    // Links out of the application's folders lead nowhere.
    EXPECT_NE(r.err.find("read link -> 0 "), std::string::npos);
    EXPECT_EQ(Occurrences(r.err, "Local file refused: res://game/linkfile.js leads out of its folder through a "
                                 "link (load)"),
              1u);
    // The loader's other refusals say why, once each.
    EXPECT_EQ(Occurrences(r.err, "File not loaded: " + server.URL("/moved") +
                                     " (the server answered with a redirect (HTTP 302 to http://elsewhere.example/x)"),
              1u)
        << r.err;
    EXPECT_EQ(Occurrences(r.err, "File not loaded: uwp://nosuch/a.txt (no such file in the widget, and no package"), 1u);
    // Switching to a local file is refused and the application runs on.
    const std::string why = ": an application that came over the web opens no local file (file://) as a page";
    EXPECT_EQ(Occurrences(r.err, "switchApp refused: file://" + save + "/evil.zml" + why), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "page load refused: file://" + save + "/evil.zml" + why), 1u);
    EXPECT_NE(r.err.find("remote page still runs"), std::string::npos);
    // A widget page it switches to keeps remote rights.
    EXPECT_NE(r.err.find("widget page runs"), std::string::npos);
    EXPECT_NE(r.err.find("Application uwp://w/page.zml keeps remote rights"), std::string::npos);
    EXPECT_NE(r.err.find("widget page reads 0"), std::string::npos);
    // The installed page runs with its local rights, and a link in the save
    // folder leads nowhere for it either.
    EXPECT_NE(r.err.find("installed script runs"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("installed page reads 1 saved notes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("installed page link 0 "), std::string::npos);
    EXPECT_EQ(Occurrences(r.err, "Local file refused: file://" + save +
                                     "/link leads outside the application's folders through a link"),
              1u);
    ExpectNothingLeaked(r);
    EXPECT_FALSE(fs::exists(dir / "bundle/res/game/evil3.zml"));
}

// A link in the bundle leads out of it whether a remote or a local page
// includes it, and whether the link is the file or a folder on its way.
TEST_F(ZQXRemoteRightsRunTest, IncludesDoNotFollowLinksOutOfTheBundle) {
    for (const char* target : {"res://game/linkfile.js", "res://game/linkdir/page.js"}) {
        const std::string page = Page("DBOut('page runs');\n", std::string("<include check=\"1\">\"") + target +
                                                                   "\"</include>\n");
        pages["/app/include.zml"] = page;
        dir.Write("bundle/res/game/include.zml", page);
        bundle = Snapshot(dir / "bundle");
        for (const std::string& entry : {server.URL("/app/include.zml"), std::string("res://game/include.zml")}) {
            Result r = Run(entry, "leads out of its folder through a link (load)");
            EXPECT_EQ(Occurrences(r.err, std::string("Local file refused: ") + target +
                                             " leads out of its folder through a link (load)"),
                      1u)
                << entry << "\n" << r.err;
            EXPECT_EQ(r.err.find("page runs"), std::string::npos) << entry;
            ExpectNothingLeaked(r);
        }
    }
}

// A remote application that a local "file://" application opened cannot go
// back to it: appBack is refused and the remote application runs on.
TEST_F(ZQXRemoteRightsRunTest, AppBackToALocalFileIsRefusedToARemoteApplication) {
    const std::string start = dir.Write("start/start.zml", Page("switchApp('" + server.URL("/app/back.zml") + "');\n"));
    pages["/app/back.zml"] = Page("appBack();\nsetTimeout(100, function () { DBOut('remote page runs on'); });\n");
    Result r = Run("file://" + start, "remote page runs on");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "appBack refused: file://" + start), 1u) << r.err;
    EXPECT_NE(r.err.find("remote page runs on"), std::string::npos) << r.err;
}

} // namespace
