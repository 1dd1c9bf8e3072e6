#pragma once
#include <memory>

#include "AdNetOldSchoolSingleAdView.h"

// A search ad: the banner looks like a search field (the tile at the left
// over the search bar's continued background, a platform search bar in the
// host's banner colour with the ad's text as its placeholder, the "Ads by
// AdNet" label at the right), drawn once into a picture when the ad is set,
// so later colour changes do not reach it. A tap opens the search screen
// instead of sending a click.
class AdNetSearchAdView : public AdNetOldSchoolSingleAdView {
public:
    using AdNetOldSchoolSingleAdView::AdNetOldSchoolSingleAdView;

    struct Layout {
        CGRect tile;  // x 6, centred, the tile's size with its bevel
        CGRect bar;   // from the tile's right edge to the label
        CGRect label; // right-aligned, 2.2 times the text's height
    };

    void SetAd(const std::shared_ptr<AdNetAd>& ad) override;
    // A search ad has no action icon.
    void SetActionIcon(const std::shared_ptr<UIImage>&) override {}
    void DrawRect(UIGraphics& g) override;
    // The search screen gets the ad's search placeholder, or its text.
    void ClickDidHappen() override;

    Layout SearchLayout() const;
    // The search field's look as the stored picture holds it: the tile
    // background, the rendered search bar and the label.
    void DrawPicture(UIGraphics& g);
    const std::shared_ptr<UIImage>& SearchAdImage() const { return lpPicture; }

private:
    void Render();

    std::shared_ptr<UIImage> lpPicture;
};
