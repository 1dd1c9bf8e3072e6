/*
 * Drives one ad view through request, load, swap, click and refresh. lpCurrent is the ad on show,
 * or the first one while it loads, and lpLoading is its replacement on the way; the ads report
 * back through the delegate methods, which tell the two apart by pointer. A load or failure of
 * either ends in SetupRefresh, which arms the timer for the next request if the current ad names
 * an interval. Becoming inactive stops the timer and refuses requests until the application is
 * active again. Replaced ads with unfinished business wait in iRetired.
 */
#include "AdNetController.h"

#include "AdNetFlexAdContainerView.h"

#include "AdNetDelegateWrapper.h"
#include "AdNetOldSchoolSingleAdView.h"
#include "AdNetOpener.h"
#include "AdNetSearchAdView.h"
#include "AdNetSearchViewController.h"
#include "AdNetView.h"
#include "UINotificationCenter.h"
#include "UIRunLoop.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"

namespace {

// The subview with kCurrentTag is the one that shows lpCurrent. Swapping, centring, hiding and
// click restoring all find it by this tag, so the old view must lose the tag when a new one gets
// it.
const int kCurrentTag = 1;
const int kOldTag = 0;
AdNetSearchScreen::Maker gSearchMaker = &AdNetSearchViewController::Make;

} // namespace

void AdNetSearchScreen::SetMaker(Maker maker) {
    gSearchMaker = maker ? maker : &AdNetSearchViewController::Make;
}

AdNetSearchScreen::Maker AdNetSearchScreen::GetMaker() {
    return gSearchMaker;
}

std::shared_ptr<AdNetController> AdNetController::Create(ZQXAdDelegate* delegate, AdNetView* view) {
    return std::shared_ptr<AdNetController>(new AdNetController(delegate, view));
}

AdNetController::AdNetController(ZQXAdDelegate* delegate, AdNetView* view)
    : lpView(view), lpWrapper(new AdNetDelegateWrapper(delegate, nullptr)) {
    // The callbacks hold a bare this, so the destructor has to remove the observer.
    UINotificationCenter* center = UINotificationCenter::DefaultCenter();
    center->AddObserver(this, UINotificationCenter::kWillResignActive, [this] { IgnoreRequests(); });
    center->AddObserver(this, UINotificationCenter::kDidBecomeActive, [this] { AcceptRequests(); });
    // Asked anew at each notice, so the wrapper follows lpCurrent through swaps and gets null when
    // there is no ad.
    lpWrapper->SetFlexAdSource([this] { return lpCurrent ? lpCurrent->FlexAd() : nullptr; });
}

// The sources of new calls, notifications and the timer, are shut off first. Then the ads lose
// their pointers to the controller and its wrapper: an ad can be kept alive by others and would
// otherwise report to objects that are gone.
AdNetController::~AdNetController() {
    UINotificationCenter::DefaultCenter()->RemoveObserver(this);
    CancelRefreshes();
    SetView(nullptr);
    lpWrapper->SetDelegate(nullptr);
    for (AdNetAd* ad : {lpCurrent.get(), lpLoading.get()})
        if (ad) Unlink(ad);
    for (const std::shared_ptr<AdNetAd>& ad : iRetired)
        Unlink(ad.get());
    // A search screen that outlives the controller keeps its ad.
    if (std::shared_ptr<AdNetAd> ad = lpSearchAd.lock()) Unlink(ad.get());
}

// An ad gets two pointers from the controller, the wrapper for the host and the controller itself,
// and both must go together.
void AdNetController::Unlink(AdNetAd* ad) {
    ad->SetDelegate(nullptr);
    ad->SetAdDelegate(nullptr);
}

