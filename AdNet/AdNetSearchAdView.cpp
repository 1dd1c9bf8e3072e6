/*
 * Builds the banner of a search ad as one stored picture and answers a tap. Setting an ad renders
 * the picture through DrawPicture, which takes its rectangles from SearchLayout and the bar's look
 * from a temporary platform search bar; DrawRect then only copies the stored picture. Rendering
 * reads the ad and the bounds as they are at that moment.
 */
#include "AdNetSearchAdView.h"

#include <algorithm>

#include "AdNetAd.h"
#include "AdNetController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetLocalizer.h"
#include "AdNetSearchBar.h"
#include "UIFont.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIImageView.h"

namespace {

std::string AdsByText() {
    return AdNetLocalizer::SharedLocalizer().LocalizedStringForKey("Ads by AdNet");
}

} // namespace

AdNetSearchAdView::Layout AdNetSearchAdView::SearchLayout() const {
    Layout l;
    const double W = Bounds().size.width, H = Bounds().size.height;
    const CGSize label = Measurer()(AdsByText(), false, AdNetBannerLayout::kSmallFontSize, CGSizeMake(40, H));
    // The top is set from the measured height, not from the 2.2 times taller box: with H 48 and a
    // text 10 high, y is 19 and the box 22 high.
    l.label = CGRectMake(W - 4 - label.width, (H - label.height) * 0.5, label.width, 2.2 * label.height);
    const std::shared_ptr<UIImage>& tile = UserPicture();
    const CGSize size = tile ? CGSizeMake(tile->Width() + 1, tile->Height() + 1) : CGSizeMake(0, 0);
    l.tile = CGRectMake(6.0, (H - size.height) * 0.5, size.width, size.height);
    const double x = l.tile.MinX() + l.tile.size.width;
    // In a 320 wide banner with a tile of 38 and a label of 40, the bar starts at 6 + 39 = 45 and
    // is 231 wide, ending at 276 where the label begins. The max keeps a narrow banner from giving
    // a negative width.
    l.bar = CGRectMake(x, 0, std::max(0.0, W - x - label.width - 4), H);
    return l;
}

void AdNetSearchAdView::SetAd(const std::shared_ptr<AdNetAd>& ad) {
    AdNetOldSchoolSingleAdView::SetAd(ad);
    // Dropped first, so that a null ad leaves no picture of the previous one.
    lpPicture.reset();
    if (ad) Render();
}

void AdNetSearchAdView::Render() {
    const int w = int(Bounds().size.width), h = int(Bounds().size.height);
    lpPicture = UIImage::ImageWithDrawing("search ad", w, h, [this](UIGraphics& g) { DrawPicture(g); });
}

void AdNetSearchAdView::DrawPicture(UIGraphics& g) {
    AdNetDelegateWrapper* wrapper = Ad() ? Ad()->Delegate() : nullptr;
    const Layout l = SearchLayout();
    // The platform search bar, made only to be drawn: the host's banner
    // colour, the ad's text as its placeholder.
    UISearchBar bar(l.bar);
    // Tint and placeholder must be set before the bar is rendered, here and again inside
    // TileImageViewWithFrame.
    bar.SetTintColor(wrapper ? wrapper->AdBackgroundColor() : 0xFF000000u);
    bar.SetPlaceholder(Ad() ? Ad()->Text().value_or("") : "");
    std::shared_ptr<UIImage> barImage = bar.RenderedImage();
    std::shared_ptr<UIImageView> background =
        AdNetSearchBar::TileImageViewWithFrame(Bounds(), UserPicture(), bar);
    if (background && background->Image()) g.DrawImage(*background->Image(), Bounds());
    if (barImage) g.DrawImage(*barImage, l.bar);
    // The label wraps within its 40 points, each line right-aligned.
    std::shared_ptr<UIFont> small = UIFont::SystemFont(AdNetBannerLayout::kSmallFontSize);
    double y = l.label.MinY();
    for (const std::string& line : AdNetBannerLayout::WrapLines(AdsByText(), *small, l.label.size.width)) {
        g.DrawText(line, CGRectMake(l.label.MinX(), y, l.label.size.width, small->LineHeight()), *small,
                   wrapper ? wrapper->PrimaryTextColor() : 0xFFFFFFFFu, 2);
        y += small->LineHeight();
    }
}

void AdNetSearchAdView::DrawRect(UIGraphics& g) {
    // Ad() is dereferenced below without a check, so a true result has to mean that an ad is set.
    if (!BeginDraw()) return;
    if (lpPicture) g.DrawImage(*lpPicture, Bounds());
    Ad()->LoadAccountingPixel();
}

void AdNetSearchAdView::ClickDidHappen() {
    AdNetAd* ad = Ad();
    if (!ad || !Controller()) return;
    // Only presence is tested: a placeholder that is set but empty still wins over the ad's text.
    const std::string placeholder = ad->SearchPlaceholder() ? *ad->SearchPlaceholder() : ad->Text().value_or("");
    Controller()->DisplaySearchWithAd(ad, placeholder, ad->SearchHelpURL().value_or(""));
}
