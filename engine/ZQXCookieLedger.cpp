/*
 * Maps cookie hosts to jar file names and keeps a running account of the jars' sizes, so that a
 * growing jar can be refused or, for public pages, make room by giving up others. A host passes
 * through JarKey and then FileName, and the file name indexes the sizes, last uses and in-use set.
 * The first call that needs totals lists the folder; later changes must be reported through
 * Record, Renamed and Forget. Refusal only decides and makes room: the new size counts once Record
 * is called.
 */
#include "ZQXCookieLedger.h"

#include "PlatformFS.h"
#include "ZQXFolderEntry.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXNestingRuns.h"
#include "ZQXOSKit.h"
#include "ZQXPrivateFiles.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellText.h"

using namespace ZQXCookieLimits;

ZQXString ZQXCookieLedger::LegacyFileName(const ZQXString& host) {
    ZQXString name(host);
    for (int i = 0; i < name.Len(); ++i) {
        unsigned short& c = *name(i);
        if (c == ':' || c == '.' || c == '/' || c == '\\') c = '_';
    }
    return name;
}

// A plain host keeps its legacy name. With "_" or "%" present, both are escaped, since "." also
// becomes "_": "a_b.c" gives "a%5Fb_c", while "a.b.c" gives "a_b_c".
ZQXString ZQXCookieLedger::FileName(const ZQXString& host) {
    if (host.IndexOf(ZQX_T("_")) < 0 && host.IndexOf(ZQX_T("%")) < 0) return LegacyFileName(host);
    ZQXString name;
    for (int i = 0; i < host.Len(); ++i) {
        const unsigned short c = host(i)[0];
        if (c == '_')
            name += ZQX_T("%5F");
        else if (c == '%')
            name += ZQX_T("%25");
        else
            name += LegacyFileName(host.Mid(i, 1));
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
    // scheme://[user@]host[:port]: the user is no part of the host, and the
    // host ends at the port's ':' (one outside an IPv6 literal's brackets).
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
    // The port without its leading zeros: ":080" is ":80".
    int digits = hostEnd + 1;
    // Stops before the last digit, so ":000" becomes ":0".
    while (digits < end - 1 && host(digits)[0] == '0')
        ++digits;
    const ZQXString port =
        hostEnd < end ? ZQXString(ZQX_T(":")) + host.Mid(digits, end - digits) : ZQXString();
    const ZQXString authority = host.Mid(hostStart, bare - hostStart) + port;
    return (host.Left(mark + 3) + authority).ToLowerCase() + host.Mid(end, 0x40000000);
}

// Cuts the URL at its path, query, fragment or ";", so pages of one origin share a key. The search
// starts past "://", whose slashes would otherwise end it.
ZQXString ZQXCookieLedger::JarKeyOfURL(const ZQXString& url) {
    const int mark = url.IndexOf(ZQX_T("://"));
    for (int i = mark < 0 ? 0 : mark + 3; i < url.Len(); ++i) {
        const unsigned short c = url(i)[0];
        if (c == '/' || c == ';' || c == '?' || c == '#') return JarKey(url.Left(i));
    }
    return JarKey(url);
}

// Lists the folder once. Modification times stand in for last uses, so jars from earlier runs can
// still be ranked by age.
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
        int64_t written = 0;
        PlatformFS::ModifiedMillis(ZQXToUtf8(sFolder * name), written);
        iLastUse[key] = written;
        Set(key, bytes);
    } while (find->FindNext() == 0);
    find->Close();
}

// Totals move by the difference from the size held before, with a missing entry starting at 0. A
// jar counts as a host only above kEmptyJarBytes.
void ZQXCookieLedger::Set(const std::string& file, int64_t bytes) {
    int64_t& held = iBytes[file];
    if (held > kEmptyJarBytes) --iHosts;
    iTotal += bytes - held;
    held = bytes;
    if (held > kEmptyJarBytes) ++iHosts;
}

bool ZQXCookieLedger::GiveUpOldest(const std::string& keep) {
    const std::string* oldest = nullptr;
    int64_t when = 0;
    for (const auto& jar : iBytes) {
        if (jar.second <= kEmptyJarBytes || jar.first == keep || iInUse.count(jar.first)) continue;
        const int64_t used = iLastUse[jar.first];
        if (!oldest || used < when) {
            oldest = &jar.first;
            when = used;
        }
    }
    if (!oldest) return false;
    // Copied because Forget erases the map entry that oldest points into.
    const std::string file = *oldest;
    if (!iGivenUp++) sFirstGivenUp = file;
    // The empty file stays where the player's folder has cookies under the same name; with no file
    // there, AdoptLegacyJar would copy them in again.
    if (KeepsEmptyFile(file)) {
        static const char kEmpty[kEmptyJarBytes] = {};
        ZQXPrivateFiles::WriteFile(sFolder * ZQXString(file.c_str()), kEmpty, kEmptyJarBytes);
        Set(file, kEmptyJarBytes);
    } else {
        ZQXOSKit::DeleteFile(ZQXFolderEntry(sFolder, ZQXString(file.c_str())));
        Forget(file);
    }
    return true;
}