void AdNetController::Retire(const std::shared_ptr<AdNetAd>& ad) {
    // Without a search screen, or once its ad is gone, this is null and matches no ad, so the
    // click state alone decides.
    const std::shared_ptr<AdNetAd> searched = lpSearch ? lpSearchAd.lock() : nullptr;
    auto waiting = [&searched](const std::shared_ptr<AdNetAd>& a) {
        return a->GetState() == AdNetAd::kClicked || a == searched;
    };
    // Those retired before whose click has ended meanwhile, or whose search
    // another one replaced, wait no longer.
    std::vector<std::shared_ptr<AdNetAd>> still;
    for (const std::shared_ptr<AdNetAd>& a : iRetired)
        if (waiting(a))
            still.push_back(a);
        else
            Unlink(a.get());
    iRetired.swap(still);
    if (waiting(ad))
        iRetired.push_back(ad);
    else
        Unlink(ad.get());
}

// Does nothing for an ad that is not retired, so both click reports can call it without asking
// first.
void AdNetController::DropRetired(AdNetAd* ad) {
    for (auto it = iRetired.begin(); it != iRetired.end(); ++it) {
        if (it->get() != ad) continue;
        // Let go at the end of the cycle: the ad is still reporting.
        std::shared_ptr<AdNetAd> held = *it;
        // The copy above keeps the ad alive past the erase. The erase also invalidates the
        // iterator, which is why the method returns instead of looping on.
        iRetired.erase(it);
        Unlink(held.get());
        UIRunLoop::Main()->ReleaseLater(held);
        return;
    }
}

ZQXAdDelegate* AdNetController::Delegate() const {
    return lpWrapper->Delegate();
}

void AdNetController::SetDelegate(ZQXAdDelegate* delegate) {
    lpWrapper->SetDelegate(delegate);
}

void AdNetController::SetView(AdNetView*) {
    lpView = nullptr;
    lpWrapper->SetAdView(nullptr);
}

void AdNetController::SetAdViewHandle(ZQXAdView* handle) {
    lpWrapper->SetAdView(handle);
}

CGSize AdNetController::AdSize() const {
    return lpView ? lpView->Bounds().size : CGSize();
}

// The size and both links are in place before Request starts the loading.
std::shared_ptr<AdNetAd> AdNetController::NewAdWithInitiatedAdRequest() {
    std::shared_ptr<AdNetAd> ad = AdNetAd::Create(iFormat);
    ad->SetSize(AdSize());
    ad->SetDelegate(lpWrapper.get());
    ad->SetAdDelegate(this);
    ad->Request();
    return ad;
}

void AdNetController::StartFirstAdRequest() {
    lpCurrent = NewAdWithInitiatedAdRequest();
}

// Fills the first free slot, lpCurrent and then lpLoading; with both taken, no further ad is
// requested.
void AdNetController::RequestFreshAd() {
    const int64_t now = ZQXDate::NowTime();
    // A request 11,999 ms after the last is ignored, one after 12,000 ms goes through. Without a
    // stamp there is no wait.
    if (iLastRequestMs && now - *iLastRequestMs < int64_t(kMinRefreshSeconds * 1000)) {
        ZQX_DPF(2, "<AdNet> Ad requests must be %f seconds apart.  Ignoring this request.", kMinRefreshSeconds);
        return;
    }
    // Stamped before the test below, so a request refused while inactive still starts the 12
    // seconds.
    iLastRequestMs = now;
    if (!iAccepting) return;
    // After a first ad that failed there is no ad on screen: the next one
    // is a first ad again.
    if (!lpCurrent)
        lpCurrent = NewAdWithInitiatedAdRequest();
    else if (!lpLoading)
        lpLoading = NewAdWithInitiatedAdRequest();
}

// Zero counts as a server pace too: it arms no timer, yet SetupRefresh still clears the stamp for
// it. Negative values are no pace.
bool AdNetController::HasServerSuppliedRefreshRate() const {
    // Without an ad there is no server pace: a failed first ad must not
    // silence the host's own requests.
    return lpCurrent && lpCurrent->NextRefresh() >= 0;
}

void AdNetController::CancelRefreshes() {
    UIRunLoop::Main()->CancelTarget(this);
}

