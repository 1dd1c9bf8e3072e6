#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "ZQXString.h"

// The limits every cookie jar keeps, as browsers do, so that no page fills
// the player's disk through cookies: a cookie's name and value together,
// the cookies of one host, the hosts holding cookies and the bytes of every
// jar file together. Past them a cookie is refused with a line.
namespace ZQXCookieLimits {
constexpr int kMaxCookieBytes = 4096;  // name and value, in UTF-8
constexpr int kMaxCookiesPerHost = 50;
constexpr int kMaxHosts = 200;         // jars holding at least one cookie
constexpr int64_t kMaxTotalBytes = 2 << 20; // every jar file together
constexpr int kMaxHostLength = 255;    // a host a page names
// The jars of pages from public addresses, a budget of their own: past it
// the least recently used of them give way.
constexpr int kMaxPublicHosts = 50;
constexpr int64_t kMaxPublicBytes = 512 << 10;
// Bytes of one cookie's record in its jar file (marker, two counts, expiry
// and flag around the name and value).
constexpr int kRecordOverhead = 24;
// Bytes of a jar file without cookies (its end marker).
constexpr int kEmptyJarBytes = 4;
} // namespace ZQXCookieLimits

// The engine's count of what every jar of one folder holds, by jar file:
// the jars on disk as their files are (counted the first time a jar is
// asked for), the live ones as they are now. The player's jars keep the
// limits above; the jars of pages from public addresses are a folder of
// their own whose ledger gives the least recently used jars up to make
// room (never one used since the application began), deleting their
// files. Engine thread only.
class ZQXCookieLedger {
public:
    // The player's jars' ledger; for the public jars', the folder of the
    // player's jars, whose jar of a host a public jar may start as a copy of.
    explicit ZQXCookieLedger(const ZQXString& folder) : sFolder(folder) {}
    ZQXCookieLedger(const ZQXString& folder, const ZQXString& playersFolder)
        : sFolder(folder), sPlayersFolder(playersFolder), bPublic(true) {}

    // The jar file's name of host: ":", ".", "/" and "\" become "_", so a
    // host cannot name a file outside the cookies folder, and "_" and "%"
    // become "%5F" and "%25", so that no two hosts share a file ("a.b" and
    // "a_b" did).
    static ZQXString FileName(const ZQXString& host);
    // The name host's jar file had before "_" and "%" were told apart.
    static ZQXString LegacyFileName(const ZQXString& host);
    // The key of host's jar: a host in URL form ("scheme://host:port", as
    // pages name theirs) with its scheme and host in lower case and no
    // trailing dot on the host, so that every spelling of one host is one
    // jar; a plain name as it stands.
    static ZQXString JarKey(const ZQXString& host);
    // The jar key of the host a URL names (the URL up to its host's end).
    static ZQXString JarKeyOfURL(const ZQXString& url);

    // Why host's jar may not grow to bytes (its file size), or null. The
    // public jars' ledger first gives up older jars to make room.
    const char* Refusal(const ZQXString& host, int64_t bytes);
    // host's jar now takes bytes.
    void Record(const ZQXString& host, int64_t bytes);
    // host's jar was loaded: used now.
    void Touch(const ZQXString& host);
    // The jar file from was renamed to host's.
    void Renamed(const ZQXString& from, const ZQXString& host);
    // Whether host's jar without cookies stays as an empty file: the
    // player's always (its cookies do not come back from an older file);
    // a public one only while the player's folder holds a jar with cookies
    // of that host, so that no copy of it is made again. Any other is
    // deleted, so that no spelling or host visited leaves a file behind.
    bool KeepsEmptyFile(const ZQXString& host) const;
    // host's jar file was deleted.
    void Forget(const ZQXString& host);
    // The application ended: the jars it used may give way again.
    void EndApplication() { iInUse.clear(); }
    // Every jar was deleted.
    void Clear();

    int64_t TotalBytes();
    int Hosts();

private:
    void CountFolder(); // once: the jar files already on disk
    void Set(const std::string& file, int64_t bytes);
    bool KeepsEmptyFile(const std::string& file) const;
    void Forget(const std::string& file);
    // Deletes the least recently used jar not in use and not keep; false
    // when there is none. Counted for the one line TellGivenUp logs.
    bool GiveUpOldest(const std::string& keep);
    // One line for the jars given up since it last told, with their number
    // and the page's place: once a call, and once a run of calls on one line.
    void TellGivenUp();
    ZQXString sFolder;
    ZQXString sPlayersFolder;
    bool bPublic = false;
    bool iCounted = false;
    std::map<std::string, int64_t> iBytes;   // file name -> bytes
    std::map<std::string, int64_t> iLastUse; // file name -> ms since 1970
    std::set<std::string> iInUse;            // used since the application began
    int64_t iTotal = 0;
    int iHosts = 0; // jars above kEmptyJarBytes
    int iGivenUp = 0; // jars given up that TellGivenUp has not told
    std::string sFirstGivenUp;
};
