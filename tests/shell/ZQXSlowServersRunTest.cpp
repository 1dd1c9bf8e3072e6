// Slow servers in a headless zqx run: downloads from servers that accept
// and then say nothing hold every worker of the HTTP pool, and a page's
// XMLHttpRequest made after them is still answered.
#include "../network/ScriptedServer.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

TEST(SlowServers, ADownloadOfSilentServersDoesNotHoldTheLaterRequest) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    dir.Write("bundle/config.xml",
              "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" HttpSlowSeconds=\"0.3\"/></ZQX>\n");
    ScriptedServer server;
    server.SetResponder([](const std::string& request) {
        if (request.rfind("GET /stall", 0) == 0) return ScriptedServer::Script{ScriptedServer::Hold()};
        return ScriptedServer::Script{ScriptedServer::Send(
            "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh")};
    });
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/slow.zml",
              "<html>\n<script>\n"
              "var base = '" + server.URL("") + "';\n"
              "for (var i = 0; i < 4; ++i) System.download([base + '/stall' + i], function () {});\n"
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
    EXPECT_GE(server.Accepted(), 5);
    EXPECT_NE(r.err.find("answered 200 fresh"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("every pool worker is held by a slow server"), std::string::npos);
}

} // namespace