// Cancelling first leaves at most one refresh pending, however often this is called.
void AdNetController::SetupRefresh() {
    CancelRefreshes();
    fRefreshInterval = lpCurrent ? lpCurrent->NextRefresh() : 0;
    // With a server interval of 5 s, the stamp of the last request would make RequestFreshAd
    // refuse the timed one as under 12 s, so it is cleared.
    if (HasServerSuppliedRefreshRate()) iLastRequestMs.reset();
    if (fRefreshInterval > 0) {
        std::weak_ptr<AdNetController> weak = weak_from_this();
        UIRunLoop::Main()->After(this, int64_t(fRefreshInterval * 1000), [weak] {
            if (std::shared_ptr<AdNetController> c = weak.lock()) c->RequestFreshAd();
        });
    }
}

// The interval starts from the beginning again; time waited before the pause does not count.
void AdNetController::AcceptRequests() {
    iAccepting = true;
    SetupRefresh();
}

void AdNetController::IgnoreRequests() {
    CancelRefreshes();
    // An ad already loading goes on, and its report may arm the timer again. This flag is what
    // then turns the request away.
    iAccepting = false;
}

// True means the caller is on the main thread and goes on. False means the same call has been
// posted there and the caller must return at once. The posted call keeps the ad alive until it
// runs but not the controller, and is dropped if the controller is gone by then.
bool AdNetController::OnMain(void (AdNetController::*fn)(AdNetAd*), AdNetAd* ad) {
    ZQXMainThread* main = ZQXMainThread::Static();
    if (main->IsCurrent()) return true;
    std::weak_ptr<AdNetController> weak = weak_from_this();
    std::shared_ptr<AdNetAd> held = ad->shared_from_this();
    main->Post([weak, held, fn] {
        if (std::shared_ptr<AdNetController> c = weak.lock()) (c.get()->*fn)(held.get());
    });
    return false;
}

std::shared_ptr<AdNetSingleAdView> AdNetController::NewSingleAdViewWithAd(const std::shared_ptr<AdNetAd>& ad) {
    // A flex ad may have no container to give; it then gets a plain view like other ads.
    if (AdNetFlexAd* flexAd = ad->FlexAd())
        if (std::shared_ptr<AdNetSingleAdView> container = flexAd->TakeContainerView()) {
            container->SetAd(ad);
            container->SetController(this);
            return container;
        }
    const CGRect frame = CGRectMake(0, 0, AdSize().width, AdSize().height);
    std::shared_ptr<AdNetOldSchoolSingleAdView> view = ad->GetMedium() == AdNetAd::kSearch
                                                           ? std::make_shared<AdNetSearchAdView>(frame)
                                                           : std::make_shared<AdNetOldSchoolSingleAdView>(frame);
    view->SetAd(ad);
    view->SetController(this);
    return view;
}

void AdNetController::AdDidLoad(AdNetAd* ad) {
    if (!OnMain(&AdNetController::AdDidLoad, ad)) return;
    if (ad == lpCurrent.get()) {
        lpWrapper->DidReceiveAd();
        // The host has just been called and may have dropped the view, so lpView is tested after
        // that call.
        if (lpView && lpCurrent) {
            std::shared_ptr<AdNetSingleAdView> view = NewSingleAdViewWithAd(lpCurrent);
            view->SetTag(kCurrentTag);
            lpView->AddSubview(view);
            CenterSubview();
        }
    } else if (ad == lpLoading.get()) {
        lpWrapper->DidReceiveRefreshedAd();
        if (lpView) {
            // The old view is looked up before the fresh one gets the same tag; afterwards the tag
            // would no longer tell them apart.
            std::shared_ptr<UIView> old;
            for (const auto& v : lpView->Subviews())
                if (v->Tag() == kCurrentTag) old = v;
            std::shared_ptr<AdNetSingleAdView> fresh = NewSingleAdViewWithAd(lpLoading);
            fresh->SetTag(kCurrentTag);
            // Neither view takes touches during the swap; NewAdAnimationDidStop turns them on
            // again for the current one.
            fresh->SetUserInteractionEnabled(false);
            if (old) {
                old->SetTag(kOldTag);
                old->SetUserInteractionEnabled(false);
            }
            // The swap: the new view comes in and the old goes out at once,
            // the container's flip is recorded and ends after 0.7 s.
            lpView->AddSubview(fresh);
            if (old) old->RemoveFromSuperview();
            CenterSubview();
            std::weak_ptr<AdNetController> weak = weak_from_this();
            lpView->Animate(kSwapSeconds, lpView->Transform(), lpView->Alpha(), [weak, old] {
                if (std::shared_ptr<AdNetController> c = weak.lock()) c->NewAdAnimationDidStop(old);
            });
            fresh->SetNeedsDisplay();
            // Without its ad, the outgoing view is ignored by Click.
            if (auto* single = dynamic_cast<AdNetSingleAdView*>(old.get())) single->SetAd(nullptr);
        }
        // Must come before lpCurrent is overwritten, as this is the last point where the
        // controller still has the old ad.
        if (lpCurrent) Retire(lpCurrent);
        lpCurrent = std::move(lpLoading);
    } else {
        return;
    }
    SetupRefresh();
}

