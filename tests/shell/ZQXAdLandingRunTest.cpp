// A click on the banner in the real zqx, headless: a page shows the ad, the
// input script presses the banner, the click goes to the fake ad server,
// whose answer opens the landing page over the game in the view host's key
// window; the page loads the advertiser's page from the server.
#include "../adnet/FakeAdServer.h"
#include "PlatformImageWriter.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <gtest/gtest.h>

namespace {

const char* const kUntil = "<AdNet> Landing page on screen";

TEST(ZQXAdLandingRun, ABannerClickOpensTheLandingPage) {
    TempDir dir;
    FakeAdServer server;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/Trelk");
    setenv("SSL_CERT_FILE", server.CAFile().c_str(), 1);
    std::vector<uint8_t> rgba(320 * 48 * 4, 90);
    ASSERT_EQ(0, PlatformImageWriter::WritePng(dir / "banner.png", 320, 48, rgba, nullptr));
    const FakeAdServer::Answer picture{200, TempDir::Read(dir / "banner.png"), "", false};
    for (const char* name : {"back", "back_disable", "forward", "forward_disable"})
        server.Route(std::string("/static/iphone/browser/") + name + ".png", picture);
    server.Route("/static/iphone/img/close.png", picture);
    server.Route("/banner.png", picture);
    server.Route("/ad_source.php", {200,
                                    "{\"jsonp_url\":\"" + server.URL("/click/abc") + "\",\"banner\":\"" +
                                        server.URL("/banner.png") + "\",\"text\":\"Hi\",\"6\":\"url\",\"18\":\"search\"}",
                                    "", false});
    server.Route("/click/abc", {200, "{\"redirect_url\":\"" + server.URL("/offer.html") + "\"}", "", false});
    server.Route("/offer.html", {200, "<html><head><title>Offer</title></head><body>Buy</body></html>", "", false});
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html><body>{}</body><script>AdSystem.init(); AdSystem.show(1);</script></html>\n");
    // Presses on the banner (at the bottom of the screen) until the ad has
    // loaded and one is taken.
    std::string input;
    for (int frame = 30; frame <= 600; frame += 30)
        input += std::to_string(frame) + " down 200 290\n" + std::to_string(frame) + " up 200 290\n";
    dir.Write("input.txt", input);
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                       "--ad-server", server.Host(), "--input", dir / "input.txt"},
                      [](pid_t pid, const TempDir& d) {
                          for (int i = 0; i < 6000; ++i) {
                              if (TempDir::Read(d / "stderr.txt").find(kUntil) != std::string::npos) break;
                              std::this_thread::sleep_for(std::chrono::milliseconds(10));
                          }
                          kill(pid, SIGTERM);
                      });
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(kUntil)) << r.err;
    const std::vector<std::string> clicks = server.RequestsTo("/click/abc");
    ASSERT_EQ(1u, clicks.size()) << r.err;
    EXPECT_EQ("POST", FakeAdServer::Method(clicks[0]));
    EXPECT_EQ(1u, server.RequestsTo("/offer.html").size()) << r.err;
}

} // namespace
