/*
 * Feeds ad answers from a local fake server to AdNetAd and checks what becomes of each: failure,
 * pictures fetched, size, pixels, opener and refresh time. Most tests go through Run, which
 * installs a body at /ad_source.php and requests an ad until it loads or fails. The last two
 * follow the short click record, a property list in the caches folder which a click writes, the
 * landing page's time extends and the next report uses up.
 */
#include "AdNetDelegateWrapper.h"
#include "AdNetOpener.h"
#include "AdNetPropertyList.h"
#include "AdNetRig.h"
#include "AdNetUserDefaults.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

namespace ad_net_ad_answer_test {

using namespace adnetrig;

// GoogleTest builds a new fixture for each test, so routes and report counts start afresh there,
// but they carry over between the cases looped through inside one test.
class AdNetAdAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        CacheIcons();
        // These are the pictures the answers may name. A path without a route, such as /gone.png,
        // stands for a missing one.
        server.Route("/banner.png", {200, PngBytes(320, 48), "", false});
        server.Route("/tiles/t.png", {200, PngBytes(38, 38), "", false});
        server.Route("/static/iphone/img/call.png", {200, PngBytes(16, 16), "", false});
    }
    // Runs before the members are destroyed, so server, host and wrapper still exist while things
    // settle.
    void TearDown() override { Settle(); }

    // Asks for an ad that the server answers with body; returns it once it
    // loaded or failed.
    std::shared_ptr<AdNetAd> Run(const std::string& body, int format = AdNetAd::kBanner,
                                 CGSize size = CGSizeMake(320, 48)) {
        // Replaces the body of the previous run. The route stays, so a banner pointing at
        // /ad_source.php receives this same JSON, which is no picture.
        server.Route("/ad_source.php", {200, body, "", false});
        return RequestUntilEnd(format, size, wrapper, reports);
    }
    // An answer with a click URL and a text but no action yet. The extra fields must start with a
    // comma: ,"6":"url" gives {"jsonp_url":"...","text":"Hi","6":"url"}.
    std::string Text(const std::string& more) {
        return "{\"jsonp_url\":\"" + server.URL("/click/x") + "\",\"text\":\"Hi\"" + more + "}";
    }

    // Members are destroyed in reverse order, so the wrapper, which holds the host's address, goes
    // before the host, and the server goes last.
    FakeAdServer server;
    Host host;
    AdNetDelegateWrapper wrapper{&host, nullptr};
    Reports reports;
};

