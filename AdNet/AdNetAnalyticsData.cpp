/*
 * Turns each landing-page visit into a form body, posts it through its own download object and
 * tells the delegate when that download ends. RecordVisit gets the body from VisitBody and keeps
 * the download in iDownloads while it runs. Success and failure both lead to Delivered, which
 * takes it out of the set again. Downloads still in the set at destruction are cancelled, since
 * they hold a raw pointer to this object.
 */
#include "AdNetAnalyticsData.h"

#include <cstdio>

#include "AdNetProfile.h"
#include "AdNetURLDownload.h"
#include "ZQXDate.h"

const char* const AdNetAnalyticsData::kSDKVersion = "72266420-sDHX-7213rd189vkmyz12";

AdNetAnalyticsData::AdNetAnalyticsData(const std::optional<std::string>& siteID, const std::string& publisherID,
                                       const std::optional<std::string>& httpHost, const std::string& analyticsHost) {
    // Leaves iSetUp false, so RecordVisit still counts visits and returns bodies but sends
    // nothing.
    if (!siteID || !httpHost) return;
    iSiteID = siteID;
    sPublisherID = publisherID;
    iHost = httpHost;
    sAnalyticsHost = analyticsHost.empty() ? AdNetProfile::Shared().analyticsHost : analyticsHost;
    iSetUp = true;
}

AdNetAnalyticsData::~AdNetAnalyticsData() {
    for (const auto& download : iDownloads)
        download->Cancel();
}

std::string AdNetAnalyticsData::VisitBody(const std::string& pageURL, const SNValue& extra, bool first) const {
    char z[64];
    // The clock value is divided by 1000 and printed with six decimals: 1500 becomes "1.500000".
    std::snprintf(z, sizeof z, "%lf", static_cast<double>(ZQXDate::NowTime()) / 1000.0);
    std::string body = "rt=1&ex=1&a=" + iSiteID.value_or("(null)") + "&p=" + AdNetURLDownload::EncodeURL(pageURL) +
                       "&o=" + AdNetURLDownload::HashedISU() + "&v=" + kSDKVersion + "&z=" + z +
                       "&h%5BHTTP_HOST%5D=" + AdNetURLDownload::EncodeURL(iHost.value_or("(null)")) +
                       "&h%5BHTTP_REFERER%5D=http%3A%2F%2F" + sPublisherID;
    if (extra.GetKind() == SNValue::kDict) {
        for (size_t i = 0; i < extra.Keys().size(); ++i)
            body += "&" + AdNetURLDownload::EncodeURL(extra.Keys()[i]) + "=" +
                    AdNetURLDownload::EncodeURL(AdNetURLDownload::Describe(extra.Items()[i]));
    }
    if (first) body += "&startvisit=1";
    return body;
}

std::string AdNetAnalyticsData::RecordVisit(const std::optional<std::string>& pageURL, const SNValue& extra) {
    if (!pageURL) return "";
    // Counted before the iSetUp check, so an unsent visit also uses up "startvisit=1".
    const std::string body = VisitBody(*pageURL, extra, ++iVisits == 1);
    if (!iSetUp) return body;
    std::shared_ptr<AdNetURLDownload> download = AdNetURLDownload::Create();
    iDownloads.insert(download);
    download->SetDelegate(this, &AdNetAnalyticsData::DownloadDidSucceed, &AdNetAnalyticsData::DownloadDidFail);
    download->SetIdentifier(*pageURL);
    download->SetCachePolicy(4); // reload, ignoring every cache
    download->LoadContentsOfURLAtString(sAnalyticsHost + "/ad_source.php", body, "");
    return body;
}

void AdNetAnalyticsData::Delivered(AdNetURLDownload* download) {
    // Holds a reference past the erase below, which may drop the last other one while download is
    // still used.
    std::shared_ptr<AdNetURLDownload> keep;
    for (const auto& d : iDownloads)
        if (d.get() == download) keep = d;
    if (keep) iDownloads.erase(keep);
    if (lpDelegate) lpDelegate->AnalyticsProcesssedVisit(download->Identifier());
    download->Cancel();
}
