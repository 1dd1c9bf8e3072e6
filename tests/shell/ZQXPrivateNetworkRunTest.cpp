// A page from a public address cannot reach the player's own machine or
// network through any door, in a headless zqx run. The page's server runs
// on this machine; the test calls it public the way the harness may
// (ZQX_PUBLIC_TEST_PORTS), and the same page, not called public, reaches
// every door as before.
#include "../audio/AudioFixtures.h"
#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <cstdlib>
#include <mutex>

namespace zqx_private_network_run {

std::string Reply(const std::string& type, const std::string& body, const std::string& more = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + more + "Connection: close\r\n\r\n" + body;
}

const char* const kDoorPaths[] = {"/xhr",     "/dwr/call/plaincall/G.a.dwr", "/meta",   "/dl",
                                  "/pic.png", "/snd.wav",                    "/sub.zml", "/inc.js"};

const char* const kEveryDoor = "every door that answers did";

class PrivateNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        const std::string local = target.URL("");
        // The page's server: the page, a sub-page that includes a local file,
        // and an answer that redirects to a local address.
        site.SetResponder([this, local](const std::string& request) {
            std::string body;
            if (request.rfind("GET /redir", 0) == 0)
                return ScriptedServer::Script{ScriptedServer::Send(
                    "HTTP/1.1 302 Found\r\nLocation: " + local + "/redirected\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n")};
            if (request.rfind("GET /withinclude.zml", 0) == 0)
                body = "<html><include check=\"1\">\"" + local + "/inc.js\"</include><body>{}</body></html>";
            else
                body = Page();
            return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", body))};
        });
        target.SetResponder([this](const std::string& request) {
            {
                std::lock_guard<std::mutex> hold(lock);
                seen += request.substr(0, request.find("\r\n")) + "\n";
            }
            if (request.find(".wav") != std::string::npos)
                return ScriptedServer::Script{ScriptedServer::Send(
                    Reply("audio/wav", wav::Canonical(1, 8000, std::vector<int16_t>(80, 9000))))};
            return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", "<html><body>{}</body></html>"))};
        });
    }
    void TearDown() override { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }

    // The page tries every door on the local server; each answer writes a
    // "door" line, and once the eight doors that answer the page have, the
    // page says so (kEveryDoor).
    std::string Page() const {
        const std::string l = target.URL("");
        const std::string s = site.URL("");
        // A post-script: the items it adds stay on the page.
        return "<html>\n<body>{}</body>\n<script>\n"
               "var heard = {};\n"
               "function say(door, got) { DBOut('door ' + door + ' ' + got);\n"
               "  if (door in heard) return; heard[door] = true;\n"
               "  if (Object.keys(heard).length == 8) DBOut('" + std::string(kEveryDoor) + "'); }\n"
               "var x = new XMLHttpRequest();\n"
               "x.onreadystatechange = function () {\n"
               "  if (this.readyState == 4 || this.readyState == 0) say('xhr', this.readyState + '/' + this.status); };\n"
               "x.open('GET', '" + l + "/xhr'); x.send();\n"
               "var r = new XMLHttpRequest();\n"
               "r.onreadystatechange = function () { if (this.readyState == 4) say('redirect', this.status); };\n"
               "r.open('GET', '" + s + "/redir'); r.send();\n"
               "dwr.engine.setPath('" + l + "/dwr');\n"
               "dwr.engine.setErrorHandler(function () { say('dwr', 'failed'); });\n"
               "dwr.engine.executeCall('', 'G', 'a', function () { say('dwr', 'answered'); });\n"
               "var post = new MetaPost(); post.setParameter('a', '1');\n"
               "post.post('" + l + "/meta', function () { say('meta', 'answered'); });\n"
               "System.download(['" + l + "/dl'], function () { say('download', 'answered'); });\n"
               "var div = createItemByType('div');\n"
               "div.onImageLoad = function () { say('picture', 'loaded'); };\n"
               "div.onImageError = function () { say('picture', 'refused'); };\n"
               "UIBody.appendChild(div); div.setImageURL('" + l + "/pic.png');\n"
               "var sound = new ZQXAudioItem();\n"
               "sound.onLoad = function () { say('sound', 'loaded'); };\n"
               "sound.onLoadError = function () { say('sound', 'refused'); };\n"
               "sound.load('" + l + "/snd.wav');\n"
               "var sub = createItemByType('page'); UIBody.appendChild(sub); sub.openURL('" + l + "/sub.zml');\n"
               "var inc = createItemByType('page'); UIBody.appendChild(inc);\n"
               "inc.openURL('" + s + "/withinclude.zml');\n"
               "var channel = System.createDataChannel();\n"
               "channel.setEventHandler(function (e) { say('channel', e); });\n"
               "channel.connect('127.0.0.1:" + std::to_string(channelPeer.Port()) + "');\n"
               "</script>\n</html>\n";
    }
    // Runs the page until five seconds after every door that answers the
    // page did (a minute at most): the sub-page and the include, which
    // answer nobody, were asked for with the others.
    Result Run() {
        dir.Write("input.txt", std::string("0 wait ") + kEveryDoor + "\n300 quit\n");
        return RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "3600", "--input", dir / "input.txt", "--entry",
                            site.URL("/app/doors.zml")});
    }
    std::string Seen() {
        std::lock_guard<std::mutex> hold(lock);
        return seen;
    }

    TempDir dir;
    ScriptedServer site, target, channelPeer;
    std::mutex lock;
    std::string seen;
};

