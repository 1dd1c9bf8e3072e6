/*
 * Draws a banner ad by hand and reports taps on it. SetAd converts the ad's pictures once, so that
 * DrawRect only has to paint them: an image ad is its picture alone, a text ad is a shaded
 * background, a tile, wrapped text and a small label placed by TextLayout. The first draw of a
 * ready ad starts the clock that stamps touches. Touch records gather in iStoredTouches until a
 * release inside the view hands them to the controller with the click.
 */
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
#include "ZQXCanvas.h"
#include "ZQXDate.h"

std::shared_ptr<UIImage> AdNetOldSchoolSingleAdView::ImageFrom(const AdNetImage& image, const std::string& name) {
    if (image.width <= 0 || image.height <= 0) return nullptr;
    // A decoded picture brings its words, made off the main thread.
    if (image.argb.size() == size_t(image.width) * image.height)
        return UIImage::ImageWithPixels(name, image.width, image.height, image.argb.data());
    // Widening to size_t before multiplying keeps the product out of int range limits. The loop
    // reads four bytes a pixel, so rgba must hold width * height * 4 of them.
    std::vector<uint32_t> argb(size_t(image.width) * image.height);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        // Reorders R, G, B, A bytes into one 0xAARRGGBB word: 10 20 30 FF in hex becomes
        // 0xFF102030.
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return UIImage::ImageWithPixels(name, image.width, image.height, argb.data());
}

void AdNetOldSchoolSingleAdView::SetAd(const std::shared_ptr<AdNetAd>& ad) {
    AdNetSingleAdView::SetAd(ad);
    // A null ad, or one without a picture, clears what the previous ad left; the icon below
    // follows the same rule.
    lpUserImage = ad && ad->UserImage() ? ImageFrom(*ad->UserImage(), "banner") : nullptr;
    std::shared_ptr<UIImage> icon;
    if (ad && ad->ActionImage()) icon = ImageFrom(*ad->ActionImage(), ad->ActionImageName().value_or("icon"));
    SetActionIcon(icon);
}

void AdNetOldSchoolSingleAdView::SetActionIcon(const std::shared_ptr<UIImage>& image) {
    if (lpIcon) lpIcon->RemoveFromSuperview();
    lpIcon.reset();
    // The click animation is given a plain pointer to the icon, so it is cleared whenever the icon
    // goes, even if no new one follows.
    SetClickAnimationView(nullptr);
    if (!image) return;
    lpIcon = std::make_shared<UIImageView>(image);
    const CGSize size = Bounds().size;
    // Right-aligned with a margin of 4 and centred vertically: in 320 x 48 bounds a 20 x 20 icon
    // lands at 296, 14. The bounds are those at the time of this call.
    lpIcon->SetFrame(CGRectMake(size.width - 4 - image->Width(), (size.height - image->Height()) * 0.5, image->Width(),
                                image->Height()));
    AddSubview(lpIcon);
    SetClickAnimationView(lpIcon.get());
}

double AdNetOldSchoolSingleAdView::TimeIntervalSinceFirstRender() const {
    if (!iFirstRender) return 0;
    // The clock counts milliseconds and the result is in seconds: 2500 gives 2.5. Before the first
    // draw it is 0.
    return double(ZQXDate::NowTime() - *iFirstRender) / 1000.0;
}

bool AdNetOldSchoolSingleAdView::TouchIsInSelf(const CGPoint& p) const {
    const CGSize size = Bounds().size;
    // The right and bottom edges are outside: with a width of 320, x = 319.5 hits and x = 320
    // misses.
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
    // Recorded before the click test, so the release is part of the log the click sends. A release
    // outside sends nothing and does not clear the list here.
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
    // Emptied before the controller is called, so the next click starts a new log even when there
    // is no controller.
    iStoredTouches.clear();
    if (Controller()) Controller()->Click(this, &data);
}

bool AdNetOldSchoolSingleAdView::BeginDraw() {
    if (!Ad() || !Ad()->ReadyForDisplay()) return false;
    // Set once, by the first draw that finds the ad ready; later draws keep it, so touch times
    // count from that moment.
    if (!iFirstRender) iFirstRender = ZQXDate::NowTime();
    return true;
}

