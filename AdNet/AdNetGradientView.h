#pragma once
#include "AdNetFlexAdViewProtocol.h"

// The shine of a rich ad: white, then a vertical gradient of the base
// colour from initialAlpha at the top to the full colour at endPointY of
// the height, which goes on below. It keeps no touch history.
class AdNetGradientView : public AdNetFlexElement<UIView> {
public:
    AdNetGradientView(const CGRect& frame, UIColor base, double initialAlpha, double endPointY);

    UIColor BaseGradientColor() const { return iBase; }
    double InitialAlpha() const { return fInitialAlpha; }
    double EndPointY() const { return fEndPointY; }

    std::optional<SNValue> UserInteractionHistory() override { return std::nullopt; }
    void DrawRect(UIGraphics& g) override;
    std::string FlexDescription() const override;

private:
    UIColor iBase;
    double fInitialAlpha, fEndPointY;
};
