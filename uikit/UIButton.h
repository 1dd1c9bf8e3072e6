#pragma once
#include <memory>
#include <string>

#include "UIControl.h"

class UIFont;
class UIImage;
class UILabel;

// A control with a title label and an image for the normal and the
// highlighted state (the normal one when no highlighted image is set).
class UIButton : public UIControl {
public:
    explicit UIButton(const CGRect& frame = CGRect());

    void SetImage(const std::shared_ptr<UIImage>& image, bool highlighted);
    std::shared_ptr<UIImage> CurrentImage() const;
    void SetTitle(const std::string& title);
    // The title's label (its font and colour are set there).
    UILabel* TitleLabel() const { return lpTitle.get(); }
    void SetHighlighted(bool on) override;

    CGSize SizeThatFits(const CGSize& size) const override;
    void LayoutSubviews() override;
    void DrawRect(UIGraphics& g) override;

private:
    std::shared_ptr<UIImage> lpNormal, lpHighlighted;
    std::shared_ptr<UILabel> lpTitle;
};
