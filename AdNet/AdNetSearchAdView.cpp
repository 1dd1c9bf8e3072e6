#include "AdNetSearchAdView.h"

#include <algorithm>

#include "AdNetAd.h"
#include "AdNetController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetLocalizer.h"
#include "UIFont.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "ZQXImage.h"

namespace {

std::string AdsByText() {
    return AdNetLocalizer::SharedLocalizer().LocalizedStringForKey("Ads by AdNet");
}

} // namespace

AdNetSearchAdView::Layout AdNetSearchAdView::SearchLayout() const {
    Layout l;
    const double W = Bounds().size.width, H = Bounds().size.height;
    const CGSize label = Measurer()(AdsByText(), false, AdNetBannerLayout::kSmallFontSize, CGSizeMake(40, H));
    l.label = CGRectMake(W - 4 - label.width, (H - label.height) * 0.5, label.width, 2.2 * label.height);
    const std::shared_ptr<UIImage>& tile = UserPicture();
    const CGSize size = tile ? CGSizeMake(tile->Width() + 1, tile->Height() + 1) : CGSizeMake(0, 0);
    l.tile = CGRectMake(6.0, (H - size.height) * 0.5, size.width, size.height);
    const double x = l.tile.MinX() + l.tile.size.width;
    l.bar = CGRectMake(x, 0, std::max(0.0, W - x - label.width - 4), H);
    return l;
}

void AdNetSearchAdView::SetAd(const std::shared_ptr<AdNetAd>& ad) {
    AdNetOldSchoolSingleAdView::SetAd(ad);
    lpPicture.reset();
    if (ad) Render();
}

void AdNetSearchAdView::Render() {
    const int w = int(Bounds().size.width), h = int(Bounds().size.height);
    ZQXRawImage* image = ZQXRawImage::Create();
    if (w <= 0 || h <= 0 || image->Reset(w, h, ZQXImage::XRGB8888, 0) != 0) {
        image->Release();
        return;
    }
    AdNetDelegateWrapper* wrapper = Ad()->Delegate();
    const UIColor tint = wrapper ? wrapper->AdBackgroundColor() : 0xFF000000u;
    const UIColor textColour = wrapper ? wrapper->PrimaryTextColor() : 0xFFFFFFFFu;
    const Layout l = SearchLayout();
    {
        UIGraphics g(image);
        // The bar's left edge repeated across the width is its tinted shine.
        DrawShineBackground(g, Bounds(), tint);
        if (UserPicture()) DrawImageWithBevels(g, *UserPicture(), l.tile.origin);
        // The search bar: tinted, with a white field holding the placeholder.
        DrawShineBackground(g, l.bar, tint);
        const CGRect field = CGRectMake(l.bar.MinX() + 6, 8, std::max(0.0, l.bar.size.width - 12), h - 16.0);
        g.FillRect(field, 0xFFFFFFFFu);
        std::shared_ptr<UIFont> font = UIFont::SystemFont(14);
        g.DrawText(Ad()->Text().value_or(""), CGRectMake(field.MinX() + 8, field.MinY(), field.size.width - 16, field.size.height),
                   *font, UIColorRGBA(0.7, 0.7, 0.7, 1), 0);
        std::shared_ptr<UIFont> small = UIFont::SystemFont(AdNetBannerLayout::kSmallFontSize);
        g.DrawText(AdsByText(), CGRectMake(l.label.MinX(), l.label.MinY(), l.label.size.width, l.label.size.height / 2.2),
                   *small, textColour, 2);
    }
    std::vector<uint32_t> argb(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            argb[size_t(y) * w + x] = 0xFF000000u | image->GetPixelColor(x, y);
    image->Release();
    lpPicture = UIImage::ImageWithPixels("search ad", w, h, argb.data());
}

void AdNetSearchAdView::DrawRect(UIGraphics& g) {
    if (!BeginDraw()) return;
    if (lpPicture) g.DrawImage(*lpPicture, Bounds());
    Ad()->LoadAccountingPixel();
}

void AdNetSearchAdView::ClickDidHappen() {
    AdNetAd* ad = Ad();
    if (!ad || !Controller()) return;
    const std::string placeholder = ad->SearchPlaceholder() ? *ad->SearchPlaceholder() : ad->Text().value_or("");
    Controller()->DisplaySearchWithAd(ad, placeholder, ad->SearchHelpURL().value_or(""));
}
