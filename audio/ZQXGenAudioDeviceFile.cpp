/*
 * Plays sounds that must first be loaded by URL. StartFile picks a channel, asks the library for
 * the file and queues a ResRequest in iPending; the library later calls OnResLoad, which starts
 * the plays waiting on that stub, or OnResError, which drops them. An entry holds a lock and a
 * reference on its stub plus the play's callback handle, and DropPending gives them back.
 */
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenAudioDevice.h"
#include "ZQXMutex.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXScriptPlace.h"

// Returns the channel, or -1 when refused; playId is set either way. A refused play's callback
// handle is dropped here, so the caller must not drop it again.
int ZQXGenAudioDevice::StartFile(const ZQXString& url, ZQXAUDIOPLAYINFO& info, int& playId,
                                 ZQXResStub** stub) {
    playId = NextPlayID();
    KeepCallbackIfAsked(info);
    if (!HasRoomToWait(url)) {
        DropCallback(info.iCallback);
        return -1;
    }
    ZQXResLib* lib = lpEngine ? lpEngine->GetResLib() : nullptr;
    int ch = -1;
    lpMixLock->Enter();
    if (lib && IsGroupEnable(info.iGroup)) {
        // A named channel is taken whatever its priority; otherwise ChooseChannel wants an idle
        // one or one of lower priority.
        if (info.iFlags & ZQXAUDIO_CHANNEL) {
            if (info.iChannel >= 0 && info.iChannel < iChannelNum) ch = info.iChannel;
        } else {
            ch = ChooseChannel(info.iPriority);
        }
    }
    // A busy channel takes the waiting play's priority while the file loads
    // (an idle one stays idle and may be chosen again meanwhile).
    if (ch >= 0) lpChannels[ch]->SetPriority(info.iPriority);
    lpMixLock->Leave();

    ZQXResStub* s = ch >= 0 ? lib->LoadRes(url, this, 0, 0, 0, 0) : nullptr;
    if (!s) {
        DropCallback(info.iCallback);
        return -1;
    }
    lib->LockRes(s);
    info.iChannel = ch;
    ResRequest request;
    request.lpStub = zqxProtect(s).Detach(); // given back by DropPending
    request.iInfo = info;
    request.iPlayID = playId;
    request.iStartPaused = 0;
    iPending.AddItem(request);
    if (stub) *stub = s;
    return ch;
}

int ZQXGenAudioDevice::HasRoomToWait(const ZQXString& url) {
    if (iPending.Num() < kMaxPendingPlays) {
        // Finding room re-arms the message for the next time the queue fills.
        iRefusalLogged = 0;
        return 1;
    }
    // Once while the plays are piled up, not once a play.
    if (!iRefusalLogged) {
        iRefusalLogged = 1;
        ZQX_DPF(10, "audio: %S refused: %d plays already wait for their sounds to load, the bound; further plays "
                    "are refused without a line until some have loaded%s",
                url, int(kMaxPendingPlays), ZQXScriptPlace::Suffix().c_str());
    }
    return 0;
}

int ZQXGenAudioDevice::FindPending(int playId) const {
    for (int i = 0; i < iPending.Num(); ++i)
        if (iPending[i].iPlayID == playId) return i;
    return -1;
}

void ZQXGenAudioDevice::DropPending(int index, int cancel) {
    // This is a copy, since Remove takes the entry away before its stub and handle are given back.
    ResRequest request = iPending[index];
    iPending.Remove(index, 1);
    if (cancel) request.lpStub->Cancel(this, 0);
    if (ZQXResLib* lib = lpEngine ? lpEngine->GetResLib() : nullptr) lib->UnlockRes(request.lpStub);
    request.lpStub->Release();
    DropCallback(request.iInfo.iCallback);
}

int ZQXGenAudioDevice::OnResLoad(ZQXResStub* stub, unsigned long) {
    // Whatever the library decoded, only a sound item can be played.
    auto* item = stub && stub->lpRes ? dynamic_cast<ZQXAudioItem*>(stub->lpRes) : nullptr;
    bool told = false;
    // The index moves on only past entries of other stubs, as a drop shifts the next entry into
    // its place: two plays of one file at 0 and 1 are both handled at i = 0.
    for (int i = 0; i < iPending.Num();) {
        ResRequest& request = iPending[i];
        if (request.lpStub != stub) {
            ++i;
            continue;
        }
        const int ch = request.iInfo.iChannel;
        // Once a load: the plays that waited for it are all refused alike.
        if (!item && !told) {
            told = true;
            ZQX_DPF(10, "audio: %S is not a sound (a WAV file): not played", stub->sName);
        }
        if (item && ch >= 0 && ch < iChannelNum) {
            lpMixLock->Enter();
            lpChannels[ch]->PlayItem(item, request.iInfo, request.iPlayID, request.iInfo.iGroup);
            if (request.iStartPaused == 1) lpChannels[ch]->Pause(request.iPlayID);
            lpMixLock->Leave();
            // The reference points into the array, so DropPending's copy sees 0 and leaves the
            // handle alone.
            request.iInfo.iCallback = 0; // the channel has it now
        }
        DropPending(i, 0);
    }
    return 0;
}

int ZQXGenAudioDevice::OnResError(ZQXResStub* stub, unsigned long) {
    for (int i = 0; i < iPending.Num();) {
        if (iPending[i].lpStub == stub)
            DropPending(i, 0);
        else
            ++i;
    }
    return 0;
}
