#include "ZQXFileLoader.h"
#include "ZQXFolderEntry.h"
#include "ZQXGenEngine.h"
#include "ZQXGuestPartition.h"
#include "ZQXOSKit.h"
#include "ZQXText.h"

int ZQXGenEngine::ClearCache(const ZQXString& selector) {
    if (lpFileLoader) lpFileLoader->ClearSystemCache(selector);
    ClearTemp();
    return 0;
}

int ZQXGenEngine::OptimizeCache(int n) {
    if (lpFileLoader) lpFileLoader->ShrinkSystemCache(n);
    ClearTemp();
    return 0;
}

namespace {

// What the running application's temp files begin with: nothing for the
// player's pages, its own prefix and "_" for one from a public address
// that is no guest yet (a guest's lie in its partition's temp folder).
ZQXString OwnTempPrefix(ZQXFileLoader* loader) {
    const ZQXString own = loader ? loader->OwnFilePrefix() : ZQXString();
    return own.Len() > 0 ? own + ZQX_T("_") : own;
}

} // namespace

int ZQXGenEngine::ClearTemp() {
    const ZQXAppContext* guest = lpAppContext && lpAppContext->IsGuest() ? lpAppContext.get() : nullptr;
    const ZQXString folder = guest ? ZQXGuestPartition::TempFolder(*guest) : sTempPath;
    if (folder.Len() == 0) return 0;
    const ZQXString own = guest ? ZQXString() : OwnTempPrefix(lpFileLoader);
    ZQXFindFile* find = ZQXOSKit::FindFirst(folder * (own + ZQX_T("*.*")), 2);
    if (!find) return 0;
    do {
        ZQXString name = find->Name();
        if (name != ZQX_T(".") && name != ZQX_T("..") && name.ToLowerCase() != ZQX_T("temp.dat"))
            ZQXOSKit::DeleteFile(ZQXFolderEntry(folder, name));
    } while (find->FindNext() == 0);
    find->Close();
    return 0;
}

ZQXString ZQXGenEngine::TempFile(const ZQXString& name) {
    if (lpAppContext && lpAppContext->IsGuest()) {
        const ZQXString folder = ZQXGuestPartition::TempFolder(*lpAppContext);
        return folder.Len() > 0 ? folder * name : ZQXString();
    }
    return sTempPath * (OwnTempPrefix(lpFileLoader) + name);
}
