#include "UIButton.h"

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

void UIButton::SetTitle(const std::string& title) {
    lpTitle->SetText(title);
}

void UIButton::SetHighlighted(bool on) {
    UIControl::SetHighlighted(on);
}

CGSize UIButton::SizeThatFits(const CGSize& size) const {
    if (lpNormal) return CGSizeMake(lpNormal->Width(), lpNormal->Height());
    return lpTitle->Text().empty() ? size : lpTitle->SizeThatFits(size);
}

void UIButton::LayoutSubviews() {
    lpTitle->SetFrame(Bounds());
}

void UIButton::DrawRect(UIGraphics& g) {
    if (std::shared_ptr<UIImage> image = CurrentImage()) {
        const CGRect b = Bounds();
        g.DrawImage(*image, CGRectMake(b.MinX() + (b.size.width - image->Width()) / 2,
                                       b.MinY() + (b.size.height - image->Height()) / 2, image->Width(),
                                       image->Height()));
    }
}
