#include "AdNetOldSchoolSingleAdView.h"
#include "AdNetRig.h"
#include "AdNetView.h"
#include "CJSONDeserializer.h"
#include "UIActivityIndicatorView.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UIWindow.h"
#include "ZQXImage.h"

#include <gtest/gtest.h>

namespace ad_net_single_ad_view_test {

using namespace adnetrig;

std::shared_ptr<UIImage> Icon(int w = 16, int h = 16) {
    std::vector<uint32_t> px(size_t(w) * h, 0xFF2040A0u);
    return UIImage::ImageWithPixels("icon", w, h, px.data());
}

// The main loop's due timers at the current (fixed) time.
void RunTimers() {
    ZQXMainThread::Static()->BindCurrentThread();
    UIRunLoop::Main()->RunOnce(0);
}

// A clock that stands still at 1000 s until the test moves it.
class StillClock {
public:
    void At(int64_t ms) {
        ZQXDate::SetFixedTime(kStart + ms);
        RunTimers();
    }
    static constexpr int64_t kStart = 1000000;

private:
    ZQXScopedClock iScope{kStart};
};

size_t CountSubviews(const UIView& view, const UIView* child) {
    size_t n = 0;
    for (const auto& v : view.Subviews())
        n += v.get() == child ? 1 : 0;
    return n;
}

// The highlight is made once, added on a touch and removed on a release;
// a second touch adds nothing more; moving outside takes it away.
TEST(AdNetSingleAdViewTest, HighlightFollowsTheFinger) {
    AdNetOldSchoolSingleAdView view(CGRectMake(0, 0, 320, 48));
    EXPECT_EQ(nullptr, view.HighlightView());
    view.SetTouched(true);
    view.SetTouched(true);
    UIView* highlight = view.HighlightView();
    ASSERT_NE(nullptr, highlight);
    EXPECT_EQ(1u, CountSubviews(view, highlight));
    EXPECT_FALSE(highlight->UserInteractionEnabled());
    EXPECT_EQ(UIColorRGBA(0.5, 0.5, 0.5, 0.5), highlight->BackgroundColor());
    EXPECT_TRUE(highlight->Bounds() == view.Bounds());
    view.TouchesMoved(CGPointMake(330, 10));
    EXPECT_EQ(0u, CountSubviews(view, highlight));
    view.TouchesMoved(CGPointMake(300, 10));
    EXPECT_EQ(1u, CountSubviews(view, highlight));
    view.TouchesCancelled();
    EXPECT_EQ(0u, CountSubviews(view, highlight));
    EXPECT_EQ(highlight, view.HighlightView()); // kept for the next touch
}

TEST(AdNetSingleAdViewTest, TouchLogEntries) {
    struct Case {
        CGPoint p;
        bool end;
        double seconds;
        const char* entry;
    };
    const Case cases[] = {
        {{10.4, 20.6}, false, 1.5, "0,10,21,1.500000"},
        {{319.5, 0}, true, 0, "1,320,0,0.000000"},
        {{-2.6, 47.49}, true, 12.0000004, "1,-3,47,12.000000"},
    };
    std::vector<std::string> log;
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry, AdNetSingleAdView::RecordTouch(c.p, c.end, c.seconds).at(0));
        log = AdNetSingleAdView::RecordTouch(c.p, c.end, c.seconds, std::move(log));
    }
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("1,320,0,0.000000", log[1]);
}

TEST(AdNetSingleAdViewTest, ThePulseValues) {
    const AdNetSingleAdView::PulseAnimation p = AdNetSingleAdView::PulseAnimationValues();
    EXPECT_EQ(0.5, p.duration);
    EXPECT_EQ(0.4, p.keyTimes[1]);
    EXPECT_EQ(1.4, p.scales[1]);
    EXPECT_EQ(0.001, p.scales[2]);
}

