#include "AdNetController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetFlexAdContainerView.h"
#include "AdNetFlexRig.h"
#include "AdNetPagingScrollView.h"
#include "AdNetRig.h"
#include "AdNetView.h"
#include "CAAnimation.h"
#include "UIGraphics.h"
#include "UIPageControl.h"
#include "UIRunLoop.h"
#include "UITestKit.h"
#include "UIWindow.h"
#include "ZQXImage.h"

#include <gtest/gtest.h>

namespace ad_net_flex_views_test {

using namespace adnetrig;

// A rich ad shown by the public view in a window of its size: touches go
// through the window's hit testing, a click reaches the ad server.
class AdNetFlexViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        CacheIcons();
        server.Route("/click/x", {200, "{}", "", false});
    }
    void TearDown() override {
        window.reset();
        adView.reset();
        Settle();
    }

    // Shows the ad whose markup is json; the clock stands still from then.
    AdNetFlexAdContainerView* Show(const std::string& markup) {
        server.Route("/ad_source.php", {200,
                                        "{\"jsonp_url\":\"" + server.URL("/click/x") +
                                            "\",\"6\":\"url\",\"markup\":" + markup + "}",
                                        "", false});
        adView = AdNetView::RequestAdWithDelegate(&host);
        if (!PumpUntil([&] { return host.received == 1; })) return nullptr;
        clock.reset(new Clock);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 48));
        window->AddSubview(adView);
        return dynamic_cast<AdNetFlexAdContainerView*>(adView->ViewWithTag(1));
    }
    void Draw() {
        ZQXRawImage* image = window->Draw(0xFF000000u);
        if (image) image->Release();
    }
    void Tap(double x, double y) {
        window->SendTouch(0, CGPointMake(x, y));
        window->SendTouch(2, CGPointMake(x, y));
    }
    // The click bodies the server received, as JSON values.
    std::vector<SNValue> Clicks() {
        std::vector<SNValue> out;
        for (const std::string& r : server.RequestsTo("/click/x"))
            out.push_back(flexrig::Markup(FakeAdServer::Body(r)));
        return out;
    }

    FakeAdServer server;
    Host host;
    std::unique_ptr<Clock> clock;
    std::shared_ptr<AdNetView> adView;
    std::shared_ptr<UIWindow> window;
};

TEST_F(AdNetFlexViewsTest, AClickGathersTheTaggedHistories) {
    AdNetFlexAdContainerView* container = Show(
        R"({"v":[{"t":"l","x":"Title","f":[0,0,100,48],"ut":"title"},{"t":"P","f":[100,0,100,48],"ut":"logo"},
                 {"t":"P","f":[200,0,60,48]},{"t":"l","x":"quiet","f":[260,0,60,48],"ut":"quiet"}]})");
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(AdNetAd::kLoaded, container->Ad()->GetState());
    Draw();
    ASSERT_TRUE(container->DateOfFirstRender());
    clock->Advance(1500);
    Tap(10.4, 20.6);
    // The click waits for the ad's answer; a second click is another ad's.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/click/x").size() == 1; }));
    std::vector<SNValue> clicks = Clicks();
    ASSERT_EQ(1u, clicks.size());
    const SNValue* interactions = clicks[0].Get("interactions");
    ASSERT_TRUE(interactions);
    EXPECT_EQ((std::vector<std::string>{"container", "title"}), interactions->Keys());
    const SNValue* title = interactions->Get("title")->Get("touches");
    ASSERT_TRUE(title);
    ASSERT_EQ(2u, title->Items().size());
    EXPECT_EQ("0,10,21,1.500000", title->Items()[0].GetText());
    EXPECT_EQ("1,10,21,1.500000", title->Items()[1].GetText());
    const SNValue* own = interactions->Get("container")->Get("touches");
    ASSERT_EQ(2u, own->Items().size());
    EXPECT_EQ("1,10,21,1.500000", own->Items()[1].GetText());
    PumpUntil([&] { return !container->AnimatingForClick(); });
}

