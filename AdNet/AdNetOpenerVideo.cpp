// The opener's "movie" action: the video's pictures, then the video page.
#include "AdNetOpener.h"

#include "AdNetImageCache.h"
#include "AdNetOldSchoolSingleAdView.h"
#include "AdNetURLDownload.h"
#include "AdNetValues.h"
#include "UIImage.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"

namespace {

// The stretchable form of a video picture: caps just short of its middle.
std::shared_ptr<UIImage> Stretchable(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    // A 100 by 40 picture gets caps of 49 and 19; odd sizes are cut down, so a width of 41 gives
    // 19.
    return image->StretchableImage(int(image->Width() * 0.5 - 1), int(image->Height() * 0.5 - 1));
}

} // namespace

void AdNetOpener::LoadVideoPlayer() {
    const SNValue* assets = iParameters.Get("$");
    if (assets && assets->GetKind() == SNValue::kDict) {
        for (size_t i = 0; i < assets->Keys().size(); ++i) {
            const SNValue& entry = assets->Items()[i];
            // A malformed entry is skipped, as is one without a URL in AddImageDownload, so
            // neither holds up the page.
            if (entry.GetKind() != SNValue::kDict) continue;
            AddImageDownload(AdNetValues::String(entry, "u"), assets->Keys()[i], entry.Get("c") != nullptr,
                             entry.Get("s") != nullptr);
        }
    }
    if (iLoadingAssets) return; // the last picture to arrive shows the page
    std::shared_ptr<AdNetOpener> self = shared_from_this();
    // Nothing is being fetched, so no picture will trigger the page; self keeps the opener alive
    // until the posted call has run.
    ZQXMainThread::Static()->Post([self] { AdNetLandingPages::Current()->DisplayVideoPlayer(*self); });
}

void AdNetOpener::AddImageDownload(const std::optional<std::string>& url, const std::string& name, bool cache,
                                   bool stretch) {
    if (!url) return;
    AdNetImageCache& images = AdNetImageCache::SharedCache();
    // Set before any download starts, since DownloadDidSucceed uses it to send the answer to
    // AssetDownloaded.
    iLoadingAssets = true;
    if (cache && images.ImageIsInCache(name)) {
        // Decoded off the main thread as a downloaded one; a file that gives
        // no picture is downloaded again.
        ++iAssetsDecoding;
        // Unlike a download, a cache read does not keep the opener alive.
        std::weak_ptr<AdNetOpener> weak = weak_from_this();
        images.FetchImageNamed(name, [weak, url = *url, name, stretch](std::optional<AdNetImage> picture) {
            if (std::shared_ptr<AdNetOpener> self = weak.lock())
                self->CachedAssetRead(url, name, stretch, picture);
        });
        return;
    }
    AddAssetDownload(*url, name, cache, stretch);
}

void AdNetOpener::AddAssetDownload(const std::string& url, const std::string& name, bool cache,
                                   bool stretch) {
    // Stays a non-dictionary when neither flag is set, which AssetRead checks for. The "1" is a
    // mere marker: presence is what counts.
    SNValue info;
    if (cache || stretch) {
        info = SNValue::Dict();
        if (cache) info.Set("c", SNValue::Text("1"));
        if (stretch) info.Set("s", SNValue::Text("1"));
    }
    AddDownload(url, name, std::nullopt, "", 0, info);
}

void AdNetOpener::CachedAssetRead(const std::string& url, const std::string& name, bool stretch,
                                  const std::optional<AdNetImage>& picture) {
    --iAssetsDecoding;
    if (!picture) {
        // The new download enters iDownloads before AssetsMaybeDone runs below, so the page still
        // waits for it. The cache flag is true because only pictures wanted in the cache get here.
        AddAssetDownload(url, name, true, stretch);
    } else {
        std::shared_ptr<UIImage> image = AdNetOldSchoolSingleAdView::ImageFrom(*picture, name);
        if (stretch) image = Stretchable(image);
        if (image) iAssets[name] = image;
    }
    AssetsMaybeDone();
}

// The download has already left iDownloads, so the decoding count is what holds the page back
// until this picture is read.
void AdNetOpener::AssetDownloaded(AdNetURLDownload* download) {
    // Decoded off the main thread; the last picture back shows the page. An
    // opener gone meanwhile lets its pictures go unused.
    ++iAssetsDecoding;
    std::weak_ptr<AdNetOpener> weak = weak_from_this();
    AdNetImage::Read(download->Data(),
                     [weak, name = download->Identifier(), info = download->UserInfo()](ZQXPictureRead& read) {
                         if (std::shared_ptr<AdNetOpener> self = weak.lock()) self->AssetRead(name, info, read);
                     });
}

void AdNetOpener::AssetRead(const std::string& name, const SNValue& info, ZQXPictureRead& read) {
    --iAssetsDecoding;
    if (std::optional<AdNetImage> picture = AdNetImage::From(read)) {
        std::shared_ptr<UIImage> image = AdNetOldSchoolSingleAdView::ImageFrom(*picture, name);
        if (info.GetKind() == SNValue::kDict) {
            // Stores the picture as it came, before stretching; a later cache read applies the
            // stretch by its own flag.
            if (info.Get("c")) AdNetImageCache::SharedCache().StoreImage(*picture, name);
            if (info.Get("s")) image = Stretchable(image);
        }
        // A picture that could not be made leaves no entry in iAssets, so users of the map must
        // expect missing names.
        if (image) iAssets[name] = image;
    } else if (read.ForWantOfMemory()) {
        ZQX_DPF(2, "<AdNet> the video picture \"%s\" %s", name.c_str(), AdNetImage::Refusal(read).c_str());
    }
    AssetsMaybeDone();
}

void AdNetOpener::AssetsMaybeDone() {
    // With two downloads, the first answer leaves one in iDownloads; after the second the list is
    // empty but decoding is still above zero, and the last picture read brings both to zero and
    // shows the page.
    if (!iDownloads.empty() || iAssetsDecoding > 0) return;
    // Cleared first, so later answers are no longer taken for pictures and another LoadVideoPlayer
    // with nothing to fetch can post the page itself.
    iLoadingAssets = false;
    AdNetLandingPages::Current()->DisplayVideoPlayer(*this);
}
