#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UIGeometry.h"

class UIFont;

// The size text takes in the banner's fonts ("Helvetica-Bold" 13 for the
// ad text, "Helvetica" 9.5 for the small line) wrapped within a box.
// Font metrics decide where the text goes, so tests give their own.
using AdNetTextMeasurer = std::function<CGSize(const std::string& text, bool bold, double size, const CGSize& within)>;

// Where a text ad's parts go: the bevelled tile at the left, the ad text
// after it, and the "Ads by AdNet" line right-aligned under the text when
// the text takes at most 24 points of height (one line); the block is
// centred vertically.
struct AdNetBannerLayout {
    static constexpr double kTextFontSize = 13;
    static constexpr double kSmallFontSize = 9.5;
    static constexpr double kMaxHeightForSmallLine = 24;

    CGRect tile;                 // the tile image's size plus 1 for the bevel
    CGRect text;                 // the ad text's measured box
    std::optional<CGRect> small; // the "Ads by AdNet" line
    double right = 0;            // the text's right limit

    // tileImage: the tile picture's size (0 x 0 without one).
    static AdNetBannerLayout Make(const CGSize& view, const CGSize& tileImage, double iconWidth,
                                  const std::string& text, const std::string& smallText,
                                  const AdNetTextMeasurer& measure);

    // The measurer over the platform's fonts (DejaVu Sans, bold for the ad
    // text): greedy word wrapping at the box's width, one line height per line.
    static CGSize MeasureWithFonts(const std::string& text, bool bold, double size, const CGSize& within);
    // The lines text wraps into at width in font.
    static std::vector<std::string> WrapLines(const std::string& text, UIFont& font, double width);
};
