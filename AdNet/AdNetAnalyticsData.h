#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "SNValue.h"

class AdNetURLDownload;

// Hears that a landing-page visit was delivered (or given up).
class AdNetAnalyticsDataDelegate {
public:
    virtual void AnalyticsProcesssedVisit(const std::string& pageURL) = 0;

protected:
    ~AdNetAnalyticsDataDelegate() = default;
};

// Records visits to an advertiser's landing pages: each visit is one form
// POST to "/ad_source.php" on the ad network's analytics host, tagged with
// the advertiser's site id, the device hash and the time. The first visit
// of a recorder also carries "startvisit=1". A recorder made without a
// site id or host name records nothing. A visit that fails is not retried,
// but its delegate hears of it all the same.
class AdNetAnalyticsData {
public:
    static const char* const kSDKVersion; // "72266420-sDHX-7213rd189vkmyz12"

    // analyticsHost: where visits go ("http://name"); empty: the shared
    // profile's analytics host.
    AdNetAnalyticsData(const std::optional<std::string>& siteID, const std::string& publisherID,
                       const std::optional<std::string>& httpHost, const std::string& analyticsHost = "");
    ~AdNetAnalyticsData(); // drops the visits still being sent, unheard
    AdNetAnalyticsData(const AdNetAnalyticsData&) = delete;
    AdNetAnalyticsData& operator=(const AdNetAnalyticsData&) = delete;

    // Nothing for an absent page; extra: a dictionary of further pairs, or
    // null. The body is returned (for the log and tests).
    std::string RecordVisit(const std::optional<std::string>& pageURL, const SNValue& extra = SNValue());
    // The body of the next visit to pageURL, without recording it.
    std::string VisitBody(const std::string& pageURL, const SNValue& extra, bool first) const;

    void DownloadDidSucceed(AdNetURLDownload* download) { Delivered(download); }
    void DownloadDidFail(AdNetURLDownload* download) { Delivered(download); }

    AdNetAnalyticsDataDelegate* Delegate() const { return lpDelegate; }
    void SetDelegate(AdNetAnalyticsDataDelegate* delegate) { lpDelegate = delegate; }
    const std::optional<std::string>& HttpHostName() const { return iHost; }
    const std::optional<std::string>& AnalyticsSiteID() const { return iSiteID; }
    int VisitsRecorded() const { return iVisits; }
    size_t ActiveDownloads() const { return iDownloads.size(); }

private:
    void Delivered(AdNetURLDownload* download);
    std::optional<std::string> iSiteID;
    std::string sPublisherID;
    std::optional<std::string> iHost;
    std::string sAnalyticsHost;
    AdNetAnalyticsDataDelegate* lpDelegate = nullptr;
    bool iSetUp = false;
    std::set<std::shared_ptr<AdNetURLDownload>> iDownloads;
    int iVisits = 0;
};
