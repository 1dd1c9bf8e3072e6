/*
 * Draws a text on one line, in a font shrunk towards the width, or wrapped as a block centred in
 * the height. Drawing takes its size from FittedFontSize, which returns the label's own size
 * unless fitting is on and the label has exactly one line. The system font is built anew, so only
 * the size and weight of the label's font count.
 */
#include "AdNetLabelView.h"

#include <cstdio>

#include "AdNetBannerLayout.h"
#include "UIFont.h"
#include "UIGraphics.h"

AdNetLabelView::AdNetLabelView(const CGRect& frame) : AdNetFlexElement<UILabel>(frame) {
    SetUserInteractionEnabled(true);
}

double AdNetLabelView::FittedFontSize() const {
    const std::shared_ptr<UIFont>& font = Font();
    if (!font) return 0;
    double size = font->PointSize();
    if (!iAdjusts || iLines != 1) return size;
    const double width = Bounds().size.width;
    // Whole points down to the minimum: the fonts are measured, not scaled.
    while (size > fMinimumFontSize) {
        std::shared_ptr<UIFont> f = font->Bold() ? UIFont::BoldSystemFont(size) : UIFont::SystemFont(size);
        if (f->Width(Text()) <= width) break;
        // From 10 with a minimum of 8.5 the sizes measured are 10 and 9; 8.5 is then taken
        // unmeasured, even if the text is still too wide.
        size = std::max(fMinimumFontSize, size - 1);
    }
    return size;
}

void AdNetLabelView::DrawRect(UIGraphics& g) {
    if (Text().empty() || !Font()) return;
    const double size = FittedFontSize();
    std::shared_ptr<UIFont> font = Font()->Bold() ? UIFont::BoldSystemFont(size) : UIFont::SystemFont(size);
    if (iLines == 1) {
        g.DrawText(Text(), Bounds(), *font, TextColor(), TextAlignment());
        return;
    }
    std::vector<std::string> lines = AdNetBannerLayout::WrapLines(Text(), *font, Bounds().size.width);
    // Lines past the limit are dropped without a mark.
    if (iLines > 0 && int(lines.size()) > iLines) lines.resize(size_t(iLines));
    const double lineHeight = font->LineHeight();
    // Three lines of 16 in a height of 60 start 6 below the top; a block taller than the bounds
    // starts above them.
    double y = Bounds().MinY() + (Bounds().size.height - lineHeight * double(lines.size())) / 2;
    for (const std::string& line : lines) {
        g.DrawText(line, CGRectMake(Bounds().MinX(), y, Bounds().size.width, lineHeight), *font, TextColor(),
                   TextAlignment());
        y += lineHeight;
    }
}

std::string AdNetLabelView::FlexDescription() const {
    char text[200];
    std::snprintf(text, sizeof text, " font=%s%g colour=%08X fit=%d min=%g lines=%d", Font() && Font()->Bold() ? "bold " : "",
                  Font() ? Font()->PointSize() : 0.0, TextColor(), iAdjusts ? 1 : 0, fMinimumFontSize, iLines);
    std::string out = "AdNetLabelView text=\"" + Text() + "\"" + text;
    if (CornerRadius() > 0) {
        std::snprintf(text, sizeof text, " radius=%g", CornerRadius());
        out += text;
    }
    return out;
}
