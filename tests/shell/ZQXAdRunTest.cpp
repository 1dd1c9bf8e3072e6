// The ad client in the real zqx, headless: a page calls the "AdSystem"
// functions, the root view makes the ad view through the shell's service
// factory, the ad comes from the fake ad server (--ad-server, https with
// its CA trusted through SSL_CERT_FILE) and the view takes the placement
// the page asked for.
#include "../adnet/FakeAdServer.h"
#include "FramePng.h"
#include "PlatformImageWriter.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {


class ZQXAdRunTest : public ::testing::Test {
protected:
    void SetUp() override {

        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/Trelk");
        setenv("SSL_CERT_FILE", server.CAFile().c_str(), 1);
        std::vector<uint8_t> rgba(320 * 48 * 4, 90);
        ASSERT_EQ(0, PlatformImageWriter::WritePng(dir / "banner.png", 320, 48, rgba, nullptr));
        const FakeAdServer::Answer picture{200, TempDir::Read(dir / "banner.png"), "", false};
        server.RouteIcons(picture);
        server.Route("/banner.png", picture);
    }
    void TearDown() override {
        sDone = nullptr;
        unsetenv("SSL_CERT_FILE");
    }
    // Runs the page until stderr holds sUntil (or a minute has passed);
    // the ad server is named on the command line unless byConfiguration.
    Result Run(const std::string& script, bool byConfiguration = false, std::vector<std::string> more = {},
               const std::string& body = "{}") {
        dir.Write("bundle/res/res/Trelk/ui_login.zml",
                  "<html><body>" + body + "</body><script>" + script + "</script></html>\n");
        std::vector<std::string> args = {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                                         "none"};
        if (byConfiguration) {
            const std::string analytics = sAnalytics.empty() ? "" : "\" AdAnalytics=\"" + sAnalytics;
            dir.Write("bundle/config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" AdServer=\"" +
                                               server.Host() + analytics + "\"/></ZQX>\n");
        } else {
            args.insert(args.end(), {"--ad-server", server.Host()});
            if (!sAnalytics.empty()) args.insert(args.end(), {"--ad-analytics", sAnalytics});
        }
        args.insert(args.end(), more.begin(), more.end());
        return RunZqx(dir, args,
                      [](pid_t pid, const TempDir& d) {
                          for (int i = 0; i < 6000; ++i) {
                              if (TempDir::Read(d / "stderr.txt").find(sUntil) != std::string::npos) break;
                              if (sDone && sDone()) break;
                              std::this_thread::sleep_for(std::chrono::milliseconds(10));
                          }
                          kill(pid, SIGTERM);
                      },
                      kStopLimitMs);
    }

    void ShowsTheAd(bool byConfiguration);
    // A banner whose click (answered by the ad server) opens a landing
    // page showing offer, the advertiser's "/offer.html".
    void BannerLeadsTo(const std::string& offer) {
        server.Route("/ad_source.php",
                     {200,
                      "{\"jsonp_url\":\"" + server.URL("/click/abc") + "\",\"banner\":\"" + server.URL("/banner.png") +
                          "\",\"text\":\"Hi\",\"6\":\"url\",\"18\":\"search\"}",
                      "", false});
        server.Route("/click/abc", {200, "{\"redirect_url\":\"" + server.URL("/offer.html") + "\"}", "", false});
        server.Route("/offer.html", {200, offer, "", false});
    }

    // The input's lines behind it wait until the banner was first drawn:
    // the ad comes over the network, after a number of frames no input
    // file can know. Runs with it go on past the input (--frames) until
    // their line is logged.
    const std::string kOnceDrawn = "0 wait <AdNet> banner drawn from frame\n";

    static std::string sUntil;
    // Besides sUntil in the log, what else ends a run once true (the
    // watcher of a run is a plain function: it reads the statics).
    static std::function<bool()> sDone;
    // The analytics host the run names (beside the ad server), if any.
    std::string sAnalytics;
    // Each run is ended by SIGTERM once its line was logged: an orderly exit
    // that reports the signal.
    static constexpr int kStopped = 128 + SIGTERM;
    // Time for the exit after SIGTERM, the sanitizer's leak check included;
    // a run still there then hangs and is killed with a note.
    static constexpr int kStopLimitMs = 30000;
    FakeAdServer server;
    TempDir dir;
};

std::string ZQXAdRunTest::sUntil;
std::function<bool()> ZQXAdRunTest::sDone;

