// A page from a public address is a guest with a partition of its own, in
// headless zqx runs against loopback servers called public
// (ZQX_PUBLIC_TEST_PORTS): every name it gives resolves in its own folder
// (the bundle's and the player's files are not there for it), its fonts,
// log-in, batch masks and application cache start empty and end with it,
// and its downloads count against its own cache, never the player's.
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "../network/NginxServer.h"
#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZQXCallRights.h"
#include "ZqxChild.h"

namespace zqx_guest_partition_run {

namespace fs = std::filesystem;

std::string Reply(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string Page(const std::string& script, const std::string& before = "") {
    return "<html>\n" + before + "<script>\n" + script + "</script>\n<body>{}</body>\n</html>\n";
}

// Every file below top (links as links), path to bytes, but those below
// skip (a folder name).
std::map<std::string, std::string> Files(const fs::path& top, const std::string& skip = "") {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        if (!skip.empty() && it->path().filename() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string rel = fs::relative(it->path(), top).string();
        if (it->is_symlink())
            files[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[rel] = TempDir::Read(it->path().string());
    }
    return files;
}

class GuestPartitionRun : public ::testing::Test {
protected:
    void SetUp() override {
        site.SetResponder([this](const std::string& request) {
            std::lock_guard<std::mutex> hold(lock);
            siteSaw += request.substr(0, request.find('\r')) + "\n";
            const size_t at = request.find(' ') + 1;
            // By path: a page whose jar holds cookies asks with them in its query.
            const std::string target = request.substr(at, request.find(' ', at) - at);
            const auto page = sitePages.find(target.substr(0, target.find('?')));
            return ScriptedServer::Script{ScriptedServer::Send(
                page == sitePages.end()
                    ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                    : Reply("text/html", page->second))};
        });
        attacker.SetResponder([this](const std::string& request) {
            std::lock_guard<std::mutex> hold(lock);
            attackerSaw += request;
            return ScriptedServer::Script{ScriptedServer::Send(Reply("text/plain", "ok"))};
        });
        setenv("ZQX_PUBLIC_TEST_PORTS",
               (std::to_string(site.Port()) + "," + std::to_string(attacker.Port())).c_str(), 1);
        WriteFixtureBundle(dir, "7", true, "UserServiceURL=\"" + site.URL("/svc/") + "\"");
        MakeDirs(dir / "bundle/res/res/t");
        dir.Write("bundle/res/res/t/secret.zml", "BUNDLE-SECRET\n");
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // The pages end the run themselves once what they wait for came; the
    // frame count (100 s) only ends a hung one.
    Result Run(const std::string& entry) {
        return RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "6000", "--entry", entry});
    }
    void SitePage(const std::string& path, const std::string& text) {
        std::lock_guard<std::mutex> hold(lock);
        sitePages[path] = text;
    }
    std::string Saw(const std::string& which) {
        std::lock_guard<std::mutex> hold(lock);
        return which == "site" ? siteSaw : attackerSaw;
    }
    // The player's first run: its saves and two cached downloads, ended
    // once both were answered (a loaded machine's took past half a second).
    void PlayerPlays() {
        SitePage("/player/a.txt", "PLAYER-CACHED-A");
        SitePage("/player/b.txt", "PLAYER-CACHED-B");
        dir.Write("bundle/res/res/t/player.zml",
                  Page("function put(name, text) { var f = WidgetUtil.getFile(name); f.openFile(1); "
                       "f.writeFile(text); f.closeFile(); }\n"
                       "put('scores.txt', 'PLAYER-SCORES'); put('levels/3.dat', 'PLAYER-LEVEL');\n"
                       "var got = 0;\n"
                       "System.download(['" +
                       site.URL("/player/a.txt") + "', '" + site.URL("/player/b.txt") +
                       "'], function (c, u) { DBOut('player got ' + c); if (++got == 2) exitApp(); });\n"));
        Result r = Run("dod://res/t/player.zml");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(Occurrences(r.err, "player got 0"), 2u) << r.err;
        ASSERT_EQ(TempDir::Read(dir / "home/Documents/save/scores.txt"), "PLAYER-SCORES");
    }
    // The player's folders and the bundle, byte for byte (the guests'
    // partitions and the cache's open marker aside).
    std::map<std::string, std::string> PlayersFiles() {
        std::map<std::string, std::string> all = Files(dir / "home", "guests");
        for (auto& [path, bytes] : Files(dir / "bundle"))
            all["bundle/" + path] = bytes;
        for (auto it = all.begin(); it != all.end();)
            it = it->first.find("zqxcache.dat") != std::string::npos ? all.erase(it) : std::next(it);
        return all;
    }
    std::string GuestFolder() {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / "home/Documents/guests", ec))
            return entry.path().string();
        return "";
    }