AdNetBannerLayout AdNetOldSchoolSingleAdView::TextLayout() const {
    // A missing tile or icon enters the layout with size zero, so the same call serves ads with
    // and without pictures.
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
        // Asked for on every draw that gets here, whether or not there was a picture to paint.
        ad->LoadAccountingPixel();
        return;
    }
    DrawShineBackground(g, Bounds(), wrapper ? wrapper->AdBackgroundColor() : 0xFF000000u);
    // A medium that is neither image nor text ends with the background alone.
    if (ad->GetMedium() != AdNetAd::kText) return;
    const AdNetBannerLayout l = TextLayout();
    if (lpUserImage) DrawImageWithBevels(g, *lpUserImage, l.tile.origin, kTileCornerRadius);
    const UIColor colour = wrapper ? wrapper->PrimaryTextColor() : 0xFFFFFFFFu;
    std::shared_ptr<UIFont> bold = UIFont::BoldSystemFont(AdNetBannerLayout::kTextFontSize);
    const double lineHeight = bold->LineHeight();
    double y = l.text.MinY();
    for (const std::string& line : AdNetBannerLayout::WrapLines(ad->Text().value_or(""), *bold, l.right - l.text.MinX())) {
        // Only whole lines are drawn, with half a point of slack for rounding. In a box from 5 to
        // 35 with a line height of 15, lines at 5 and 20 fit, and a third at 35 would end at 50
        // and is dropped.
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
    // Keeps the colour and scales only its alpha: 0xFF000000 with initialAlpha 0.5 gives
    // 0x7F000000. The white fill shows through it at the top and fades towards the base colour.
    // initialAlpha must stay within 0 to 1 for the result to fit the alpha byte.
    const UIColor start = (base & 0xFFFFFFu) | uint32_t((base >> 24) * initialAlpha) << 24;
    g.FillVerticalGradient(bounds, start, base, bounds.MinY(), bounds.MinY() + endPointY * bounds.size.height);
}

void AdNetOldSchoolSingleAdView::DrawImageWithBevels(UIGraphics& g, const UIImage& image, const CGPoint& at,
                                                     double radius) {
    const CGRect edge = CGRectMake(at.x, at.y, image.Width(), image.Height());
    const UIGraphics::State saved = g.Save();
    g.ClipToRoundedRect(CGRectInset(edge, 0.5, 0.5), radius);
    g.DrawImage(image, edge);
    // The clip has to go before the outline is drawn: a 0.5 stroke centred 0.25 inside the edge
    // covers the band from 0 to 0.5, which the clip cuts off.
    g.Restore(saved);
    const CGRect outline = CGRectInset(edge, 0.25, 0.25);
    g.StrokeRoundedRect(outline, radius, 0.5, UIColorRGBA(0.4, 0.4, 0.4, 1), ZQXCanvas::OUTLINE_TOP_LEFT);
    g.StrokeRoundedRect(outline, radius, 0.5, UIColorRGBA(0.937, 0.937, 0.937, 1),
                        ZQXCanvas::OUTLINE_BOTTOM_RIGHT);
}

CGSize AdNetOldSchoolSingleAdView::SizeWithBevelsAndRoundedCornersForImage(const UIImage& image) {
    return CGSizeMake(image.Width() + 1, image.Height() + 1);
}

CGRect AdNetOldSchoolSingleAdView::RectForTileImage(const UIImage& image, const CGSize& container) {
    const CGSize tile = SizeWithBevelsAndRoundedCornersForImage(image);
    // Centres the enlarged size, not the bare picture: a 38 x 38 image in a container 48 high
    // gives a 39 x 39 rect at y = 4.5.
    return CGRectMake(6.0, (container.height - tile.height) * 0.5, tile.width, tile.height);
}

void AdNetOldSchoolSingleAdView::DrawTileImage(UIGraphics& g, const UIImage& image, const CGRect& rect) {
    // Only the rect's origin is used; the picture keeps its own size.
    DrawImageWithBevels(g, image, rect.origin, kTileCornerRadius);
}
