/*
 * Draws an optional image in a view, with the drawing left to UIGraphics. Changing the image or
 * mode asks for a redraw but leaves the frame alone.
 */
#include "UIImageView.h"

#include "UIGraphics.h"
#include "UIImage.h"

UIImageView::UIImageView(const std::shared_ptr<UIImage>& image)
    : UIView(image ? CGRectMake(0, 0, image->Width(), image->Height()) : CGRect()), lpImage(image) {
    SetOpaque(false);
    SetUserInteractionEnabled(false);
}

void UIImageView::SetImage(const std::shared_ptr<UIImage>& image) {
    lpImage = image;
    SetNeedsDisplay();
}

void UIImageView::SetContentMode(int mode) {
    iMode = mode;
    SetNeedsDisplay();
}

CGSize UIImageView::SizeThatFits(const CGSize& size) const {
    return lpImage ? CGSizeMake(lpImage->Width(), lpImage->Height()) : size;
}

void UIImageView::DrawRect(UIGraphics& g) {
    if (!lpImage) return;
    CGRect r = Bounds();
    // A 40-wide image in bounds 100 wide starts 30 in; a 100-wide one in bounds of 40 starts at
    // -30.
    if (iMode == kCenter)
        r = CGRectMake(r.MinX() + (r.size.width - lpImage->Width()) / 2, r.MinY() + (r.size.height - lpImage->Height()) / 2,
                       lpImage->Width(), lpImage->Height());
    g.DrawImage(*lpImage, r);
}
