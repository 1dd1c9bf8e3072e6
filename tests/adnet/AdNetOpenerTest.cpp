/*
 * Makes openers from JSON dictionaries and checks which page or application each one opens and
 * when its accounting URLs are hit. Landing pages go to a recorder installed as the current
 * AdNetLandingPages, while links for other applications are read back from the list the shared
 * UIApplication keeps. A fake server answers the accounting hits and the redirects. Opening an
 * application may wait for downloads, so those tests pump the main loop and compare with a count
 * taken beforehand.
 */
#include "AdNetDelegateWrapper.h"
#include "AdNetOpener.h"
#include "AdNetRig.h"
#include "CJSONDeserializer.h"
#include "UIApplication.h"

#include <gtest/gtest.h>

namespace ad_net_opener_test {

using namespace adnetrig;

// Stands in for the landing pages and shows nothing: each call adds one line made of a word for
// the page and the opener's first URL, in call order. An opener without a URL would leave the word
// followed by a space.
class PageRecorder : public AdNetLandingPages {
public:
    std::vector<std::string> shown;
    void DisplayBrowser(AdNetOpener& o) override { Note("browser", o); }
    void CreateFullScreenBrowser(AdNetOpener& o) override { Note("prefetch", o); }
    void DisplayFullScreenBrowser(AdNetOpener& o) override { Note("screen", o); }
    void DisplayCanvas(AdNetOpener& o) override { Note("canvas", o); }
    // The prompt is part of the recorded word, so a test can tell a call that asks first from one
    // that dials at once.
    void Call(AdNetOpener& o) override { Note(o.Prompt() ? "call prompt" : "call", o); }
    void LoadVideoPlayer(AdNetOpener& o) override { Note("movie", o); }

private:
    void Note(const std::string& what, AdNetOpener& o) { shown.push_back(what + " " + o.GetFirstUrl().value_or("")); }
};

class AdNetOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        // The recorder is installed by address, so TearDown takes it out again before the fixture
        // and its member are destroyed.
        AdNetLandingPages::SetCurrent(&pages);
        ZQXMainThread::Static()->BindCurrentThread();
    }
    void TearDown() override {
        AdNetLandingPages::SetCurrent(nullptr);
        Settle();
    }
    // A null result means either that the JSON did not parse or that the dictionary was refused,
    // so a test that expects null needs well-formed JSON to prove the refusal.
    std::shared_ptr<AdNetOpener> Make(const std::string& json) {
        std::optional<SNValue> dict = CJSONDeserializer::DeserializeAsDictionary(json, nullptr);
        return dict ? AdNetOpener::CreateWithDictionary(*dict, &wrapper) : nullptr;
    }
    // The list belongs to the shared application, not to the fixture, which is why tests look for
    // before + 1 and not for 1.
    size_t Opened() { return UIApplication::SharedApplication()->OpenedURLs().size(); }
    std::string LastOpened() {
        std::vector<std::string> all = UIApplication::SharedApplication()->OpenedURLs();
        // Calling back() on an empty vector is undefined, hence the empty text when nothing has
        // been opened.
        return all.empty() ? "" : all.back();
    }

    FakeAdServer server;
    Host host;
    AdNetDelegateWrapper wrapper{&host, nullptr};
    PageRecorder pages;
};

TEST_F(AdNetOpenerTest, DictionariesThatMakeNoOpener) {
    // Each dictionary is valid JSON, so the null comes from the opener's own checks.
    for (const char* json : {
             "{\"a\":\"url\"}",                            // no target
             "{\"a\":\"nope\",\"u\":\"http://x.test/\"}",  // unknown action
             "{\"a\":\"URL\",\"u\":\"http://x.test/\"}",   // compared exactly
             "{\"u\":\"http://x.test/\"}",                 // no action
         })
        EXPECT_EQ(nullptr, Make(json)) << json;
    // A target that is no URL is skipped: the opener stands, but opens nothing.
    std::shared_ptr<AdNetOpener> empty = Make("{\"a\":\"url\",\"u\":\"not a url\",\"au\":\"" + server.URL("/au") + "\"}");
    ASSERT_NE(nullptr, empty);
    EXPECT_FALSE(empty->GetFirstUrl());
    empty->Open();
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_TRUE(pages.shown.empty());
    // With no target left, the accounting URL is not being fetched either.
    EXPECT_EQ(0, AdNetOpener::ActiveDownloadCount());
}

