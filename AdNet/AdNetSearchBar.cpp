/*
 * Lays out a platform search bar beside an optional tile and paints the strip that lies behind
 * both. The constructor places the bar, tints it, then has TileImageViewWithFrame render it and
 * stretch its left edge into a background. That static method keeps no state, and the search ad's
 * banner uses it too.
 */
#include "AdNetSearchBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AdNetOldSchoolSingleAdView.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "ZQXImage.h"

namespace {

// The least room the bar keeps beside a wide tile: a field some fifteen
// letters wide and the cancel button. A wider tile goes partly under it.
constexpr double kMinBarWidth = 220;

} // namespace

AdNetSearchBar::AdNetSearchBar(const CGRect& frame, const std::shared_ptr<UIImage>& tileImage)
    : UIView(frame) {
    const CGSize size = frame.size;
    if (!tileImage) {
        lpSearchBar = std::make_shared<UISearchBar>(CGRectMake(0, 0, size.width, size.height));
        AddSubview(lpSearchBar);
    } else {
        const CGRect tile = AdNetOldSchoolSingleAdView::RectForTileImage(*tileImage, size);
        // At width 320 a tile ending at 45 leaves x at 45 and a bar of 275; one ending at 150 is
        // cut to x 100, so the bar keeps 220 and covers 50 of the tile. Below a width of 220 the
        // max holds x at 0.
        const double x =
            std::max(0.0, std::min(tile.MinX() + tile.size.width, size.width - kMinBarWidth));
        lpSearchBar =
            std::make_shared<UISearchBar>(CGRectMake(x, 0, std::max(0.0, size.width - x), size.height));
        // Needed before the next call, which renders the bar and copies its colours; the tint set
        // after the branch would come too late for the background.
        lpSearchBar->SetTintColor(0xFF000000u);
        lpTileView =
            TileImageViewWithFrame(CGRectMake(0, 0, size.width, size.height), tileImage, *lpSearchBar);
        // The tile view goes in before the bar, so the bar lies on top where they overlap.
        if (lpTileView) AddSubview(lpTileView);
        AddSubview(lpSearchBar);
    }
    lpSearchBar->SetAutoresizingMask(kFlexibleWidth);
    lpSearchBar->SetTintColor(0xFF000000u);
    lpSearchBar->SetAutocorrectionType(UISearchBar::kAutocorrectionNo);
    lpSearchBar->SetAutocapitalizationType(UISearchBar::kAutocapitalizationNone);
    lpSearchBar->SetShowsCancelButton(true);
}

std::shared_ptr<UIImageView> AdNetSearchBar::TileImageViewWithFrame(const CGRect& frame,
                                                                    const std::shared_ptr<UIImage>& image,
                                                                    UISearchBar& searchBar) {
    std::shared_ptr<UIImage> bar = searchBar.RenderedImage();
    const int w = int(std::lround(frame.size.width)), h = int(std::lround(frame.size.height));
    std::shared_ptr<UIImage> edge;
    if (bar) {
        // The bar's left edge as a picture one pixel wide.
        std::vector<uint32_t> column;
        for (int y = 0; y < int(bar->Height()); ++y)
            column.push_back(uint32_t(bar->Pixels()->GetPixelColor(0, y)));
        edge = UIImage::ImageWithPixels("search bar edge", 1, int(column.size()), column.data());
    }
    std::shared_ptr<UIImage> picture = UIImage::ImageWithDrawing("search bar tile", w, h, [&](UIGraphics& g) {
        // With no rendered bar there is no edge, and the loop ends at once, leaving only the tile.
        for (int x = 0; edge && x < w; ++x)
            g.DrawImage(*edge, CGRectMake(x, 0, 1, edge->Height()));
        if (image)
            AdNetOldSchoolSingleAdView::DrawTileImage(
                g, *image, AdNetOldSchoolSingleAdView::RectForTileImage(*image, frame.size));
    });
    auto view = std::make_shared<UIImageView>(picture);
    view->SetFrame(frame);
    return view;
}