TEST_F(ZQXAdRunTest, APageShowsTheAdOfTheConfiguredServerAtTheBottom) {
    for (bool byConfiguration : {false, true}) {
        SCOPED_TRACE(byConfiguration ? "configuration property" : "command line");
        ShowsTheAd(byConfiguration);
    }
}

void ZQXAdRunTest::ShowsTheAd(bool byConfiguration) {
    server.Route("/ad_source.php", {200,
                                    "{\"jsonp_url\":\"" + server.URL("/click/abc") + "\",\"banner\":\"" +
                                        server.URL("/banner.png") +
                                        "\",\"text\":\"Hi\",\"6\":\"url\",\"18\":\"search\"}",
                                    "", false});
    // The default page is 320 x 480, portrait: the banner spans its bottom edge.
    sUntil = "<AdNet> ad view placed at 0,432 (320x48)";
    const size_t asked = server.RequestsTo("/ad_source.php").size();
    Result r = Run("AdSystem.init(); AdSystem.show(1);", byConfiguration);
    EXPECT_EQ(kStopped, r.status) << r.err;
    EXPECT_NE(r.err.find(sUntil), std::string::npos) << r.err;
    // Off screen until the ad had loaded.
    EXPECT_LT(r.err.find("<AdNet> ad view placed at 0,-100"), r.err.find(sUntil)) << r.err;
    std::vector<std::string> requests = server.RequestsTo("/ad_source.php");
    ASSERT_EQ(asked + 1, requests.size());
    EXPECT_NE(FakeAdServer::Target(requests.back()).find("s=a15c7e20b94d3f8"), std::string::npos);
    EXPECT_EQ(asked + 1, server.RequestsTo("/banner.png").size());
    // The client's caches live in the run's home.
    EXPECT_FALSE(TempDir::Read(dir / "home/Library/Caches/adnet/image_cache/close").empty());
}

// An answer with markup builds a rich ad; the view is placed once its
// picture has loaded and its web element's page has answered "ready".
TEST_F(ZQXAdRunTest, ARichAdIsShownOnceItsAssetsHaveLoaded) {
    server.Route("/ad_source.php",
                 {200,
                  "{\"jsonp_url\":\"" + server.URL("/click/abc") + "\",\"6\":\"url\",\"markup\":{\"$\":{\"logo\":{\"u\":\"" +
                      server.URL("/logo.png") +
                      "\"}},\"v\":[{\"t\":\"bg\",\"f\":[0,0,320,48]},{\"t\":\"i\",\"$\":\"logo\",\"f\":[4,4,40,40]},"
                      "{\"t\":\"l\",\"x\":\"Rich\",\"f\":[50,4,200,40],\"ut\":\"title\"},"
                      "{\"t\":\"wv\",\"f\":[250,0,70,48],\"d\":{\"k\":1},\"u\":\"" +
                      server.URL("/offer.html") + "\"}]}}",
                  "", false});
    server.Route("/logo.png", {200, TempDir::Read(dir / "banner.png"), "", false});
    // The web element's page takes its data and says it is ready.
    server.Route("/offer.html", {200,
                                 "<html><body><script>var adnet = {onEvent: function() {}, init: function(d) {"
                                 " if (d.k == 1) location.href = 'adnet://ready?success=true'; }};</script></body></html>",
                                 "", false});
    sUntil = "<AdNet> ad view placed at 0,432 (320x48)";
    Result r = Run("AdSystem.init(); AdSystem.show(1);");
    EXPECT_EQ(kStopped, r.status) << r.err;
    EXPECT_NE(r.err.find(sUntil), std::string::npos) << r.err;
    EXPECT_EQ(1u, server.RequestsTo("/logo.png").size());
    EXPECT_EQ(1u, server.RequestsTo("/offer.html").size());
    EXPECT_TRUE(server.RequestsTo("/banner.png").empty());
}