void AdNetController::NewAdAnimationDidStop(const std::shared_ptr<UIView>& oldView) {
    if (oldView) oldView->RemoveFromSuperview();
    // Looked up by tag at the end of the animation, so the right view wakes even if another swap
    // came in between.
    if (lpView)
        if (UIView* current = lpView->ViewWithTag(kCurrentTag)) current->SetUserInteractionEnabled(true);
}

// A failed first ad leaves lpCurrent empty, so the next request is a first one again and no timer
// is armed. A failed replacement leaves the ad on show in place, and that ad's interval sets the
// time of the next try.
void AdNetController::AdDidFailToLoad(AdNetAd* ad) {
    if (!OnMain(&AdNetController::AdDidFailToLoad, ad)) return;
    if (ad == lpCurrent.get()) {
        lpWrapper->DidFailToReceiveAd();
        lpCurrent->SetDelegate(nullptr);
        lpCurrent->SetAdDelegate(nullptr);
        lpCurrent.reset();
    } else if (ad == lpLoading.get()) {
        lpWrapper->DidFailToReceiveRefreshedAd();
        lpLoading->SetDelegate(nullptr);
        lpLoading->SetAdDelegate(nullptr);
        lpLoading.reset();
    }
    SetupRefresh();
}

void AdNetController::Click(AdNetSingleAdView* view, const SNValue* data) {
    AdNetAd* ad = view ? view->Ad() : nullptr;
    if (!ad) return;
    // Keeps the ad alive through the calls below, even if one of them leads its owners to let go.
    std::shared_ptr<AdNetAd> held = ad->shared_from_this();
    if (ad->Opener()) ad->Opener()->SetOpenAnimation(2, lpView);
    view->AnimateForClick();
    held->ClickWithData(data);
}

void AdNetController::DisplaySearchWithAd(AdNetAd* ad, const std::string& placeholder,
                                          const std::string& webpageURL) {
    AdNetSearchScreen::Maker maker = AdNetSearchScreen::GetMaker();
    lpSearch = maker ? maker() : nullptr;
    // Weak, so the search does not by itself keep the ad alive. Retire compares against it to hold
    // back the ad whose screen is up.
    lpSearchAd = ad ? ad->weak_from_this() : std::weak_ptr<AdNetAd>();
    if (!lpSearch || !ad) {
        ZQX_DPF(2, "<AdNet> The search screen is not available in this client.");
        return;
    }
    // Everything is set before the screen is presented; its search bar is as high as the ad
    // container.
    lpSearch->SetSearchBarHeight(AdSize().height);
    lpSearch->SetTileImage(ad->UserImage());
    lpSearch->SetSuggestionUrl(ad->SuggestionUrl());
    lpSearch->SetPlaceholderText(placeholder);
    lpSearch->SetWebpageURL(webpageURL);
    lpSearch->PresentFromView(lpView, ad, lpWrapper.get());
}

