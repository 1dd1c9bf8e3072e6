#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdNetBannerLayout.h"
#include "AdNetSingleAdView.h"

class UIImage;
class UIImageView;
struct AdNetImage;

// The classic banner: the downloaded banner picture (image ads), or a text
// ad on a shiny background with the bevelled tile at the left, the text, a
// small "Ads by AdNet" line and the action icon at the right. A tap becomes
// a click carrying the touch log since the last click.
class AdNetOldSchoolSingleAdView : public AdNetSingleAdView {
public:
    using AdNetSingleAdView::AdNetSingleAdView;

    void SetAd(const std::shared_ptr<AdNetAd>& ad) override;
    // Replaces the action icon, placed 4 points from the right edge and
    // centred vertically; it is the view that pulses on a click.
    virtual void SetActionIcon(const std::shared_ptr<UIImage>& image);
    UIImageView* ActionIconView() const { return lpIcon.get(); }

    // Seconds since the ad was first drawn; 0 before.
    double TimeIntervalSinceFirstRender() const;
    const std::optional<int64_t>& DateOfFirstRender() const { return iFirstRender; }
    const std::vector<std::string>& StoredTouches() const { return iStoredTouches; }
    bool TouchIsInSelf(const CGPoint& p) const;

    void TouchesBegan(const CGPoint& p) override;
    void TouchesMoved(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;
    void TouchesCancelled() override;
    // Sends the controller the click with {"interactions": log}; the next
    // touch starts a new log.
    virtual void ClickDidHappen();

    // Draws a ready ad: the banner picture (image ads, which also fire the
    // accounting pixels), else the shiny background in the host's banner
    // colour, and for text ads the tile, the text and the small line in
    // the host's text colour.
    void DrawRect(UIGraphics& g) override;
    // Where the text ad's parts go, measured by the view's measurer.
    AdNetBannerLayout TextLayout() const;
    void SetTextMeasurer(AdNetTextMeasurer measure) { iMeasure = std::move(measure); }

    // White, then a vertical gradient from the base colour at
    // initialAlpha (top) to the base colour at endPointY of the height,
    // which goes on below.
    static void DrawShineBackground(UIGraphics& g, const CGRect& bounds, UIColor base, double initialAlpha = 0.5,
                                    double endPointY = 0.4375);
    // The image at point, clipped to a rounded rectangle half a point inside
    // its edge with corners of radius, then outlined a quarter point inside
    // its edge by a half-point line: the top and left part (between the
    // bottom-left and top-right corners' 45-degree points) dark (white level
    // 0.4), the bottom and right part light (0.937).
    static void DrawImageWithBevels(UIGraphics& g, const UIImage& image, const CGPoint& at, double radius);
    static constexpr double kTileCornerRadius = 6.5;
    // A tile's size with its bevel: the picture's plus 1 each way.
    static CGSize SizeWithBevelsAndRoundedCornersForImage(const UIImage& image);
    // Where a tile goes in a container (the search bar's): x 6, centred
    // vertically, its size with the bevel.
    static CGRect RectForTileImage(const UIImage& image, const CGSize& container);
    // The tile with its bevel at rect's origin.
    static void DrawTileImage(UIGraphics& g, const UIImage& image, const CGRect& rect);

    // The picture of an ad image for the view system.
    static std::shared_ptr<UIImage> ImageFrom(const AdNetImage& image, const std::string& name);

protected:
    const AdNetTextMeasurer& Measurer() const { return iMeasure; }
    const std::shared_ptr<UIImage>& UserPicture() const { return lpUserImage; }
    // Records the first-render date on the first draw of a ready ad; false
    // when the ad is not ready (nothing is drawn).
    bool BeginDraw();

private:
    std::optional<int64_t> iFirstRender; // engine clock, ms
    std::vector<std::string> iStoredTouches;
    std::shared_ptr<UIImageView> lpIcon;
    std::shared_ptr<UIImage> lpUserImage;
    AdNetTextMeasurer iMeasure = AdNetBannerLayout::MeasureWithFonts;
};