// A tap on a banner whose action is a call: the "Call <number>?"
// alert is answered from --answers ("1" is "Call"), and the phone URL then
// leaves the application (only recorded in headless runs). The tap waits
// until the banner shows; the run goes on after the input's end until the
// call is made.
TEST_F(ZQXAdRunTest, ATapOnACallBannerAsksThroughTheAnswersAndCalls) {
    server.Route("/ad_source.php",
                 {200,
                  "{\"jsonp_url\":\"" + server.URL("/click/call") + "\",\"banner\":\"" +
                      server.URL("/banner.png") + "\",\"text\":\"Hi\",\"6\":\"call\",\"18\":\"search\"}",
                  "", false});
    server.Route("/click/call", {200, "{\"redirect_url\":\"tel://555-0100\"}", "", false});
    // The banner lies at (0, 432), 320 x 48, in screen points; the first tap
    // is off it and goes to the game.
    dir.Write("input.txt", "60 down 40 100\n61 up 40 100\n149 wait <AdNet> banner drawn from frame\n150 down "
                           "120 456\n152 up 120 456\n");
    dir.Write("answers.txt", "1\n");
    sUntil = "URL opened outside: tel://555-0100";
    Result r = Run(
        "AdSystem.init(); AdSystem.show(1);", false,
        {"--realtime", "--frames", "3000", "--input", dir / "input.txt", "--answers", dir / "answers.txt"});
    EXPECT_EQ(kStopped, r.status) << r.err;
    const size_t shown = r.err.find("alert (\"Call 555-0100?\") shown");
    const size_t answered = r.err.find("alert (\"Call 555-0100?\") answered with button 1");
    const size_t opened = r.err.find(sUntil);
    ASSERT_NE(shown, std::string::npos) << r.err;
    EXPECT_LT(shown, answered) << r.err;
    EXPECT_LT(answered, opened) << r.err;
    std::vector<std::string> clicks = server.RequestsTo("/click/call");
    ASSERT_EQ(1u, clicks.size());
    // The tap's touch log, in the banner's points: (120, 24).
    EXPECT_NE(FakeAdServer::Body(clicks[0]).find("\"0,120,24,"), std::string::npos)
        << FakeAdServer::Body(clicks[0]);
    EXPECT_NE(FakeAdServer::Body(clicks[0]).find("\"1,120,24,"), std::string::npos)
        << FakeAdServer::Body(clicks[0]);
}

// The banner in the game's frame: the frames show the green page until the
// ad is ready, then the banner's picture whole, upright, centred on the
// bottom edge of the page's screen, portrait or landscape, with the page
// around it.
TEST_F(ZQXAdRunTest, TheFrameShowsTheBannerWholeAtTheBottomEdge) {
    // Top-left red, top-right blue, bottom-left white, bottom-right yellow
    // but transparent, so the page shows through it.
    std::vector<uint8_t> rgba(320 * 48 * 4, 255);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t* p = &rgba[size_t(y * 320 + x) * 4];
            if (y < 24) p[0] = x < 160 ? 255 : 0, p[1] = 0, p[2] = x < 160 ? 0 : 255;
            else if (x >= 160) p[2] = 0, p[3] = 0;
        }
    ASSERT_EQ(0, PlatformImageWriter::WritePng(dir / "quadrants.png", 320, 48, rgba, nullptr));
    server.Route("/quadrants.png", {200, TempDir::Read(dir / "quadrants.png"), "", false});
    server.Route("/ad_source.php", {200,
                                    "{\"jsonp_url\":\"" + server.URL("/click/abc") + "\",\"banner\":\"" +
                                        server.URL("/quadrants.png") + "\",\"text\":\"Hi\",\"6\":\"url\",\"18\":\"search\"}",
                                    "", false});
    const struct {
        int w, h; // the page's screen
        int x, y; // where the banner's top-left corner belongs
    } screens[] = {{320, 480, 0, 432}, {480, 320, 80, 272}};
    for (const auto& screen : screens) {
        const std::string size = std::to_string(screen.w) + "x" + std::to_string(screen.h);
        SCOPED_TRACE(size);
        std::filesystem::remove_all(dir / "frames");
        sUntil = "<AdNet> banner drawn from frame ";
        Result r = Run("AdSystem.init(); AdSystem.show(1);", false, {"--size", size, "--dump-frames", dir / "frames"},
                       "{ body: { w: '100%', h: '100%', background: 0x00ff00 } }");
        EXPECT_EQ(kStopped, r.status) << r.err;
        const size_t at = r.err.find(sUntil);
        ASSERT_NE(std::string::npos, at) << r.err;
        const long frame = std::stol(r.err.substr(at + sUntil.size()));
        ASSERT_GT(frame, 1);
        const std::string placed =
            "<AdNet> ad view placed at " + std::to_string(screen.x) + "," + std::to_string(screen.y) + " (320x48)";
        EXPECT_LT(r.err.find(placed), at) << r.err;

        char name[32];
        const uint8_t green[3] = {0, 255, 0}, red[3] = {255, 0, 0}, blue[3] = {0, 0, 255}, white[3] = {255, 255, 255};
        auto is = [](const uint8_t* got, const uint8_t* want) {
            for (int i = 0; i < 3; ++i)
                if (std::abs(int(got[i]) - int(want[i])) > 2) return false;
            return true;
        };
        const int x = screen.x, y = screen.y;
        // The frame before: the page alone, where the banner will be too.
        Picture before, with;
        std::snprintf(name, sizeof name, "/frame-%05ld.png", frame - 1);
        ASSERT_TRUE(ReadPng(dir / "frames" + name, before)) << name;
        ASSERT_EQ(screen.w, before.w);
        EXPECT_TRUE(is(before.At(x + 40, y + 8), green));
        EXPECT_TRUE(is(before.At(x + 200, y + 38), green));

        std::snprintf(name, sizeof name, "/frame-%05ld.png", frame);
        ASSERT_TRUE(ReadPng(dir / "frames" + name, with)) << name;
        ASSERT_EQ(screen.h, with.h);
        // The four corners of the picture, its quadrants, and the page
        // beside and above it.
        struct Sample {
            int x, y;
            const uint8_t* colour;
        };
        std::vector<Sample> samples = {{x, y, red},           {x + 120, y + 18, red},    {x + 319, y, blue},
                                       {x + 220, y + 18, blue}, {x, y + 47, white},      {x + 120, y + 28, white},
                                       {x + 319, y + 47, green}, {x + 220, y + 28, green}, {screen.w / 2, y - 1, green},
                                       {screen.w / 2, 100, green}};
        if (x > 0) samples.push_back({x - 1, y + 20, green}), samples.push_back({x + 320, y + 20, green});
        for (const Sample& s : samples)
            EXPECT_TRUE(is(with.At(s.x, s.y), s.colour))
                << s.x << "," << s.y << ": " << int(with.At(s.x, s.y)[0]) << " " << int(with.At(s.x, s.y)[1]) << " "
                << int(with.At(s.x, s.y)[2]);
    }
}