// Each of these answers must end in kFailed with exactly one failure report. The "unable to fill"
// line is expected only where the body holds no usable ad object; an ad that is present but
// incomplete, or whose banner cannot be had, fails without it.
TEST_F(AdNetAdAnswerTest, AnswersThatFail) {
    struct Case {
        const char* name;
        std::string body;
        bool unableToFill;
    };
    const std::string url = server.URL("/banner.png");
    const Case cases[] = {
        {"empty body", "", true},
        {"not JSON", "<html>no ad</html>", true},
        {"empty object", "{}", true},
        {"an array", "[1,2]", true},
        {"not UTF-8", "{\"text\":\"\xff\xfe\"}", true},
        // Refused as it arrives, naming the bound: no answer to fill.
        {"too large", "{\"text\":\"" + std::string(300 * 1024, 'a') + "\"}", false},
        {"text without action", Text(",\"banner\":\"" + url + "\",\"18\":\"search\""), false},
        {"text without click URL", "{\"text\":\"Hi\",\"6\":\"url\",\"banner\":\"" + url + "\"}", false},
        {"nothing to show", Text(",\"6\":\"url\""), false},
        {"tile without text", "{\"jsonp_url\":\"/c\",\"6\":\"url\",\"204\":\"/tiles/t.png\"}", false},
        {"rich markup with a malformed asset table",
         Text(",\"6\":\"url\",\"banner\":\"" + url + "\",\"markup\":{\"$\":1,\"v\":[]}"), false},
        {"unknown complete action", Text(",\"banner\":\"" + url + "\",\"o\":{\"a\":\"nope\",\"u\":\"http://x/\"}"),
         false},
        {"complete opener without an icon", Text(",\"banner\":\"" + url + "\",\"o\":{\"a\":\"url\",\"u\":\"http://x/\"}"),
         false},
        {"banner missing", Text(",\"6\":\"url\",\"18\":\"search\",\"banner\":\"" + server.URL("/gone.png") + "\""),
         false},
        {"banner no picture",
         Text(",\"6\":\"url\",\"18\":\"search\",\"banner\":\"" + server.URL("/ad_source.php") + "\""), false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The count runs on through the cases, so each is measured against its value just before
        // the request.
        const int failed = reports.failed;
        std::shared_ptr<AdNetAd> ad = Run(c.body);
        EXPECT_EQ(AdNetAd::kFailed, ad->GetState()) << c.name;
        EXPECT_EQ(failed + 1, int(reports.failed)) << c.name;
        EXPECT_EQ(c.unableToFill, log.Has("<AdNet> Unable to fill ad request.  This is a common situation."))
            << c.name;
        // A failed ad must not leave a picture download running.
        EXPECT_EQ(0u, ad->ActiveDownloads()) << c.name;
        // The text alone is 300 * 1024 = 307200 bytes, past the bound of 256 * 1024 = 262144, and
        // the log has to name that bound.
        if (std::string(c.name) == "too large") {
            EXPECT_TRUE(log.Has("bound of 256 KiB (the ad answer)")) << log.Joined();
        }
    }
}

// Each case loads an ad, then compares the server's request counts with those taken before it,
// which shows what this one ad downloaded.
TEST_F(AdNetAdAnswerTest, TextAndImageAdsFetchTheirPictures) {
    struct Case {
        const char* name;
        std::string more;
        int medium;
        const char* icon;      // the action icon's name
        bool iconFetched;      // downloaded from the static host
        bool iconShown;        // the ad has an action image
        const char* pictureAt; // the banner's path
    };
    const std::string banner = ",\"banner\":\"" + server.URL("/banner.png") + "\"";
    // Puts the "map" icon into the shared cache, so the "cached icon" case has an action image
    // that the server has no route for.
    AdNetImageCache::SharedCache().StoreImage(Picture(), "map");
    const Case cases[] = {
        {"tile with call icon", ",\"204\":\"/tiles/t.png\",\"6\":\"call\"", AdNetAd::kText, "call", true, true,
         "/tiles/t.png"},
        {"image with search icon", banner + ",\"6\":\"url\",\"18\":\"search\"", AdNetAd::kImage, "search", false,
         false, "/banner.png"},
        {"cached icon", banner + ",\"6\":\"map\"", AdNetAd::kImage, "map", false, true, "/banner.png"},
        {"search ad", banner + ",\"6\":\"url\",\"18\":\"search\",\"20\":1", AdNetAd::kSearch, "search", false, false,
         "/banner.png"},
    };
    for (const Case& c : cases) {
        const size_t icons = server.RequestsTo("/static/iphone/img/call.png").size();
        const size_t pictures = server.RequestsTo(c.pictureAt).size();
        // All cases get the same title and refresh interval. The interval is sent as the string
        // "45" and must come back as the number 45.0.
        std::shared_ptr<AdNetAd> ad = Run(Text(c.more + ",\"8\":\"Call us\",\"refreshInterval\":\"45\""));
        ASSERT_EQ(AdNetAd::kLoaded, ad->GetState()) << c.name;
        EXPECT_TRUE(ad->ReadyForDisplay()) << c.name;
        EXPECT_EQ(c.medium, ad->GetMedium()) << c.name;
        EXPECT_EQ(c.icon, ad->ActionImageName().value_or("")) << c.name;
        EXPECT_EQ(c.iconShown, ad->ActionImage().has_value()) << c.name;
        // Only requests for call.png are counted, so just the tile case, whose action is "call",
        // raises the number.
        EXPECT_EQ(icons + (c.iconFetched ? 1 : 0), server.RequestsTo("/static/iphone/img/call.png").size()) << c.name;
        // The banner is always fetched, cached icon or not.
        EXPECT_EQ(pictures + 1, server.RequestsTo(c.pictureAt).size()) << c.name;
        ASSERT_TRUE(ad->UserImage()) << c.name;
        EXPECT_EQ(45.0, ad->NextRefresh()) << c.name;
        EXPECT_EQ("Hi", ad->Text().value_or("")) << c.name;
        // The checks below dereference the opener, so the test stops here if there is none.
        ASSERT_TRUE(ad->Opener()) << c.name;
        EXPECT_EQ(ad->Action(), ad->Opener()->GetAction()) << c.name;
        EXPECT_NE(0, ad->Action()) << c.name;
        EXPECT_EQ("Call us", ad->Opener()->Title().value_or("")) << c.name;
        // An opener exists, yet this flag stays false for text and image ads; the full-screen
        // answers in the next test expect it true.
        EXPECT_FALSE(ad->OpenerIsSet()) << c.name;
    }
}

TEST_F(AdNetAdAnswerTest, PixelsSizeAndFullScreenAnswers) {
    const std::string banner = ",\"banner\":\"" + server.URL("/banner.png") + "\",\"6\":\"url\",\"18\":\"search\"";
    // Asks for 320 x 50 while the answer's "d" says 300 x 250; the answer's size is the one the ad
    // must report.
    std::shared_ptr<AdNetAd> ad = Run(Text(banner + ",\"cpm_url\":\"https://a.test/cpm\",\"tracking_pixel\":"
                                                    "\"https://t.test/p?a=1 b\",\"d\":[300,250]"),
                                      AdNetAd::kOtherSize, CGSizeMake(320, 50));
    ASSERT_EQ(AdNetAd::kLoaded, ad->GetState());
    // Unlike the tracking pixel, whose address contains a space, this one is well formed and comes
    // back unchanged.
    EXPECT_EQ("https://a.test/cpm", ad->AccountingPixelUrl().value_or(""));
    // A tracking URL that is no URL is sent encoded.
    EXPECT_EQ("https%3A%2F%2Ft.test%2Fp%3Fa%3D1%20b", ad->TrackingPixelUrl().value_or(""));
    EXPECT_EQ(300, ad->Size().width);
    EXPECT_EQ(250, ad->Size().height);

    // Full-screen answers are one opener; only a page or a movie loads, and
    // the server's time-out becomes the stored default.
    struct Case {
        std::string body;
        int state, medium;
    };
    // The failing answers are an action that is neither page nor movie, and a page without its
    // address. Their medium of -1 is never compared, as the loop goes on to the next case before
    // that check.
    const Case cases[] = {
        {"{\"a\":\"screen\",\"u\":\"https://p.test/\",\"au\":\"https://a.test/au\",\"tu\":\"https://t.test/tu\","
         "\"timeout\":8}",
         AdNetAd::kLoaded, AdNetAd::kFullScreenPage},
        {"{\"a\":\"movie\",\"u\":\"https://p.test/m.mp4\"}", AdNetAd::kLoaded, AdNetAd::kFullScreenMovie},
        {"{\"a\":\"url\",\"u\":\"https://p.test/\"}", AdNetAd::kFailed, -1},
        {"{\"a\":\"screen\"}", AdNetAd::kFailed, -1},
    };
    for (const Case& c : cases) {
        std::shared_ptr<AdNetAd> full = Run(c.body, AdNetAd::kFullScreen, CGSizeMake(320, 480));
        EXPECT_EQ(c.state, full->GetState()) << c.body;
        if (c.state != AdNetAd::kLoaded) continue;
        EXPECT_EQ(c.medium, full->GetMedium()) << c.body;
        EXPECT_TRUE(full->OpenerIsSet());
    }
    // Only the first case carries a timeout, so its 8 must outlast the later answers that have
    // none.
    EXPECT_EQ(8.0f, AdNetUserDefaults::FloatForKey(AdNetAd::kTimeoutDefault).value_or(0));
}

// The record holds a target t, a click time c and optionally an engagement time e. It is reported
// as "t,seconds since the click,e": a click at now - 3.5 with e = 2 gives "abc,3.50,2.00", and
// without e the last part is left out.
TEST_F(AdNetAdAnswerTest, ShortClickRecordArithmetic) {
    Clock clock;
    // The clock counts milliseconds, the record seconds from the reference date: 978307210000 ms
    // becomes 978307210 - 978307200 = 10.
    const double now = double(clock.Now()) / 1000.0 - 978307200.0; // the platform's reference date
    struct Case {
        const char* name;
        std::string record; // XML property list; "" for no file
        const char* expected;
    };
    auto plist = [](const std::string& entries) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + entries +
               "</dict></plist>";
    };
    // std::to_string writes six decimals, enough for the two that the report shows.
    auto real = [](double v) { return "<real>" + std::to_string(v) + "</real>"; };
    // Null means that nothing is reported: a click 60 seconds ahead would give a negative time,
    // and a record without a target says nothing about what was clicked.
    const Case cases[] = {
        {"with engagement", plist("<key>t</key><string>abc</string><key>c</key>" + real(now - 3.5) +
                                  "<key>e</key>" + real(2)),
         "abc,3.50,2.00"},
        {"without engagement", plist("<key>t</key><string>abc</string><key>c</key>" + real(now - 3.5)),
         "abc,3.50"},
        {"click in the future", plist("<key>t</key><string>abc</string><key>c</key>" + real(now + 60)), nullptr},
        {"no target", plist("<key>c</key>" + real(now - 1)), nullptr},
        {"damaged file", "not a property list", nullptr},
        {"no file", "", nullptr},
    };
    const std::string path = AdNetProfile::Shared().cachesFolder + "/adnet_sc";
    for (const Case& c : cases) {
        // Removes what an earlier case may have left, so that an empty record really means no
        // file.
        std::remove(path.c_str());
        if (!c.record.empty()) Home().Write("caches/adnet_sc", c.record);
        SNValue dict = SNValue::Dict();
        AdNetAd::AddShortClickDataToDictionary(dict);
        const SNValue* sc = dict.Get("pub_data[sc]");
        // The "<absent>" text lets a missing entry be compared like any other value, without
        // dereferencing null.
        EXPECT_EQ(c.expected ? c.expected : "<absent>", sc ? sc->GetText() : "<absent>") << c.name;
        // Holds for the refused records too: a damaged or future one is removed rather than tried
        // again.
        EXPECT_TRUE(TempDir::Read(path).empty()) << c.name << ": a record is reported at most once";
    }
}