TEST_F(AdNetOpenerTest, KeysSetThePresentation) {
    std::shared_ptr<AdNetOpener> o =
        Make("{\"a\":\"screen\",\"u\":\"http://x.test/1\",\"ua\":[\"http://x.test/2\",\"bad url\",7],"
             "\"or\":\"l\",\"p\":\"1\",\"t\":0,\"title\":\"T\",\"mps\":\"f\",\"fss\":[-5,400],\"co\":[-5,10],"
             "\"cs\":[320.7,\"x\"],\"pf\":1,\"acquisition_url\":\"http://acq.test/\",\"contact\":{\"n\":\"A\"}}");
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(AdNetOpener::kScreen, o->GetAction());
    // The target comes first, then the usable entries of "ua" in their order; "bad url" and the
    // number 7 are dropped.
    EXPECT_EQ((std::vector<std::string>{"http://x.test/1", "http://x.test/2"}), o->URLArray());
    EXPECT_EQ(1, o->AllowedOrientations());
    EXPECT_TRUE(o->Prompt());
    // A "t" of 0 is what turns the transparent background on.
    EXPECT_TRUE(o->TransparentBackground());
    EXPECT_EQ("T", o->Title().value_or(""));
    EXPECT_EQ(2, o->ModalPresentationStyle());
    // Negative sizes are raised to 0, so [-5,400] reads 0 by 400. The close button's origin below
    // keeps its -5, since a position may lie outside the page.
    EXPECT_EQ(0, o->FormSheetModalSize().width);
    EXPECT_EQ(400, o->FormSheetModalSize().height);
    EXPECT_EQ(-5, o->CloseButtonOrigin().x);
    EXPECT_EQ(10, o->CloseButtonOrigin().y);
    EXPECT_EQ(320, o->ContentSize().width); // as integers; a text without a number reads 0
    EXPECT_EQ(0, o->ContentSize().height);
    EXPECT_EQ("http://acq.test/", o->AcquisitionURL().value_or(""));
    EXPECT_EQ("A", o->ContactInfo().Get("n")->GetText());
    // Nothing has been opened yet: the prefetch happens while the opener is made. The screen row
    // of the next test, which has no "pf", records none.
    EXPECT_EQ((std::vector<std::string>{"prefetch http://x.test/1"}), pages.shown);
    // Comparing the position with 0 checks only how the text begins, leaving the rest of the
    // parameters open.
    EXPECT_EQ(0u, o->Description().find("<AdNetOpener: action=2 (screen) url=(http://x.test/1, http://x.test/2) "
                                        "openParameters={\"a\":\"screen\","));

    // Shows the values used when keys are absent. The orientation is given here: "p" reads 0 and
    // "l" above reads 1, while an opener made without a dictionary has 2.
    std::shared_ptr<AdNetOpener> plain = Make("{\"a\":\"url\",\"u\":\"http://x.test/\",\"or\":\"p\"}");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0, plain->AllowedOrientations());
    EXPECT_EQ(2, plain->Animation());
    EXPECT_EQ(2, plain->MovieControls());
    EXPECT_EQ(1, plain->MovieScalingMode());
    EXPECT_EQ(AdNetOpener::Create()->AllowedOrientations(), 2);
}