TEST_F(PrivateNetwork, APublicPageReachesNoLocalServerThroughAnyDoor) {
    setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
    Result r = Run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Seen(), "") << r.err;
    EXPECT_EQ(target.Accepted(), 0);
    EXPECT_EQ(channelPeer.Accepted(), 0);
    // Each try is one line naming the page, the request, the address and
    // the reason; the redirect is answered and not followed.
    const std::string page = "Network refused: page " + site.URL("/app/doors.zml") + " may not reach ";
    const std::string where = " (127.0.0.1 at 127.0.0.1 port " + std::to_string(target.Port()) + ", loopback): ";
    for (const char* path : {"/xhr", "/meta", "/dl", "/pic.png", "/snd.wav", "/sub.zml", "/inc.js"})
        EXPECT_EQ(Occurrences(r.err, page + target.URL(path) + where), 1u) << path << "\n" << r.err;
    EXPECT_EQ(Occurrences(r.err, page + target.URL("/dwr/call/plaincall/")), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, page + "data channel 127.0.0.1:" + std::to_string(channelPeer.Port())), 1u);
    EXPECT_NE(r.err.find("door xhr 0/0"), std::string::npos) << r.err; // "Network error"
    EXPECT_NE(r.err.find("door redirect 302"), std::string::npos);
    EXPECT_NE(r.err.find("door picture refused"), std::string::npos);
    EXPECT_NE(r.err.find("door sound refused"), std::string::npos);
}

TEST_F(PrivateNetwork, TheSamePageFromThisMachineReachesEveryDoor) {
    Result r = Run();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string seenNow = Seen();
    for (const char* path : kDoorPaths)
        EXPECT_NE(seenNow.find(std::string(" ") + path), std::string::npos) << path << "\n" << seenNow << r.err;
    EXPECT_EQ(seenNow.find("/redirected"), std::string::npos); // redirects are never followed
    EXPECT_GE(channelPeer.Accepted(), 1);
    EXPECT_EQ(r.err.find("Network refused"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("door xhr 4/200"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("door picture"), std::string::npos);
}

// A non-loopback IPv4 address of this machine's own interfaces, or "".
std::string OwnInterfaceAddress() {
    PlatformAddresses own;
    own.AddOwnInterfaces();
    for (int i = 0; i < own.Count(); ++i) {
        unsigned char bytes[16];
        if (own.BytesAt(i, bytes) == 4 && bytes[0] != 127) return own.TextAt(i);
    }
    return "";
}

// This machine's own address on another interface is this machine too: a
// public page reaches a server here through it neither by XMLHttpRequest
// nor by the data channel (one line each, naming it loopback).
TEST(PrivateNetworkOwnAddress, APublicPageReachesNoServerHereThroughThisMachinesOwnAddress) {
    const std::string address = OwnInterfaceAddress();
    if (address.empty()) GTEST_SKIP() << "this machine has no non-loopback IPv4 address";
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    ScriptedServer site, target(address);
    ASSERT_GT(target.Port(), 0);
    target.SetResponder(
        [](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(Reply("text/html", "{}"))}; });
    const std::string channelTo = address + ":" + std::to_string(target.Port());
    site.SetResponder([&](const std::string&) {
        return ScriptedServer::Script{ScriptedServer::Send(Reply(
            "text/html", "<html><body>{}</body><script>\n"
                         "var heard = 0;\n"
                         "function say(what) { DBOut(what); if (++heard == 2) DBOut('" + std::string(kEveryDoor) + "'); }\n"
                         "var x = new XMLHttpRequest();\n"
                         "x.onreadystatechange = function () {\n"
                         "  if (this.readyState == 4 || this.readyState == 0) say('door xhr ' + this.readyState + '/' + this.status); };\n"
                         "x.open('GET', '" + target.URL("/xhr") + "'); x.send();\n"
                         "var channel = System.createDataChannel();\n"
                         "channel.setEventHandler(function (e) { say('door channel ' + e); });\n"
                         "channel.connect('" + channelTo + "');\n"
                         "</script></html>\n"))};
    });
    setenv("ZQX_PUBLIC_TEST_PORTS", std::to_string(site.Port()).c_str(), 1);
    dir.Write("input.txt", std::string("0 wait ") + kEveryDoor + "\n30 quit\n");
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "3600", "--input", dir / "input.txt", "--entry",
                            site.URL("/app/own.zml")});
    unsetenv("ZQX_PUBLIC_TEST_PORTS");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.Accepted(), 0);
    const std::string page = "Network refused: page " + site.URL("/app/own.zml") + " may not reach ";
    const std::string where = " at " + address + " port " + std::to_string(target.Port()) + ", loopback): ";
    EXPECT_EQ(Occurrences(r.err, page + target.URL("/xhr") + " (" + address + where), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, page + "data channel " + channelTo + " (" + address + where), 1u) << r.err;
    EXPECT_NE(r.err.find("door xhr 0/0"), std::string::npos) << r.err;
}

} // namespace zqx_private_network_run