TEST_F(AdNetFlexViewsTest, TouchesThatDoNotCount) {
    AdNetFlexAdContainerView* container =
        Show(R"({"itid":2,"ta":[0,0,160,48],"v":[{"t":"P","f":[0,0,320,48],"ut":"all"}]})");
    ASSERT_NE(nullptr, container);
    EXPECT_TRUE(container->TouchableArea() == CGRectMake(0, 0, 160, 48));
    Draw();
    // Inside the ignore window: neither touched nor clicked.
    clock->Advance(2000);
    window->SendTouch(0, CGPointMake(10, 10));
    EXPECT_FALSE(container->Touched());
    window->SendTouch(2, CGPointMake(10, 10));
    clock->Advance(1);
    // Outside the touchable area: the release clicks nothing.
    window->SendTouch(0, CGPointMake(200, 10));
    EXPECT_FALSE(container->Touched());
    window->SendTouch(2, CGPointMake(200, 10));
    // Moving out of the area drops the highlight, moving back shows it.
    window->SendTouch(0, CGPointMake(10, 10));
    EXPECT_TRUE(container->Touched());
    window->SendTouch(1, CGPointMake(200, 10));
    EXPECT_FALSE(container->Touched());
    window->SendTouch(1, CGPointMake(20, 10));
    EXPECT_TRUE(container->Touched());
    window->SendTouch(2, CGPointMake(20, 10));
    EXPECT_FALSE(container->Touched());
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/click/x").size() == 1; }));
    std::vector<SNValue> clicks = Clicks();
    ASSERT_EQ(1u, clicks.size());
    // The element kept every touch; the container only those that counted.
    EXPECT_EQ(6u, clicks[0].Get("interactions")->Get("all")->Get("touches")->Items().size());
    EXPECT_EQ(2u, clicks[0].Get("interactions")->Get("container")->Get("touches")->Items().size());
    PumpUntil([&] { return !container->AnimatingForClick(); });
}

// Swiping a three-page element records each page reached with the seconds
// since the first render; a tap on a page still reaches its element.
TEST_F(AdNetFlexViewsTest, PagingRecordsThePagesReached) {
    AdNetFlexAdContainerView* container = Show(
        R"({"v":[{"t":"p","f":[0,0,320,48],"p":[{"v":[{"t":"P","f":[0,0,320,48],"ut":"first"}]},{},
                 {"v":[{"t":"l","x":"three","f":[0,0,320,48]}]}]},
                 {"t":"p","f":[0,0,1,1],"p":[{}],"ut":"single"}]})");
    ASSERT_NE(nullptr, container);
    auto* pages = dynamic_cast<AdNetPagingScrollView*>(container->Subviews()[0].get());
    auto* single = dynamic_cast<AdNetPagingScrollView*>(container->Subviews()[1].get());
    ASSERT_TRUE(pages && single);
    EXPECT_TRUE(single->PageControl()->Hidden());
    EXPECT_FALSE(pages->PageControl()->Hidden());
    EXPECT_EQ(3, pages->PageControl()->NumberOfPages());
    EXPECT_DOUBLE_EQ(960, pages->ScrollView()->ContentSize().width);
    Draw();
    EXPECT_DOUBLE_EQ(UIPageControl::SizeForNumberOfPages(3).width, pages->PageControl()->Bounds().size.width);
    EXPECT_EQ(AdNetPagingScrollView::kPageControlAlpha, pages->PageControl()->Alpha());
    ASSERT_EQ(1u, pages->PageControl()->Animations().size());
    EXPECT_EQ(1.0, pages->PageControl()->Animations()[0].duration);

    clock->Advance(2250);
    window->SendTouch(0, CGPointMake(300, 20));
    window->SendTouch(1, CGPointMake(200, 20));
    EXPECT_EQ(1.0, pages->PageControl()->Alpha()); // brightens while dragging
    window->SendTouch(2, CGPointMake(100, 22));
    EXPECT_DOUBLE_EQ(320, pages->ScrollView()->ContentOffset().x);
    EXPECT_EQ(1, pages->PageControl()->CurrentPage());
    EXPECT_EQ((std::vector<std::string>{"1,2.250000"}), pages->StoredScrolls());
    clock->Advance(1000);
    window->SendTouch(0, CGPointMake(20, 20));
    window->SendTouch(2, CGPointMake(250, 20));
    EXPECT_DOUBLE_EQ(0, pages->ScrollView()->ContentOffset().x);
    EXPECT_EQ((std::vector<std::string>{"1,2.250000", "0,3.250000"}), pages->StoredScrolls());
    // A drag is no click; a tap on the first page is, with the page's touches.
    EXPECT_TRUE(server.RequestsTo("/click/x").empty());
    Tap(50, 20);
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/click/x").size() == 1; }));
    const std::vector<SNValue> clicks = Clicks();
    const SNValue* interactions = clicks[0].Get("interactions");
    ASSERT_TRUE(interactions);
    EXPECT_EQ((std::vector<std::string>{"container", "scroll", "first", "single"}), interactions->Keys());
    EXPECT_EQ(2u, interactions->Get("scroll")->Items().size());
    ASSERT_TRUE(interactions->Get("first"));
    EXPECT_EQ(2u, interactions->Get("first")->Get("touches")->Items().size());
    PumpUntil([&] { return !container->AnimatingForClick(); });
}

