#include "GameGLView.h"

#include "EAGLView.h"
#include "PlatformTime.h"
#include "ZQXServiceFactory.h"

namespace {

const int kBannerHidden = -100;
const int kBannerTop = 1;
const int kBannerBottom = 272; // a 48-point banner on the bottom edge of a 320-point screen

} // namespace

const char* const GameGLView::kPublisherId = "a15c7e20b94d3f8";

void GameGLView::InitADSystem() {
    // No platform banner class (iAd) here: only the ad network's banner.
    if (!adNetView && lpAdFactory) {
        adNetView.reset(lpAdFactory->CreateAdView(this));
        iAdNetFrame = ZQXRect(80, kBannerHidden, 320, 48);
        if (adNetView) adNetView->PlaceAt(iAdNetFrame.x, iAdNetFrame.y, iAdNetFrame.width, iAdNetFrame.height);
    }
}

void GameGLView::ShowAD(int position) {
    iADPos = position;
    if (!adNetView) return;
    if (!iADLoaded && !AdNetLoaded) RestartRefreshTimer();
    int y = kBannerHidden;
    if (AdNetLoaded && !iADLoaded) {
        if (position == 0) y = kBannerTop;
        if (position == 1) y = kBannerBottom;
    }
    iAdNetFrame.y = y;
    adNetView->PlaceAt(iAdNetFrame.x, iAdNetFrame.y, iAdNetFrame.width, iAdNetFrame.height);
}

bool GameGLView::AdPen(int phase, int x, int y) {
    if (!adNetView) return false;
    const ZQXRect& f = iAdNetFrame;
    if (phase == 0) {
        const bool inside = x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height;
        iAdPressed = inside && adNetView->Touch(0, x - f.x, y - f.y);
        return iAdPressed;
    }
    if (!iAdPressed) return false;
    if (phase == 2) iAdPressed = false;
    adNetView->Touch(phase, x - f.x, y - f.y);
    return true;
}

void GameGLView::PublishBanner() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!adNetView || iAdNetFrame.y == kBannerHidden || !adNetView->DrawPicture(rgba, w, h)) {
        iBanner.Hide();
        return;
    }
    iBanner.Publish(ZQXRect(iAdNetFrame.x, iAdNetFrame.y, w, h), w, h, std::move(rgba));
}

void GameGLView::RestartRefreshTimer() {
    refreshDue = PlatformTime::NowMillis() + kRefreshMs;
}

void GameGLView::RunTimers(int64_t nowMs) {
    if (refreshDue == 0 || nowMs < refreshDue) return;
    refreshDue = nowMs + kRefreshMs; // repeating
    refreshAdNet();
}

void GameGLView::refreshAdNet() {
    if (adNetView) adNetView->RequestFreshAd();
}

void GameGLView::bannerViewDidLoadAd() {
    iADLoaded = 1;
    ShowAD(iADPos);
}

void GameGLView::bannerViewDidFailToReceiveAd() {
    iADLoaded = 0;
    ShowAD(iADPos);
}

// A full-screen ad action stops the frames and the sound until it is over.
bool GameGLView::bannerViewActionShouldBegin() {
    if (EAGLView* view = zqxGetEGLView()) view->adPause();
    return true;
}

void GameGLView::bannerViewActionDidFinish() {
    if (EAGLView* view = zqxGetEGLView()) view->adResume();
}

void GameGLView::DidReceiveAd(ZQXAdView*) {
    AdNetLoaded = 1;
    RestartRefreshTimer();
    ShowAD(iADPos);
}

void GameGLView::DidFailToReceiveAd(ZQXAdView*) {
    AdNetLoaded = 0;
    ShowAD(iADPos);
}