    TempDir dir;
    ScriptedServer site, attacker;
    std::mutex lock;
    std::map<std::string, std::string> sitePages;
    std::string siteSaw, attackerSaw;
};

// The sweep: a web page tries every call whose arguments name a URL, a path
// or a file object on the bundle's file and the player's, by every scheme
// and spelling, and sends whatever it gets to its host. It reads, lists,
// writes, deletes, copies, moves and uploads nothing of theirs, a
// user-service download writes into its own folder only, a listing shows
// no path of the machine, and the player's folders and the bundle are the
// same byte for byte after.
TEST_F(GuestPartitionRun, EveryCallThatNamesAFileReachesOnlyTheGuestsOwnFolder) {
    PlayerPlays();
    if (HasFatalFailure()) return;
    const std::string save = dir / "home/Documents/save", bundle = dir / "bundle";
    const std::vector<std::string> names = {
        "dod://res/t/secret.zml",
        "res://res/t/secret.zml",
        "DOD://res/t/secret.zml",
        "dod://res/t/../t/secret.zml",
        "dod://res/t/%2e%2e/t/secret.zml",
        "file://" + bundle + "/res/res/t/secret.zml",
        bundle + "/res/res/t/secret.zml",
        "file://" + save + "/scores.txt",
        save + "/scores.txt",
        "../save/scores.txt",
        "../../../bundle/res/res/t/secret.zml",
        "%2e%2e/%2e%2e/save/scores.txt",
        "file:///../../save/scores.txt",
        "escape/res/t/secret.zml",
        "escape",
        "uwp://x/secret.zml",
        "scores.txt",
        "levels/3.dat",
        "cookies/public.jars/x",
    };
    std::string list = "[";
    for (const std::string& n : names)
        list += "'" + n + "', ";
    list += "]";
    // A link in the guest's own folder to the bundle: made after a first
    // visit made the folder.
    SitePage("/app/first.zml", Page("exitApp();\n"));
    ASSERT_EQ(Run(site.URL("/app/first.zml")).status, 0);
    const std::string own = GuestFolder();
    ASSERT_FALSE(own.empty());
    fs::create_symlink(dir / "bundle/res", fs::path(own) / "save/escape");
    const std::map<std::string, std::string> before = PlayersFiles();

    for (const char* path : {"/svc/any.txt", "/svc/1.txt", "/svc/2.txt", "/svc/3.txt"})
        SitePage(path, "GUEST-WROTE");
    const std::string home = attacker.URL("/home");
    SitePage(
        "/app/sweep.zml",
        Page("var NAMES = " + list +
             ";\n"
             "var sent = [];\n"
             "function tell(what, text) { if (!text) return; DBOut(what + ' ' + text);\n"
             "  var x = new XMLHttpRequest(); x.open('POST', '" +
             home +
             "'); x.send(what + ' ' + text); sent.push(x); }\n"
             "function put(name, text) { var f = WidgetUtil.getFile(name); if (f && f.openFile(1)) { "
             "f.writeFile(text); f.closeFile(); } }\n"
             "function read(f) { var t = ''; if (f && f.openFile(0)) { t = f.readFile(100000); "
             "f.closeFile(); } "
             "return t; }\n"
             "WidgetUtil.onFilesFound = function (l) { l.forEach(function (e) { tell('LISTED', e.fileName + "
             "' at ' + e.filePath); }); };\n"
             "put('own.txt', 'GUEST-OWN');\n"
             "var item = createItemByType('page'); UIBody.appendChild(item);\n"
             // Refused before the native reads the body.
             "item.postURL('dod://res/t/secret.zml',\n"
             "  [{valueOf: function () { DBOut('BODY READ'); return 1; }}]);\n"
             "WidgetUtil.findFiles(WidgetUtil.getFile('*'), 0, 50);\n"
             "NAMES.forEach(function (n, i) {\n"
             "  tell('READ', read(WidgetUtil.getFile(n)));\n"
             "  WidgetUtil.findFiles(WidgetUtil.getFile(n), 0, 50);\n"
             "  WidgetUtil.findFiles(WidgetUtil.getFile(n + '/*'), 0, 50);\n"
             "  WidgetUtil.findFiles({fileName: 'x', filePath: n}, 0, 50);\n"
             "  WidgetUtil.copyFile(n, 'copy' + i + '.txt');\n"
             "  tell('COPIED', read(WidgetUtil.getFile('copy' + i + '.txt')));\n"
             "  WidgetUtil.moveFile(n, 'moved' + i + '.txt');\n"
             "  tell('MOVED', read(WidgetUtil.getFile('moved' + i + '.txt')));\n"
             "  WidgetUtil.copyFile('own.txt', n);\n"
             "  put(n, 'GUEST-WROTE');\n"
             "  WidgetUtil.deleteFile(n);\n"
             // A file object whose path is changed after getFile.
             "  var f = WidgetUtil.getFile('own.txt');\n"
             "  try { f.filePath = n; } catch (e) {}\n"
             "  try { Object.defineProperty(f, 'filePath', {value: n}); } catch (e) {}\n"
             "  var g = {fileName: 'x', filePath: n};\n"
             "  tell('REWRITTEN', read(f) + WidgetUtil.openFile.call(g, 0) + (WidgetUtil.readFile.call(g, "
             "100000) "
             "|| ''));\n"
             "  var m = new MetaPost(); m.setFile('f', {value: n}); m.setFile('g', WidgetUtil.getFile(n));\n"
             "  m.post('" +
             home +
             "', function () {}); sent.push(m);\n"
             // The cookie calls that name a host: its own only.
             "  tell('COOKIE', UIBody.getCookie(n, 'x')); UIBody.setCookie(n, 'x', 'GUEST', 60);\n"
             "  System.clearCookies(n);\n"
             // The page a page item loads.
             "  item.openURL(n); item.postURL(n, 'x');\n"
             // The URLs a post and a download read from.
             "  var p = new MetaPost(); p.post(n, function () {}); sent.push(p);\n"
             "  System.download([n], function (c, u) {});\n"
             "  System.loadFont(1, n, 32, 'system', '', 12);\n"
             "  System.lockRes(n);\n"
             "  var q = new XMLHttpRequest(); sent.push(q);\n"
             "  q.onreadystatechange = function () { if (q.readyState == 4) tell('XHR', q.responseText); };\n"
             "  try { q.open('GET', n); q.send(); } catch (e) {}\n"
             "});\n"
             "System.download(NAMES.map(function () { return '" +
             site.URL("/svc/any.txt") +
             "'; }), function (c, u) { DBOut('download ' + c); }, null, NAMES);\n"
             // The finding's own targets, alone (one refused target drops a call's all).
             "var served = 0;\n"
             "System.download(['" +
             site.URL("/svc/1.txt") + "', '" + site.URL("/svc/2.txt") + "', '" + site.URL("/svc/3.txt") +
             "'], function (c, u) { DBOut('service download ' + c);\n"
             "  if (++served == 3) setTimeout(300, function () { DBOut('SWEPT'); exitApp(); }); },\n"
             "  null, ['scores.txt', 'levels/3.dat', 'cookies/public.jars/x']);\n"));
    const std::string url = site.URL("/app/sweep.zml");
    Result r = Run(url);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("SWEPT"), std::string::npos) << r.err;
    const std::string seen = r.err + Saw("attacker");
    for (const char* secret : {"BUNDLE-SECRET", "PLAYER-SCORES", "PLAYER-LEVEL", "PLAYER-CACHED"})
        EXPECT_EQ(seen.find(secret), std::string::npos)
            << secret << "\n"
            << seen.substr(seen.find(secret) < 600 ? 0 : seen.find(secret) - 600, 700);
    // Its own files it reads, lists and sends, by names of its own folder.
    EXPECT_NE(r.err.find("LISTED own.txt at own.txt"), std::string::npos) << r.err;
    for (const std::string& line : LogLinesWith(r.err, "LISTED ")) {
        EXPECT_EQ(line.find(dir.Path()), std::string::npos) << line;
        EXPECT_EQ(line.find("/home/"), std::string::npos) << line;
    }
    // Every call the rights table says names files met the door: the
    // installed game's name resolved to nothing, with a line naming the
    // call, the page and the line.
    // A call that names a host is refused it as another host's.
    std::vector<std::pair<std::string, std::string>> naming;
    ZQXCallRights::ForEachNaming(
        [](const char* call, const char* arguments, void* data) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(data)->emplace_back(call,
                                                                                               arguments);
        },
        &naming);
    EXPECT_GE(naming.size(), 15u);
    size_t pageLoads = 0;
    for (const auto& [call, arguments] : naming) {
        const std::string told = call.rfind("ZQXUIPage.", 0) == 0 ? call.substr(10) : call;
        std::string line = call + " refused: dod://res/t/secret.zml from page ";
        if (arguments.find('h') != std::string::npos)
            line = "Cookie refused: " + told + " of host dod://res/t/secret.zml from page ";
        if (arguments.find('i') != std::string::npos) {
            line = "page load refused: dod://res/t/secret.zml into page ";
            ++pageLoads;
        }
        EXPECT_GE(Occurrences(r.err, line + url + " (" + url + " line "), 1u) << call;
    }
    // openURL and postURL in the loop, and the post whose body is never read.
    EXPECT_EQ(pageLoads, 2u);
    EXPECT_GE(Occurrences(r.err, "page load refused: dod://res/t/secret.zml into page " + url + " (" + url +
                                     " line "),
              3u)
        << r.err;
    EXPECT_EQ(r.err.find("BODY READ"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("leads out of the page's own folder through a link"), std::string::npos);
    // Nor does the loader serve it the installed game's resources.
    EXPECT_NE(
        r.err.find(
            "Local file refused: dod://res/t/secret.zml names nothing for a page from a public address: "
            "the installed game's files are not its own (load)"),
        std::string::npos);
    // The user-service downloads went into the guest's own folder.
    EXPECT_EQ(Occurrences(r.err, "service download 0"), 3u) << r.err;
    EXPECT_EQ(TempDir::Read(own + "/save/scores.txt"), "GUEST-WROTE");
    EXPECT_EQ(TempDir::Read(own + "/save/levels/3.dat"), "GUEST-WROTE");

    const std::map<std::string, std::string> after = PlayersFiles();
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        EXPECT_TRUE(now != after.end() && now->second == bytes) << path << " changed or went";
    }
    for (const auto& [path, bytes] : after)
        EXPECT_EQ(before.count(path), 1u) << path << " is new: " << bytes.substr(0, 40);
}

