// The command-line tools as a user meets them: --help, and failures that
// say why.
#include "ScriptedServer.h"
#include "ShellRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct ToolRun {
    int status = -1;
    std::string out; // standard output
    std::string all; // standard output and error
};

// Runs a tool twice: once for standard output alone, once with standard
// error joined in.
ToolRun Tool(const std::string& tool, const std::string& args) {
    ToolRun r;
    r.out = RunShell(tool + " " + args + " 2>/dev/null").out;
    ShellRun both = RunShell(tool + " " + args + " 2>&1");
    r.status = both.status;
    r.all = both.out;
    return r;
}

} // namespace

TEST(ZqxTools, EveryToolAnswersHelpOnStandardOutput) {
    for (const char* tool : {ZQX_FETCH_TOOL, ZQX_LOAD_TOOL, ZQX_JS_RUNNER}) {
        ToolRun r = Tool(tool, "--help");
        EXPECT_EQ(r.status, 0) << tool;
        EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << tool << ": " << r.out;
        EXPECT_NE(r.out.find("Exit status"), std::string::npos) << tool;
    }
}

TEST(ZqxTools, FetchFailuresSayWhy) {
    ScriptedServer server;
    for (int run = 0; run < 2; ++run)
        server.Add({ScriptedServer::Close()});
    const std::string closed = server.URL("/x");
    const struct {
        std::string url;
        const char* says;
    } cases[] = {
        {"http://127.0.0.1:1/x", "the connection was refused or the host is unreachable"},
        {"http://nosuchhost.invalid/x", "the host name could not be resolved"},
        {"ftp://127.0.0.1/x", "bad URL"},
        {"http:///x", "bad URL"},
        {closed, "the connection broke or the answer was malformed"},
    };
    for (const auto& c : cases) {
        ToolRun r = Tool(ZQX_FETCH_TOOL, "'" + c.url + "'");
        EXPECT_EQ(r.status, 1) << c.url;
        EXPECT_NE(r.all.find(c.says), std::string::npos) << c.url << ": " << r.all;
    }
}

TEST(ZqxTools, LoadFailuresSayWhyAndTheRootFolderIsOnlyRead) {
    TempDir dir;
    dir.Write("game/res/a.txt", "hello");
    ScriptedServer server;
    for (int run = 0; run < 2; ++run) // Tool runs the command twice
        server.Add({ScriptedServer::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")});
    ToolRun r = Tool(ZQX_LOAD_TOOL, "--root " + dir / "game" + " res://a.txt res://b.txt nope://c '" +
                                    server.URL("/d") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "hello");
    for (const std::string& line :
         {std::string("res://a.txt: 5 bytes, type txt"), std::string("res://b.txt: failed: no such file"),
          std::string("nope://c: failed: unknown URL scheme"), server.URL("/d") + ": failed: HTTP status 404"})
        EXPECT_NE(r.all.find(line), std::string::npos) << line << "\n" << r.all;
    // Only what was there: no save, cache, temp or widget folders.
    int entries = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "game")) {
        ++entries;
        EXPECT_TRUE(e.path() == dir / "game/res" || e.path() == dir / "game/res/a.txt") << e.path();
    }
    EXPECT_EQ(entries, 2);

    // Asked for with --home, the cache lives there from run to run.
    ToolRun home = Tool(ZQX_LOAD_TOOL, "--root " + dir / "game" + " --home " + dir / "home" + " res://a.txt");
    EXPECT_EQ(home.status, 0) << home.all;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home/cache"));
}

// zqx-js runs the engine's frames while a request is under way: an
// XMLHttpRequest reaches the server and its answer reaches the script.
// Its writable folders go under --home, never into --root.
TEST(ZqxTools, ScriptRunnerRequestsReachTheServerAndTheRootIsOnlyRead) {
    TempDir dir;
    dir.Write("game/res/a.txt", "hello");
    ScriptedServer server;
    for (int run = 0; run < 2; ++run) // Tool runs the command twice
        server.Add({ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nworld")});
    dir.Write("xhr.js", "var x = new XMLHttpRequest();\n"
                        "x.onreadystatechange = function () {\n"
                        "    if (x.readyState == 4) DBOut('answer ', x.status, ' ', x.responseText);\n"
                        "};\n"
                        "x.open('GET', '" + server.URL("/hello") + "');\n"
                        "x.send();\n"
                        "Security.setDefaultUser('ann'); Security.savePassword();\n"
                        "WidgetUtil.getFile('res://a.txt') != null;\n");
    ToolRun r = Tool(ZQX_JS_RUNNER, "--max-ms 20000 --root " + dir / "game" + " --home " + dir / "home" + " " +
                                        dir / "xhr.js");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_NE(r.all.find("answer 200 world"), std::string::npos) << r.all;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home/save")) << r.all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "game"))
        EXPECT_TRUE(e.path() == dir / "game/res" || e.path() == dir / "game/res/a.txt") << e.path();
}
