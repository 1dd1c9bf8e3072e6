#include <fstream>
#include <string>
#include <vector>

#include "PlatformFS.h"
#include "ZQXCookieLedger.h"
#include "ZQXDomain.h"
#include "ZQXFolderEntry.h"
#include "ZQXGenEngine.h"
#include "ZQXOSKit.h"
#include "ZQXPrivateFiles.h"
#include "ZQXServiceFactory.h"
#include "ZQXShellText.h"
#include "ZQXStream.h"
#include "ZQXText.h"
#include "ZQXVector.h"

namespace {

// The list of the jar files the cookies folder held when this engine first
// kept its jars there, a file beside the folder: those the previous engine
// wrote, one name a line.
std::string LegacyList(const ZQXString& folder) {
    return ZQXToUtf8(folder) + ".legacy";
}

// Notes the folder's files once, before this engine writes a jar there.
void NoteLegacyJars(const ZQXString& folder) {
    int64_t bytes = 0;
    if (PlatformFS::RegularFileBytes(LegacyList(folder), bytes)) return;
    std::vector<std::string> names;
    std::string list = "\n";
    if (PlatformFS::ListNames(ZQXToUtf8(folder), names) == 0)
        for (const std::string& name : names)
            if (PlatformFS::RegularFileBytes(ZQXToUtf8(folder) + "/" + name, bytes)) list += name + "\n";
    ZQXPrivateFiles::WriteFile(ZQXString(LegacyList(folder).c_str()), list.data(),
                               static_cast<int>(list.size()));
}

// Whether the previous engine wrote the jar file name.
bool WrittenBefore(const ZQXString& folder, const ZQXString& name) {
    // The folder held at most a few thousand files: a longer list is damaged.
    const std::streamsize kMostBytes = 1 << 20;
    std::ifstream in(LegacyList(folder), std::ios::binary);
    std::string list(static_cast<size_t>(kMostBytes), '\0');
    in.read(&list[0], kMostBytes);
    list.resize(static_cast<size_t>(in.gcount()));
    return list.find("\n" + ZQXToUtf8(name) + "\n") != std::string::npos;
}

} // namespace

const unsigned short* const ZQXGenEngine::kPublicJars = ZQX_T("public.jars"); // no jar file's name has a "."

void ZQXGenEngine::UsePublicJars(bool publicJars, const ZQXString& folder) {
    bPublicJars = publicJars;
    if (!publicJars) return;
    const ZQXString path = folder.Len() > 0 ? folder : sCookiesPath * kPublicJars;
    if (path == sPublicJarsPath) return;
    // Another site's partition: the jars live from the last one are saved
    // where they were read, and its ledger counts its own folder only.
    SaveAllLiveDomain();
    iPublicLiveDomains.Clear();
    if (lpPublicLedger) lpPublicLedger->EndApplication();
    lpPublicLedger.reset();
    sPublicJarsPath = path;
}

bool ZQXGenEngine::PublicJar(const ZQXString& key) const {
    return bPublicJars && key != ZQX_T("Security");
}

std::shared_ptr<ZQXCookieLedger>& ZQXGenEngine::Ledger(const ZQXString& key) {
    if (PublicJar(key)) {
        if (!lpPublicLedger)
            lpPublicLedger = std::make_shared<ZQXCookieLedger>(sPublicJarsPath, sCookiesPath);
        return lpPublicLedger;
    }
    if (!lpCookieLedger) lpCookieLedger = std::make_shared<ZQXCookieLedger>(sCookiesPath);
    return lpCookieLedger;
}

ZQXString ZQXGenEngine::GetDomainFilePath(const ZQXString& host) const {
    const ZQXString key = ZQXCookieLedger::JarKey(host);
    const ZQXString folder = PublicJar(key) ? sPublicJarsPath : sCookiesPath;
    return folder * ZQXCookieLedger::FileName(key);
}

void ZQXGenEngine::AdoptLegacyJar(const ZQXString& host, const ZQXString& key) {
    NoteLegacyJars(sCookiesPath);
    const ZQXString path = GetDomainFilePath(key);
    int64_t bytes = 0;
    if (PlatformFS::RegularFileBytes(ZQXToUtf8(path), bytes)) return;
    if (PublicJar(key)) {
        // Before public pages had jars apart, theirs were among the player's,
        // shared with the player's pages of that host: a copy goes on. A jar
        // given up for room or emptied is left as an empty file while the
        // player's has cookies, so this happens once.
        const ZQXString players = sCookiesPath * ZQXCookieLedger::FileName(key);
        if (!PlatformFS::RegularFileBytes(ZQXToUtf8(players), bytes) ||
            bytes <= ZQXCookieLimits::kEmptyJarBytes ||
            PlatformFS::Copy(ZQXToUtf8(players), ZQXToUtf8(path)) != 0)
            return;
        Ledger(key)->Record(key, bytes);
        return;
    }
    for (const ZQXString& spelling : {host, key}) {
        const ZQXString legacy = ZQXCookieLedger::LegacyFileName(spelling);
        if (sCookiesPath * legacy == path || !PlatformFS::RegularFileBytes(ZQXToUtf8(sCookiesPath * legacy), bytes))
            continue;
        // The old name of a host with "_" was also the name of the same host
        // spelled with "." (or ":"), which still has that file as its own:
        // a file the previous engine wrote cannot tell which of them wrote
        // it, so both read it, as before, each from then on in a file of its
        // own; one this engine wrote is the other spelling's alone.
        if (spelling.IndexOf(ZQX_T("_")) >= 0) {
            if (WrittenBefore(sCookiesPath, legacy) &&
                PlatformFS::Copy(ZQXToUtf8(sCookiesPath * legacy), ZQXToUtf8(path)) == 0)
                Ledger(key)->Record(key, bytes);
        } else if (PlatformFS::Move(ZQXToUtf8(sCookiesPath * legacy), ZQXToUtf8(path)) == 0) {
            Ledger(key)->Renamed(legacy, key);
        }
        return;
    }
}

