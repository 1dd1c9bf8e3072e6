#include <algorithm>

#include "PlatformFS.h"
#include "ZQXCacheFile.h"
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXOSKit.h"
#include "ZQXUtf8Path.h"

namespace {

const int kSubFolders = 32;

ZQXString SubFolder(const ZQXString& cache, int i) {
    ZQXString name;
    name.Format(ZQX_T("%02d"), i);
    return cache * name;
}

ZQXString ReplaceAll(const ZQXString& text, const unsigned short* const* what, const unsigned short* with) {
    ZQXString out = text;
    // Every request's URL passes here: a separator it does not hold costs no
    // new text.
    for (; *what; ++what)
        if (out.IndexOf(*what, 0) >= 0) out = out.Replace(ZQXString(*what), ZQXString(with));
    return out;
}

ZQXString CutBefore(const ZQXString& text, const unsigned short* what) {
    const int at = text.IndexOf(what, 0);
    return at >= 0 ? text.Left(at) : text;
}

// The marker's value, written only when the marker exists.
int WriteMarker(const ZQXString& cache, int value) {
    ZQXStream* marker = ZQXCacheFile::OpenExisting(cache * ZQX_T("ZQXCache.dat"));
    if (!marker) return -1;
    marker->Seek(0, 0);
    marker->WriteInt(value);
    marker->Close();
    return 0;
}

// The cache entry name a clearing pattern means (the application cache's
// prefix in front); empty for a pattern that names nothing.
ZQXString EntryName(const ZQXString& pattern, const ZQXString& appCache) {
    static const unsigned short* const kSeparators[] = {ZQX_T("/"), ZQX_T("."), ZQX_T(":"), ZQX_T("\\"), nullptr};
    ZQXString name = ReplaceAll(pattern, kSeparators, ZQX_T("_"));
    name = CutBefore(CutBefore(CutBefore(name, ZQX_T("?")), ZQX_T("#")), ZQX_T(";"));
    // An empty name would be the sub-folder itself.
    if (name.Len() == 0) return name;
    return appCache.Len() > 0 ? appCache + ZQX_T("_") + name : name;
}

// Deletes the entry name in folder; a name holding "*" deletes every entry
// the find pattern name* matches. 0.
int DeleteEntries(const ZQXString& folder, const ZQXString& name) {
    if (name.Len() == 0) return 0;
    if (name.IndexOf(ZQX_T("*"), 0) < 0) {
        ZQXOSKit::DeleteFile(folder * name);
        return 0;
    }
    ZQXFindFile* find = ZQXOSKit::FindFirst(folder * (name + ZQX_T("*")), 2);
    if (!find) return 0;
    do {
        const ZQXString entry = find->Name();
        if (entry != ZQX_T(".") && entry != ZQX_T("..")) ZQXOSKit::DeleteFile(folder * entry);
    } while (find->FindNext() == 0);
    find->Close();
    return 0;
}

} // namespace

ZQXString ZQXGenFileLoader::URL2Name(const ZQXString& url) {
    static const unsigned short* const kSeparators[] = {ZQX_T("/"), ZQX_T(":"), ZQX_T("\\"), nullptr};
    ZQXString name = CutBefore(ReplaceAll(url, kSeparators, ZQX_T("_")), ZQX_T("#"));
    const int semi = name.IndexOf(ZQX_T(";"), 0);
    if (semi >= 0) {
        const int query = name.IndexOf(ZQX_T("?"), semi);
        // 'a;s=1?x=2' becomes 'ax=2': path parameters (sessions) never name a file.
        name = query < 0 ? name.Left(semi) : name.Left(semi) + name.Mid(query + 1, 0x40000000);
    }
    // A page has one cache file whatever its query.
    if (name.IndexOf(ZQX_T(".zml"), 0) >= 0) {
        const int query = name.IndexOf(ZQX_T("?"), semi >= 0 ? semi : 0);
        if (query >= 0) name = name.Left(query);
    }
    static const unsigned short* const kDots[] = {ZQX_T("."), ZQX_T("?"), nullptr};
    return ReplaceAll(name, kDots, ZQX_T("_"));
}

void ZQXGenFileLoader::URL2Path(const ZQXString& url, ZQXString& path) {
    const ZQXString name = URL2Name(url);
    // The sub-folder comes from the name without the application prefix, so
    // a file keeps its sub-folder in every application cache.
    const ZQXString folder = SubFolder(CacheRoot(), static_cast<int>(name.HashCode() & 31));
    const ZQXString prefix = CachePrefix();
    path = prefix.Len() > 0 ? folder * (prefix + ZQX_T("_") + name) : folder * name;
}

int ZQXGenFileLoader::BuildCacheFolder(const ZQXString& folder) {
    ZQXOSKit::MkDir(folder);
    for (int i = 0; i < kSubFolders; ++i)
        ZQXOSKit::MkDir(SubFolder(folder, i));
    return 0;
}

