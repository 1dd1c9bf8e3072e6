// Slow servers in a headless zqx run: downloads from servers that accept
// and then say nothing, or trickle, hold workers of the HTTP pool, and a
// page's XMLHttpRequest made after them is still answered.
#include <deque>

#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

// Runs the page slow.zml of dir's bundle in real time until two seconds
// after the page logged the answer it asked for, or a minute at most: the
// servers answer at once, while a request held behind silent servers is
// never answered, and one held behind trickling downloads only after them.
Result RunUntilAnswered(const TempDir& dir, const std::string& answer) {
    dir.Write("input.txt", "0 wait " + answer + "\n120 quit\n");
    return RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                        "--audio", "none", "--frames", "3600", "--input", dir / "input.txt", "--entry",
                        "dod://res/t/slow.zml"});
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
    Result r = RunUntilAnswered(dir, "answered 200 fresh");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GE(server.Accepted() + second.Accepted(), 5);
    EXPECT_NE(r.err.find("answered 200 fresh"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("every pool worker is held by a slow server"), std::string::npos);
}

// Forty downloads from twenty ports of one machine that trickle a byte a
// second for thirty seconds hold the pool; a small request to another
// machine's prompt server made after them is answered while they still
// trickle, not after them.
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
    prompt.SetResponder([](const std::string&) {
        return ScriptedServer::Script{
            ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh")};
    });
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/slow.zml",
              "<html>\n<script>\n"
              "var ports = [" + ports + "];\n"
              "for (var i = 0; i < 40; ++i)\n"
              "  System.download([ports[i % 20] + i], function () { DBOut('a download ended'); });\n"
              "setTimeout(300, function () {\n"
              "  var x = new XMLHttpRequest();\n"
              "  x.onreadystatechange = function () {\n"
              "    if (this.readyState == 4) DBOut('answered ' + this.status + ' ' + this.responseText); };\n"
              "  x.open('GET', '" + prompt.URL("/small") + "'); x.send();\n"
              "});\n"
              "</script>\n<body>{}</body>\n</html>\n");
    Result r = RunUntilAnswered(dir, "answered 200 fresh");
    ASSERT_EQ(r.status, 0) << r.err;
    int accepted = 0;
    for (ScriptedServer& port : trickling)
        accepted += port.Accepted();
    EXPECT_EQ(accepted, 3); // the machine's share of the pool
    const size_t answered = r.err.find("answered 200 fresh");
    ASSERT_NE(answered, std::string::npos) << r.err;
    EXPECT_GT(r.err.find("a download ended"), answered) << r.err;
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
    Result r = RunUntilAnswered(dir, "answered 200 fresh");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(silent.Accepted(), 3) << r.err; // the machine's share of the pool
    EXPECT_NE(r.err.find("answered 200 fresh"), std::string::npos) << r.err;
}

} // namespace