ZQXStream* ZQXGenEngine::OpenJar(const ZQXString& host, const ZQXString& key) {
    if (PublicJar(key) && ZQXOSKit::MkDir(sPublicJarsPath) == 0)
        ZQXPrivateFiles::RestrictFolder(sPublicJarsPath);
    AdoptLegacyJar(host, key);
    return ZQXStream::Create(GetDomainFilePath(key), 0);
}

ZQXDomain* ZQXGenEngine::MakeLiveDomain(const ZQXString& key, ZQXStream* in) {
    ZQXDomain* domain = lpFactory->CreateDomain();
    if (domain) {
        domain->sName = key;
        domain->sFilePath = GetDomainFilePath(key);
        domain->lpLedger = Ledger(key);
        domain->lpLedger->Touch(key);
        if (in) domain->LoadFmStream(in);
        LiveJars(key).Set(key, domain);
        domain->Release(); // the table holds it now
    }
    if (in) in->Close();
    return domain;
}

ZQXDomain* ZQXGenEngine::GetDomain(const ZQXString& host) {
    const ZQXString key = ZQXCookieLedger::JarKey(host);
    if (ZQXObject* live = LiveJars(key).Get(key)) return static_cast<ZQXDomain*>(live);
    return MakeLiveDomain(key, OpenJar(host, key));
}

ZQXDomain* ZQXGenEngine::FindDomain(const ZQXString& host) {
    const ZQXString key = ZQXCookieLedger::JarKey(host);
    if (ZQXObject* live = LiveJars(key).Get(key)) return static_cast<ZQXDomain*>(live);
    // A jar made live here would be saved as a file with the others, one for
    // every host a page asked about.
    ZQXStream* in = OpenJar(host, key);
    return in ? MakeLiveDomain(key, in) : nullptr;
}

int ZQXGenEngine::SaveDomain(ZQXDomain* domain) {
    if (!domain) return 0;
    // Where the jar was read from: the jars in use may have changed since.
    ZQXString path = domain->sFilePath.Len() > 0 ? domain->sFilePath : GetDomainFilePath(domain->sName);
    // The jar may hold the saved password digest: the file is owner-only
    // before a byte is written, and a link planted at its name is refused.
    // Put together in memory and written with one open: every page load
    // saves the jar of the page it leaves.
    auto* bytes = new ZQXMemStream;
    domain->SaveToStream(bytes);
    // A jar that never held a cookie leaves no file: a page visiting a
    // million hosts would leave a million (an emptied jar's file is
    // written, so its cookies do not come back).
    int64_t onDisk = 0;
    if (domain->HoldsNone() && domain->lpLedger && !domain->lpLedger->KeepsEmptyFile(domain->sName)) {
        // A public jar emptied leaves no file: one for every spelling or
        // host a page visited would stay for good.
        if (PlatformFS::RegularFileBytes(ZQXToUtf8(path), onDisk)) ZQXOSKit::DeleteFile(path);
        domain->lpLedger->Forget(domain->sName);
    } else if (!domain->HoldsNone() || PlatformFS::RegularFileBytes(ZQXToUtf8(path), onDisk)) {
        ZQXPrivateFiles::WriteFile(path, bytes->iData.lpBuf, bytes->iData.iBufSize);
    }
    bytes->Close();
    return 0;
}

int ZQXGenEngine::SaveAllLiveDomain() {
    for (ZQXHashTable* table : {&iLiveDomains, &iPublicLiveDomains}) {
        ZQXHashEnum* e = table->StartEnum();
        for (; e && e->Key(); e->Next())
            SaveDomain(static_cast<ZQXDomain*>(e->Object()));
        if (e) e->Close();
    }
    return 0;
}

int ZQXGenEngine::ClearAllLiveDomain() {
    iLiveDomains.Clear();
    iPublicLiveDomains.Clear();
    if (lpPublicLedger) lpPublicLedger->EndApplication();
    return 0;
}

int ZQXGenEngine::ClearDomainCookies(const ZQXString& host) {
    ZQXDomain* domain = GetDomain(host);
    if (!domain) return 0;
    domain->ClearCookies();
    return SaveDomain(domain);
}

int ZQXGenEngine::ClearDomains() {
    ClearAllLiveDomain();
    if (lpCookieLedger) lpCookieLedger->Clear();
    if (lpPublicLedger) lpPublicLedger->Clear();
    ZQXOSKit::DeleteFile(ZQXString(LegacyList(sCookiesPath).c_str())); // no jar left is the previous engine's
    // The jars of the last public application's partition go too: its
    // ledger was cleared with the player's.
    for (const ZQXString& folder : {sPublicJarsPath, sCookiesPath * kPublicJars, sCookiesPath}) {
        if (folder.Len() == 0) continue;
        ZQXFindFile* find = ZQXOSKit::FindFirst(folder * ZQX_T("*.*"), 2);
        if (!find) continue;
        do {
            ZQXString name = find->Name();
            if (name != ZQX_T(".") && name != ZQX_T(".."))
                ZQXOSKit::DeleteFile(ZQXFolderEntry(folder, name));
        } while (find->FindNext() == 0);
        find->Close();
    }
    return 0;
}
