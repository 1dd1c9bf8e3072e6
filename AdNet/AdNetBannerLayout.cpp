/*
 * Computes where the parts of a text ad go, without drawing anything. Make works from the left
 * edge and the right limit inwards, asks the measurer it is given for the text sizes, then centres
 * the resulting block. MeasureWithFonts can serve as that measurer: it wraps the text with
 * WrapLines and turns the line count into a height.
 */
#include "AdNetBannerLayout.h"

#include <algorithm>

#include "UIFont.h"

AdNetBannerLayout AdNetBannerLayout::Make(const CGSize& view, const CGSize& tileImage, double iconWidth,
                                          const std::string& text, const std::string& smallText,
                                          const AdNetTextMeasurer& measure) {
    AdNetBannerLayout l;
    const double W = view.width, H = view.height;
    const CGSize tile = tileImage.width > 0 && tileImage.height > 0
                            ? CGSizeMake(tileImage.width + 1, tileImage.height + 1)
                            : CGSizeMake(0, 0);
    l.tile = CGRectMake(4.0, (H - tile.height) * 0.5, tile.width, tile.height);
    // A tile picture 38 wide takes 39 with its bevel, so the text starts at 4 + 39 + 8 = 51;
    // without a tile it starts at 12.
    const double x = 4 + tile.width + 8;
    l.right = W - 4 - iconWidth - 8;
    // In a narrow view the tile and icon can leave less than nothing, so the width stops at 0.
    const CGSize within = CGSizeMake(std::max(0.0, l.right - x), H);
    const CGSize measured = measure(text, true, kTextFontSize, within);
    double block = measured.height;
    CGSize small;
    // Taller text leaves l.small absent and is centred alone. With H 48, text 15 high and a small
    // line of 11, the block is 30, top is 9 and the small line starts at 28.
    const bool withSmall = measured.height <= kMaxHeightForSmallLine;
    if (withSmall) {
        small = measure(smallText, false, kSmallFontSize, within);
        block = measured.height + 4 + small.height;
    }
    const double top = (H - block) * 0.5;
    l.text = CGRectMake(x, top, measured.width, measured.height);
    if (withSmall) l.small = CGRectMake(l.right - small.width, top + measured.height + 4, small.width, small.height);
    return l;
}

std::vector<std::string> AdNetBannerLayout::WrapLines(const std::string& text, UIFont& font, double width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        const std::string longer = line.empty() ? word : line + " " + word;
        // The empty-line test lets a word wider than the box have a line to itself instead of
        // pushing an empty line first.
        if (!line.empty() && font.Width(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

CGSize AdNetBannerLayout::MeasureWithFonts(const std::string& text, bool bold, double size, const CGSize& within) {
    std::shared_ptr<UIFont> font = bold ? UIFont::BoldSystemFont(size) : UIFont::SystemFont(size);
    double width = 0;
    const std::vector<std::string> lines = WrapLines(text, *font, within.width);
    for (const std::string& line : lines)
        width = std::max(width, std::min(within.width, font->Width(line)));
    // Lines that do not fit the box's height are cut.
    const double height = std::min(within.height, double(lines.size()) * font->LineHeight());
    return CGSizeMake(width, height);
}
