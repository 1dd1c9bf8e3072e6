#include "AdNetOldSchoolSingleAdView.h"

#include "AdNetAd.h"
#include "AdNetController.h"
#include "AdNetImageCache.h"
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

void AdNetOldSchoolSingleAdView::DrawRect(UIGraphics&) {
    BeginDraw();
}