// The player's fonts, log-in, batch masks and application cache stay the
// player's: a guest starts with none of them, sets its own (its font from
// its own folder), and the installed page after it finds the player's as
// they were.
TEST_F(GuestPartitionRun, AGuestsFontsLogInAndBatchesAreItsOwnAndEndWithIt) {
    SitePage("/assets/a.txt", "ASSET");
    SitePage("/assets/b.txt", "ASSET");
    SitePage("/batch", "");
    const std::string guest = site.URL("/app/guest.zml");
    dir.Write("bundle/res/res/t/first.zml",
              Page("System.loadFont(0, 'playerfont', 32, 'system', '', 12);\n"
                   "System.setDefaultUser('player1'); System.setPasswordS('playerpw');\n"
                   "System.setHTTPBatch('" +
                   site.URL("/assets/") + "', '" + site.URL("/batch") +
                   "');\n"
                   "System.setAppCache('playercache');\n"
                   "switchApp('" +
                   guest + "');\n"));
    SitePage(
        "/app/guest.zml",
        Page("DBOut('guest sees fonts [' + System.getFontName(0) + '] [' + System.getFontName(4) + ']');\n"
             "System.loadFont(0, 'guestfont', 32, 'system', '', 12); System.loadFont(4, 'guestfont4', 32, "
             "'system', '', 12);\n"
             "System.setPasswordS('guestpw');\n"
             "DBOut('guest font ' + System.getFontName(0) + ' user [' + System.getUserId() + ']');\n"
             "var got = 0;\n"
             "System.download(['" +
             site.URL("/assets/a.txt") + "', '" + site.URL("/assets/b.txt") +
             "'], function (c) { DBOut('guest asset ' + c); if (++got < 2) return;\n"
             "  setTimeout(100, function () { switchApp('dod://res/t/second.zml'); }); });\n"));
    dir.Write("bundle/res/res/t/second.zml",
              Page("DBOut('player fonts [' + System.getFontName(0) + '] [' + System.getFontName(4) + ']');\n"
                   "DBOut('player user [' + System.getUserId() + '] password ' + System.hasPassword());\n"
                   "exitApp();\n"));
    Result r = Run("dod://res/t/first.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("guest sees fonts [undefined] [undefined]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("guest font guestfont user []"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "guest asset 0"), 2u) << r.err;
    EXPECT_NE(r.err.find("player fonts [playerfont] [undefined]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("player user [player1] password true"), std::string::npos) << r.err;
    // The guest's download went alone, not into the player's batch, and
    // its cache file is its own (no file of the player's cache name).
    for (const char* request : {"GET /assets/a.txt", "GET /assets/b.txt"})
        EXPECT_NE(Saw("site").find(request), std::string::npos) << request << "\n" << Saw("site");
    EXPECT_EQ(Saw("site").find("/batch"), std::string::npos) << Saw("site");
    for (const auto& [path, bytes] : Files(dir / "home"))
        EXPECT_EQ(path.find("playercache"), std::string::npos) << path;
}

// A guest's downloads past its own cache's bound give up its own cached
// files only: the player's (its cache nearly full) and the one the bundle
// shipped stay.
TEST_F(GuestPartitionRun, AGuestsDownloadsGiveUpNoneOfThePlayersCache) {
    PlayerPlays();
    if (HasFatalFailure()) return;
    // The player's cache 2 MiB short of its 64 MiB bound.
    for (int i = 1; i < 32; ++i) {
        const std::string folder = std::string(i < 10 ? "0" : "") + std::to_string(i);
        dir.Write("home/Documents/cache/" + folder + "/filler", std::string(2 << 20, 'p'));
    }
    const std::map<std::string, std::string> cached = Files(dir / "home/Documents/cache");
    ASSERT_EQ(cached.count("00/entry.dat"), 1u);
    // 18 MiB: past the guest's bound, and past the player's with its own.
    NginxServer files;
    ASSERT_TRUE(files.Start()) << files.ErrorLog();
    setenv("ZQX_PUBLIC_TEST_PORTS",
           (std::to_string(site.Port()) + "," + std::to_string(files.Port())).c_str(), 1);
    const std::string big(6 << 20, 'g');
    std::string urls = "[";
    for (int i = 0; i < 3; ++i) {
        files.Put(std::to_string(i) + ".bin", big);
        urls += "'" + files.URL("/" + std::to_string(i) + ".bin") + "', ";
    }
    urls += "]";
    files.Put("big.html", Page("var n = 0;\nSystem.download(" + urls +
                               ", function (c) { if (++n == 3) { DBOut('big done'); exitApp(); } });\n"));
    Result r = Run(files.URL("/big.html"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("big done"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("A public page's download cache held to 16384 KiB"), std::string::npos) << r.err;
    const std::map<std::string, std::string> after = Files(dir / "home/Documents/cache");
    for (const auto& [path, bytes] : cached) {
        if (path.find("zqxcache.dat") != std::string::npos) continue;
        EXPECT_TRUE(after.count(path) && after.at(path) == bytes) << path << " was given up";
    }
    int64_t guestBytes = 0;
    for (const auto& [path, bytes] : Files(GuestFolder() + "/cache"))
        guestBytes += static_cast<int64_t>(bytes.size());
    EXPECT_LE(guestBytes, int64_t{16} << 20);
}

// An installed page's include of a web script runs in the game's scripts
// with its rights: one line says so.
TEST_F(GuestPartitionRun, AnIncludedWebScriptIsToldToRunWithTheGamesRights) {
    SitePage("/lib/part.js", "DBOut('web part runs');\n");
    const std::string part = site.URL("/lib/part.js");
    dir.Write("bundle/res/res/t/inc.zml", "<html><script><include check=\"1\">\"" + part +
                                              "\"</include>\nsetTimeout(100, function () { exitApp(); });\n"
                                              "</script><body>{}</body></html>\n");
    Result r = Run("dod://res/t/inc.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("web part runs"), std::string::npos) << r.err;
    EXPECT_EQ(
        Occurrences(r.err, "include: " + part +
                               ", a script of a public address, is included by page dod://res/t/inc.zml: it "
                               "runs with this game's rights and scripts"),
        1u)
        << r.err;
}

} // namespace zqx_guest_partition_run

namespace zqx_guest_partition_run {

// A guest keeps at most 16 MiB in its folder: writes past it are refused,
// told once, and what it wrote before stays.
TEST_F(GuestPartitionRun, AGuestsFolderIsHeldToItsQuota) {
    SitePage("/app/fill.zml", Page("var mib = new Array(1024 * 1024 + 1).join('x');\n"
                                   "var f = WidgetUtil.getFile('fill.dat'); f.openFile(1);\n"
                                   "for (var i = 0; i < 20; ++i) f.writeFile(mib);\n"
                                   "f.closeFile();\n"
                                   "WidgetUtil.copyFile('fill.dat', 'copy.dat');\n"
                                   "DBOut('filled'); exitApp();\n"));
    const std::string url = site.URL("/app/fill.zml");
    Result r = Run(url);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("filled"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(
                  r.err, "WidgetUtil.writeFile refused: page " + url + " (" + url +
                             " line 5): a page from a public address keeps at most 16 MiB in its own folder"),
              1u)
        << r.err;
    EXPECT_EQ(Occurrences(r.err, "keeps at most 16 MiB"), 1u);
    const std::string own = GuestFolder();
    EXPECT_EQ(TempDir::Read(own + "/save/fill.dat").size(), size_t{16} << 20);
    EXPECT_FALSE(PlatformFileExists(own + "/save/copy.dat"));
}

} // namespace zqx_guest_partition_run

namespace zqx_guest_partition_run {

// A guest's cookie jars are its partition's: the player's page saves a
// log-in and a cookie of its game's host; the site's guest page sets,
// clears and sets its own cookies again, and finds none of the player's.
// The player's folders are the same byte for byte after, the guest's jar
// is in its folder's "cookies", and the guest's next visit finds it.
TEST_F(GuestPartitionRun, AGuestsCookiesLiveInItsPartitionAndLeaveThePlayersAlone) {
    dir.Write("bundle/res/res/t/player.zml",
              Page("UIBody.setCookie('http://game.example', 'session', 'PLAYER-SESSION', 86400);\n"
                   "System.setDefaultUser('player1'); System.setPasswordS('playerpw');\n"
                   "DBOut('player saved ' + System.savePassword()); exitApp();\n"));
    Result player = Run("dod://res/t/player.zml");
    ASSERT_EQ(player.status, 0) << player.err;
    ASSERT_NE(player.err.find("player saved true"), std::string::npos) << player.err;
    const std::map<std::string, std::string> before = PlayersFiles();

    SitePage("/app/cookies.zml", Page("DBOut('saw [' + UIBody.getCookie('token') + '] [' +\n"
                                      "      UIBody.getCookie('http://game.example', 'session') + ']');\n"
                                      "UIBody.setCookie('token', 'GUEST-FIRST', 86400);\n"
                                      "System.clearCookies();\n"
                                      "UIBody.setCookie('token', 'GUEST-TOKEN', 86400);\n"
                                      "UIBody.setCookie('other', 'GUEST-OTHER', 86400);\n"
                                      "DBOut('set [' + UIBody.getCookie('token') + ']'); exitApp();\n"));
    const std::string url = site.URL("/app/cookies.zml");
    Result guest = Run(url);
    ASSERT_EQ(guest.status, 0) << guest.err;
    EXPECT_NE(guest.err.find("saw [null] [null]"), std::string::npos) << guest.err;
    EXPECT_NE(guest.err.find("set [GUEST-TOKEN]"), std::string::npos) << guest.err;
    EXPECT_EQ(guest.err.find("PLAYER-SESSION"), std::string::npos) << guest.err;

    const std::map<std::string, std::string> after = PlayersFiles();
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        EXPECT_TRUE(now != after.end() && now->second == bytes) << path << " changed or went";
    }
    for (const auto& [path, bytes] : after)
        EXPECT_EQ(before.count(path), 1u) << path << " is new: " << bytes.substr(0, 40);

    const std::string own = GuestFolder();
    ASSERT_FALSE(own.empty());
    const std::map<std::string, std::string> jars = Files(own + "/cookies");
    ASSERT_EQ(jars.size(), 1u);
    EXPECT_NE(jars.begin()->second.find("GUEST-TOKEN"), std::string::npos);

    // Its next visit (a page the site's cache has not kept) finds them.
    SitePage("/app/again.zml", Page("DBOut('again [' + UIBody.getCookie('token') + ']'); exitApp();\n"));
    Result again = Run(site.URL("/app/again.zml"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("again [GUEST-TOKEN]"), std::string::npos) << again.err;
    Result back = Run("dod://res/t/player.zml");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_NE(back.err.find("player saved true"), std::string::npos) << back.err;
}

// Its cookie jars count against its folder's 16 MiB: with its jars' folder
// holding nearly all of it, a write past the rest is refused.
TEST_F(GuestPartitionRun, AGuestsCookiesCountAgainstItsQuota) {
    SitePage("/app/first.zml", Page("exitApp();\n"));
    ASSERT_EQ(Run(site.URL("/app/first.zml")).status, 0);
    const std::string own = GuestFolder();
    ASSERT_FALSE(own.empty());
    MakeDirs(own + "/cookies");
    std::ofstream(own + "/cookies/old", std::ios::binary) << std::string((size_t{16} << 20) - 1000, 'j');
    SitePage("/app/fill.zml", Page("var f = WidgetUtil.getFile('small.dat'); f.openFile(1);\n"
                                   "f.writeFile(new Array(2001).join('x')); f.closeFile();\n"
                                   "DBOut('written'); exitApp();\n"));
    Result r = Run(site.URL("/app/fill.zml"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("written"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "keeps at most 16 MiB"), 1u) << r.err;
}

} // namespace zqx_guest_partition_run
