#pragma once
#include <memory>

#include "ZQXString.h"

class ZQXDataChannel;

// What one application's pages set for the engine's services rather than
// for their own pages: the remote-call client's path, proxy, data channel
// and script session id. The engine makes one as each application starts,
// from the player's saved settings, and destroys it when the application
// ends; the services read the settings from the running application's
// context, so nothing an application set reaches the next one unless the
// engine saves it as the player's (after an application that did not come
// from a public address). The settings that other services still keep
// themselves end with a public application through ZQXAppSettings.
// docs/running.md's state table lists every setter named in kSetters.
class ZQXAppContext {
public:
    // The calls that set what a context holds, as pages make them.
    static const char* const kSetters[];
    static const int kSetterCount;

    // A context from saved's settings (the defaults when null) with a
    // script session id of its own, 32 hex digits from the system's
    // cryptographic random source.
    explicit ZQXAppContext(const ZQXAppContext* saved);
    ~ZQXAppContext(); // releases the data channel
    ZQXAppContext(const ZQXAppContext&) = delete;
    ZQXAppContext& operator=(const ZQXAppContext&) = delete;

    const ZQXString& GetRemotePath() const { return sRemotePath; }
    void SetRemotePath(const ZQXString& path) { sRemotePath = path; }
    const ZQXString& GetRemoteProxy() const { return sRemoteProxy; }
    void SetRemoteProxy(const ZQXString& proxy) { sRemoteProxy = proxy; }
    // Referenced while set.
    ZQXDataChannel* GetRemoteChannel() const { return lpRemoteChannel; }
    void SetRemoteChannel(ZQXDataChannel* channel);
    const ZQXString& GetScriptSessionId() const { return sScriptSessionId; }

    // Takes ended's settings as the player's to keep (its session id stays
    // its own).
    void Keep(const ZQXAppContext& ended);
    // An application from a public address gets none of the player's
    // settings: the defaults instead (its session id stays).
    void KeepNothing();
    // The data channel this context set and kept does not hold is
    // disconnected: the application that set it has ended.
    void Disconnect(const ZQXAppContext* kept);

private:
    ZQXString sRemotePath;
    ZQXString sRemoteProxy;
    ZQXDataChannel* lpRemoteChannel = nullptr;
    ZQXString sScriptSessionId;
};
