#pragma once
#include <memory>
#include <optional>

#include "AdNetFlexAdViewProtocol.h"

class AdNetURLDownload;
class UIImage;
class ZQXPictureRead;

// A picture of a rich ad, fetched from its asset's URL; the flex ad waits
// for it (a download that fails or answers no picture fails the ad). Drawn
// over the bounds, or bevelled: the picture inset and clipped, framed in
// the dark bevel colour. Main thread only.
class AdNetImageView : public AdNetFlexElement<UIView> {
public:
    explicit AdNetImageView(const CGRect& frame);
    ~AdNetImageView() override;

    void SetImageURL(const std::optional<std::string>& url);
    const std::shared_ptr<UIImage>& Image() const { return lpImage; }
    AdNetURLDownload* Download() const { return lpDownload.get(); }

    bool Beveled() const { return iBeveled; }
    void SetBeveled(bool on) { iBeveled = on; }
    double BevelWidth() const { return fBevelWidth; }
    void SetBevelWidth(double w) { fBevelWidth = w; }
    double BevelRadius() const { return fBevelRadius; }
    void SetBevelRadius(double r) { fBevelRadius = r; }
    // Kept for the markup's sake; no drawing reads it.
    double BevelCornerMeetingPoint() const { return fBevelCornerMeetingPoint; }
    void SetBevelCornerMeetingPoint(double p) { fBevelCornerMeetingPoint = p; }
    UIColor BevelDarkColor() const { return iBevelDarkColor; }
    void SetBevelDarkColor(UIColor c) { iBevelDarkColor = c; }

    void SetFlexAd(AdNetFlexAd* flexAd) override { lpFlexAd = flexAd; }
    AdNetFlexAd* FlexAd() const { return lpFlexAd; }
    bool RequiresAsset() const override { return true; }

    void DownloadDidSucceed(AdNetURLDownload* download);
    void DownloadDidFail(AdNetURLDownload* download);

    void DrawRect(UIGraphics& g) override;
    std::string FlexDescription() const override;

private:
    void PictureRead(ZQXPictureRead& read);

    std::optional<std::string> iURL;
    std::shared_ptr<UIImage> lpImage;
    std::shared_ptr<AdNetURLDownload> lpDownload;
    std::shared_ptr<ZQXPictureRead> lpRead; // the downloaded picture, decoding
    AdNetFlexAd* lpFlexAd = nullptr;
    bool iBeveled = false;
    double fBevelWidth = 0.5, fBevelRadius = 6.5, fBevelCornerMeetingPoint = 0.5;
    UIColor iBevelDarkColor = 0xFF666666u;
};
