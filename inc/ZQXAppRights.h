#pragma once
#include <cstdint>

#include "ZQXString.h"

class ZQXEngine;
class ZQXSystem;

// What the running application may use of what the player's own pages
// keep. An application from a public address (ZQXPageReach) uses only the
// cookie jar of its own host ("scheme://host:port", the name its pages'
// jar goes by) and the saved log-in only when its own host saved it; pages
// of this machine or a private network use everything, as before.
namespace ZQXAppRights {

// The running application's jar host when it came from a public address
// (or from one not told yet), else empty.
ZQXString PublicHost(ZQXEngine* engine);

// Whether the application may read or write host's cookie jar; when not,
// one line naming the call, the host, the page and the script line.
bool MayUseJar(ZQXEngine* engine, const ZQXString& host, const char* call);

// Whether it may use a log-in kept for owner (its host, "" for this
// machine's pages); when not, one line naming the call, page and line.
bool MayUseLogIn(ZQXEngine* engine, const ZQXString& owner, const char* call);

// Before a page sets the in-memory log-in: the caller owns it from now on,
// and a public application finds none of another's (the one there is
// wiped, not handed on).
void TakeLogIn(ZQXEngine* engine, ZQXSystem* sys);

// Whether the in-memory log-in may be read by the running application
// (an empty one may: it holds nothing); a line when not.
bool MayReadLogIn(ZQXEngine* engine, ZQXSystem* sys, const char* call);

// The device id the running application sees: the install id for pages of
// this machine or a private network; for one from a public address an id
// of its own host (40 hex digits of a digest of the host's jar key and the
// install id), so that no two sites share a key to follow the player by.
ZQXString DeviceId(ZQXEngine* engine, const ZQXString& installId);

// Whether the running application may make call (a name of the rights
// table, ZQXCallRights); when the table refuses it to a page from a
// public address and the application is one, one line naming the call,
// the page and the script line.
bool MayCall(ZQXEngine* engine, const char* call);

// Whether a page of the application may load url into a page item, an
// include or a frame (door names which): a page from a public address loads
// no page of the installed game ("dod://", "res://"), which would run in its
// scripts; one line naming the door, the URL, the page and the line when not.
bool MayLoadInstalled(ZQXEngine* engine, const ZQXString& url, const char* door);

// What a guest keeps in its own folder at most (its save folder, temp files
// in it, and its cookie jars): 16 MiB.
constexpr int64_t kGuestFolderBytes = int64_t{16} << 20;

// Whether the running application may write bytes more into its folder:
// always for the player's pages; for a guest while its save folder stays
// within kGuestFolderBytes (the bytes then count). One line naming the
// call, the page and the line the first time a guest's folder is full.
bool MayFill(ZQXEngine* engine, int64_t bytes, const char* call);

} // namespace ZQXAppRights
