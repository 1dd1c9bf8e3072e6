#pragma once
#include <memory>

#include "UIView.h"

class UIImage;

// Shows an image: stretched over the bounds, or at its own size centred
// (content mode centre).
class UIImageView : public UIView {
public:
    enum ContentMode { kScaleToFill = 0, kCenter = 4 };

    explicit UIImageView(const std::shared_ptr<UIImage>& image = nullptr);

    const std::shared_ptr<UIImage>& Image() const { return lpImage; }
    void SetImage(const std::shared_ptr<UIImage>& image);
    int ContentMode() const { return iMode; }
    void SetContentMode(int mode);

    CGSize SizeThatFits(const CGSize& size) const override;
    void DrawRect(UIGraphics& g) override;

private:
    std::shared_ptr<UIImage> lpImage;
    int iMode = kScaleToFill;
};