// The visits of an ad's landing page are recorded at the analytics host
// named beside the ad server, on the command line or in the configuration:
// here a second local server, which hears the page's visit.
TEST_F(ZQXAdRunTest, LandingPageVisitsGoToTheNamedAnalyticsHost) {
    FakeAdServer analytics(false);
    analytics.Route("/ad_source.php", {200, "", "", false});
    sAnalytics = analytics.Host();
    // A banner whose click opens the advertiser's page at once, the visit
    // recorded under the site "7".
    server.Route("/ad_source.php",
                 {200,
                  "{\"jsonp_url\":\"" + server.URL("/click/abc") +
                      "\",\"o\":{\"a\":\"screen\",\"u\":\"" + server.URL("/offer.html") +
                      "\",\"stats\":{\"url\":\"http://advertiser.example\",\"id\":\"7\"}},"
                      "\"markup\":{\"v\":[{\"t\":\"bg\",\"f\":[0,0,320,48]}]}}",
                  "", false});
    server.Route("/click/abc", {200, "{}", "", false});
    server.Route("/offer.html", {200, "<html><head><title>Offer</title></head><body>Buy</body></html>", "", false});
    const std::string input = kOnceDrawn + "1 down 200 450\n1 up 200 450\n";
    dir.Write("input.txt", input);
    sUntil = "no line ends these runs";
    for (bool byConfiguration : {false, true}) {
        SCOPED_TRACE(byConfiguration ? "configuration property" : "command line");
        const size_t before = analytics.RequestsTo("/ad_source.php").size();
        sDone = [&] { return analytics.RequestsTo("/ad_source.php").size() > before; };
        Result r = Run("AdSystem.init(); AdSystem.show(1);", byConfiguration,
                       {"--frames", "3000", "--input", dir / "input.txt"});
        EXPECT_EQ(kStopped, r.status) << r.err;
        const std::vector<std::string> visits = analytics.RequestsTo("/ad_source.php");
        ASSERT_EQ(before + 1, visits.size()) << r.err;
        EXPECT_EQ("POST", FakeAdServer::Method(visits.back()));
        const std::string body = FakeAdServer::Body(visits.back());
        EXPECT_NE(std::string::npos, body.find("a=7&")) << body;
        EXPECT_NE(std::string::npos, body.find("&startvisit=1")) << body;
        // The ad server hears ad requests only.
        for (const std::string& request : server.RequestsTo("/ad_source.php"))
            EXPECT_EQ("GET", FakeAdServer::Method(request));
    }
    sDone = nullptr;
}

