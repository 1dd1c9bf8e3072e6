#pragma once
#include <cstdint>
#include <memory>

#include "ZQXString.h"
#include "ZQXVector.h"

class ZQXDataChannel;
class ZQXEngine;
class ZQXObject;
class ZQXSystem;

// What one application's pages set for the engine's services rather than
// for their own pages: the remote-call client's path, proxy, data channel
// and script session id, the mirror, the frame period, the sound device's
// the file loader's settings, the custom fonts and, for a guest, its
// partition's folder. The engine makes one as each
// application starts, from the player's saved settings, and destroys it
// when the application ends; the services read the settings from the
// running application's context, so nothing an application set reaches the
// next one unless the engine saves it as the player's (after an application
// that did not come from a public address). docs/running.md's state table
// lists every setter named in kSetters.
class ZQXAppContext {
public:
    // The calls that set what a context holds, as pages make them.
    static const char* const kSetters[];
    static const int kSetterCount;

    // A context from saved's settings (the defaults when null) with a
    // script session id of its own, 32 hex digits from the system's
    // cryptographic random source.
    explicit ZQXAppContext(const ZQXAppContext* saved);
    // engine's running application's context, or, on an engine without
    // applications' contexts (or none), own, made on first use.
    static ZQXAppContext& Of(ZQXEngine* engine, std::unique_ptr<ZQXAppContext>& own);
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
    // Whether pages are drawn mirrored (System.setMirror).
    int GetMirror() const { return iMirror; }
    void SetMirror(int mirror) { iMirror = mirror; }
    // The frame period in milliseconds (setUpdateSpeed); 0 the platform's
    // own. The engine hands it to the application as each context starts.
    int GetUpdateSpeed() const { return iUpdateSpeed; }
    void SetUpdateSpeed(int ms) { iUpdateSpeed = ms; }
    // The sound device: whether a page started it (audio.startDevice), the
    // group new sounds join and which groups play (0..kAudioGroups-1; a
    // group outside reads as not playing and is never set). The device
    // follows them as each context starts.
    static constexpr int kAudioGroups = 8;
    int GetAudioStarted() const { return iAudioStarted; }
    void SetAudioStarted(int on) { iAudioStarted = on ? 1 : 0; }
    int GetAudioGroup() const { return iAudioGroup; }
    void SetAudioGroup(int group) { iAudioGroup = group; }
    int IsGroupEnable(int group) const {
        return static_cast<unsigned>(group) < kAudioGroups ? iGroupEnable[group] : 0;
    }
    void SetGroupEnable(int group, int enable) {
        if (static_cast<unsigned>(group) < kAudioGroups) iGroupEnable[group] = enable;
    }
    // The file loader's: the HTTP batch masks (System.setHTTPBatch), each
    // mask to its batch URL (a ZQXString), and the application cache's
    // name (System.setAppCache).
    ZQXHashTable& BatchMasks() { return iBatchMasks; }
    const ZQXString& GetAppCache() const { return sAppCache; }
    void SetAppCache(const ZQXString& name) { sAppCache = name; }

    // The custom fonts (System.loadFont), faces 16 to 20: a name and the
    // font (one reference, a ZQXFont). The name stays the first member: the
    // UI hands the record out as its name.
    static constexpr int kCustomFonts = 5;
    struct CustomFont {
        ZQXString sName;
        ZQXObject* lpFont = nullptr;
    };
    // Slot's record; null outside 0..kCustomFonts-1.
    CustomFont* Font(int slot) {
        return static_cast<unsigned>(slot) < kCustomFonts ? &iFonts[slot] : nullptr;
    }
    // Slot takes name and font (its reference).
    void SetFont(int slot, const ZQXString& name, ZQXObject* font);
    // Every font let go (the UI's teardown: fonts go before the screen).
    void ReleaseFonts();

    // A guest's partition (an application from a public address): the
    // folder its save, cache, temp and fonts folders lie in, and that
    // everything it names resolves into; empty for the player's own.
    bool IsGuest() const { return bGuest; }
    const ZQXString& GetGuestFolder() const { return sGuestFolder; }
    // The folder kind ("save", "cache", "temp", "fonts") of the partition;
    // empty for the player's own.
    ZQXString GuestFolder(const char* kind) const;

    // What the guest's save folder holds, as its writes count against its
    // quota (ZQXAppRights::MayFill): -1 until first counted.
    int64_t GetGuestBytes() const { return iGuestBytes; }
    void SetGuestBytes(int64_t bytes) { iGuestBytes = bytes; }
    // Whether the guest was told its folder is full (once an application).
    bool bToldFull = false;

    // The player's log-in in memory, held here while a guest sets one of
    // its own, and given back to sys as the guest ends (its own wiped).
    void HoldPlayersLogIn(ZQXSystem& sys);
    void GiveBackPlayersLogIn(ZQXSystem& sys);

    // Takes ended's settings as the player's to keep (its session id stays
    // its own).
    void Keep(const ZQXAppContext& ended);
    // An application from a public address is a guest in a partition of its
    // own (folder): none of the player's remote-call settings, batch masks,
    // application cache name or fonts, the defaults instead (its session id
    // and the settings of how it looks and sounds stay).
    void BecomeGuest(const ZQXString& folder);
    // The data channel this context set and kept does not hold is
    // disconnected: the application that set it has ended.
    void Disconnect(const ZQXAppContext* kept);

private:
    ZQXString sRemotePath;
    ZQXString sRemoteProxy;
    ZQXDataChannel* lpRemoteChannel = nullptr;
    ZQXString sScriptSessionId;
    int iMirror = 0;
    int iUpdateSpeed = 0;
    int iAudioStarted = 0;
    int iAudioGroup = 0;
    int iGroupEnable[kAudioGroups] = {1, 1, 1, 1, 1, 1, 1, 1};
    mutable ZQXHashTable iBatchMasks{8}; // read by Keep's walk over it
    ZQXString sAppCache;
    CustomFont iFonts[kCustomFonts];
    bool bGuest = false;
    int64_t iGuestBytes = -1;
    ZQXString sGuestFolder;
    bool bHoldsLogIn = false;
    ZQXString sHeldUser, sHeldPassword, sHeldOwner;
};