void AdNetController::ClickDidSucceed(AdNetAd* ad, const SNValue& response) {
    std::shared_ptr<AdNetAd> held = ad->shared_from_this();
    // A retired ad's landing page opens over the search screen, which goes
    // with it; nothing more is waited for.
    DropRetired(ad);
    RestoreAdAfterClickAnimationIfPossibleForAd(ad);
    if (ad->OpenerIsSet()) return; // the ad opened it already
    std::optional<std::string> redirect;
    // The answer must be a dictionary whose "redirect_url" is a string that passes as a URL. A
    // number there, or a plain list as the answer, ends in ClickDidFail.
    if (const SNValue* r = response.GetKind() == SNValue::kDict ? response.Get("redirect_url") : nullptr)
        if (r->GetKind() == SNValue::kString && AdNetOpener::IsURLString(r->GetText())) redirect = r->GetText();
    std::shared_ptr<AdNetOpener> opener = ad->Opener();
    if (!redirect || !opener) {
        ClickDidFail(ad);
        return;
    }
    opener->SetPublisherDelegate(lpWrapper.get());
    opener->SetURL(*redirect);
    // A redirect can come only from a dictionary, so from here on the response is known to be one.
    const SNValue* acquisition = response.Get("acquisition_url");
    opener->SetAcquisitionURL(acquisition && acquisition->GetKind() == SNValue::kString
                                  ? std::optional<std::string>(acquisition->GetText())
                                  : std::nullopt);
    const SNValue* contact = response.Get("contact");
    opener->SetContactInfo(contact ? *contact : SNValue());
    opener->SetOpenAnimation(2, lpView);
    opener->Open();
}

// Also the way out of ClickDidSucceed when the answer is unusable; DropRetired has then already
// run and finds nothing more.
void AdNetController::ClickDidFail(AdNetAd* ad) {
    std::shared_ptr<AdNetAd> held = ad->shared_from_this();
    DropRetired(ad);
    RestoreAdAfterClickAnimationIfPossibleForAd(ad);
    if (lpSearch) lpSearch->RelinquishScreen();
}

void AdNetController::RestoreAdAfterClickAnimationIfPossibleForAd(AdNetAd* ad) {
    if (!lpView) return;
    auto* view = dynamic_cast<AdNetSingleAdView*>(lpView->ViewWithTag(kCurrentTag));
    // A late answer for a replaced ad must not touch the view of its successor.
    if (view && view->Ad() == ad) view->RestoreAdAfterClickAnimation();
}

// Either side being too small hides the view: an ad of 320x48 disappears in 320x40 and returns at
// 320x48. Acting only on a change keeps repeated calls from logging again.
void AdNetController::CheckNewBounds(const CGRect& rect) {
    if (!lpView || !lpCurrent) return;
    UIView* view = lpView->ViewWithTag(kCurrentTag);
    if (!view) return;
    const CGSize need = lpCurrent->Size();
    const bool tooSmall = rect.size.width < need.width || rect.size.height < need.height;
    if (tooSmall && !view->Hidden()) {
        view->SetHidden(true);
        ZQX_DPF(2, "<AdNet> Ad must be at least %gx%g (it is %gx%g pixels).", need.width, need.height,
                rect.size.width, rect.size.height);
    } else if (!tooSmall && view->Hidden()) {
        view->SetHidden(false);
    }
}

void AdNetController::CenterSubview() {
    if (!lpView) return;
    UIView* view = lpView->ViewWithTag(kCurrentTag);
    if (!view) return;
    const CGSize outer = lpView->Bounds().size, inner = view->Bounds().size;
    // A 320x48 view in a 480x48 container lands at x 80, y 0. A view larger than the container
    // gets a negative origin and sticks out equally on both sides.
    view->SetFrame(CGRectMake((outer.width - inner.width) * 0.5, (outer.height - inner.height) * 0.5, inner.width,
                              inner.height));
}
