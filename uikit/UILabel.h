#pragma once
#include <memory>
#include <string>

#include "UIView.h"

class UIFont;

// One line of text: font, colour, alignment (0 left, 1 centre, 2 right). A
// text wider than the bounds ends in "…" where it is cut.
class UILabel : public UIView {
public:
    explicit UILabel(const CGRect& frame = CGRect());

    const std::string& Text() const { return sText; }
    void SetText(const std::string& text);
    const std::shared_ptr<UIFont>& Font() const { return lpFont; }
    void SetFont(const std::shared_ptr<UIFont>& font);
    UIColor TextColor() const { return iTextColor; }
    void SetTextColor(UIColor colour);
    int TextAlignment() const { return iAlignment; }
    void SetTextAlignment(int alignment);
    // Text wider than the bounds is drawn smaller, in half-point steps, down
    // to this size (0: never shrinks).
    double MinimumFontSize() const { return fMinimumSize; }
    void SetMinimumFontSize(double size);
    // The size the text is drawn at in the current bounds.
    double FittingFontSize() const;
    // The text as drawn: cut to the bounds' width with "…" when it is
    // wider even at the fitting size.
    std::string DrawnText() const;

    CGSize SizeThatFits(const CGSize& size) const override;
    void DrawRect(UIGraphics& g) override;

private:
    // The font at the fitting size.
    std::shared_ptr<UIFont> DrawingFont() const;

    std::string sText;
    std::shared_ptr<UIFont> lpFont;
    UIColor iTextColor = 0xFF000000u;
    int iAlignment = 0;
    double fMinimumSize = 0;
};
