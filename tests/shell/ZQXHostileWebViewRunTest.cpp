// Hostile web servers against the fetchers beside the engine's HTTP client,
// run headless as a child process: the social log-in dialog's page never
// ends, inflates to gigabytes or holds a title of bare '&', its session
// answer passes the engine's body limit (1 MiB here). Each answer past a
// bound is refused with one line naming it, login() answers 0 soon, the
// engine lives and keeps its memory within the script memory limit and a
// tenth.
#include "../socialnet/WebFixtures.h"
#include "FrameCosts.h"
#include "HostilePeers.h"
#include "HostileSocialKit.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <regex>

namespace {

const int kWebViewRunMemoryMiB = HostileRuns::kRunMemoryMiB;

// A well-behaved dialog opens, loads and goes in about a second of the
// wall clock (its animations included), taking the process well under a
// second of CPU; a refused page must not cost more CPU than a second and a
// half beside it (reading a page of a gigabyte took many). A page that
// never ends, read without the bound, holds login() as long as it sends:
// that login() answers at all is the check, whatever the machine's load
// makes of the wait. The sanitizer's builds run several times slower
// (reading a 3 MiB title alone took 2.5 s there on two cores).
#if defined(__SANITIZE_ADDRESS__)
const long kWebViewRunMostCpuMs = 7500;
#else
const long kWebViewRunMostCpuMs = 2500;
#endif

struct HostileDialogPage {
    const char* name;
    ScriptedServer::Script (*answer)();
    const char* refusal; // the line's tail, naming the bound; null for a page within it
    std::string (*session)(); // the session answer the page's success asks for; null: none asked
};

const HostileDialogPage kHostileDialogPages[] = {
    {"endless",
     [] { return HostileAnswers::Endless("Content-Type: text/html\r\n", "<p>" + std::string(4092, 'x') + "</p>"); },
     "refused: the body passes its bound of 4 MiB (the web page)", nullptr},
    {"gzip_bomb",
     [] {
         // Some 3 MB, within the bound, that inflate to 3 GiB; made once.
         static const std::string bomb =
             hostile_social::HttpAnswer(hostile_social::GzipBomb(3072), "Content-Encoding: gzip\r\n");
         return ScriptedServer::Script{ScriptedServer::Send(bomb)};
     },
     "refused: the inflated body passes its bound of 4 MiB (the web page)", nullptr},
    // Within the bound, but every '&' of the title looked for its ';' to
    // the page's end: the dialog's loop held for hours.
    {"ampersand_title",
     [] {
         return ScriptedServer::Script{ScriptedServer::Send(hostile_social::HttpAnswer(
             "<html><head><title>" + std::string(3 << 20, '&') +
             "</title></head><body><script>location.href = 'snconnect://cancel';</script></body></html>"))};
     },
     nullptr, nullptr},
    // The page succeeds; the session answer the dialog then fetches on its
    // own connection was kept to 64 MiB whatever the engine's body limit.
    {"session_answer",
     [] {
         return ScriptedServer::Script{ScriptedServer::Send(hostile_social::HttpAnswer(
             Html("Log in", "location.href = 'snconnect://success?auth_token=T1';")))};
     },
     "refused: the announced Content-Length passes the body's bound of 1 MiB (HttpBodyLimit)",
     [] {
         return hostile_social::HttpAnswer("<?xml version=\"1.0\"?><auth_getSession_response><session_key>" +
                                           std::string(2 << 20, 'k') + "</session_key></auth_getSession_response>");
     }},
};

class HostileWebViewRun : public ::testing::TestWithParam<HostileDialogPage> {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7", true,
                           "ScriptMemoryLimit=\"" + std::to_string(kWebViewRunMemoryMiB) + "\" HttpBodyLimit=\"1\"");
        MakeDirs(dir / "bundle/res/res/Trelk");
    }
    Result Run(const std::string& script, const std::string& restURL, const std::string& webURL) {
        dir.Write("bundle/res/res/Trelk/social.zml",
                  "<html><body>{}</body><script>SocialNet.initWithSecret('K1', 'SECRET');\n" + script +
                      "\n</script></html>\n");
        return RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--entry", "dod://res/Trelk/social.zml", "--frames", "100000", "--social-server",
                            restURL, "--social-web", webURL});
    }
    TempDir dir;
};

} // namespace

// The log-in dialog's page came through the web view's loader, which kept
// all of it: an endless page or a bomb took the engine past a gigabyte and
// held it in login() for seconds. Now the page meets the web view's bound,
// the dialog fails and login() answers 0.
TEST_P(HostileWebViewRun, LoginDialogPageIsRefusedAtItsBound) {
    const HostileDialogPage& page = GetParam();
    ScriptedServer web;
    web.SetResponder([&page](const std::string& request) {
        if (request.find(" /login.php") != std::string::npos) return page.answer();
        return ScriptedServer::Script{ScriptedServer::Send(hostile_social::HttpAnswer(Html("none", "")))};
    });
    hostile_social::RestServer rest(page.session ? page.session() : hostile_social::HttpAnswer("<r/>"));
    Result r = Run("var t = Date.now(), ok = SocialNet.login();\n"
                   "DBOut('login ' + ok + ' in ' + (Date.now() - t) + ' ms'); exitApp();",
                   rest.URL(), web.URL("/"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("login 0 in ([0-9]+) ms"))) << r.err;
    RecordProperty("loginMs", static_cast<int>(std::stol(m[1].str())));
    RecordProperty("processCpuMs", static_cast<int>(r.cpuMs));
    EXPECT_LT(r.cpuMs, FrameCosts::Stretched(kWebViewRunMostCpuMs, r)) << FrameCosts::Slowdowns(r) << r.err;
    if (page.refusal)
        EXPECT_EQ(LogLinesWith(r.err, page.refusal).size(), 1u) << r.err;
    else
        EXPECT_EQ(r.err.find("refused"), std::string::npos) << r.err;
    EXPECT_EQ(rest.iServer.Requests(), page.session ? 1 : 0);
    EXPECT_LT(r.peakResidentKiB / 1024, kWebViewRunMemoryMiB + kWebViewRunMemoryMiB / 10) << "MiB at the peak\n"
                                                                                           << r.err;
}

INSTANTIATE_TEST_SUITE_P(Pages, HostileWebViewRun, ::testing::ValuesIn(kHostileDialogPages),
                         [](const ::testing::TestParamInfo<HostileDialogPage>& info) { return info.param.name; });
