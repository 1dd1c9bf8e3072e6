/*
 * Runs the fetch tool as a child process against a scripted server on this machine and checks what
 * it prints, what it sends and how it exits.
 */
#include "ScriptedServer.h"
#include "ShellRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs zqx-fetch with the arguments; its standard output and exit status.
std::string RunTool(const std::string& args, int& status) {
    // Standard error is dropped, so diagnostics stay out of the compared output. The shell splits
    // args, so callers quote them.
    ShellRun r = RunShell(std::string(ZQX_FETCH_TOOL) + " " + args + " 2>/dev/null");
    status = r.status;
    return r.out;
}

} // namespace

TEST(ZqxFetch, PrintsStatusHeadersAndBodyAndSendsWhatItIsTold) {
    ScriptedServer server;
    server.Add({ScriptedServer::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nX-A: 1\r\n\r\ngone")});
    int status = -1;
    std::string out = RunTool("-X POST -H 'X-Mine: yes' -d 'a=1' '" + server.URL("/p") + "'", status);
    // A 404 is still an answer, hence 0.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "HTTP 404 Not Found\r\nContent-Length: 4\r\nX-A: 1\r\n\r\ngone");
    EXPECT_EQ(server.Request(0), "POST /p HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                     "\r\nContent-Length: 3\r\nAccept-Encoding: gzip,deflate\r\nX-Mine: yes\r\n\r\na=1");
}

TEST(ZqxFetch, FailuresAndUsageErrorsHaveTheirOwnStatus) {
    ScriptedServer server;
    // The connection closes without an answer: status 1.
    server.Add({ScriptedServer::Close()});
    int status = -1;
    EXPECT_EQ(RunTool("'" + server.URL("/x") + "'", status), "");
    EXPECT_EQ(status, 1);
    // No URL, then a header without a colon: both 2.
    RunTool("", status);
    EXPECT_EQ(status, 2);
    RunTool("-H novalue http://127.0.0.1/", status);
    EXPECT_EQ(status, 2);
}
