#include <algorithm>
#include <string>
#include <vector>

#include "PlatformFS.h"
#include "ZQXCookieLedger.h"
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXHttpHub.h"
#include "ZQXPageReach.h"
#include "ZQXShellText.h"

namespace {

struct CacheFile {
    std::string path;
    int64_t bytes;
    int64_t used; // last written: a use rewrites the file's header
};

// Every file of the cache's sub-folders "00" to "31".
std::vector<CacheFile> ListCache(const std::string& cache, int64_t& total) {
    std::vector<CacheFile> files;
    total = 0;
    for (int i = 0; i < 32; ++i) {
        const std::string folder = cache + "/" + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
        std::vector<std::string> names;
        PlatformFS::ListNames(folder, names);
        for (const std::string& name : names) {
            CacheFile f{folder + "/" + name, 0, 0};
            if (!PlatformFS::RegularFileBytes(f.path, f.bytes)) continue;
            PlatformFS::ModifiedMillis(f.path, f.used);
            total += f.bytes;
            files.push_back(std::move(f));
        }
    }
    return files;
}

// 16 hex digits of the 64-bit FNV-1a hash of text's UTF-8.
ZQXString HexHash(const ZQXString& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : ZQXToUtf8(text)) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    for (int i = 15; i >= 0; --i, h >>= 4)
        hex[i] = "0123456789abcdef"[h & 15];
    hex[16] = 0;
    return ZQXString(hex);
}

} // namespace

ZQXString ZQXGenFileLoader::OwnFilePrefix() const {
    ZQXPageTicket ticket;
    if (lpHttpHub) lpHttpHub->IssuePageTicket(ticket);
    if (!ticket.Public()) return ZQXString();
    return ZQXString(ZQX_T("p")) + HexHash(ZQXCookieLedger::JarKey(ticket.JarHost()));
}

ZQXString ZQXGenFileLoader::CacheRoot() const {
    const ZQXAppContext& settings = Settings();
    return settings.IsGuest() ? settings.GuestFolder("cache") : sCachePath;
}

ZQXString ZQXGenFileLoader::CachePrefix() const {
    // A guest's cache folder is its site's own: its files need no mark.
    const ZQXString own = Settings().IsGuest() ? ZQXString() : OwnFilePrefix();
    const ZQXString appCache = bDesktopLookUp ? ZQXString(ZQX_T("dod")) : Settings().GetAppCache();
    if (own.Len() == 0) return appCache;
    return appCache.Len() > 0 ? own + ZQX_T("_") + appCache : own;
}

void ZQXGenFileLoader::HoldCacheToLimit(const ZQXString& path) {
    // Each partition is held to its own bound, from its own files: a
    // guest's store never gives up a file of the player's, nor the reverse.
    const ZQXString root = CacheRoot();
    const bool guest = Settings().IsGuest();
    if (guest && root != sGuestCacheRoot) {
        sGuestCacheRoot = root;
        iGuestCacheBytes = -1;
    }
    int64_t& held = guest ? iGuestCacheBytes : iCacheBytes;
    const int64_t limit = guest ? iGuestCacheLimit : iCacheLimit;
    const std::string cache = ZQXToUtf8(root);
    int64_t bytes = 0;
    if (held < 0) {
        ListCache(cache, held);
    } else if (PlatformFS::RegularFileBytes(ZQXToUtf8(path), bytes)) {
        held += bytes; // a replaced copy counts twice until the next count
    }
    if (held <= limit) return;
    // Counted again (files cleared meanwhile), then the least recently
    // used go until a quarter of the bound is free: not a count each store.
    std::vector<CacheFile> files = ListCache(cache, held);
    std::sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) { return a.used < b.used; });
    const std::string kept = ZQXToUtf8(path);
    int dropped = 0;
    for (const CacheFile& f : files) {
        if (held <= limit / 4 * 3) break;
        if (f.path == kept) continue;
        if (PlatformFS::RemoveAll(f.path) != 0) continue;
        held -= f.bytes;
        ++dropped;
    }
    if (dropped > 0)
        ZQX_DPF(1, "%s cache held to %d KiB: %d files given up, the least recently used first",
                guest ? "A public page's download" : "Download", static_cast<int>(limit >> 10), dropped);
}