int ZQXGenFileLoader::InitCache() {
    return WriteMarker(sCachePath, 1);
}

int ZQXGenFileLoader::CloseCache() {
    return WriteMarker(sCachePath, 0);
}

int ZQXGenFileLoader::IsInCache(const ZQXString& url, unsigned long) {
    ZQXString path;
    URL2Path(url, path);
    ZQXCacheHeader header;
    return ZQXCacheFile::Read(path, header, nullptr) == ZQXCacheFile::kOk ? 1 : 0;
}

int ZQXGenFileLoader::SetAppCache(const ZQXString& name) {
    CloseAppCache();
    // The name becomes part of file names in the cache folder: nothing that
    // could name another folder.
    static const unsigned short* const kRefused[] = {ZQX_T("/"),  ZQX_T("\\"), ZQX_T(":"),
                                                     ZQX_T(".."), ZQX_T("@"),  nullptr};
    for (const unsigned short* const* r = kRefused; *r; ++r)
        if (name.IndexOf(*r, 0) >= 0) return -1;
    // Longer, it would leave no room for the names it prefixes.
    if (name.Len() > kLongestAppCache) return -1;
    Settings().SetAppCache(name);
    return 0;
}

int ZQXGenFileLoader::CloseAppCache() {
    Settings().SetAppCache(ZQXString());
    return 0;
}

int ZQXGenFileLoader::ClearSystemCache(const ZQXString& pattern) {
    // The entry name is the same in every sub-folder: made once (a page
    // that fails clears each file it loaded).
    const ZQXString name = EntryName(pattern, CachePrefix());
    // No cached file has a name longer than the system's longest (a
    // pattern's stars aside): nothing to look for in 32 sub-folders.
    const std::string name8 = ZQXUtf8Path(name);
    const size_t stars = static_cast<size_t>(std::count(name8.begin(), name8.end(), '*'));
    if (name.Len() > 0 && (name8.empty() || name8.size() - stars > size_t{PlatformFS::kLongestName})) {
        ZQX_DPF(6, "clearing the cache: a name of %d characters names no cached file: nothing cleared", name.Len());
        return 0;
    }
    if (stars > 0) {
        for (int i = 0; i < kSubFolders; ++i)
            DeleteEntries(SubFolder(CacheRoot(), i), name);
        return 0;
    }
    // A plain name goes from every sub-folder, each file a failing page
    // loaded: the paths are put together in one UTF-8 buffer, the folder
    // part converted once, instead of a joined path text per sub-folder.
    std::string path = ZQXUtf8Path(SubFolder(CacheRoot(), 0));
    if (name8.empty() || path.empty()) return 0;
    const size_t digits = path.size() - 2; // the sub-folder's two digits end it
    for (int i = 0; i < kSubFolders; ++i) {
        path.resize(digits);
        path += static_cast<char>('0' + i / 10);
        path += static_cast<char>('0' + i % 10);
        path += '/';
        path += name8;
        PlatformFS::RemoveAll(path);
    }
    return 0;
}

int ZQXGenFileLoader::ClearAppCache(const ZQXString& pattern) {
    return ClearSystemCache(pattern);
}

int ZQXGenFileLoader::ShrinkSystemCache(int days) {
    for (int i = 0; i < kSubFolders; ++i)
        ShrinkCache(SubFolder(CacheRoot(), i), days);
    return 0;
}

int ZQXGenFileLoader::ShrinkAppCache(int days) {
    return ShrinkSystemCache(days);
}

int ZQXGenFileLoader::ClearCache(const ZQXString& folder, const ZQXString& pattern) {
    return DeleteEntries(folder, EntryName(pattern, CachePrefix()));
}

int ZQXGenFileLoader::ShrinkCache(const ZQXString& folder, int days) {
    const ZQXString prefix = CachePrefix();
    const ZQXString pattern = prefix.Len() > 0 ? folder * (prefix + ZQX_T("_*.*")) : folder * ZQX_T("*.*");
    // In 64 bits: from 25 days on a 32-bit product would turn negative.
    const int64_t limit = int64_t{days} * 86400000;
    const int64_t now = ZQXDate::NowTime();
    ZQXFindFile* find = ZQXOSKit::FindFirst(pattern, 2);
    if (!find) return 0;
    do {
        const ZQXString entry = find->Name();
        if (entry == ZQX_T(".") || entry == ZQX_T("..") || entry.ToLowerCase() == ZQX_T("zqxcache.dat"))
            continue;
        int64_t lastUse = 0;
        if (ZQXCacheFile::ReadLastUse(folder * entry, lastUse) == 0 && now - lastUse > limit)
            ZQXOSKit::DeleteFile(folder * entry);
    } while (find->FindNext() == 0);
    find->Close();
    return 0;
}
