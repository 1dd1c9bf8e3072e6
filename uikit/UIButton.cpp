/*
 * Picks a button's pictures and title colour from its highlight state and lays them out. The
 * highlight flag lives in UIControl, whose touch handlers call the overridden SetHighlighted;
 * pictures are chosen from it at draw time, while the title colour is pushed into the label at
 * once. The label is a subview, so DrawRect handles just the background and the image over it.
 */
#include "UIButton.h"

#include <algorithm>

#include "UIGraphics.h"
#include "UIImage.h"
#include "UILabel.h"

UIButton::UIButton(const CGRect& frame) : UIControl(frame), lpTitle(std::make_shared<UILabel>()) {
    SetOpaque(false);
    lpTitle->SetTextAlignment(1);
    lpTitle->SetUserInteractionEnabled(false);
    AddSubview(lpTitle);
}

void UIButton::SetImage(const std::shared_ptr<UIImage>& image, bool highlighted) {
    (highlighted ? lpHighlighted : lpNormal) = image;
    SetNeedsDisplay();
}

std::shared_ptr<UIImage> UIButton::CurrentImage() const {
    return Highlighted() && lpHighlighted ? lpHighlighted : lpNormal;
}

void UIButton::SetBackgroundImage(const std::shared_ptr<UIImage>& image, bool highlighted) {
    (highlighted ? lpHighlightedBackground : lpNormalBackground) = image;
    SetNeedsDisplay();
}

std::shared_ptr<UIImage> UIButton::CurrentBackgroundImage() const {
    return Highlighted() && lpHighlightedBackground ? lpHighlightedBackground : lpNormalBackground;
}

void UIButton::SetTitleColor(UIColor colour, bool highlighted) {
    // Saves the label's own colour before the first change, so a button given just a highlighted
    // colour has one to return to when the press ends.
    if (!iTitleColour) iTitleColour = lpTitle->TextColor();
    (highlighted ? iHighlightedTitleColour : iTitleColour) = colour;
    ShowTitleColour();
}

UIColor UIButton::TitleColor(bool highlighted) const {
    if (highlighted && iHighlightedTitleColour) return *iHighlightedTitleColour;
    return iTitleColour ? *iTitleColour : lpTitle->TextColor();
}

void UIButton::ShowTitleColour() {
    if (iTitleColour) lpTitle->SetTextColor(TitleColor(Highlighted()));
}

void UIButton::SetTitleTopInset(double inset) {
    fTitleTop = inset;
    SetNeedsLayout();
    SetNeedsDisplay();
}

void UIButton::SetTitle(const std::string& title) {
    lpTitle->SetText(title);
}

void UIButton::SetHighlighted(bool on) {
    // The base stores the state first, because ShowTitleColour reads it back through
    // Highlighted().
    UIControl::SetHighlighted(on);
    ShowTitleColour();
}

CGSize UIButton::SizeThatFits(const CGSize& size) const {
    if (lpNormal) return CGSizeMake(lpNormal->Width(), lpNormal->Height());
    return lpTitle->Text().empty() ? size : lpTitle->SizeThatFits(size);
}

void UIButton::LayoutSubviews() {
    CGRect box = Bounds();
    box.origin.y += fTitleTop;
    // An inset of 10 in a box 44 high leaves 34; one larger than the height leaves 0, not a
    // negative height.
    box.size.height = std::max(0.0, box.size.height - fTitleTop);
    lpTitle->SetFrame(box);
}

void UIButton::DrawRect(UIGraphics& g) {
    if (std::shared_ptr<UIImage> background = CurrentBackgroundImage()) g.DrawImage(*background, Bounds());
    if (std::shared_ptr<UIImage> image = CurrentImage()) {
        const CGRect b = Bounds();
        // A 40-wide image in 100-wide bounds starts 30 in; a 120-wide one starts at -10 and
        // overhangs both sides.
        g.DrawImage(*image, CGRectMake(b.MinX() + (b.size.width - image->Width()) / 2,
                                       b.MinY() + (b.size.height - image->Height()) / 2, image->Width(),
                                       image->Height()));
    }
}