TEST_F(ZQXAdRunTest, AnAdServerThatCannotFillLeavesTheViewOffScreen) {
    server.Route("/ad_source.php", {200, "{}", "", false});
    sUntil = "Unable to fill ad request";
    // A configured analytics host that breaks the rule is refused, once,
    // with the property's name.
    sAnalytics = "http://stats.example.com";
    Result r = Run("AdSystem.init(); AdSystem.show(0);", true);
    EXPECT_EQ(kStopped, r.status) << r.err;
    EXPECT_EQ(1u, Occurrences(r.err, "<AdNet> the configuration's AdAnalytics refused: not an https URL")) << r.err;
    EXPECT_NE(r.err.find("<AdNet> Unable to fill ad request.  This is a common situation."), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("<AdNet> ad view placed at 0,1 "), std::string::npos) << r.err;

    Result bad = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--ad-server", "http://ads.example.com"});
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(bad.err.find("--ad-server wants an https URL"), std::string::npos) << bad.err;
}

// A press on the banner: the click goes to the ad server, whose answer
// opens the landing page over the game in the view host's key window, and
// the page loads the advertiser's page.
TEST_F(ZQXAdRunTest, ABannerClickOpensTheLandingPage) {
    BannerLeadsTo("<html><head><title>Offer</title></head><body>Buy</body></html>");
    // A press on the banner (at the bottom of the screen) once it shows.
    const std::string input = kOnceDrawn + "1 down 200 450\n1 up 200 450\n";
    // The run ends once the page's answer has come: the page is let go at
    // exit, so stopping on its arrival alone can beat its request.
    sUntil = "/offer.html\" is: ";
    dir.Write("input.txt", input);
    Result r =
        Run("AdSystem.init(); AdSystem.show(1);", false, {"--frames", "3000", "--input", dir / "input.txt"});
    EXPECT_EQ(kStopped, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("<AdNet> Landing page on screen")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(sUntil)) << r.err;
    const std::vector<std::string> clicks = server.RequestsTo("/click/abc");
    ASSERT_EQ(1u, clicks.size()) << r.err;
    EXPECT_EQ("POST", FakeAdServer::Method(clicks[0]));
    EXPECT_EQ(1u, server.RequestsTo("/offer.html").size()) << r.err;
}

// An application built against an SDK older than 3.2 (the configuration's
// "DTSDKName") gets the movie player's older interface: a movie ad's click
// plays the video in the player's own window, which the video page finds.
TEST_F(ZQXAdRunTest, AnOldSDKsMovieAdPlaysInThePlayersOwnWindow) {
    // A movie of 30 s: its "moov" box with the "mvhd" header only.
    std::string mvhd(20, '\0');
    mvhd[14] = char(0x03), mvhd[15] = char(0xE8); // time scale 1000
    mvhd[18] = char(0x75), mvhd[19] = char(0x30); // duration 30000
    const std::string movie = std::string("\0\0\0\x24moov", 8) + std::string("\0\0\0\x1Cmvhd", 8) + mvhd;
    server.Route("/trailer.mp4", {200, movie, "", false});
    server.Route("/ad_source.php",
                 {200,
                  "{\"jsonp_url\":\"" + server.URL("/click/abc") + "\",\"banner\":\"" + server.URL("/banner.png") +
                      "\",\"text\":\"Hi\",\"6\":\"movie\",\"18\":\"search\"}",
                  "", false});
    server.Route("/click/abc", {200, "{\"redirect_url\":\"" + server.URL("/trailer.mp4") + "\"}", "", false});
    dir.Write("bundle/config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" DTSDKName=\"iphoneos3.1.3\"/></ZQX>\n");
    const std::string input = kOnceDrawn + "1 down 200 450\n1 up 200 450\n";
    dir.Write("input.txt", input);
    sUntil = "<AdNet> The movie player's window is on screen.";
    Result r =
        Run("AdSystem.init(); AdSystem.show(1);", false, {"--frames", "3000", "--input", dir / "input.txt"});
    // Stopped once the window showed, or ended with its input.
    EXPECT_TRUE(r.status == kStopped || r.status == 0) << r.status << "\n" << r.err;
    EXPECT_NE(std::string::npos, r.err.find(sUntil)) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    EXPECT_EQ(1u, server.RequestsTo("/click/abc").size());
}