// Click feedback on the main loop's timers: pulse 0.5 s, spinner 0.3 s
// later, restore 0.3 s after the click is over, or 0.3 s after the
// spinner when the click ended during the pulse (which ends the pulse).
TEST(AdNetSingleAdViewTest, ClickFeedbackTiming) {
    struct Case {
        const char* name;
        bool icon;
        int64_t clickOverAt; // ms after the click
        int64_t spinnerAt;   // -1: never
        int64_t restoredAt;
    };
    const Case cases[] = {
        {"click over after the spinner", true, 1000, 800, 1300},
        {"click over during the pulse", true, 200, 500, 800},
        {"click over right as the spinner shows", true, 800, 800, 1100},
        {"no icon: only touches off and on", false, 100, -1, 400},
    };
    for (const Case& c : cases) {
        StillClock clock;
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 48));
        auto view = std::make_shared<AdNetOldSchoolSingleAdView>(CGRectMake(0, 0, 320, 48));
        window->AddSubview(view);
        if (c.icon) view->SetActionIcon(Icon());
        view->AnimateForClick();
        EXPECT_FALSE(view->UserInteractionEnabled()) << c.name;
        EXPECT_EQ(c.icon, view->AnimatingForClick()) << c.name;
        EXPECT_EQ(c.icon, view->HasPulseAnimation()) << c.name;
        int64_t spinnerSeen = -1, restoredSeen = -1;
        for (int64_t t = 0; t <= 2000; t += 100) {
            clock.At(t);
            if (t == c.clickOverAt) view->RestoreAdAfterClickAnimation();
            if (spinnerSeen < 0 && view->Spinner()) {
                spinnerSeen = t;
                EXPECT_TRUE(view->Spinner()->IsAnimating()) << c.name;
                EXPECT_EQ(view.get(), view->Spinner()->Superview()) << c.name;
                EXPECT_EQ(320 - 4 - 8, view->Spinner()->Center().x) << c.name; // the icon's centre
            }
            if (restoredSeen < 0 && view->UserInteractionEnabled()) restoredSeen = t;
        }
        EXPECT_EQ(c.spinnerAt, spinnerSeen) << c.name;
        EXPECT_EQ(c.restoredAt, restoredSeen) << c.name;
        EXPECT_EQ(nullptr, view->Spinner()) << c.name;
        EXPECT_FALSE(view->HasPulseAnimation()) << c.name;
        EXPECT_FALSE(view->RemoveSpinnerRequested()) << c.name;
        if (c.icon) {
            EXPECT_TRUE(view->ActionIconView()->Transform().IsIdentity()) << c.name;
            EXPECT_TRUE(view->ActionIconView()->PresentationTransform().IsIdentity()) << c.name;
        }
        EXPECT_EQ(0, UIRunLoop::Main()->PendingTimers(view.get())) << c.name;
    }
}

// The pulse's frames as drawn: the icon grows to 1.4 over the first 0.2 s,
// shrinks to nearly nothing by 0.5 s and stays so until the spinner's time
// is over; a click that ends during the pulse draws the icon whole at once.
TEST(AdNetSingleAdViewTest, ThePulseIsDrawnFrameByFrame) {
    struct Frame {
        int64_t at;      // ms after the click
        double scale;    // of the icon's drawn transform
        int iconColumns; // icon pixels on the icon's middle row
    };
    // The 16-point icon is centred at x 308.
    const Frame frames[] = {
        {0, 1.0, 16}, {100, 1.2, 20}, {200, 1.4, 22}, {350, 0.7005, 12}, {500, 0.001, 0}, {700, 0.001, 0},
    };
    StillClock clock;
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 48));
    auto view = std::make_shared<AdNetOldSchoolSingleAdView>(CGRectMake(0, 0, 320, 48));
    window->AddSubview(view);
    view->SetActionIcon(Icon());
    auto columns = [&] {
        ZQXRawImage* image = window->Draw(0xFF000000u);
        int n = 0;
        for (int x = 0; x < 320; ++x)
            n += (image->GetPixelColor(x, 24) & 0xFFFFFFu) == 0x2040A0u;
        image->Releasei();
        return n;
    };
    view->AnimateForClick();
    for (const Frame& f : frames) {
        clock.At(f.at);
        const CGAffineTransform t = view->ActionIconView()->PresentationTransform();
        EXPECT_NEAR(f.scale, t.a, 1e-9) << f.at << " ms";
        EXPECT_NEAR(f.scale, t.d, 1e-9) << f.at << " ms";
        EXPECT_EQ(f.iconColumns, columns()) << f.at << " ms";
    }
    view->RestoreAdAfterClickAnimation();
    clock.At(800); // the spinner
    clock.At(1100);
    EXPECT_EQ(nullptr, view->Spinner());
    EXPECT_EQ(16, columns());

    // Ended during the pulse: the icon is whole at once, the spinner follows.
    view->AnimateForClick();
    clock.At(1300);
    EXPECT_EQ(22, columns());
    view->RestoreAdAfterClickAnimation();
    EXPECT_EQ(16, columns());
    EXPECT_FALSE(view->HasPulseAnimation());
    clock.At(1600);
    EXPECT_NE(nullptr, view->Spinner());
}

// A view that goes away during the feedback leaves no timer behind.
TEST(AdNetSingleAdViewTest, AViewGoneDuringTheFeedbackCancelsItsTimers) {
    StillClock clock;
    auto view = std::make_shared<AdNetOldSchoolSingleAdView>(CGRectMake(0, 0, 320, 48));
    view->SetActionIcon(Icon());
    view->AnimateForClick();
    const void* key = view.get();
    EXPECT_EQ(1, UIRunLoop::Main()->PendingTimers(key));
    view.reset();
    EXPECT_EQ(0, UIRunLoop::Main()->PendingTimers(key));
    clock.At(2000);
}

