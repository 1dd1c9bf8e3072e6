#pragma once
// What the landing-page tests share: the screen (a 320 x 480 key window,
// landscape left, status bar hidden, as the host sets them), a host that
// counts the full-screen notices and is a view controller or not, and the
// main loop run on the test's clock until the animations are over.
#include "AdNetRig.h"

#include "AdNetDelegateWrapper.h"
#include "AdNetModalHelper.h"
#include "AdNetModalViewController.h"
#include "AdNetView.h"
#include "UIApplication.h"
#include "UIViewController.h"
#include "UIWindow.h"

#include <memory>
#include <string>

namespace adnetpages {

// A host whose full-screen notices are counted, in order, into a log line.
class PageHost : public adnetrig::Host, public UIViewController {
public:
    std::string notices;
    void* CurrentViewControllerForAd(ZQXAdView*) override { return validController ? Handle() : nullptr; }
    bool ShouldAutorotateToInterfaceOrientation(int o) override { return o == UIApplication::kLandscapeLeft; }
    void WillPresentFullScreenModalFromAd(ZQXAdView*) override { notices += "willPresent "; }
    void DidPresentFullScreenModalFromAd(ZQXAdView*) override { notices += "didPresent "; }
    void WillDismissFullScreenModalFromAd(ZQXAdView*) override { notices += "willDismiss "; }
    void DidDismissFullScreenModalFromAd(ZQXAdView*) override { notices += "didDismiss "; }
    void ApplicationWillTerminateFromAd(ZQXAdView*) override { notices += "terminate "; }
};

// A banner whose click answers with the landing page "/offer.html".
inline void RouteClickToOffer(FakeAdServer& server) {
    server.Route("/banner.png", {200, adnetrig::PngBytes(320, 48), "", false});
    server.Route("/click/abc123", {200, "{\"redirect_url\":\"" + server.URL("/offer.html") + "\"}", "", false});
    server.Route("/offer.html", {200, "<html><head><title>Offer</title></head></html>", "", false});
}

class Screen {
public:
    Screen() : window(std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480))), wrapper(&host, nullptr) {
        ZQXMainThread::Static()->BindCurrentThread();
        UIApplication* app = UIApplication::SharedApplication();
        app->SetScreenBounds(CGRectMake(0, 0, 320, 480));
        app->SetStatusBarHidden(true, 0);
        app->SetStatusBarOrientation(UIApplication::kLandscapeLeft);
        app->SetDeviceOrientation(0);
        app->SetActive(true);
        window->MakeKeyAndVisible();
    }
    ~Screen() {
        Run(5000);
        std::vector<std::shared_ptr<UIView>> left = window->Subviews();
        for (auto& v : left)
            v->RemoveFromSuperview();
        UIRunLoop::Main()->RunOnce(0);
    }
    // Moves the clock in 10 ms steps over ms, running the loop.
    void Run(int64_t ms) {
        for (int64_t t = 0; t <= ms; t += 10) {
            UIRunLoop::Main()->RunOnce(0);
            clock.Advance(10);
        }
        UIRunLoop::Main()->RunOnce(0);
    }

    adnetrig::Clock clock;
    std::shared_ptr<UIWindow> window;
    PageHost host;
    AdNetDelegateWrapper wrapper;
};

} // namespace adnetpages
