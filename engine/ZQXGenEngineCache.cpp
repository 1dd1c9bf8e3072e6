#include "ZQXFileLoader.h"
#include "ZQXFolderEntry.h"
#include "ZQXGenEngine.h"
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

int ZQXGenEngine::ClearTemp() {
    ZQXFindFile* find = ZQXOSKit::FindFirst(sTempPath * ZQX_T("*.*"), 2);
    if (!find) return 0;
    do {
        ZQXString name = find->Name();
        if (name != ZQX_T(".") && name != ZQX_T("..") && name.ToLowerCase() != ZQX_T("temp.dat"))
            ZQXOSKit::DeleteFile(ZQXFolderEntry(sTempPath, name));
    } while (find->FindNext() == 0);
    find->Close();
    return 0;
}
