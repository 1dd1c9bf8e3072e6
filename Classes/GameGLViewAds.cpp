#include "GameGLView.h"

#include "PlatformTime.h"
#include "ZQXDebug.h"

namespace {

GameGLView::BannerFactory gBannerFactory = &GameGLView::IdleBanner;

const int kBannerHidden = -100;
const int kBannerTop = 1;
const int kBannerBottom = 272; // a 48-point banner on the bottom edge of a 320-point screen

class IdleBannerView : public GameGLViewBanner {
public:
    void requestFreshAd() override { ZQX_DPF(2, "ad banner: no ad network on this platform"); }
};

} // namespace

const char* const GameGLView::kPublisherId = "a15c7e20b94d3f8";

void GameGLView::SetBannerFactory(BannerFactory factory) {
    gBannerFactory = factory;
}

std::unique_ptr<GameGLViewBanner> GameGLView::IdleBanner(GameGLView*) {
    return std::unique_ptr<GameGLViewBanner>(new IdleBannerView());
}

void GameGLView::InitADSystem() {
    // No platform banner class (iAd) here: only the ad network's banner.
    if (!adNetView && gBannerFactory) {
        adNetView = gBannerFactory(this);
        if (adNetView) adNetView->iFrame = ZQXRect(80, kBannerHidden, 320, 48);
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
    adNetView->iFrame.y = y;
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
    if (adNetView) adNetView->requestFreshAd();
}

void GameGLView::bannerViewDidLoadAd() {
    iADLoaded = 1;
    ShowAD(iADPos);
}

void GameGLView::bannerViewDidFailToReceiveAd() {
    iADLoaded = 0;
    ShowAD(iADPos);
}

void GameGLView::didReceiveAd() {
    AdNetLoaded = 1;
    RestartRefreshTimer();
    ShowAD(iADPos);
}

void GameGLView::didFailToReceiveAd() {
    AdNetLoaded = 0;
    ShowAD(iADPos);
}
