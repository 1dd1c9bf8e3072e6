#include "PlatformFS.h"
#include "ZQXCookieLedger.h"
#include "ZQXDomain.h"
#include "ZQXFolderEntry.h"
#include "ZQXGenEngine.h"
#include "ZQXOSKit.h"
#include "ZQXPrivateFiles.h"
#include "ZQXServiceFactory.h"
#include "ZQXStream.h"
#include "ZQXText.h"
#include "ZQXVector.h"

ZQXString ZQXGenEngine::GetDomainFilePath(const ZQXString& host) const {
    return sCookiesPath * ZQXCookieLedger::FileName(host);
}

ZQXDomain* ZQXGenEngine::MakeLiveDomain(const ZQXString& host, ZQXStream* in) {
    ZQXDomain* domain = lpFactory->CreateDomain();
    if (domain) {
        domain->sName = host;
        if (!lpCookieLedger) lpCookieLedger = std::make_shared<ZQXCookieLedger>(sCookiesPath);
        domain->lpLedger = lpCookieLedger;
        if (in) domain->LoadFmStream(in);
        iLiveDomains.Set(host, domain);
        domain->Release(); // the table holds it now
    }
    if (in) in->Close();
    return domain;
}

ZQXDomain* ZQXGenEngine::GetDomain(const ZQXString& host) {
    if (ZQXObject* live = iLiveDomains.Get(host)) return static_cast<ZQXDomain*>(live);
    return MakeLiveDomain(host, ZQXStream::Create(GetDomainFilePath(host), 0));
}

ZQXDomain* ZQXGenEngine::FindDomain(const ZQXString& host) {
    if (ZQXObject* live = iLiveDomains.Get(host)) return static_cast<ZQXDomain*>(live);
    // A jar made live here would be saved as a file with the others, one for
    // every host a page asked about.
    ZQXStream* in = ZQXStream::Create(GetDomainFilePath(host), 0);
    return in ? MakeLiveDomain(host, in) : nullptr;
}

int ZQXGenEngine::SaveDomain(ZQXDomain* domain) {
    if (!domain) return 0;
    ZQXString path = GetDomainFilePath(domain->sName);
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
    if (!domain->HoldsNone() || PlatformFS::RegularFileBytes(ZQXToUtf8(path), onDisk))
        ZQXPrivateFiles::WriteFile(path, bytes->iData.lpBuf, bytes->iData.iBufSize);
    bytes->Close();
    return 0;
}

int ZQXGenEngine::SaveAllLiveDomain() {
    ZQXHashEnum* e = iLiveDomains.StartEnum();
    for (; e && e->Key(); e->Next())
        SaveDomain(static_cast<ZQXDomain*>(e->Object()));
    if (e) e->Close();
    return 0;
}

int ZQXGenEngine::ClearAllLiveDomain() {
    iLiveDomains.Clear();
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
    ZQXFindFile* find = ZQXOSKit::FindFirst(sCookiesPath * ZQX_T("*.*"), 2);
    if (!find) return 0;
    do {
        ZQXString name = find->Name();
        if (name != ZQX_T(".") && name != ZQX_T(".."))
            ZQXOSKit::DeleteFile(ZQXFolderEntry(sCookiesPath, name));
    } while (find->FindNext() == 0);
    find->Close();
    return 0;
}
