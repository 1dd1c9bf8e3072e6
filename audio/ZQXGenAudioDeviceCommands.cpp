/*
 * Pauses, resumes, stops and adjusts one play, named by its channel and play id. For a play still
 * loading, the change is made to its iPending entry, which OnResLoad later hands to the channel;
 * for a running one the call goes to the channel under the mix lock and the channel's result is
 * returned. A channel outside the range gives -1.
 */
#include "ZQXGenAudioDevice.h"
#include "ZQXMutex.h"

// Per-play commands look for a play still waiting for its file first (by
// play id alone), then ask the channel.

int ZQXGenAudioDevice::Pause(int channel, int playId) {
    const int i = FindPending(playId);
    if (i >= 0) {
        // OnResLoad reads this and pauses the play in the same lock hold that starts it, so none
        // of it is heard.
        iPending[i].iStartPaused = 1;
        return 0;
    }
    if (channel < 0 || channel >= iChannelNum) return -1;
    lpMixLock->Enter();
    const int r = lpChannels[channel]->Pause(playId);
    lpMixLock->Leave();
    return r;
}

int ZQXGenAudioDevice::Resume(int channel, int playId) {
    const int i = FindPending(playId);
    if (i >= 0) {
        iPending[i].iStartPaused = 0;
        return 0;
    }
    if (channel < 0 || channel >= iChannelNum) return -1;
    lpMixLock->Enter();
    const int r = lpChannels[channel]->Resume(playId);
    lpMixLock->Leave();
    return r;
}

int ZQXGenAudioDevice::Stop(int channel, int playId) {
    const int i = FindPending(playId);
    if (i >= 0) {
        // Cancel 1 withdraws this play from the load and drops its callback uncalled, so no end
        // event follows.
        DropPending(i, 1);
        return 0;
    }
    if (channel < 0 || channel >= iChannelNum) return -1;
    lpMixLock->Enter();
    const int r = lpChannels[channel]->Stop(playId);
    lpMixLock->Leave();
    return r;
}

int ZQXGenAudioDevice::SetVolume(int channel, int playId, int volume) {
    const int i = FindPending(playId);
    if (i >= 0) {
        iPending[i].iInfo.iFlags |= ZQXAUDIO_VOLUME;
        iPending[i].iInfo.iVolume = volume; // as given; only later changes are clamped
        return 0;
    }
    if (channel < 0 || channel >= iChannelNum) return -1;
    lpMixLock->Enter();
    const int r = lpChannels[channel]->SetVolume(playId, volume);
    lpMixLock->Leave();
    return r;
}

int ZQXGenAudioDevice::SetRate(int channel, int playId, int rate) {
    const int i = FindPending(playId);
    if (i >= 0) {
        iPending[i].iInfo.iFlags |= ZQXAUDIO_RATE;
        iPending[i].iInfo.iRate = rate;
        return 0;
    }
    if (channel < 0 || channel >= iChannelNum) return -1;
    lpMixLock->Enter();
    const int r = lpChannels[channel]->SetRate(playId, rate);
    lpMixLock->Leave();
    return r;
}