// The icon sits 4 points from the right edge, centred vertically; a new
// icon replaces the old one.
TEST(AdNetSingleAdViewTest, ActionIconPlacement) {
    AdNetOldSchoolSingleAdView view(CGRectMake(0, 0, 320, 48));
    view.SetActionIcon(Icon(16, 16));
    UIView* first = view.ActionIconView();
    view.SetActionIcon(Icon(20, 10));
    EXPECT_EQ(nullptr, first->Superview() == &view ? first : nullptr);
    ASSERT_NE(nullptr, view.ActionIconView());
    EXPECT_TRUE(view.ActionIconView()->Frame() == CGRectMake(296, 19, 20, 10));
    EXPECT_EQ(view.ActionIconView(), view.ClickAnimationView());
    EXPECT_EQ(1u, view.Subviews().size());
    view.SetActionIcon(nullptr);
    EXPECT_EQ(nullptr, view.ClickAnimationView());
    EXPECT_TRUE(view.Subviews().empty());
}

// Through the public ad view: the served text ad is shown by the classic
// banner; a touch that leaves the view sends nothing and keeps its log,
// the next tap sends both touches' entries to the ad server with the click.
class AdNetBannerClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        CacheIcons();
        server.Route("/tiles/t.png", {200, PngBytes(38, 38), "", false});
        server.Route("/static/iphone/img/call.png", {200, PngBytes(16, 16), "", false});
        server.Route("/click/x", {200, "{}", "", false});
    }
    void TearDown() override { Settle(); }

    FakeAdServer server;
    Host host;
};

TEST_F(AdNetBannerClickTest, TouchesBecomeClickData) {
    server.Route("/ad_source.php", {200,
                                    "{\"jsonp_url\":\"" + server.URL("/click/x") +
                                        "\",\"text\":\"Hi\",\"204\":\"/tiles/t.png\",\"6\":\"call\"}",
                                    "", false});
    std::shared_ptr<AdNetView> adView = AdNetView::RequestAdWithDelegate(&host);
    ASSERT_TRUE(PumpUntil([&] { return host.received == 1; }));
    auto* view = dynamic_cast<AdNetOldSchoolSingleAdView*>(adView->ViewWithTag(1));
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, view->ActionIconView());
    EXPECT_EQ(0, view->TimeIntervalSinceFirstRender());

    StillClock clock;
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 48));
    window->AddSubview(adView);
    window->Draw(0xFF000000u)->Releasei();
    ASSERT_TRUE(view->DateOfFirstRender());
    clock.At(1500);
    window->Draw(0xFF000000u)->Releasei(); // a later draw keeps the first date
    view->TouchesBegan(CGPointMake(10.4, 20.6));
    view->TouchesEnded(CGPointMake(10, 60)); // left the view: no click
    ASSERT_EQ((std::vector<std::string>{"0,10,21,1.500000", "1,10,60,1.500000"}), view->StoredTouches());
    EXPECT_TRUE(server.RequestsTo("/click/x").empty());
    clock.At(2000);
    view->TouchesBegan(CGPointMake(100, 10));
    view->TouchesEnded(CGPointMake(101, 11));
    EXPECT_TRUE(view->StoredTouches().empty());
    EXPECT_FALSE(view->UserInteractionEnabled()); // the click feedback runs
    ASSERT_TRUE(PumpUntil([&] { return !server.RequestsTo("/click/x").empty(); }));
    std::optional<SNValue> body =
        CJSONDeserializer::Deserialize(FakeAdServer::Body(server.RequestsTo("/click/x")[0]), nullptr);
    ASSERT_TRUE(body);
    const SNValue* log = body->Get("interactions");
    ASSERT_TRUE(log);
    ASSERT_EQ(4u, log->Items().size());
    EXPECT_EQ("0,10,21,1.500000", log->Items()[0].GetText());
    EXPECT_EQ("1,10,60,1.500000", log->Items()[1].GetText());
    EXPECT_EQ("1,101,11,2.000000", log->Items()[3].GetText());
    adView->RemoveFromSuperview();
}

// An ad that is not ready draws nothing and keeps no first-render date.
TEST(AdNetSingleAdViewTest, AnAdNotReadyIsNotDrawn) {
    StillClock clock;
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 48));
    auto view = std::make_shared<AdNetOldSchoolSingleAdView>(CGRectMake(0, 0, 320, 48));
    view->SetAd(AdNetAd::Create(AdNetAd::kBanner));
    window->AddSubview(view);
    ZQXRawImage* image = window->Draw(0xFF000000u);
    EXPECT_EQ(0u, image->GetPixelColor(160, 24) & 0xFFFFFFu);
    image->Releasei();
    EXPECT_FALSE(view->DateOfFirstRender());
    EXPECT_EQ(0, view->TimeIntervalSinceFirstRender());
}

} // namespace ad_net_single_ad_view_test