// A landing page that sends the visitor to a "mailto:" address opens the
// mail composer over it; Enter sends the message, which leaves through the
// URL opener (recorded in a headless run).
TEST_F(ZQXAdRunTest, ALandingPageMailLinkOpensTheComposer) {
    BannerLeadsTo("<html><head><title>Offer</title></head><body><script>"
                  "location.href = 'mailto:sales@example.com?subject=Deal%20please';</script></body></html>");
    std::string input = kOnceDrawn + "30 down 200 450\n30 up 200 450\n";
    for (int frame = 30; frame <= 1200; frame += 30)
        input += std::to_string(frame + 1) + " key enter\n";
    sUntil = "URL opened outside: mailto:";
    dir.Write("input.txt", input);
    Result r =
        Run("AdSystem.init(); AdSystem.show(1);", false, {"--frames", "3000", "--input", dir / "input.txt"});
    EXPECT_EQ(kStopped, r.status) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    EXPECT_NE(std::string::npos, r.err.find("URL opened outside: mailto:sales%40example.com?subject=Deal%20please"))
        << r.err;
    // The landing page, still shown when the signal came, goes before the
    // program ends, and its script context with it.
    EXPECT_NE(std::string::npos, r.err.find("<AdNet> 1 landing page(s) still shown at exit let go")) << r.err;
}

// The ad's search screen takes what a person types, as the keyboard made
// it: the banner (at 80, 272 of a 480 x 320 screen) is tapped, the screen
// opens over the game, a line of typed text with capitals, spaces, "&"
// and an accent fills its search bar (each change asks for suggestions),
// and Enter sends the query with the click, whose answer calls.
TEST_F(ZQXAdRunTest, TypedTextReachesTheAdsSearchScreen) {
    server.RouteSearchAd();
    server.Route("/click/search", {200, "{\"redirect_url\":\"tel://555-0100\"}", "", false});
    dir.Write("input.txt", "149 wait <AdNet> banner drawn from frame\n150 down 200 296\n152 up 200 296\n153 "
                           "text Red Shoes & Caf\xC3\xA9\n154 key enter\n");
    sUntil = "URL opened outside: tel://555-0100";
    Result r = Run("AdSystem.init(); AdSystem.show(1);", false,
                   {"--realtime", "--frames", "3000", "--size", "480x320", "--input", dir / "input.txt"});
    EXPECT_EQ(kStopped, r.status) << r.err;
    EXPECT_NE(r.err.find(sUntil), std::string::npos) << r.err;
    const std::vector<std::string> asked = server.RequestsTo("/suggest");
    ASSERT_FALSE(asked.empty()) << r.err;
    EXPECT_NE(FakeAdServer::Target(asked.back()).find("&query=Red%20Shoes%20%26%20Caf%C3%A9"), std::string::npos)
        << FakeAdServer::Target(asked.back());
    const std::vector<std::string> clicks = server.RequestsTo("/click/search");
    ASSERT_EQ(1u, clicks.size());
    const std::string body = FakeAdServer::Body(clicks[0]);
    EXPECT_TRUE(body.find("\"query\":\"Red Shoes & Caf\xC3\xA9\"") != std::string::npos ||
                body.find("\"query\":\"Red Shoes & Caf\\u00e9\"") != std::string::npos)
        << body;
}

// A key pressed on the ad's search screen stays the screen's: Escape
// closes it, and its repeats and release, which come after, reach nothing
// of the page (it would hear a Back with no press). A key pressed on the
// page then reaches it.
TEST_F(ZQXAdRunTest, AKeyPressedOnTheSearchScreenReachesNothingOfThePage) {
    server.RouteSearchAd();
    // Escape is held well past the screen's closing.
    dir.Write("input.txt", "149 wait <AdNet> banner drawn from frame\n"
                           "150 down 200 296\n152 up 200 296\n160 keydown escape\n220 keyrepeat escape\n"
                           "222 keyrepeat escape\n230 keyup escape\n260 key left\n");
    sUntil = "page key 1 37\n";
    Result r = Run("AdSystem.init(); AdSystem.show(1);\n"
                   "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
                   "  if (pass == 0) DBOut('page key ' + phase + ' ' + key); });",
                   false, {"--realtime", "--frames", "3000", "--size", "480x320", "--input", dir / "input.txt"});
    EXPECT_EQ(kStopped, r.status) << r.err;
    ASSERT_NE(r.err.find(sUntil), std::string::npos) << r.err;
    for (const char* heard : {"page key 0 27", "page key 2 27", "page key 1 27", "page key 0 -6", "page key 2 -6",
                              "page key 1 -6"})
        EXPECT_EQ(r.err.find(heard), std::string::npos) << heard << "\n" << r.err;
}

} // namespace
