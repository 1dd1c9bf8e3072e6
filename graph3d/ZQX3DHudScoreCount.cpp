/*
 * Moves a shown number toward a score, one Step per update, with a looping sound while it runs and
 * another when it arrives. iChannel is the shared state: zero or more means the loop is playing,
 * and it must be stopped through StopLoop before its sound is released. Both sounds are requested
 * in ApplyFrom on behalf of the listener, and Step passes over one that has not loaded yet.
 */
#include "ZQX3DHudScoreCount.h"

#include "ZQXAudioItem.h"
#include "ZQXEngine.h"
#include "ZQXGenAudioDevice.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"

namespace {

ZQXGenAudioDevice* Device(ZQXEngine* engine) {
    // Null for an engine whose audio device is of another kind; callers then stay silent.
    return engine ? dynamic_cast<ZQXGenAudioDevice*>(engine->GetAudioDevice()) : nullptr;
}

ZQXResLib* ResLib(ZQXEngine* engine) {
    return engine ? engine->GetResLib() : nullptr;
}

ZQXAudioItem* Sound(ZQXResStub* stub) {
    if (!stub || stub->iState != ZQXResStub::STATE_LOADED || stub->iResType != ZQXResStub::KIND_SOUND || !stub->lpRes)
        return nullptr;
    return dynamic_cast<ZQXAudioItem*>(stub->lpRes);
}

// The sound named under key, when the key holds text: the old request goes,
// the new one is made, locked and referenced.
void LoadSound(JSContext* cx, JS::HandleObject obj, const char* key, ZQXEngine* engine, ZQXResListener* listener,
               ZQXResStub*& held) {
    ZQXString name;
    // A description without the key keeps the sound already held.
    if (zqxGetStringProperty(cx, obj, ZQXString(key), name) != 0) return;
    ZQXResLib* lib = ResLib(engine);
    zqxDropResRequest(held, listener, lib);
    if (ZQXResStub* stub = lib ? lib->LoadRes(name, listener, 4, 0, 0, 0) : nullptr) {
        lib->LockRes(stub);
        zqxRefAssign(held, stub);
    }
}

} // namespace

void ZQX3DHudScoreCount::Step(ZQXEngine* engine) {
    if (iScore < 0) iScore = 0;
    if (iShown != iScore) {
        // Taken in 64 bits, since the difference of two ints may not fit in one.
        const int64_t diff = int64_t(iScore) - iShown;
        // The grow factor is in 256ths of the remaining distance: with 100 to go and a grow of 64
        // the step is 25, then 18 of the remaining 75.
        int64_t step = (diff * iGrow) >> 8;
        // At least one unit toward the target, and never past it: a grow
        // outside 0..256 would otherwise swing or run away for ever.
        if (step == 0 || (step > 0) != (diff > 0)) step = diff > 0 ? 1 : -1;
        // Stops exactly on the score, which the equality test below relies on.
        if (step > 0 ? step > diff : step < diff) step = diff;
        iShown = int(iShown + step);
        // Asked on each counting step until a play succeeds, so a sound that loads late still
        // joins in.
        if (iChannel < 0 && iAudio) {
            ZQXGenAudioDevice* device = Device(engine);
            if (ZQXAudioItem* loop = device ? Sound(lpLoopSound) : nullptr) {
                ZQXAUDIOPLAYINFO info;
                info.iFlags = ZQXAUDIO_LOOP;
                info.iPriority = 255;
                info.iVolume = 256;
                info.iGroup = iAudioGroup;
                const int id = device->PlayItemEx(loop, &info);
                // A refused play is not playing: the next frame asks again.
                iPlayID = id;
                iChannel = id < 0 ? -1 : info.iChannel;
            }
        }
    }
    // The end sound needs a loop that was playing; a count that never started one finishes
    // silently. A count done in a single step can start and stop its loop within this call.
    if (iShown == iScore && iChannel >= 0) {
        StopLoop(engine);
        ZQXGenAudioDevice* device = Device(engine);
        ZQXAudioItem* end = Sound(lpEndSound);
        if (iAudio && device && end) device->PlayItem(end, 256);
    }
}

void ZQX3DHudScoreCount::StopLoop(ZQXEngine* engine) {
    if (iChannel < 0) return;
    // The play id goes along with the channel to name the exact play to stop.
    if (ZQXGenAudioDevice* device = Device(engine)) device->Stop(iChannel, iPlayID);
    iChannel = iPlayID = -1;
}

void ZQX3DHudScoreCount::ApplyFrom(JSContext* cx, JS::HandleObject obj, ZQXEngine* engine,
                                   ZQXResListener* listener) {
    // A score in the description is shown at once; counting begins with later changes.
    if (zqxGetInt32Property(cx, obj, ZQXString("score"), iScore) == 0) iShown = iScore;
    zqxGetInt32Property(cx, obj, ZQXString("digit"), iDigit);
    zqxGetInt32Property(cx, obj, ZQXString("grow"), iGrow);
    zqxGetInt32Property(cx, obj, ZQXString("fake_zero"), iFakeZero);
    zqxGetInt32Property(cx, obj, ZQXString("audio"), iAudio);
    zqxGetInt32Property(cx, obj, ZQXString("audio_group"), iAudioGroup);
    LoadSound(cx, obj, "audio_loop", engine, listener, lpLoopSound);
    LoadSound(cx, obj, "audio_end", engine, listener, lpEndSound);
}

void ZQX3DHudScoreCount::Drop(ZQXEngine* engine, ZQXResListener* listener) {
    // The loop stops while its sound is still held.
    StopLoop(engine);
    zqxDropResRequest(lpLoopSound, listener, ResLib(engine));
    zqxDropResRequest(lpEndSound, listener, ResLib(engine));
}

void ZQX3DHudScoreCount::OnResError(ZQXResStub* stub, ZQXEngine* engine, ZQXResListener* listener) {
    if (!stub) return;
    // Two separate tests, in case both fields hold the same stub.
    if (stub == lpLoopSound) zqxDropResRequest(lpLoopSound, listener, ResLib(engine));
    if (stub == lpEndSound) zqxDropResRequest(lpEndSound, listener, ResLib(engine));
}
