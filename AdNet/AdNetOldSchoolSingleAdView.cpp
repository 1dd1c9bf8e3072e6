#include "AdNetOldSchoolSingleAdView.h"

#include <algorithm>

#include "AdNetAd.h"
#include "AdNetController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetImageCache.h"
#include "AdNetLocalizer.h"
#include "UIFont.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "ZQXDate.h"

std::shared_ptr<UIImage> AdNetOldSchoolSingleAdView::ImageFrom(const AdNetImage& image, const std::string& name) {
    if (image.width <= 0 || image.height <= 0) return nullptr;
    std::vector<uint32_t> argb(size_t(image.width) * image.height);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return UIImage::ImageWithPixels(name, image.width, image.height, argb.data());
}

void AdNetOldSchoolSingleAdView::SetAd(const std::shared_ptr<AdNetAd>& ad) {
    AdNetSingleAdView::SetAd(ad);
    lpUserImage = ad && ad->UserImage() ? ImageFrom(*ad->UserImage(), "banner") : nullptr;
    std::shared_ptr<UIImage> icon;
    if (ad && ad->ActionImage()) icon = ImageFrom(*ad->ActionImage(), ad->ActionImageName().value_or("icon"));
    SetActionIcon(icon);
}

void AdNetOldSchoolSingleAdView::SetActionIcon(const std::shared_ptr<UIImage>& image) {
    if (lpIcon) lpIcon->RemoveFromSuperview();
    lpIcon.reset();
    SetClickAnimationView(nullptr);
    if (!image) return;
    lpIcon = std::make_shared<UIImageView>(image);
    const CGSize size = Bounds().size;
    lpIcon->SetFrame(CGRectMake(size.width - 4 - image->Width(), (size.height - image->Height()) * 0.5, image->Width(),
                                image->Height()));
    AddSubview(lpIcon);
    SetClickAnimationView(lpIcon.get());
}

double AdNetOldSchoolSingleAdView::TimeIntervalSinceFirstRender() const {
    if (!iFirstRender) return 0;
    return double(ZQXDate::NowTime() - *iFirstRender) / 1000.0;
}

bool AdNetOldSchoolSingleAdView::TouchIsInSelf(const CGPoint& p) const {
    const CGSize size = Bounds().size;
    return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
}

void AdNetOldSchoolSingleAdView::TouchesBegan(const CGPoint& p) {
    SetTouched(true);
    iStoredTouches = RecordTouch(p, false, TimeIntervalSinceFirstRender(), std::move(iStoredTouches));
}

void AdNetOldSchoolSingleAdView::TouchesMoved(const CGPoint& p) {
    SetTouched(TouchIsInSelf(p));
}

void AdNetOldSchoolSingleAdView::TouchesEnded(const CGPoint& p) {
    SetTouched(false);
    iStoredTouches = RecordTouch(p, true, TimeIntervalSinceFirstRender(), std::move(iStoredTouches));
    if (TouchIsInSelf(p)) ClickDidHappen();
}

void AdNetOldSchoolSingleAdView::TouchesCancelled() {
    SetTouched(false);
}

void AdNetOldSchoolSingleAdView::ClickDidHappen() {
    SNValue log = SNValue::Array();
    for (const std::string& entry : iStoredTouches)
        log.Append(SNValue::Text(entry));
    SNValue data = SNValue::Dict();
    data.Set("interactions", log);
    iStoredTouches.clear();
    if (Controller()) Controller()->Click(this, &data);
}

bool AdNetOldSchoolSingleAdView::BeginDraw() {
    if (!Ad() || !Ad()->ReadyForDisplay()) return false;
    if (!iFirstRender) iFirstRender = ZQXDate::NowTime();
    return true;
}

AdNetBannerLayout AdNetOldSchoolSingleAdView::TextLayout() const {
    const CGSize tile = lpUserImage ? CGSizeMake(lpUserImage->Width(), lpUserImage->Height()) : CGSizeMake(0, 0);
    const double icon = lpIcon && lpIcon->Image() ? lpIcon->Image()->Width() : 0;
    const std::string text = Ad() ? Ad()->Text().value_or("") : "";
    return AdNetBannerLayout::Make(Bounds().size, tile, icon, text,
                                   AdNetLocalizer::SharedLocalizer().LocalizedStringForKey("Ads by AdNet"), iMeasure);
}

