#include "GameGLView.h"

#include <algorithm>

#include "EAGLView.h"
#include "PlatformTime.h"
#include "ZQXServiceFactory.h"

namespace {

const int kBannerHidden = -100;
const int kBannerTop = 1;

} // namespace

const char* const GameGLView::kPublisherId = "a15c7e20b94d3f8";

ZQXRect GameGLView::BannerFrame(int position, int screenW, int screenH) {
    // Whole on any screen: a screen narrower (or lower) than the banner
    // shows it scaled down to fit.
    int w = kBannerW;
    if (screenW > 0 && screenW < w) w = screenW;
    if (screenH > 0 && int64_t(screenH) * kBannerW / kBannerH < w)
        w = int(int64_t(screenH) * kBannerW / kBannerH);
    w = std::max(w, 1);
    const int h = std::max(1, int(int64_t(w) * kBannerH / kBannerW));
    const int x = screenW > w ? (screenW - w) / 2 : 0;
    // h is at most screenH: a screen only as high as the banner shows it at 0.
    const int y = position == 0   ? std::min(kBannerTop, std::max(0, screenH - h))
                  : position == 1 ? std::max(0, screenH - h)
                                  : kBannerHidden;
    return ZQXRect(x, y, w, h);
}

void GameGLView::SetScreenSize(int w, int h) {
    if (w <= 0 || h <= 0 || (w == iScreenW && h == iScreenH)) return;
    iScreenW = w, iScreenH = h;
    // A page of another size or orientation: the banner keeps its edge.
    if (adNetView) ShowAD(iADPos);
}

void GameGLView::PlaceBanner(int position) {
    iAdNetFrame = BannerFrame(position, iScreenW, iScreenH);
    adNetView->PlaceAt(iAdNetFrame.x, iAdNetFrame.y, kBannerW, kBannerH);
}

void GameGLView::InitADSystem() {
    // No platform banner class (iAd) here: only the ad network's banner.
    if (!adNetView && lpAdFactory) {
        adNetView.reset(lpAdFactory->CreateAdView(this));
        if (adNetView) PlaceBanner(-1);
    }
}

void GameGLView::ShowAD(int position) {
    iADPos = position;
    if (!adNetView) return;
    if (!iADLoaded && !AdNetLoaded) RestartRefreshTimer();
    PlaceBanner(AdNetLoaded && !iADLoaded ? position : -1);
}

bool GameGLView::AdPen(int phase, int x, int y) {
    if (!adNetView) return false;
    const ZQXRect& f = iAdNetFrame;
    if (phase == 0) {
        const bool inside = x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height;
        iAdPressed = inside && adNetView->Touch(0, BannerX(x), BannerY(y));
        return iAdPressed;
    }
    if (!iAdPressed) return false;
    if (phase == 2) iAdPressed = false;
    adNetView->Touch(phase, BannerX(x), BannerY(y));
    return true;
}

void GameGLView::PublishBanner() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!adNetView || iAdNetFrame.y == kBannerHidden || !adNetView->DrawPicture(rgba, w, h)) {
        iBanner.Hide();
        return;
    }
    iBanner.Publish(iAdNetFrame, w, h, std::move(rgba));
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
