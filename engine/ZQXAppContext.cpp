#include "ZQXAppContext.h"

#include <openssl/rand.h>

#include "ZQXDataChannel.h"
#include "ZQXEngine.h"

const char* const ZQXAppContext::kSetters[] = {
    "DWREngine.setPath", "DWREngine.setProxy",   "DWREngine.setDataChannel", "DWREngine.scriptSessionId",
    "System.setMirror",  "setUpdateSpeed",       "audio.startDevice",        "audio.stopDevice",
    "audio.setGroup",    "audio.setGroupEnable", "System.setHTTPBatch",      "System.setAppCache"};
const int ZQXAppContext::kSetterCount = static_cast<int>(sizeof kSetters / sizeof kSetters[0]);

namespace {

const unsigned short* const kDefaultRemotePath = ZQX_T("/dwr");

// 16 random bytes as 32 upper-case hex digits; a page seeing one session id
// learns nothing of another application's.
ZQXString NewSessionId() {
    unsigned char bytes[16] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1) return ZQXString();
    static const char kHex[] = "0123456789ABCDEF";
    char text[33];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 15];
    }
    text[32] = 0;
    return ZQXString(text);
}

} // namespace

ZQXAppContext::ZQXAppContext(const ZQXAppContext* saved)
    : sRemotePath(kDefaultRemotePath), sScriptSessionId(NewSessionId()) {
    if (saved) Keep(*saved);
}

ZQXAppContext& ZQXAppContext::Of(ZQXEngine* engine, std::unique_ptr<ZQXAppContext>& own) {
    if (ZQXAppContext* context = engine ? engine->GetAppContext() : nullptr) return *context;
    if (!own) own = std::make_unique<ZQXAppContext>(nullptr);
    return *own;
}

ZQXAppContext::~ZQXAppContext() {
    SetRemoteChannel(nullptr);
}

void ZQXAppContext::SetRemoteChannel(ZQXDataChannel* channel) {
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
}

void ZQXAppContext::KeepNothing() {
    sRemotePath = kDefaultRemotePath;
    sRemoteProxy.Empty();
    SetRemoteChannel(nullptr);
}

void ZQXAppContext::Disconnect(const ZQXAppContext* kept) {
    if (lpRemoteChannel && (!kept || kept->lpRemoteChannel != lpRemoteChannel)) lpRemoteChannel->Close();
}