// Follows one record through its life: the click writes it, SetEngagementInterval adds to it, and
// the report turns it into text and removes it.
TEST_F(AdNetAdAnswerTest, AClickWritesTheRecordAndTheLandingPageAddsItsTime) {
    server.Route("/click/x", {200, "{\"redirect_url\":\"https://l.test/\"}", "", false});
    std::shared_ptr<AdNetAd> ad = Run(Text(",\"banner\":\"" + server.URL("/banner.png") +
                                           "\",\"6\":\"url\",\"18\":\"search\""));
    ASSERT_EQ(AdNetAd::kLoaded, ad->GetState());
    Clock clock;
    ad->Click();
    EXPECT_EQ(AdNetAd::kClicked, ad->GetState());
    // The click is answered asynchronously. The ad stays kClicked until the reply arrives and is
    // kLoaded again afterwards.
    ASSERT_TRUE(PumpUntil([&] { return reports.clicked == 1; }));
    EXPECT_EQ(AdNetAd::kLoaded, ad->GetState());
    EXPECT_EQ("https://l.test/", reports.response.Get("redirect_url")->GetText());
    EXPECT_EQ("", FakeAdServer::Body(server.RequestsTo("/click/x")[0])); // no click data: no body
    EXPECT_EQ("GET", FakeAdServer::Method(server.RequestsTo("/click/x")[0]));

    SNValue record;
    // Has to parse before its fields are read; the next check expects t to be "x", the end of the
    // click URL /click/x.
    ASSERT_TRUE(AdNetPropertyList::Parse(TempDir::Read(Home() / "caches/adnet_sc"), record));
    EXPECT_EQ("x", record.Get("t")->GetText());
    AdNetAd::SetEngagementInterval(12.25);
    // 20000 ms after the click the report must say 20.00, followed by the 12.25 set above.
    clock.Advance(20000);
    SNValue dict = SNValue::Dict();
    AdNetAd::AddShortClickDataToDictionary(dict);
    EXPECT_EQ("x,20.00,12.25", dict.Get("pub_data[sc]")->GetText());
    // Without a record the engagement time is dropped.
    AdNetAd::SetEngagementInterval(5);
    // The report has used up the record, and the late interval of 5 must not create a new file.
    EXPECT_TRUE(TempDir::Read(Home() / "caches/adnet_sc").empty());
}

} // namespace ad_net_ad_answer_test