// The first draw starts every element's animation group once, inside one
// transaction.
TEST_F(AdNetFlexViewsTest, TheFirstDrawStartsTheAnimations) {
    AdNetFlexAdContainerView* container =
        Show(R"({"v":[{"t":"P","f":[0,0,10,10],"a":[{"t":"B","kp":"opacity","vt":"F"}]},{"t":"P","f":[0,0,10,10]}]})");
    ASSERT_NE(nullptr, container);
    auto* animated = dynamic_cast<AdNetFlexAdViewProtocol*>(container->Subviews()[0].get());
    auto* still = dynamic_cast<AdNetFlexAdViewProtocol*>(container->Subviews()[1].get());
    ASSERT_TRUE(animated && still);
    EXPECT_TRUE(animated->LayerAnimations().empty());
    Draw();
    Draw();
    ASSERT_EQ(1u, animated->LayerAnimations().size());
    EXPECT_EQ(animated->Animation(), animated->LayerAnimations()[0]);
    EXPECT_TRUE(still->LayerAnimations().empty());
    EXPECT_EQ(1, container->Transactions());
}

// The picture: the gradient from the base colour at its initial alpha over
// white to the full colour at its end point, the asset's picture over it.
TEST_F(AdNetFlexViewsTest, ARichAdDrawsItsElements) {
    server.Route("/logo.png", {200, PngBytes(40, 40), "", false});
    AdNetFlexAdContainerView* container = Show(
        "{\"$\":{\"logo\":{\"u\":\"" + server.URL("/logo.png") +
        R"("}},"v":[{"t":"bg","f":[0,0,320,48],"bc":[0,0,1,1],"ia":0.5},{"t":"i","$":"logo","f":[280,4,40,40]}]})");
    ASSERT_NE(nullptr, container);
    ZQXRawImage* image = window->Draw(0xFF000000u);
    ASSERT_NE(nullptr, image);
    auto at = [&](int x, int y) { return image->GetPixelColor(x, y) & 0xFFFFFFu; };
    const uint32_t top = at(10, 0);
    EXPECT_NEAR(127, int(top >> 16), 8);
    EXPECT_EQ(0xFFu, top & 0xFF);
    EXPECT_EQ(0x0000FFu, at(10, 30)); // past the end point (half the height)
    EXPECT_LT(at(10, 5) >> 16, top >> 16); // deeper further down
    // The picture's grey 200 at alpha 200 over the blue.
    EXPECT_NEAR(157, int(at(300, 24) >> 16), 2);
    EXPECT_NEAR(157 + 55, int(at(300, 24) & 0xFF), 2);
    image->Release();
}

