/*
 * Keeps the settings of one application: its remote path, proxy and channel, audio state, batch
 * masks, cache and custom fonts. Keep carries them over from an ended context, and BecomeGuest
 * drops part of them. The channel and the fonts are reference counted, so changes to them go
 * through SetRemoteChannel, SetFont and ReleaseFonts. The player's log-in can be parked here and
 * put back later.
 */
#include "ZQXAppContext.h"

#include <openssl/rand.h>

#include "ZQXDataChannel.h"
#include "ZQXEngine.h"
#include "ZQXSystem.h"

const char* const ZQXAppContext::kSetters[] = {
    "DWREngine.setPath", "DWREngine.setProxy",   "DWREngine.setDataChannel", "DWREngine.scriptSessionId",
    "System.setMirror",  "setUpdateSpeed",       "audio.startDevice",        "audio.stopDevice",
    "audio.setGroup",    "audio.setGroupEnable", "System.setHTTPBatch",      "System.setAppCache",
    "System.loadFont"};
// Taken from the table itself, so a name added there is counted without another edit.
const int ZQXAppContext::kSetterCount = static_cast<int>(sizeof kSetters / sizeof kSetters[0]);

namespace {

const unsigned short* const kDefaultRemotePath = ZQX_T("/dwr");

// 16 random bytes as 32 upper-case hex digits; a page seeing one session id
// learns nothing of another application's.
ZQXString NewSessionId() {
    unsigned char bytes[16] = {};
    // Without random bytes the id stays empty rather than being built from the zeroed array.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return ZQXString();
    static const char kHex[] = "0123456789ABCDEF";
    char text[33];
    for (int i = 0; i < 16; ++i) {
        // The high half comes first: 0xA7 gives "A7".
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 15];
    }
    text[32] = 0;
    return ZQXString(text);
}

} // namespace

ZQXAppContext::ZQXAppContext(const ZQXAppContext* saved)
    : sRemotePath(kDefaultRemotePath), sScriptSessionId(NewSessionId()) {
    // Keep does not copy the session id, so the new context has its own even when it takes over
    // the settings.
    if (saved) Keep(*saved);
}

// The engine's context has priority; own is built on first need and then reused, so settings made
// without an engine persist between calls.
ZQXAppContext& ZQXAppContext::Of(ZQXEngine* engine, std::unique_ptr<ZQXAppContext>& own) {
    if (ZQXAppContext* context = engine ? engine->GetAppContext() : nullptr) return *context;
    if (!own) own = std::make_unique<ZQXAppContext>(nullptr);
    return *own;
}

ZQXAppContext::~ZQXAppContext() {
    SetRemoteChannel(nullptr);
    ReleaseFonts();
    ZQXSystem::WipeText(sHeldPassword);
}

// Takes over one reference to font from the caller, and releases it at once when the slot does not
// exist.
void ZQXAppContext::SetFont(int slot, const ZQXString& name, ZQXObject* font) {
    CustomFont* f = Font(slot);
    if (!f) {
        if (font) font->Release();
        return;
    }
    if (f->lpFont) f->lpFont->Release();
    f->sName = name;
    f->lpFont = font;
}

void ZQXAppContext::ReleaseFonts() {
    for (CustomFont& f : iFonts) {
        if (f.lpFont) f.lpFont->Release();
        f.lpFont = nullptr;
        f.sName.Empty();
    }
}

ZQXString ZQXAppContext::GuestFolder(const char* kind) const {
    return sGuestFolder.Len() > 0 ? sGuestFolder * ZQXString(kind) : ZQXString();
}

void ZQXAppContext::HoldPlayersLogIn(ZQXSystem& sys) {
    // A second call would replace the held log-in with the emptied one.
    if (bHoldsLogIn) return;
    bHoldsLogIn = true;
    sHeldUser = sys.GetUserId();
    sHeldPassword = sys.GetPassword();
    sHeldOwner = sys.GetLoginOwner();
    sys.GetUserId().Empty();
    // Emptied only after the copies above are made. The log-in owner is copied but left in place.
    ZQXSystem::WipeText(sys.GetPassword());
}

void ZQXAppContext::GiveBackPlayersLogIn(ZQXSystem& sys) {
    if (!bHoldsLogIn) return;
    bHoldsLogIn = false;
    sys.GetUserId() = sHeldUser;
    // Whatever password was set in the meantime is wiped before the held one replaces it.
    ZQXSystem::WipeText(sys.GetPassword());
    sys.GetPassword() = sHeldPassword;
    sys.GetLoginOwner() = sHeldOwner;
    sHeldUser.Empty();
    ZQXSystem::WipeText(sHeldPassword);
    sHeldOwner.Empty();
}

void ZQXAppContext::SetRemoteChannel(ZQXDataChannel* channel) {
    // Counted up before the release below: if the same channel is set again, its count does not
    // drop to zero in between.
    if (channel) ++channel->iRefCount;
    if (lpRemoteChannel) lpRemoteChannel->Release();
    lpRemoteChannel = channel;
}

void ZQXAppContext::Keep(const ZQXAppContext& ended) {
    sRemotePath = ended.sRemotePath;
    sRemoteProxy = ended.sRemoteProxy;
    SetRemoteChannel(ended.lpRemoteChannel);
    iMirror = ended.iMirror;
    iUpdateSpeed = ended.iUpdateSpeed;
    iAudioStarted = ended.iAudioStarted;
    iAudioGroup = ended.iAudioGroup;
    for (int g = 0; g < kAudioGroups; ++g)
        iGroupEnable[g] = ended.iGroupEnable[g];
    // Clearing its own table would lose the masks before they could be copied.
    if (&ended.iBatchMasks != &iBatchMasks) {
        iBatchMasks.Clear();
        // StartEnum answers null while another walk over the table is open.
        if (ZQXHashEnum* e = ended.iBatchMasks.StartEnum()) {
            for (; e->Key(); e->Next())
                iBatchMasks.Set(e->Key(), e->Object());
            e->Close();
        }
    }
    sAppCache = ended.sAppCache;
    if (&ended != this)
        for (int i = 0; i < kCustomFonts; ++i) {
            // SetFont takes over a reference, so one is added for it and the ended context keeps
            // its own.
            if (ended.iFonts[i].lpFont) ++ended.iFonts[i].lpFont->iRefCount;
            SetFont(i, ended.iFonts[i].sName, ended.iFonts[i].lpFont);
        }
}

// The mirror, update speed, audio state and session id stay as they are.
void ZQXAppContext::BecomeGuest(const ZQXString& folder) {
    sRemotePath = kDefaultRemotePath;
    sRemoteProxy.Empty();
    SetRemoteChannel(nullptr);
    iBatchMasks.Clear();
    sAppCache.Empty();
    ReleaseFonts();
    bGuest = true;
    sGuestFolder = folder;
}

void ZQXAppContext::Disconnect(const ZQXAppContext* kept) {
    // A channel shared with the kept context is left open. The reference held here is not given
    // up; SetRemoteChannel does that.
    if (lpRemoteChannel && (!kept || kept->lpRemoteChannel != lpRemoteChannel)) lpRemoteChannel->Close();
}
