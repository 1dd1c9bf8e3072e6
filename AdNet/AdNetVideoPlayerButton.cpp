/*
 * Lays out and runs one button of the video overlay. The parts are made in the constructor but
 * placed at the first SetFrame. Touches drive the highlight, and a lift inside goes to
 * ButtonPressed, which tells the page before it runs the opener.
 */
#include "AdNetVideoPlayerButton.h"

#include <algorithm>
#include <cmath>

#include "AdNetOpener.h"
#include "AdNetVideoPlayer.h"
#include "UIFont.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UILabel.h"

AdNetVideoPlayerButton::AdNetVideoPlayerButton(const std::shared_ptr<UIImage>& icon, const std::string& text,
                                               const std::shared_ptr<UIImage>& highlight,
                                               const std::shared_ptr<AdNetOpener>& opener)
    : lpIcon(std::make_shared<UIImageView>(icon)), lpHighlight(std::make_shared<UIImageView>(highlight)),
      lpLabel(std::make_shared<UILabel>()), lpOpener(opener) {
    lpHighlight->SetFrame(GetSquare(Bounds()));
    lpHighlight->SetOpaque(false);
    lpHighlight->SetBackgroundColor(0);
    lpHighlight->SetHidden(true);
    lpLabel->SetBackgroundColor(0);
    lpLabel->SetTextAlignment(1);
    lpLabel->SetTextColor(0xFFFFFFFFu);
    lpLabel->SetFont(UIFont::SystemFont(kFontSize));
    lpLabel->SetText(text);
    lpLabel->SetMinimumFontSize(kMinimumFontSize);
    lpLabel->SetUserInteractionEnabled(false); // the button takes the touches
}

AdNetVideoPlayerButton::~AdNetVideoPlayerButton() {
    // The opener is shared and may outlive the button, so it must not keep the delegate.
    if (lpOpener) lpOpener->SetPublisherDelegate(nullptr);
}

// For 64 by 50 the side is 50 and the square starts at (7, 0). The origin of rect is ignored, so
// the result suits a view's own bounds.
CGRect AdNetVideoPlayerButton::GetSquare(const CGRect& rect) {
    const double side = std::min(rect.size.width, rect.size.height);
    return CGRectMake((rect.size.width - side) * 0.5, (rect.size.height - side) * 0.5, side, side);
}

void AdNetVideoPlayerButton::SetFrame(const CGRect& frame) {
    AdNetShineView::SetFrame(frame);
    // Once a part has a parent, a later call changes just the button's own frame and the parts
    // stay where they are.
    if (lpIcon->Superview() || lpLabel->Superview() || lpHighlight->Superview()) return;
    const double width = Bounds().size.width, height = Bounds().size.height;
    // The label's line: the 11.5 font's ascender down to its descender.
    const double lineHeight = UIFont::SystemFont(kFontSize)->LineHeight();
    // Without a picture the icon counts as 0 by 0, and the label alone is centred.
    const CGSize icon = lpIcon->Image() ? CGSizeMake(lpIcon->Image()->Width(), lpIcon->Image()->Height()) : CGSize();
    const double contentHeight = icon.height + lineHeight;
    const double iconX = std::trunc((width - icon.width) * 0.5), iconY = std::trunc((height - contentHeight) * 0.5);
    lpIcon->SetFrame(CGRectMake(iconX, iconY, icon.width, icon.height));
    lpLabel->SetFrame(CGRectMake(1, iconY + icon.height, width - 2, lineHeight));
    lpHighlight->SetFrame(GetSquare(Bounds()));
    // The highlight is added first so that it lies behind the icon and the label.
    AddSubview(lpHighlight);
    AddSubview(lpIcon);
    AddSubview(lpLabel);
}

void AdNetVideoPlayerButton::TouchesBegan(const CGPoint& p) {
    if (TouchIsInSelf(p)) SetHighlight(true);
}

void AdNetVideoPlayerButton::TouchesMoved(const CGPoint& p) {
    // Sliding off the button clears the highlight and sliding back restores it.
    SetHighlight(TouchIsInSelf(p));
}

void AdNetVideoPlayerButton::TouchesEnded(const CGPoint& p) {
    // The press may close the page and take the button with it.
    std::shared_ptr<UIView> keep = shared_from_this();
    if (TouchIsInSelf(p)) ButtonPressed();
    SetHighlight(false);
}

void AdNetVideoPlayerButton::TouchesCancelled() {
    SetHighlight(false);
}

void AdNetVideoPlayerButton::SetHighlight(bool on) {
    lpHighlight->SetHidden(!on);
}

bool AdNetVideoPlayerButton::Highlight() const {
    return !lpHighlight->Hidden();
}

void AdNetVideoPlayerButton::ButtonPressed() {
    // The page goes first: its RecordButtonPress cancels the end screen's delayed close before the
    // opener runs.
    if (lpPlayer) lpPlayer->RecordButtonPress(iPageName);
    if (lpOpener) lpOpener->Open();
}
