/*
 * Fetches a picture from a URL, decodes it, tells the flex ad how that went and draws it plain or
 * bevelled. SetImageURL starts the download; its success passes the bytes to a decode off the main
 * thread, and PictureRead then stores the image and asks for a redraw. Both stages call back
 * through a bare pointer to the view, so the destructor must cancel them.
 */
#include "AdNetImageView.h"

#include <cstdio>

#include "AdNetFlexAd.h"
#include "AdNetImageCache.h"
#include "AdNetOldSchoolSingleAdView.h"
#include "AdNetURLDownload.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "ZQXCanvas.h"
#include "ZQXDebug.h"

AdNetImageView::AdNetImageView(const CGRect& frame) : AdNetFlexElement<UIView>(frame) {
    SetBackgroundColor(0);
    SetUserInteractionEnabled(true);
}

AdNetImageView::~AdNetImageView() {
    if (lpDownload) lpDownload->Cancel();
    // A picture still decoding is delivered to no one.
    if (lpRead) lpRead->Cancel();
}

void AdNetImageView::SetImageURL(const std::optional<std::string>& url) {
    iURL = url;
    // Both stages of an earlier request are stopped, so a late result for the old URL is not taken
    // for the new one.
    if (lpDownload) lpDownload->Cancel();
    if (lpRead) lpRead->Cancel();
    lpRead.reset();
    lpDownload = AdNetURLDownload::Create();
    lpDownload->SetDelegate(this, &AdNetImageView::DownloadDidSucceed, &AdNetImageView::DownloadDidFail);
    lpDownload->SetMaxBody(AdNetURLDownload::kMaxPictureBytes, "an ad picture");
    lpDownload->LoadContentsOfURLAtString(url.value_or(""));
}

void AdNetImageView::DownloadDidSucceed(AdNetURLDownload* download) {
    // Decoded off the main thread; the view cancels the read as it goes.
    lpRead = AdNetImage::Read(download->Data(), [this](ZQXPictureRead& read) { PictureRead(read); });
    // Read takes its bytes by value, so the download can go while the decoding runs on.
    download->Cancel();
}

void AdNetImageView::PictureRead(ZQXPictureRead& read) {
    lpRead.reset();
    if (std::optional<AdNetImage> picture = AdNetImage::From(read))
        lpImage = AdNetOldSchoolSingleAdView::ImageFrom(*picture, iURL.value_or("image"));
    if (!lpImage) {
        // The log gives the address up to its "?"; without one, find returns npos and the whole
        // address is printed.
        ZQX_DPF(2, "<AdNet> the ad picture (%s) %s", iURL.value_or("").substr(0, iURL.value_or("").find('?')).c_str(),
                AdNetImage::Refusal(read).c_str());
        if (lpFlexAd) lpFlexAd->AssetFailedToLoad();
        return;
    }
    SetNeedsDisplay();
    if (lpFlexAd) lpFlexAd->AssetLoaded();
}

void AdNetImageView::DownloadDidFail(AdNetURLDownload*) {
    if (lpFlexAd) lpFlexAd->AssetFailedToLoad();
}

void AdNetImageView::DrawRect(UIGraphics& g) {
    if (!lpImage) return;
    const CGRect b = Bounds();
    if (!iBeveled) {
        g.DrawImage(*lpImage, b);
        return;
    }
    const double w = fBevelWidth;
    const UIGraphics::State saved = g.Save();
    // With width 0.5 and radius 6.5 on bounds of 100 by 50 at the origin, the clip is 99 by 49 at
    // (0.5, 0.5) with radius 7, and the picture, also 99 by 49, lies at (0, 1).
    g.ClipToRoundedRect(CGRectInset(b, w, w), w + fBevelRadius);
    // Left edge on the bounds' left, bottom edge on the bounds' bottom.
    g.DrawImage(*lpImage, CGRectMake(b.MinX(), b.MinY() + 2 * w, b.size.width - 2 * w, b.size.height - 2 * w));
    // The clip must go before the frame is stroked, as the frame's path runs outside it.
    g.Restore(saved);
    g.StrokeRoundedRect(CGRectInset(b, w / 2, w / 2), fBevelRadius, w, iBevelDarkColor, ZQXCanvas::OUTLINE_WHOLE);
}

std::string AdNetImageView::FlexDescription() const {
    std::string out = "AdNetImageView url=" + iURL.value_or("(none)");
    if (iBeveled) {
        char text[120];
        std::snprintf(text, sizeof text, " bevel=%g radius=%g meet=%g dark=%08X", fBevelWidth, fBevelRadius,
                      fBevelCornerMeetingPoint, iBevelDarkColor);
        out += text;
    }
    return out;
}
