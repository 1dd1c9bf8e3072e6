// Slow servers in a headless zqx run: downloads from servers that accept
// and then say nothing, or trickle, hold workers of the HTTP pool, and a
// page's XMLHttpRequest made after them is still answered.
#include <chrono>
#include <deque>
#include <regex>

#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Silent servers on two machines hold the pool's three workers and one
// more download waits; once they count as slow the pool grows, so the
// waiting download and a later request to a machine below its share of
// three are served.
TEST(SlowServers, ADownloadOfSilentServersDoesNotHoldTheLaterRequest) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    dir.Write("bundle/config.xml",
              "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" HttpSlowSeconds=\"0.3\"/></ZQX>\n");
    ScriptedServer server, second("127.0.0.2");
    for (ScriptedServer* s : {&server, &second})
        s->SetResponder([](const std::string& request) {
            if (request.rfind("GET /stall", 0) == 0) return ScriptedServer::Script{ScriptedServer::Hold()};
            return ScriptedServer::Script{ScriptedServer::Send(
                "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh")};
        });
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/slow.zml",
              "<html>\n<script>\n"
              "var base = '" + server.URL("") + "', other = '" + second.URL("") + "';\n"
              "for (var i = 0; i < 4; ++i) System.download([(i < 2 ? base : other) + '/stall' + i], function () {});\n"
              "setTimeout(100, function () {\n"
              "  var x = new XMLHttpRequest();\n"
              "  x.onreadystatechange = function () {\n"
              "    if (this.readyState == 4) DBOut('answered ' + this.status + ' ' + this.responseText); };\n"
              "  x.open('GET', base + '/fresh'); x.send();\n"
              "});\n"
              "</script>\n<body>{}</body>\n</html>\n");
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "180", "--entry", "dod://res/t/slow.zml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GE(server.Accepted() + second.Accepted(), 5);
    EXPECT_NE(r.err.find("answered 200 fresh"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("every pool worker is held by a slow server"), std::string::npos);
}

// Forty downloads from twenty ports of one machine that trickle a byte a
// second hold the pool; a small request to another machine's prompt server
// made after them is answered as soon as that server answers, not after
// the downloads. The
// page and the server read the same wall clock; the five seconds allowed
// cover the few frames a request takes from the worker to the page on a
// loaded machine, and not a trickle's thirty.
TEST(SlowServers, FortyTricklingDownloadsDoNotHoldARequestToAnotherHost) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    std::deque<ScriptedServer> trickling(20);
    ScriptedServer prompt("127.0.0.2");
    ScriptedServer::Script trickle = {ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")};
    for (int i = 0; i < 30; ++i) {
        trickle.push_back(ScriptedServer::Send("x"));
        trickle.push_back(ScriptedServer::Pause(1000));
    }
    std::string ports;
    for (ScriptedServer& port : trickling) {
        port.SetResponder([trickle](const std::string&) { return trickle; });
        ports += (ports.empty() ? "'" : ", '") + port.URL("/trickle") + "'";
    }
    std::atomic<int64_t> answeredAt{0};
    prompt.SetResponder([&answeredAt](const std::string&) {
        answeredAt.store(WallMs());
        return ScriptedServer::Script{
            ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh")};
    });
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/slow.zml",
              "<html>\n<script>\n"
              "var ports = [" + ports + "];\n"
              "for (var i = 0; i < 40; ++i)\n"
              "  System.download([ports[i % 20] + i], function () {});\n"
              "setTimeout(300, function () {\n"
              "  var x = new XMLHttpRequest();\n"
              "  x.onreadystatechange = function () {\n"
              "    if (this.readyState == 4) DBOut('answered ' + this.responseText + ' at ' + Date.now()); };\n"
              "  x.open('GET', '" + prompt.URL("/small") + "'); x.send();\n"
              "});\n"
              "</script>\n<body>{}</body>\n</html>\n");
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "240", "--entry", "dod://res/t/slow.zml"});
    ASSERT_EQ(r.status, 0) << r.err;
    int accepted = 0;
    for (ScriptedServer& port : trickling)
        accepted += port.Accepted();
    EXPECT_EQ(accepted, 3); // the machine's share of the pool
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("answered fresh at ([0-9]+)"))) << r.err;
    ASSERT_NE(answeredAt.load(), 0);
    EXPECT_LT(std::stoll(m[1].str()) - answeredAt.load(), 5000) << r.err;
}

// Slow requests to twenty-two spellings of 127.0.0.1 (numeric forms and
// names) hold that one machine's share of the pool, not all of it: a
// request to 127.0.0.2 made after them is answered.
TEST(SlowServers, SpellingsOfOneMachineHoldOnlyItsShare) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    ScriptedServer silent, prompt("127.0.0.2");
    silent.SetResponder([](const std::string&) { return ScriptedServer::Script{ScriptedServer::Hold()}; });
    prompt.SetResponder([](const std::string&) {
        return ScriptedServer::Script{
            ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh")};
    });
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/slow.zml",
              "<html>\n<script>\n"
              "var hosts = ['127.0.0.1', '127.1', '127.0.1', '0x7f000001', '0X7F000001', '2130706433', '0177.0.0.1',\n"
              "  '0x7f.0.0.1', '0x7f.1', '017700000001', '127.0.0.01', '0177.1', '0x7f.0.1', '[::ffff:127.0.0.1]',\n"
              "  '[::ffff:7f00:1]', '[::FFFF:127.0.0.1]', 'user@127.0.0.1', 'localhost', 'LOCALHOST', 'LocalHost',\n"
              "  'a@localhost', '0x7F.0x0.0x0.0x1'];\n"
              "for (var i = 0; i < hosts.length; ++i)\n"
              "  System.download(['http://' + hosts[i] + ':" + std::to_string(silent.Port()) + "/stall' + i],\n"
              "                  function () {});\n"
              "setTimeout(500, function () {\n"
              "  var x = new XMLHttpRequest();\n"
              "  x.onreadystatechange = function () {\n"
              "    if (this.readyState == 4) DBOut('answered ' + this.status + ' ' + this.responseText); };\n"
              "  x.open('GET', '" + prompt.URL("/fresh") + "'); x.send();\n"
              "});\n"
              "</script>\n<body>{}</body>\n</html>\n");
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "180", "--entry", "dod://res/t/slow.zml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(silent.Accepted(), 3) << r.err; // the machine's share of the pool
    EXPECT_NE(r.err.find("answered 200 fresh"), std::string::npos) << r.err;
}

} // namespace
