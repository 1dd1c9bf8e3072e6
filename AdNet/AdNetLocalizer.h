#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "SNValue.h"

class AdNetURLDownload;

// The ad client's interface texts in the user's preferred language: a
// ".strings" file fetched once from the ad network's static-asset host and
// kept in "adnet/localization_cache/20100908" under the caches folder. A
// lookup answers the key itself (the English text) when the table has no
// text for it. A language the host does not know (an answer of 400 or
// more) leaves an empty file, so it is not asked for again; any other
// failure leaves nothing, so the next call tries again.
class AdNetLocalizer {
public:
    // The process's localizer, from the shared profile.
    static AdNetLocalizer& SharedLocalizer();
    // A localizer over folder (made when missing) for the language, with
    // the locale, fetching from host ("http://name").
    AdNetLocalizer(const std::string& folder, const std::string& language, const std::optional<std::string>& locale,
                   const std::string& host);
    ~AdNetLocalizer();
    AdNetLocalizer(const AdNetLocalizer&) = delete;
    AdNetLocalizer& operator=(const AdNetLocalizer&) = delete;

    const std::string& PreferredLanguage() const { return sLanguage; }
    // The user's locale ("en_US"), when there is one.
    const std::optional<std::string>& CurrentLocale() const { return iLocale; }
    std::string LocalizedStringForKey(const std::string& key);
    // Fetches the preferred language's file when there is none yet (and no
    // fetch is running).
    void DownloadResourcesIfNecessary();
    bool Downloading() const { return lpDownload != nullptr; }
    std::string StringsPathForLanguage(const std::string& language) const;
    // Loads the table once: the preferred language's file when it is a
    // property list holding a dictionary, else an empty table.
    void LoadStrings();

    void DownloadDidSucceed(AdNetURLDownload* download);
    void DownloadDidFail(AdNetURLDownload* download);

private:
    void Written(AdNetURLDownload* download, const std::string* bytes);
    std::string sFolder;
    std::string sLanguage;
    std::optional<std::string> iLocale;
    std::string sHost;
    std::mutex iLock;
    std::optional<SNValue> iStrings;
    std::shared_ptr<AdNetURLDownload> lpDownload;
};
