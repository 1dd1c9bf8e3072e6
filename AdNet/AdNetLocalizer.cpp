/*
 * Looks up texts in a language's strings file, kept in a cache folder, and fetches the file from
 * the host when it is not there. The table is read on the first lookup and stays in memory, so a
 * file downloaded later serves only a localizer made after it. The mutex guards the table alone;
 * the download does not take it.
 */
#include "AdNetLocalizer.h"

#include "AdNetImageCache.h"
#include "AdNetProfile.h"
#include "AdNetPropertyList.h"
#include "AdNetURLDownload.h"
#include "PlatformFS.h"
#include "ZQXFolderGuard.h"
#include "ZQXShellText.h"

AdNetLocalizer& AdNetLocalizer::SharedLocalizer() {
    // Made on first use (under the initialisation lock) and kept to the end.
    static AdNetLocalizer* localizer = [] {
        // The profile is read only here, so its folder, languages and host must be set before the
        // first call.
        AdNetProfile& p = AdNetProfile::Shared();
        std::optional<std::string> locale;
        if (!p.locale.empty()) locale = p.locale;
        return new AdNetLocalizer(p.cachesFolder + "/adnet/localization_cache/" + AdNetURLDownload::kSDKBuild,
                                  p.languages.empty() ? "en" : p.languages.front(), locale, p.staticHost);
    }();
    return *localizer;
}

AdNetLocalizer::AdNetLocalizer(const std::string& folder, const std::string& language,
                               const std::optional<std::string>& locale, const std::string& host)
    : sFolder(folder), sLanguage(language), iLocale(locale), sHost(host) {
    PlatformFS::MakeDirs(folder);
}

AdNetLocalizer::~AdNetLocalizer() {
    if (lpDownload) lpDownload->Cancel();
}

std::string AdNetLocalizer::StringsPathForLanguage(const std::string& language) const {
    return sFolder + "/" + language + ".strings";
}

void AdNetLocalizer::LoadStrings() {
    std::lock_guard<std::mutex> hold(iLock);
    if (iStrings) return;
    std::string bytes;
    SNValue table;
    // A missing or unreadable file leaves an empty table, not an unset one, so lookups can rely on
    // iStrings and do not read the file again.
    if (!AdNetReadFile(StringsPathForLanguage(sLanguage), bytes) || !AdNetPropertyList::Parse(bytes, table) ||
        table.GetKind() != SNValue::kDict)
        table = SNValue::Dict();
    iStrings = table;
}

std::string AdNetLocalizer::LocalizedStringForKey(const std::string& key) {
    LoadStrings();
    // Taken only after LoadStrings has released it, since a std::mutex must not be locked twice by
    // one thread.
    std::lock_guard<std::mutex> hold(iLock);
    const SNValue* text = iStrings->Get(key);
    if (!text || text->GetKind() != SNValue::kString || text->GetText().empty()) return key;
    return text->GetText();
}

void AdNetLocalizer::DownloadResourcesIfNecessary() {
    int64_t modified = 0;
    // Only the file's presence counts, not its age; an empty file is enough to stop the download.
    if (lpDownload || PlatformFS::ModifiedMillis(StringsPathForLanguage(sLanguage), modified)) return;
    lpDownload = AdNetURLDownload::Create();
    lpDownload->SetDelegate(this, &AdNetLocalizer::DownloadDidSucceed, &AdNetLocalizer::DownloadDidFail);
    // The identifier carries the language to Written, which names the file by it.
    lpDownload->SetIdentifier(sLanguage);
    lpDownload->LoadContentsOfURLAtString(sHost + "/static/iphone/i18n/" + AdNetURLDownload::kSDKBuild + "/" +
                                          AdNetURLDownload::EncodeURL(sLanguage) + ".strings");
}

void AdNetLocalizer::DownloadDidSucceed(AdNetURLDownload* download) {
    Written(download, &download->Data());
}

void AdNetLocalizer::DownloadDidFail(AdNetURLDownload* download) {
    static const std::string kEmpty;
    // Error -3 stores an empty file, so the language is not asked for again; other failures write
    // nothing and leave room for another try.
    Written(download, download->Error().code == -3 ? &kEmpty : nullptr);
}

void AdNetLocalizer::Written(AdNetURLDownload* download, const std::string* bytes) {
    if (bytes) {
        // Whole or not at all, and only inside the folder whatever the
        // language's name holds.
        ZQXFolderGuard guard;
        guard.AddFolder(ZQXFromUtf8(sFolder));
        guard.WriteFile(ZQXFromUtf8(StringsPathForLanguage(download->Identifier())), bytes->data(),
                        static_cast<int>(bytes->size()));
    }
    download->Cancel();
    if (lpDownload.get() == download) lpDownload.reset(); // the download stays for this cycle
}