void ZQXCookieLedger::TellGivenUp() {
    if (!iGivenUp) return;
    const std::string place = ZQXScriptPlace::Suffix("");
    const std::string which = iGivenUp > 1
                                  ? " and " + std::to_string(iGivenUp - 1) +
                                        " more of pages from public addresses, the least recently used first"
                                  : " of a page from a public address, the least recently used";
    if (ZQXNesting::FirstOfRun("cookie jars given up", place))
        ZQX_DPF(
            1,
            "Cookies given up: the jar %s%s: the jars of pages from public addresses hold %d hosts or %d KiB "
            "already%s",
            sFirstGivenUp.c_str(), which.c_str(), kMaxPublicHosts, static_cast<int>(kMaxPublicBytes >> 10),
            place.c_str());
    iGivenUp = 0;
    sFirstGivenUp.clear();
}

bool ZQXCookieLedger::KeepsEmptyFile(const std::string& file) const {
    if (!bPublic) return true;
    int64_t players = 0;
    return PlatformFS::RegularFileBytes(ZQXToUtf8(sPlayersFolder * ZQXString(file.c_str())), players) &&
           players > kEmptyJarBytes;
}

bool ZQXCookieLedger::KeepsEmptyFile(const ZQXString& host) const {
    return KeepsEmptyFile(ZQXToUtf8(FileName(host)));
}

void ZQXCookieLedger::Forget(const std::string& file) {
    // Zeroing first takes the jar out of iTotal and iHosts, which erasing alone would leave too
    // high.
    Set(file, 0);
    iBytes.erase(file);
    iLastUse.erase(file);
    iInUse.erase(file);
}

void ZQXCookieLedger::Forget(const ZQXString& host) {
    CountFolder();
    Forget(ZQXToUtf8(FileName(host)));
}

const char* ZQXCookieLedger::Refusal(const ZQXString& host, int64_t bytes) {
    CountFolder();
    const std::string file = ZQXToUtf8(FileName(host));
    const auto at = iBytes.find(file);
    const int64_t was = at == iBytes.end() ? 0 : at->second;
    if (bytes <= was) return nullptr; // shrinking or the same is always allowed
    // The saved log-in: three cookies the engine writes, each held to the
    // cookie limit; no page's cookies keep it out.
    if (host == ZQX_T("Security")) return nullptr;
    const bool newHost = was <= kEmptyJarBytes && bytes > kEmptyJarBytes;
    if (bPublic) {
        // One line for the jars one cookie gives up, however many.
        const char* why = nullptr;
        // Each pass gives up one jar and tests again, until the growth fits or no candidate is
        // left. The jar's old size is subtracted, so growing from 10 to 30 KiB needs 20 KiB of
        // room.
        while (!why && ((newHost && iHosts >= kMaxPublicHosts) || iTotal - was + bytes > kMaxPublicBytes))
            if (!GiveUpOldest(file))
                why = "the jars of pages from public addresses are full with jars in use";
        TellGivenUp();
        return why;
    }
    if (newHost && iHosts >= kMaxHosts) return "the cookies of 200 hosts are kept already";
    if (iTotal - was + bytes > kMaxTotalBytes) return "the cookie jars hold 2 MiB already";
    return nullptr;
}

// Replaces a size counted from disk rather than adding to it, and marks the jar in use, which
// keeps GiveUpOldest from choosing it.
void ZQXCookieLedger::Record(const ZQXString& host, int64_t bytes) {
    CountFolder();
    const std::string file = ZQXToUtf8(FileName(host));
    Set(file, bytes);
    iLastUse[file] = ZQXDate::NowTime();
    iInUse.insert(file);
}

void ZQXCookieLedger::Touch(const ZQXString& host) {
    const std::string file = ZQXToUtf8(FileName(host));
    iLastUse[file] = ZQXDate::NowTime();
    iInUse.insert(file);
}

// Takes a file name in from but a host in host, after the file has been moved. If this call is the
// first to count the folder, the new name is already listed and the old one absent, so it returns
// early.
void ZQXCookieLedger::Renamed(const ZQXString& from, const ZQXString& host) {
    CountFolder();
    const std::string old = ZQXToUtf8(from);
    const auto at = iBytes.find(old);
    if (at == iBytes.end()) return;
    const int64_t bytes = at->second;
    Set(old, 0);
    iBytes.erase(old);
    iLastUse.erase(old);
    Set(ZQXToUtf8(FileName(host)), bytes);
}

void ZQXCookieLedger::Clear() {
    iBytes.clear();
    iLastUse.clear();
    iInUse.clear();
    // Set adjusts these by differences, so they must fall to zero together with the maps.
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
