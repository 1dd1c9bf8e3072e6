#pragma once
#include <memory>
#include <optional>
#include <string>

#include "UIControl.h"

class UIFont;
class UIImage;
class UILabel;

// A control with a title label and, for the normal and the highlighted
// state, an image (centred at its size), a background image (stretched over
// the bounds) and a title colour; the highlighted state falls back to the
// normal one where it has none of its own.
class UIButton : public UIControl {
public:
    explicit UIButton(const CGRect& frame = CGRect());

    void SetImage(const std::shared_ptr<UIImage>& image, bool highlighted);
    std::shared_ptr<UIImage> CurrentImage() const;
    void SetBackgroundImage(const std::shared_ptr<UIImage>& image, bool highlighted);
    std::shared_ptr<UIImage> CurrentBackgroundImage() const;
    void SetTitleColor(UIColor colour, bool highlighted);
    // The title's colour in a state (the label's own when none was set).
    UIColor TitleColor(bool highlighted) const;
    // The title's box inside the bounds, inset from the top.
    void SetTitleTopInset(double inset);
    double TitleTopInset() const { return fTitleTop; }
    void SetTitle(const std::string& title);
    // The title's label (its font and colour are set there).
    UILabel* TitleLabel() const { return lpTitle.get(); }
    void SetHighlighted(bool on) override;

    CGSize SizeThatFits(const CGSize& size) const override;
    void LayoutSubviews() override;
    void DrawRect(UIGraphics& g) override;

private:
    void ShowTitleColour();
    std::shared_ptr<UIImage> lpNormal, lpHighlighted;
    std::shared_ptr<UIImage> lpNormalBackground, lpHighlightedBackground;
    // Unset: the title label keeps the colour it was given.
    std::optional<UIColor> iTitleColour, iHighlightedTitleColour;
    double fTitleTop = 0;
    std::shared_ptr<UILabel> lpTitle;
};
