#pragma once
#include "AdNetFlexAdViewProtocol.h"
#include "UILabel.h"

// A text of a rich ad: the label, shrinking its font to fit the width
// (down to a minimum size) or wrapping over several lines, taking touches.
class AdNetLabelView : public AdNetFlexElement<UILabel> {
public:
    static constexpr double kSystemFontSize = 14.0;

    explicit AdNetLabelView(const CGRect& frame);

    bool AdjustsFontSizeToFitWidth() const { return iAdjusts; }
    void SetAdjustsFontSizeToFitWidth(bool on) { iAdjusts = on; }
    double MinimumFontSize() const { return fMinimumFontSize; }
    void SetMinimumFontSize(double size) { fMinimumFontSize = size; }
    // 0: as many as the text needs.
    int NumberOfLines() const { return iLines; }
    void SetNumberOfLines(int lines) { iLines = lines; }

    // The size the one-line text is drawn at.
    double FittedFontSize() const;
    void DrawRect(UIGraphics& g) override;
    std::string FlexDescription() const override;

private:
    bool iAdjusts = true;
    double fMinimumFontSize = 8.0;
    int iLines = 1;
};
