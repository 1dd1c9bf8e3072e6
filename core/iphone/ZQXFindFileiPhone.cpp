/*
 * Lists a folder once in Start, then lets each FindNext walk on through that list until a name
 * passes the attribute, prefix and suffix tests. The match is kept in iName for Name to return.
 */
#include "ZQXFindFileiPhone.h"

#include "ZQXUtf8Path.h"
#include "PlatformFS.h"
#include "ZQXText.h"

ZQXFindFileiPhone::ZQXFindFileiPhone(uint32_t attrib) : dwAttrib(attrib) {}

ZQXString ZQXFindFileiPhone::Name() {
    return iName;
}

uint32_t ZQXFindFileiPhone::Attribute() {
    return dwAttrib;
}

void ZQXFindFileiPhone::Close() {
    // The object must come from new and may not be touched after this call.
    delete this;
}

int ZQXFindFileiPhone::Start(const ZQXString& pattern) {
    sFolder = ZQXUtf8Path(pattern.GetFilePath());
    // The pattern's dots go, so "*.png" matches every name ending in "png".
    ZQXString name = pattern.GetFileName().Replace(ZQXString(ZQX_T(".")), ZQXString());
    // "img*.png" has become "img*png" here, giving the prefix "img" and the suffix "png".
    int star = name.IndexOf(ZQX_T("*"), 0);
    if (star >= 0) {
        iPrefix = name.Left(star);
        iSuffix = name.Mid(star + 1, 0x40000000).Replace(ZQXString(ZQX_T("*")), ZQXString());
    } else {
        iPrefix = name;
    }
    iListed = PlatformFS::ListNames(sFolder, iEntries) == 0;
    return FindNext();
}

int ZQXFindFileiPhone::FindNext() {
    if (!iListed) return -1;
    while (iIndex < iEntries.size()) {
        // The index moves on before the tests, so the next call resumes after this entry whether
        // it matched or not.
        const std::string& entry = iEntries[iIndex++];
        // An entry deleted since the listing counts as a file.
        bool folder = PlatformFS::IsDirectory(sFolder + "/" + entry);
        // 0 lets everything through, 1 only folders, 2 only files and 3 both.
        if (dwAttrib != 0 && (folder ? (dwAttrib & 1) == 0 : dwAttrib == 1)) continue;
        ZQXString name;
        name.FromText8(entry.c_str(), static_cast<int>(entry.size()));
        if (iPrefix.Len() > 0 && !name.StartWith(iPrefix)) continue;
        if (iSuffix.Len() > 0 && !name.EndWith(iSuffix)) continue;
        iName = name;
        return 0;
    }
    return -1;
}
