/*
 * Draws one line of text, shrinking the font first and cutting the text only if it is still too
 * wide. The size is worked out anew from text, font and bounds on each use, so setters only store
 * and ask for a redraw.
 */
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
    // A null font keeps the current one, as measuring and drawing use lpFont unchecked.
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

void UILabel::SetMinimumFontSize(double size) {
    fMinimumSize = size;
    SetNeedsDisplay();
}

double UILabel::FittingFontSize() const {
    double size = lpFont->PointSize();
    const double width = Bounds().size.width;
    if (fMinimumSize <= 0 || lpFont->Width(sText) <= width) return size;
    // From 17 with a minimum of 16 this tries 16.5, then 16, and returns 16 even if the text is
    // still too wide; Fit then cuts it.
    while (size - 0.5 >= fMinimumSize) {
        size -= 0.5;
        std::shared_ptr<UIFont> smaller = lpFont->Bold() ? UIFont::BoldSystemFont(size) : UIFont::SystemFont(size);
        if (smaller->Width(sText) <= width) break;
    }
    return size;
}

CGSize UILabel::SizeThatFits(const CGSize&) const {
    return CGSizeMake(lpFont->Width(sText), lpFont->LineHeight());
}

std::shared_ptr<UIFont> UILabel::DrawingFont() const {
    const double size = FittingFontSize();
    if (size == lpFont->PointSize()) return lpFont;
    return lpFont->Bold() ? UIFont::BoldSystemFont(size) : UIFont::SystemFont(size);
}

std::string UILabel::DrawnText() const {
    return DrawingFont()->Fit(sText, Bounds().size.width);
}

void UILabel::DrawRect(UIGraphics& g) {
    if (sText.empty()) return;
    // A text cut at the edge would end mid-letter: it ends in "…" instead.
    std::shared_ptr<UIFont> font = DrawingFont();
    g.DrawText(font->Fit(sText, Bounds().size.width), Bounds(), *font, iTextColor, iAlignment);
}
