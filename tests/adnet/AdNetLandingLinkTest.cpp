// A link followed in a landing page makes an opener inside the page's web
// view. Once the page has left and the host has let go of the ad view,
// everything goes: the view, its controller and ad, the ad's opener, the
// page with its web view, the link's opener and the page it opened - also
// when the link's store fetch is still running and its answer is dropped
// unrun, as at exit. An answer that does come still opens the store link.
#include "AdNetPageRig.h"

#include "AdNetController.h"
#include "AdNetOpener.h"
#include "AdNetSingleAdView.h"
#include "AdNetWebViewController.h"

#include <gtest/gtest.h>

namespace ad_net_landing_link_test {

using namespace adnetpages;
using adnetrig::PumpUntil;

const int kAffiliateGate = 1;

class AdNetLandingLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        adnetrig::UseServer(server);
        adnetrig::CacheIcons();
        RouteClickToOffer(server);
        server.Route("/more.html", {200, "<html><head><title>More</title></head></html>", "", false});
        // The store link's fetch is answered only when the test says so.
        server.Route("/aff", {200, "", "", false, kAffiliateGate});
        server.Route("/ad_source.php", {200,
                                        "{\"jsonp_url\":\"" + server.URL("/click/abc123") + "\",\"banner\":\"" +
                                            server.URL("/banner.png") +
                                            "\",\"text\":\"Hello\",\"6\":\"url\",\"18\":\"search\"}",
                                        "", false});
    }
    void TearDown() override {
        AdNetProfile::Shared().affiliateHost = "click.linksynergy.com";
        server.Server().OpenGate(kAffiliateGate);
        screen.Run(2000);
        adnetrig::Settle();
    }

    // Shows a banner, clicks it and waits for its browser page to load.
    AdNetWebViewController* OpenLandingPage() {
        view = AdNetView::RequestAdWithDelegate(&screen.host);
        const int before = screen.host.received;
        if (!PumpUntil([&] {
                screen.clock.Advance(1);
                return screen.host.received == before + 1;
            }))
            return nullptr;
        auto* shown = dynamic_cast<AdNetSingleAdView*>(view->ViewWithTag(1));
        if (!shown) return nullptr;
        AdNetController* controller = view->Controller();
        gone = {view, controller->shared_from_this(), controller->CurrentlyDisplayedAd()->shared_from_this(),
                controller->CurrentlyDisplayedAd()->Opener()};
        controller->Click(shown);
        if (!PumpUntil([&] { return AdNetModalHelper::OnScreenModalViewController() != nullptr; })) return nullptr;
        auto* page = dynamic_cast<AdNetWebViewController*>(AdNetModalHelper::OnScreenModalViewController());
        if (!page || !PumpUntil([&] { return page->Loaded(); })) return nullptr;
        gone.push_back(page->shared_from_this());
        gone.push_back(page->WebView()->shared_from_this());
        return page;
    }
    // A store link on the affiliate host (fetched for its redirects first).
    std::shared_ptr<AdNetOpener> FollowStoreLink(AdNetWebView* web) {
        AdNetProfile::Shared().affiliateHost = "127.0.0.1";
        web->ClickLink(server.URL("/aff"));
        AdNetProfile::Shared().affiliateHost = "click.linksynergy.com";
        return web->OpenerForLink(server.URL("/aff"), std::nullopt);
    }
    // Whatever is still alive, by its place in gone.
    std::string Alive() const {
        std::string alive;
        for (size_t i = 0; i < gone.size(); ++i)
            if (!gone[i].expired()) alive += std::to_string(i) + " ";
        return alive;
    }

    Screen screen;
    FakeAdServer server;
    std::shared_ptr<AdNetView> view;
    // The view, controller, ad, ad's opener, page, web view, then the link's.
    std::vector<std::weak_ptr<void>> gone;
};

TEST_F(AdNetLandingLinkTest, EverythingGoesOnceThePageLeftAndTheAdViewWent) {
    for (const char* link : {"store link still fetching", "adnet launch of a second page"}) {
        SCOPED_TRACE(link);
        gone.clear();
        AdNetWebViewController* page = OpenLandingPage();
        ASSERT_NE(nullptr, page);
        AdNetWebView* web = page->WebView();
        std::shared_ptr<AdNetOpener> opener;
        if (std::string(link) == "store link still fetching") {
            opener = FollowStoreLink(web);
            EXPECT_EQ(1, AdNetOpener::ActiveDownloadCount());
        } else {
            const std::string more = server.URL("/more.html");
            web->ClickLink("adnet://launch?url=" + AdNetURLDownload::EncodeURL(more));
            opener = web->OpenerForLink(more, std::nullopt);
            ASSERT_EQ(1u, opener->Controllers().size());
            gone.push_back(opener->Controllers()[0]);
            screen.Run(1000);
            EXPECT_EQ(opener->Controllers()[0].get(), AdNetModalHelper::OnScreenModalViewController());
            opener->Controllers()[0]->RelinquishScreen();
            screen.Run(2000);
        }
        ASSERT_NE(nullptr, opener);
        gone.push_back(opener);
        opener.reset();
        page->RelinquishScreen();
        screen.Run(2000);
        EXPECT_EQ(nullptr, AdNetModalHelper::OnScreenModalViewController());
        view.reset();
        screen.Run(2000);
        // As at exit: the transfers are stopped and what they posted is
        // dropped unrun.
        AdNetURLDownload::StopTransfers(5000);
        ZQXMainThread::Static()->Discard();
        ZQXMainThread::Static()->RunPending(0);
        EXPECT_EQ("", Alive()) << "0 view, 1 controller, 2 ad, 3 opener, 4 page, 5 web view, then the link's";
        EXPECT_EQ(0, AdNetOpener::ActiveDownloadCount());
    }
}

TEST_F(AdNetLandingLinkTest, AStoreLinkAnsweredAfterThePageLeftStillOpens) {
    AdNetWebViewController* page = OpenLandingPage();
    ASSERT_NE(nullptr, page);
    std::weak_ptr<AdNetOpener> opener = FollowStoreLink(page->WebView());
    page->RelinquishScreen();
    view.reset();
    screen.Run(2000);
    ASSERT_FALSE(opener.expired()) << "its fetch keeps it";
    const size_t before = UIApplication::SharedApplication()->OpenedURLs().size();
    server.Server().OpenGate(kAffiliateGate);
    ASSERT_TRUE(PumpUntil([&] { return UIApplication::SharedApplication()->OpenedURLs().size() == before + 1; }));
    EXPECT_EQ(server.URL("/aff"), UIApplication::SharedApplication()->OpenedURLs().back());
    screen.Run(100);
    EXPECT_TRUE(opener.expired());
    EXPECT_EQ(0, AdNetOpener::ActiveDownloadCount());
    EXPECT_EQ("", Alive());
}

} // namespace ad_net_landing_link_test
