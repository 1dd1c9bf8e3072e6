// The landing pages a click opens, as the opener makes them: every page
// made is kept by the opener while it lives.
#include "AdNetBrowserController.h"
#include "AdNetCanvasController.h"
#include "AdNetClickToCallAlert.h"
#include "AdNetModalHelper.h"
#include "AdNetOpener.h"
#include "AdNetValues.h"
#include "AdNetWebViewController.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"

#include <cstdlib>

namespace {

// "sc": a string or a number; the close button shows unless it is 0.
std::optional<bool> CloseButtonSetting(const SNValue& parameters) {
    // Parameters that are no dictionary, or have no "sc", give no setting, and the page keeps its
    // own.
    const SNValue* sc = parameters.GetKind() == SNValue::kDict ? parameters.Get("sc") : nullptr;
    if (!sc) return std::nullopt;
    // Text that does not begin with a number reads as 0, so "yes" hides the button just as "0"
    // does, while "1" shows it.
    if (sc->GetKind() == SNValue::kString) return std::atoi(sc->GetText().c_str()) != 0;
    return sc->GetInteger() != 0;
}

} // namespace

void AdNetLandingPages::DisplayBrowser(AdNetOpener& o) {
    std::shared_ptr<AdNetBrowserController> page = AdNetBrowserController::Create(false);
    // The opener keeps the page from here on; the local pointer ends with this method.
    o.AddController(page);
    page->SetAllowedOrientations(o.AllowedOrientations());
    page->SetAnalytics(o.SharedAnalytics());
    page->SetPubDelegate(o.PublisherDelegate());
    // Orientations, analytics and delegate are set first, so nothing the load sets off finds them
    // missing.
    page->Load(o.GetFirstUrl());
    page->CommandeerScreenFromAdView(o.AnimationFromAdView(), o.Animation(), o.PublisherDelegate());
}

void AdNetLandingPages::CreateFullScreenBrowser(AdNetOpener& o) {
    ZQXMainThread* main = ZQXMainThread::Static();
    // Off the main thread the method runs itself again there and waits, so the opener has its page
    // on return whichever thread called. The wait also lets the lambda hold o by reference. The
    // caller must not hold a lock the main thread needs.
    if (!main->IsCurrent()) {
        main->PostAndWait([this, &o] { CreateFullScreenBrowser(o); });
        return;
    }
    std::shared_ptr<AdNetWebViewController> page = AdNetWebViewController::Create(o.TransparentBackground());
    // The page is stored but not yet shown, so it can load ahead of DisplayFullScreenBrowser.
    o.SetWebViewController(page);
    page->SetAllowedOrientations(o.AllowedOrientations());
    page->SetAnalytics(o.SharedAnalytics());
    page->SetPubDelegate(o.PublisherDelegate());
    // Elsewhere than on a tablet the page keeps its own style and sizes.
    if (AdNetModalHelper::IsTablet()) {
        page->SetModalPresentationStyle(o.ModalPresentationStyle());
        page->SetResizeFormSheetSize(o.FormSheetModalSize());
        page->SetContentSize(o.ContentSize());
    }
    // The condition tests whether a setting is present, not its value, so a false one still
    // reaches the page and hides the button.
    if (std::optional<bool> close = CloseButtonSetting(o.OpenParameters())) page->SetShowCloseButton(*close);
    page->SetCloseButtonOrigin(o.CloseButtonOrigin());
    page->Load(o.GetFirstUrl());
}

void AdNetLandingPages::DisplayFullScreenBrowser(AdNetOpener& o) {
    // A page made earlier is reused with whatever it has loaded; otherwise it is made here, and
    // the pointer read next is set.
    if (!o.WebViewController()) CreateFullScreenBrowser(o);
    std::shared_ptr<AdNetWebViewController> page = o.WebViewController();
    o.AddController(page);
    page->CommandeerScreenFromAdView(o.AnimationFromAdView(), o.Animation(), o.PublisherDelegate());
}

void AdNetLandingPages::DisplayCanvas(AdNetOpener& o) {
    std::shared_ptr<AdNetCanvasController> page = AdNetCanvasController::Create(o.TransparentBackground());
    o.AddController(page);
    page->SetAllowedOrientations(o.AllowedOrientations());
    page->SetAnalytics(o.SharedAnalytics());
    page->SetPubDelegate(o.PublisherDelegate());
    // The address goes in with the presentation, so there is no separate load and the settings
    // above must come first.
    page->PresentCanvasFromView(o.AnimationFromAdView(), o.GetFirstUrl(), o.Title(), o.PublisherDelegate());
}

void AdNetLandingPages::Call(AdNetOpener& o) {
    std::shared_ptr<AdNetClickToCallAlert> alert =
        AdNetClickToCallAlert::Create(o.GetFirstUrl(), o.Prompt(), o.AcquisitionURL(), o.PublisherDelegate());
    // Create may give no alert, and then nothing is shown.
    if (alert) alert->Show();
}

// The video player is not built yet.
void AdNetLandingPages::LoadVideoPlayer(AdNetOpener& o) {
    ZQX_DPF(2, "<AdNet> The video player is not available in this client: %s", o.Description().c_str());
}

void AdNetLandingPages::DisplayVideoPlayer(AdNetOpener& o) {
    LoadVideoPlayer(o);
}
