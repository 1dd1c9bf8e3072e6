#include "ZQXCookieLedger.h"

#include "PlatformFS.h"
#include "ZQXOSKit.h"
#include "ZQXShellText.h"

using namespace ZQXCookieLimits;

ZQXString ZQXCookieLedger::FileName(const ZQXString& host) {
    ZQXString name(host);
    for (int i = 0; i < name.Len(); ++i) {
        unsigned short& c = *name(i);
        if (c == ':' || c == '.' || c == '/' || c == '\\') c = '_';
    }
    return name;
}

ZQXString ZQXCookieLedger::JarKey(const ZQXString& host) {
    const int mark = host.IndexOf(ZQX_T("://"));
    if (mark <= 0) return host;
    int end = mark + 3;
    while (end < host.Len()) {
        const unsigned short c = host(end)[0];
        if (c == '/' || c == '\\' || c == '?' || c == '#' || c == ';') break;
        ++end;
    }
    // scheme://[user@]host[:port]: the host ends at the port's ':' (one
    // outside an IPv6 literal's brackets).
    const int at = host.Left(end).LastIndexOf(ZQX_T("@"));
    const int hostStart = at > mark ? at + 1 : mark + 3;
    int hostEnd = end;
    for (int i = end - 1; i >= hostStart; --i) {
        const unsigned short c = host(i)[0];
        if (c == ']') break;
        if (c == ':') {
            hostEnd = i;
            break;
        }
    }
    int bare = hostEnd;
    while (bare > hostStart + 1 && host(bare - 1)[0] == '.')
        --bare;
    const ZQXString authority = host.Mid(mark + 3, bare - mark - 3) + host.Mid(hostEnd, end - hostEnd);
    return (host.Left(mark + 3) + authority).ToLowerCase() + host.Mid(end, 0x40000000);
}

ZQXString ZQXCookieLedger::JarKeyOfURL(const ZQXString& url) {
    const int mark = url.IndexOf(ZQX_T("://"));
    for (int i = mark < 0 ? 0 : mark + 3; i < url.Len(); ++i) {
        const unsigned short c = url(i)[0];
        if (c == '/' || c == ';' || c == '?' || c == '#') return JarKey(url.Left(i));
    }
    return JarKey(url);
}

void ZQXCookieLedger::CountFolder() {
    if (iCounted) return;
    iCounted = true;
    ZQXFindFile* find = ZQXOSKit::FindFirst(sFolder * ZQX_T("*.*"), 2);
    if (!find) return;
    do {
        const ZQXString name = find->Name();
        if (name == ZQX_T(".") || name == ZQX_T("..")) continue;
        int64_t bytes = 0;
        if (!PlatformFS::RegularFileBytes(ZQXToUtf8(sFolder * name), bytes)) continue;
        const std::string key = ZQXToUtf8(name);
        if (iBytes.count(key)) continue;
        iBytes[key] = bytes;
        iTotal += bytes;
        if (bytes > kEmptyJarBytes) ++iHosts;
    } while (find->FindNext() == 0);
    find->Close();
}

const char* ZQXCookieLedger::Refusal(const ZQXString& host, int64_t bytes) {
    CountFolder();
    const auto at = iBytes.find(ZQXToUtf8(FileName(host)));
    const int64_t was = at == iBytes.end() ? 0 : at->second;
    if (bytes <= was) return nullptr; // shrinking or the same is always allowed
    if (was <= kEmptyJarBytes && bytes > kEmptyJarBytes && iHosts >= kMaxHosts)
        return "the cookies of 200 hosts are kept already";
    if (iTotal - was + bytes > kMaxTotalBytes) return "the cookie jars hold 2 MiB already";
    return nullptr;
}

void ZQXCookieLedger::Record(const ZQXString& host, int64_t bytes) {
    CountFolder();
    int64_t& held = iBytes[ZQXToUtf8(FileName(host))];
    if (held > kEmptyJarBytes) --iHosts;
    iTotal += bytes - held;
    held = bytes;
    if (held > kEmptyJarBytes) ++iHosts;
}

void ZQXCookieLedger::Clear() {
    iBytes.clear();
    iTotal = 0;
    iHosts = 0;
    iCounted = true; // the folder was just emptied
}

int64_t ZQXCookieLedger::TotalBytes() {
    CountFolder();
    return iTotal;
}

int ZQXCookieLedger::Hosts() {
    CountFolder();
    return iHosts;
}