TEST_F(AdNetOpenerTest, ActionsOpenTheirPageAndAccountOnce) {
    server.Route("/au", {200, "", "", false});
    server.Route("/tu", {200, "", "", false});
    struct Case {
        const char* json;
        const char* shown;
    };
    // An empty second text means that no page is shown; the accounting URLs are still expected to
    // be hit in that row.
    const Case cases[] = {
        {"{\"a\":\"url\",\"u\":\"http://x.test/u\"}", "browser http://x.test/u"},
        {"{\"a\":\"screen\",\"u\":\"http://x.test/s\"}", "screen http://x.test/s"},
        {"{\"a\":\"canvas\",\"u\":\"http://x.test/c\"}", "canvas http://x.test/c"},
        {"{\"a\":\"movie\",\"u\":\"http://x.test/m\"}", "movie http://x.test/m"},
        {"{\"a\":\"call\",\"u\":\"tel:123\",\"p\":\"0\"}", "call tel:123"},
        {"{\"a\":\"call\",\"u\":\"tel:123\",\"p\":\"1\"}", "call prompt tel:123"},
        {"{\"a\":\"call\",\"u\":\"tel:123\"}", "call prompt tel:123"}, // system 3.2 asks
        {"{\"a\":\"contact\",\"u\":\"http://x.test/\"}", ""},
    };
    for (const Case& c : cases) {
        pages.shown.clear();
        std::string json = c.json;
        // Inserting before the last character puts both accounting keys inside the closing brace,
        // so each row's JSON must end with that brace.
        json.insert(json.size() - 1, ",\"au\":\"" + server.URL("/au") + "\",\"tu\":\"" + server.URL("/tu") + "\"");
        std::shared_ptr<AdNetOpener> o = Make(json);
        ASSERT_NE(nullptr, o) << c.json;
        // The server keeps its requests across the rows, so each row compares with the counts
        // before its own opens.
        const size_t au = server.RequestsTo("/au").size(), tu = server.RequestsTo("/tu").size();
        // The body has to be set before the first open, because that is when the accounting
        // requests are sent.
        o->SetAccountingURLPostBody(std::string("{\"interactions\":[]}"));
        o->Open();
        o->Open(); // the accounting URLs are hit on the first open only
        ASSERT_TRUE(PumpUntil([&] { return AdNetOpener::ActiveDownloadCount() == 0; })) << c.json;
        EXPECT_EQ(au + 1, server.RequestsTo("/au").size()) << c.json;
        EXPECT_EQ(tu + 1, server.RequestsTo("/tu").size()) << c.json;
        EXPECT_EQ("{\"interactions\":[]}", FakeAdServer::Body(server.RequestsTo("/au").back()));
        EXPECT_EQ("application/json", FakeAdServer::Header(server.RequestsTo("/au").back(), "CONTENT-TYPE"));
        // Both opens show the page, hence 2, while each accounting URL above gained a single
        // request. The first character of the expected text tells an empty one apart.
        EXPECT_EQ(*c.shown ? 2u : 0u, pages.shown.size()) << c.json;
        if (*c.shown) {
            EXPECT_EQ(c.shown, pages.shown[0]) << c.json;
        }
    }
    // Without "p" the system version decides: the same dictionary asked first in the table above
    // and calls at once under 3.0.1. The version is set before the opener is made.
    AdNetProfile::Shared().systemVersion = "3.0.1";
    std::shared_ptr<AdNetOpener> old = Make("{\"a\":\"call\",\"u\":\"tel:123\"}");
    pages.shown.clear();
    old->Open();
    EXPECT_EQ((std::vector<std::string>{"call tel:123"}), pages.shown);
}