void AdNetOldSchoolSingleAdView::DrawRect(UIGraphics& g) {
    if (!BeginDraw()) return;
    AdNetAd* ad = Ad();
    AdNetDelegateWrapper* wrapper = ad->Delegate();
    if (ad->GetMedium() == AdNetAd::kImage) {
        if (lpUserImage)
            g.DrawImage(*lpUserImage, CGRectMake(0, 0, lpUserImage->Width(), lpUserImage->Height()));
        ad->LoadAccountingPixel();
        return;
    }
    DrawShineBackground(g, Bounds(), wrapper ? wrapper->AdBackgroundColor() : 0xFF000000u);
    if (ad->GetMedium() != AdNetAd::kText) return;
    const AdNetBannerLayout l = TextLayout();
    if (lpUserImage) DrawImageWithBevels(g, *lpUserImage, l.tile.origin);
    const UIColor colour = wrapper ? wrapper->PrimaryTextColor() : 0xFFFFFFFFu;
    std::shared_ptr<UIFont> bold = UIFont::BoldSystemFont(AdNetBannerLayout::kTextFontSize);
    const double lineHeight = bold->LineHeight();
    double y = l.text.MinY();
    for (const std::string& line : AdNetBannerLayout::WrapLines(ad->Text().value_or(""), *bold, l.right - l.text.MinX())) {
        if (y + lineHeight > l.text.MaxY() + 0.5) break;
        g.DrawText(line, CGRectMake(l.text.MinX(), y, l.right - l.text.MinX(), lineHeight), *bold, colour, 0);
        y += lineHeight;
    }
    if (l.small) {
        std::shared_ptr<UIFont> small = UIFont::SystemFont(AdNetBannerLayout::kSmallFontSize);
        g.DrawText(AdNetLocalizer::SharedLocalizer().LocalizedStringForKey("Ads by AdNet"), *l.small, *small, colour,
                   2);
    }
}

void AdNetOldSchoolSingleAdView::DrawShineBackground(UIGraphics& g, const CGRect& bounds, UIColor base,
                                                     double initialAlpha, double endPointY) {
    g.FillRect(bounds, 0xFFFFFFFFu);
    const double end = endPointY * bounds.size.height;
    const double r = (base >> 16) & 0xFF, gr = (base >> 8) & 0xFF, b = base & 0xFF;
    const double alpha = ((base >> 24) & 0xFF) / 255.0;
    // One band a point high per row: the colour at the row's centre over white.
    for (double y = 0; y < bounds.size.height; ++y) {
        const double t = end > 0 ? std::min(1.0, (y + 0.5) / end) : 1.0;
        const double a = alpha * (initialAlpha + (1 - initialAlpha) * t);
        auto mix = [a](double c) { return (c * a + 255.0 * (1 - a)) / 255.0; };
        g.FillRect(CGRectMake(bounds.MinX(), bounds.MinY() + y, bounds.size.width, 1),
                   UIColorRGBA(mix(r), mix(gr), mix(b), 1));
    }
}

void AdNetOldSchoolSingleAdView::DrawImageWithBevels(UIGraphics& g, const UIImage& image, const CGPoint& at) {
    const double w = image.Width(), h = image.Height();
    g.DrawImage(image, CGRectMake(at.x, at.y, w, h));
    const UIColor dark = UIColorRGBA(0.4, 0.4, 0.4, 1), light = UIColorRGBA(0.937, 0.937, 0.937, 1);
    const double in = 0.25, line = 0.5;
    g.FillRect(CGRectMake(at.x + in, at.y + in, w - 2 * in, line), dark);
    g.FillRect(CGRectMake(at.x + in, at.y + in, line, h - 2 * in), dark);
    g.FillRect(CGRectMake(at.x + in, at.y + h - in - line, w - 2 * in, line), light);
    g.FillRect(CGRectMake(at.x + w - in - line, at.y + in, line, h - 2 * in), light);
}
