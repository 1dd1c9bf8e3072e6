#include "UILabel.h"

#include "UIFont.h"
#include "UIGraphics.h"

UILabel::UILabel(const CGRect& frame) : UIView(frame), lpFont(UIFont::SystemFont(17)) {
    SetOpaque(false);
}

void UILabel::SetText(const std::string& text) {
    sText = text;
    SetNeedsDisplay();
}

void UILabel::SetFont(const std::shared_ptr<UIFont>& font) {
    if (font) lpFont = font;
    SetNeedsDisplay();
}

void UILabel::SetTextColor(UIColor colour) {
    iTextColor = colour;
    SetNeedsDisplay();
}

void UILabel::SetTextAlignment(int alignment) {
    iAlignment = alignment;
    SetNeedsDisplay();
}

CGSize UILabel::SizeThatFits(const CGSize&) const {
    return CGSizeMake(lpFont->Width(sText), lpFont->LineHeight());
}

void UILabel::DrawRect(UIGraphics& g) {
    if (!sText.empty()) g.DrawText(sText, Bounds(), *lpFont, iTextColor, iAlignment);
}