// The corner radius "br" of labels and gradients rounds what they draw:
// the rounded clip is set at their bounds before their background and
// drawing, and the corner pixels keep what lies below.
TEST_F(AdNetFlexViewsTest, CornerRadiiRoundLabelsAndGradients) {
    AdNetFlexAdContainerView* container = Show(
        R"({"v":[{"t":"bg","f":[0,0,100,48],"bc":[0,0,1,1],"br":8},{"t":"bg","f":[100,0,100,48],"bc":[0,0,1,1]},)"
        R"({"t":"l","f":[200,4,60,40],"x":"Go","bgc":[1,0,0,1],"br":"6"},{"t":"l","f":[260,4,60,40],"x":"No"}]})");
    ASSERT_NE(nullptr, container);
    auto* canvas = new RecordingCanvas();
    {
        UIGraphics g(canvas, 320, 48);
        window->Render(g);
    }
    std::vector<std::string> calls = canvas->All();
    canvas->Release();
    constexpr long long F = 65536;
    auto find = [&](const std::string& prefix, size_t from) {
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].compare(0, prefix.size(), prefix) == 0) return i;
        return calls.size();
    };
    auto round = [&](long long x, long long y, long long w, long long h, long long r) {
        return "SetClipRoundRect " + std::to_string(x * F) + " " + std::to_string(y * F) + " " +
               std::to_string(w * F) + " " + std::to_string(h * F) + " " + std::to_string(r * F);
    };
    // The rounded gradient: clip, its white and its gradient, then the clip goes.
    const size_t first = find(round(0, 0, 100, 48, 8), 0);
    ASSERT_LT(first, calls.size());
    const size_t shine = find("FillGradientV 0 0 100 48", first);
    EXPECT_LT(shine, calls.size());
    const size_t unclip = find("SetClipRoundRect 0 0 0 0 0", first);
    EXPECT_GT(unclip, shine);
    // The square gradient draws after that, without a rounded clip.
    const size_t square = find("FillGradientV 100 0 100 48", unclip);
    EXPECT_LT(square, calls.size());
    EXPECT_EQ(find("SetClipRoundRect", unclip + 1), find("SetClipRoundRect", square));
    // The label with "br": its red background inside the rounded clip.
    const size_t label = find(round(200, 4, 60, 40, 6), square);
    ASSERT_LT(label, calls.size());
    EXPECT_LT(find("FillRect 200 4 60 40", label), find("SetClipRoundRect 0 0 0 0 0", label));
    EXPECT_EQ(calls.size(), find("SetClipRoundRect " + std::to_string(260 * F), 0));

    ZQXRawImage* image = window->Draw(0xFF000000u);
    ASSERT_NE(nullptr, image);
    auto at = [&](int x, int y) { return image->GetPixelColor(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(0u, at(0, 0));          // the rounded corner shows the black below
    EXPECT_EQ(0u, at(99, 47));
    EXPECT_NE(0u, at(50, 0));         // the edge between the corners is drawn
    EXPECT_EQ(0x0000FFu, at(4, 40) & 0xFFFFFFu); // inside the bottom-left arc
    EXPECT_NE(0u, at(100, 0));        // the square gradient's corner
    EXPECT_EQ(0u, at(200, 4));        // the label's rounded corner
    EXPECT_EQ(0xFF0000u, at(203, 7) & 0xFFFFFFu);
    image->Release();
}

// Animations draw in motion on the run loop's clock from the first draw:
// the position half way at half the duration, the end held by a group
// that fills both ways and stays, the model again after one that is
// removed; the window redraws every frame while they run.
TEST_F(AdNetFlexViewsTest, AnimationsDrawInMotion) {
    AdNetFlexAdContainerView* container = Show(
        R"({"v":[{"t":"P","f":[0,0,20,20],"bgc":[1,0,0,1],"ut":"held",)"
        R"("a":[{"t":"B","kp":"position","vt":"P","fv":[10,10],"tv":[110,10],"d":1}],"ag":{"fm":"fb","roc":0}},)"
        R"({"t":"P","f":[0,24,20,20],"bgc":[0,1,0,1],)"
        R"("a":[{"t":"K","kp":"opacity","vt":"F","vs":[1,0,1],"d":1,"rc":2}]}]})");
    ASSERT_NE(nullptr, container);
    auto picture = [&](const std::function<void(ZQXRawImage&)>& check) {
        ZQXRawImage* image = window->Draw(0xFF000000u);
        ASSERT_NE(nullptr, image);
        check(*image);
        image->Release();
    };
    auto at = [](ZQXRawImage& image, int x, int y) { return image.GetPixelColor(x, y) & 0xFFFFFFu; };
    picture([&](ZQXRawImage& image) { // the first draw starts them: both at their start
        EXPECT_EQ(0xFF0000u, at(image, 10, 10));
        EXPECT_EQ(0x00FF00u, at(image, 10, 34));
    });
    clock->Advance(500);
    picture([&](ZQXRawImage& image) {
        EXPECT_EQ(0u, at(image, 10, 10));
        EXPECT_EQ(0xFF0000u, at(image, 60, 10)); // half way: 50..70
        EXPECT_EQ(0u, at(image, 10, 34));        // the keyframes' middle: opacity 0
    });
    EXPECT_FALSE(window->Dirty());
    clock->Advance(AdNetFlexAdViewProtocol::kFrameMs);
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_TRUE(window->Dirty());
    clock->Advance(750 - AdNetFlexAdViewProtocol::kFrameMs);
    picture([&](ZQXRawImage& image) {
        EXPECT_EQ(0xFF0000u, at(image, 110, 10));
        const uint32_t green = at(image, 10, 34) >> 8 & 0xFF; // a quarter of the second pass
        EXPECT_NEAR(127, int(green), 3);
    });
    clock->Advance(2000);
    UIRunLoop::Main()->RunOnce(0);
    picture([&](ZQXRawImage& image) {
        EXPECT_EQ(0xFF0000u, at(image, 110, 10)); // held at the end
        EXPECT_EQ(0u, at(image, 10, 10));
        EXPECT_EQ(0x00FF00u, at(image, 10, 34)); // removed: the model's opacity
    });
    // Both ended: no more frames are asked for.
    UIRunLoop::Main()->RunOnce(0);
    for (const auto& v : container->Subviews())
        EXPECT_EQ(0, UIRunLoop::Main()->PendingTimers(dynamic_cast<AdNetFlexAdViewProtocol*>(v.get())));
    // Touches still go by the model: the held view's own place.
    EXPECT_EQ(container->Subviews()[0].get(), window->HitTest(CGPointMake(10, 10)));
}

// The host's full-screen and termination notices reach the rich ad on
// show before the host's delegate hears them.
TEST_F(AdNetFlexViewsTest, TheRichAdOnShowHearsTheHostsNotices) {
    AdNetFlexAdContainerView* container = Show(R"({"v":[]})");
    ASSERT_NE(nullptr, container);
    auto sink = std::make_shared<flexrig::EventSink>();
    container->AddSubview(sink);
    AdNetDelegateWrapper* wrapper = adView->Controller()->PubDelegate();
    wrapper->WillPresentFullScreenModal();
    wrapper->DidPresentFullScreenModal();
    wrapper->WillDismissFullScreenModal();
    wrapper->DidDismissFullScreenModal();
    wrapper->ApplicationWillTerminate();
    EXPECT_EQ((std::vector<std::string>{"willPresent", "didPresent", "willDismiss", "didDismiss", "terminate"}),
              sink->events);
}

} // namespace ad_net_flex_views_test