TEST_F(AdNetOpenerTest, OtherApplicationsOpenOnceTheAccountingHitsAreDone) {
    server.Route("/au", {200, "", "", false, 1}); // answered once gate 1 opens
    std::shared_ptr<AdNetOpener> o = Make("{\"a\":\"app\",\"u\":\"https://maker.test/app\",\"ua\":[\"https://maker.test/b\"],"
                                          "\"au\":\"" + server.URL("/au") + "\"}");
    ASSERT_NE(nullptr, o);
    const size_t before = Opened();
    o->Open();
    // The request has arrived but its answer is held back by the gate, so the application URL has
    // to be waiting at this point.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/au").size() == 1; }));
    EXPECT_EQ(before, Opened());
    EXPECT_TRUE(AdNetOpener::ApplicationURLsWaiting());
    // One more pass of the loop, up to 20 ms, gives an opening that does not wait the chance to
    // show itself.
    UIRunLoop::Main()->RunOnce(20);
    EXPECT_EQ(before, Opened());
    server.Server().OpenGate(1);
    // Exactly one more: once the first URL has opened, the one in "ua" is left alone.
    ASSERT_TRUE(PumpUntil([&] { return Opened() == before + 1; }));
    EXPECT_EQ("https://maker.test/app", LastOpened()); // the first that can open
    EXPECT_FALSE(AdNetOpener::ApplicationURLsWaiting());

    // Schemes outside the allow-list never leave: the next one is tried.
    std::shared_ptr<AdNetOpener> map = Make("{\"a\":\"map\",\"u\":\"file:///etc/passwd\",\"ua\":[\"maps:q=1\","
                                            "\"https://maps.test/?q=1\"]}");
    map->Open();
    // The first two of the three URLs are passed over, and the count rises by one for the https
    // link.
    ASSERT_TRUE(PumpUntil([&] { return Opened() == before + 2; }));
    EXPECT_EQ("https://maps.test/?q=1", LastOpened());
}

TEST_F(AdNetOpenerTest, StoreLinksOnAnAffiliateHostAreFollowedFirst) {
    // Either the host or the itms scheme can mark a store link. Of the two hosts asked about
    // redirects below, only the affiliate one calls for a fetch first.
    EXPECT_TRUE(AdNetOpener::IsITunesURL("https://itunes.apple.com/app/id1"));
    EXPECT_TRUE(AdNetOpener::IsITunesURL("http://click.linksynergy.com/x"));
    EXPECT_TRUE(AdNetOpener::IsITunesURL("itms://itunes.com/app"));
    EXPECT_FALSE(AdNetOpener::IsITunesURL("https://example.com/app"));
    EXPECT_FALSE(AdNetOpener::ITunesURLMightHaveRedirects("https://phobos.apple.com/x"));
    EXPECT_TRUE(AdNetOpener::ITunesURLMightHaveRedirects("http://click.linksynergy.com/x"));

    // A store link straight to the store opens at once (as https).
    const size_t before = Opened();
    // The opener is a temporary that the test drops at the end of this statement, so the opening
    // must not depend on the caller keeping it.
    Make("{\"a\":\"itunes\",\"u\":\"itms://itunes.apple.com/app/id1\"}")->Open();
    ASSERT_TRUE(PumpUntil([&] { return Opened() == before + 1; }));
    EXPECT_EQ("https://itunes.apple.com/app/id1", LastOpened());

    // A link on the affiliate host is fetched first; the last link that
    // redirected is opened.
    AdNetProfile::Shared().affiliateHost = "127.0.0.1";
    server.Route("/aff", {302, "", "Location: " + server.URL("/hop") + "\r\n", false});
    server.Route("/hop", {302, "", "Location: " + server.URL("/store") + "\r\n", false});
    server.Route("/store", {200, "", "", false});
    std::shared_ptr<AdNetOpener> o = AdNetOpener::Create();
    o->LaunchNewApplication(server.URL("/aff"), &wrapper);
    // The fetch is already under way when the call returns, and nothing has been opened yet.
    EXPECT_EQ(1, AdNetOpener::ActiveDownloadCount());
    ASSERT_TRUE(PumpUntil([&] { return Opened() == before + 2; }));
    // /aff leads to /hop and /hop to /store. The last one to answer with a redirect is /hop, so
    // that is opened, not the /store it points to.
    EXPECT_EQ(server.URL("/hop"), LastOpened());
    EXPECT_EQ(1u, server.RequestsTo("/aff").size());
    // A link that fails opens as it stands.
    o->LaunchNewApplication(server.URL("/missing"), &wrapper);
    ASSERT_TRUE(PumpUntil([&] { return Opened() == before + 3; }));
    EXPECT_EQ(server.URL("/missing"), LastOpened());
    // The profile is shared beyond this test, so the affiliate host is put back for those that
    // follow.
    AdNetProfile::Shared().affiliateHost = "click.linksynergy.com";
}

} // namespace ad_net_opener_test
