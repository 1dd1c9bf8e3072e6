#include "ZQXOSKit.h"

#include "PlatformFS.h"
#include "ZQXUtf8Path.h"
#include "iphone/ZQXFindFileiPhone.h"

// The results of the platform calls are dropped on purpose: callers test the
// effect themselves (for instance by opening the file).

int ZQXOSKit::MkDir(const ZQXString& path) {
    PlatformFS::MakeDirs(ZQXUtf8Path(path));
    return 0;
}

int ZQXOSKit::DeleteFile(const ZQXString& path) {
    PlatformFS::RemoveAll(ZQXUtf8Path(path));
    return 0;
}

int ZQXOSKit::RmDir(const ZQXString& path) {
    return DeleteFile(path);
}

int ZQXOSKit::MoveFile(const ZQXString& from, const ZQXString& to) {
    PlatformFS::Move(ZQXUtf8Path(from), ZQXUtf8Path(to));
    return 0;
}

int ZQXOSKit::CopyFile(const ZQXString& from, const ZQXString& to, int) {
    PlatformFS::Copy(ZQXUtf8Path(from), ZQXUtf8Path(to));
    return 0;
}

ZQXFindFile* ZQXOSKit::FindFirst(const ZQXString& pattern, uint32_t attrib) {
    ZQXFindFileiPhone* find = new ZQXFindFileiPhone(attrib);
    if (find->Start(pattern) == 0) return find;
    find->Close();
    return nullptr;
}
