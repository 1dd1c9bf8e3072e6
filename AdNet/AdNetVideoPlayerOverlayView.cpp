/*
 * Builds the bars over a playing video and times when they are visible. The constructor adds the
 * title bar and, in control mode 2, the bottom bar; Show, Hide and ShowFor then work on the direct
 * subviews together. A timed show keeps a deadline in iShowUntil and a single chain of delayed
 * Hider calls, marked by iSelectorRunning, that checks it. Taps go through the same methods.
 */
#include "AdNetVideoPlayerOverlayView.h"

#include <cmath>

#include "AdNetLocalizer.h"
#include "AdNetProfile.h"
#include "AdNetShineView.h"
#include "AdNetUtil.h"
#include "AdNetVideoInfo.h"
#include "AdNetVideoPlayer.h"
#include "AdNetVideoPlayerButton.h"
#include "UIButton.h"
#include "UIFont.h"
#include "UILabel.h"
#include "UIRunLoop.h"

namespace {

std::string Localized(const char* key) {
    return AdNetLocalizer::SharedLocalizer().LocalizedStringForKey(key);
}

int64_t AdNetVideoPlayerOverlayViewMs(double seconds) {
    return int64_t(std::llround(seconds * 1000.0));
}

std::shared_ptr<UILabel> BarLabel(const CGRect& frame, const std::string& text, const std::shared_ptr<UIFont>& font,
                                  double minimum, int alignment) {
    auto label = std::make_shared<UILabel>(frame);
    label->SetText(text);
    label->SetFont(font);
    label->SetTextColor(0xFFFFFFFFu);
    label->SetBackgroundColor(0);
    label->SetTextAlignment(alignment);
    label->SetMinimumFontSize(minimum);
    label->SetUserInteractionEnabled(false);
    return label;
}

} // namespace

AdNetVideoPlayerOverlayView::AdNetVideoPlayerOverlayView(const CGRect& frame, const AdNetVideoInfo& info,
                                                         AdNetVideoPlayer* controller)
    : UIView(frame) {
    SetUserInteractionEnabled(true);
    SetOpaque(false);
    SetAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    SetAutoresizesSubviews(true);
    AddTitleBar(info);
    AddControls(info, controller);
}

// The alpha is cleared before the view is added, so it does not flash up. A view added while the
// overlay is showing also stays invisible until the next Show.
void AdNetVideoPlayerOverlayView::AddSubview(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    view->SetAlpha(0);
    UIView::AddSubview(view);
}

void AdNetVideoPlayerOverlayView::AddTitleBar(const AdNetVideoInfo& info) {
    const double W = Bounds().size.width, H = Bounds().size.height;
    const double barHeight = H > 320 ? 44 : 30;
    // The right label's width: at 480 by 320 it is 100 * 480 / 320 = 150, on taller views a fixed
    // 100. The test for H > 0 avoids a division by zero.
    const double side = H > 320 ? 100 : (H > 0 ? 100 * W / H : 0);
    auto bar = std::make_shared<AdNetShineView>(CGRectMake(0, 0, W, barHeight));
    bar->SetAutoresizesSubviews(true);
    const AdNetProfile& profile = AdNetProfile::Shared();
    const bool tablet = profile.reportsIdiom && profile.idiom == 1;
    bar->SetAutoresizingMask(kFlexibleWidth | kFlexibleRightMargin | (tablet ? 0 : kFlexibleHeight));
    // With W 480 and side 150 the title is 318 wide and ends at 322; the right label then runs
    // from 326 to 476, which leaves 4 points at the edge.
    const CGRect titleFrame = CGRectMake(4, 4, W - 12 - side, barHeight - 8);
    std::shared_ptr<UILabel> title =
        BarLabel(titleFrame, info.Title().value_or(""), UIFont::BoldSystemFont(14), 12, 0);
    lpTitle = title.get();
    // The labels go straight into the bar and keep their alpha, since the fade works on the bar as
    // a whole.
    bar->UIView::AddSubview(title);
    bar->UIView::AddSubview(BarLabel(CGRectMake(titleFrame.MaxX() + 4, 4, side, barHeight - 8),
                                     Localized("Ads by AdNet"), UIFont::SystemFont(11), 10, 2));
    AddSubview(bar);
}

