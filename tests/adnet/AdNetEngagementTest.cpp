// A click on a banner opens its landing page over the host; how long the
// page was on screen lands in the short-click record "adnet_sc" when it
// leaves, but only for a page that finished appearing.
#include "AdNetPageRig.h"

#include "AdNetController.h"
#include "AdNetOpener.h"
#include "AdNetPropertyList.h"
#include "AdNetSingleAdView.h"
#include "AdNetWebViewController.h"

#include <gtest/gtest.h>

namespace ad_net_engagement_test {

using namespace adnetpages;
using adnetrig::PumpUntil;

class AdNetEngagementTest : public ::testing::Test {
protected:
    void SetUp() override {
        adnetrig::UseServer(server);
        adnetrig::CacheIcons();
        RouteClickToOffer(server);
        server.Route(AdNetCanvasPath(), {200, "<html><body>not the ad network's</body></html>", "", false});
    }
    void TearDown() override {
        view.reset();
        screen.Run(2000);
        adnetrig::Settle();
    }
    static std::string AdNetCanvasPath() { return "/static/iphone/canvas.html"; }
    // Shows a banner whose click does action, and clicks it.
    void Click(const std::string& action, bool controllerAtClick = true) {
        server.Route("/ad_source.php", {200,
                                        "{\"jsonp_url\":\"" + server.URL("/click/abc123") + "\",\"banner\":\"" +
                                            server.URL("/banner.png") + "\",\"text\":\"Hello\",\"6\":\"" + action +
                                            "\",\"18\":\"search\"}",
                                        "", false});
        view = AdNetView::RequestAdWithDelegate(&screen.host);
        // The ad's first request waits a moment on the clock.
        ASSERT_TRUE(PumpUntil([&] {
            screen.clock.Advance(1);
            return screen.host.received == 1;
        }));
        auto* shown = dynamic_cast<AdNetSingleAdView*>(view->ViewWithTag(1));
        ASSERT_NE(nullptr, shown);
        screen.host.validController = controllerAtClick;
        view->Controller()->Click(shown);
    }
    // The record's "e", or -1 without one.
    double Engagement() {
        std::string bytes;
        if (!AdNetReadFile(AdNetProfile::Shared().cachesFolder + "/adnet_sc", bytes)) return -2;
        SNValue record;
        if (!AdNetPropertyList::Parse(bytes, record)) return -3;
        const SNValue* e = record.Get("e");
        return e ? e->GetDouble() : -1;
    }

    Screen screen;
    FakeAdServer server;
    std::shared_ptr<AdNetView> view;
};

TEST_F(AdNetEngagementTest, TheTimeOnThePageIsRecorded) {
    Click("url");
    ASSERT_TRUE(PumpUntil([&] { return AdNetModalHelper::OnScreenModalViewController() != nullptr; }));
    AdNetModalViewController* page = AdNetModalHelper::OnScreenModalViewController();
    EXPECT_TRUE(page->ModalHelper()->HasValidViewController()) << "over the host's controller";
    EXPECT_EQ(page, screen.host.ModalViewController());
    EXPECT_EQ(-1, Engagement());
    screen.clock.Advance(5000);
    page->RelinquishScreen();
    EXPECT_EQ(5.0, Engagement());
    screen.Run(1000);
    EXPECT_EQ("willPresent didPresent willDismiss didDismiss ", screen.host.notices);
}

// A canvas that is not the ad network's closes inside its start animation
// (in a window of its own: the host gives no controller by then): no start
// time was taken, so no engagement is recorded.
TEST_F(AdNetEngagementTest, APageThatNeverAppearedRecordsNone) {
    Click("canvas", false);
    const std::shared_ptr<AdNetOpener>& opener = view->Controller()->CurrentlyDisplayedAd()->Opener();
    ASSERT_TRUE(PumpUntil([&] { return !opener->Controllers().empty(); }));
    AdNetModalViewController* page = opener->Controllers()[0].get();
    EXPECT_FALSE(page->ModalHelper()->HasValidViewController());
    ASSERT_TRUE(PumpUntil([&] { return !page->TransitioningOnScreen(); }));
    screen.Run(2000);
    EXPECT_EQ(nullptr, AdNetModalHelper::OnScreenModalViewController());
    EXPECT_EQ("willPresent willDismiss didDismiss ", screen.host.notices);
    EXPECT_EQ(-1, Engagement());
}

} // namespace ad_net_engagement_test