void AdNetVideoPlayerOverlayView::AddControls(const AdNetVideoInfo& info, AdNetVideoPlayer* controller) {
    if (info.ControlMode() != 2) return;
    const double W = Frame().size.width, H = Frame().size.height;
    double x = 0;
    // Buttons line up from the left, 64 points apart, and the glossy bar takes the rest: two
    // buttons on a width of 480 leave it 352 wide, starting at 128. A null entry takes no space.
    for (const auto& button : info.OverlayButtons()) {
        if (!button) continue;
        button->SetFrame(CGRectMake(x, H - 50, 64, 50));
        button->SetAutoresizingMask(kFlexibleTopMargin);
        AddSubview(button);
        x += 64;
    }
    auto bar = std::make_shared<AdNetShineView>(CGRectMake(x, H - 50, W - x, 50));
    bar->SetAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    std::shared_ptr<UIButton> skip = CreateSkipButton(info);
    skip->SetFrame(CGRectMake(bar->Bounds().size.width - 50 - 5, (50 - 30) * 0.5, 50, 30));
    skip->SetAutoresizingMask(kFlexibleLeftMargin);
    skip->SetAlpha(1);
    // The action holds a plain pointer, so the controller has to outlive the button's use.
    if (controller) skip->AddTouchUpInside([controller] { controller->Stop(); });
    lpSkip = skip.get();
    bar->UIView::AddSubview(skip);
    AddSubview(bar);
}

std::shared_ptr<UIButton> AdNetVideoPlayerOverlayView::CreateSkipButton(const AdNetVideoInfo& info) {
    auto button = std::make_shared<UIButton>();
    ChangeSkipButton(*button, info.DoneButtonSaysSkip());
    AdNetUtil::SetFontForUIButton(button.get(), UIFont::BoldSystemFont(13));
    // Both pictures are needed; with just one the button falls back to coloured text.
    if (info.DoneButtonUpState() && info.DoneButtonDownState()) {
        button->SetTitleColor(0xFFFFFFFFu, false);
        button->SetBackgroundImage(info.DoneButtonUpState(), false);
        button->SetBackgroundImage(info.DoneButtonDownState(), true);
    } else {
        button->SetTitleColor(UIColorRGBA(1, 0, 0, 1), false);
        button->SetTitleColor(UIColorRGBA(1, 0.5, 0, 1), true);
    }
    return button;
}

void AdNetVideoPlayerOverlayView::ChangeSkipButton(UIButton& button, bool skip) {
    button.SetTitle(Localized(skip ? "Skip" : "Done"));
}

void AdNetVideoPlayerOverlayView::Show() {
    iShowing = true;
    for (const auto& view : Subviews())
        view->SetAlpha(1);
    // Without a deadline, a hide check still pending from an earlier ShowFor ends without hiding
    // anything. ShowFor therefore sets its deadline after calling Show.
    iShowUntil.reset();
}

void AdNetVideoPlayerOverlayView::Hide() {
    if (!iShowing) return;
    iShowing = false;
    for (const auto& view : Subviews())
        view->Animate(kFadeSeconds, view->Transform(), 0, nullptr);
}

void AdNetVideoPlayerOverlayView::ShowFor(double seconds) {
    if (seconds <= 0) seconds = kDefaultShowSeconds;
    Show();
    // A second call while a check is pending just moves the deadline. After ShowFor(3) at 0 and
    // again at 1000 ms, the check at 3000 finds 1000 ms left and polls on until 4000.
    if (!iSelectorRunning) {
        iSelectorRunning = true;
        // The pending check keeps the overlay alive until it has run.
        std::shared_ptr<UIView> self = shared_from_this();
        UIRunLoop::Main()->After(this, AdNetVideoPlayerOverlayViewMs(seconds),
                                 [self] { static_cast<AdNetVideoPlayerOverlayView&>(*self).Hider(); });
    }
    iAlwaysShow = 0;
    iShowUntil = UIRunLoop::Main()->Now() + AdNetVideoPlayerOverlayViewMs(seconds);
}

void AdNetVideoPlayerOverlayView::Hider() {
    // With less than 50 ms left it hides now instead of waiting for another 200 ms poll.
    if (iShowing && iShowUntil &&
        *iShowUntil - UIRunLoop::Main()->Now() >= AdNetVideoPlayerOverlayViewMs(0.05)) {
        std::shared_ptr<UIView> self = shared_from_this();
        UIRunLoop::Main()->After(this, AdNetVideoPlayerOverlayViewMs(kPollSeconds),
                                 [self] { static_cast<AdNetVideoPlayerOverlayView&>(*self).Hider(); });
        return;
    }
    if (iShowing && iShowUntil) {
        iShowUntil.reset();
        Hide();
    }
    // The chain ends here, also when a tap has hidden the overlay meanwhile, so the next ShowFor
    // starts a new one.
    iSelectorRunning = false;
}

void AdNetVideoPlayerOverlayView::TouchesBegan(const CGPoint&) {
    if (iAlwaysShow == 2) return;
    // A tap on a visible overlay hides it in both mode 0 and mode 1; the modes differ in how long
    // the next tap shows it.
    if (iShowing)
        Hide();
    else if (iAlwaysShow == 0)
        ShowFor(kDefaultShowSeconds);
    else if (iAlwaysShow == 1)
        Show();
}
