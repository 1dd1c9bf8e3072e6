#include "ZQXGenAudioDevice.h"
#include "ZQXMutex.h"

// Every play attempt takes the counter's value as its id and moves the
// counter on, refused attempts included, so ids are never reused (the
// first play is 0). Ids stay non-negative: -1 means "no play".
int ZQXGenAudioDevice::NextPlayID() {
    const int id = iPlayID;
    iPlayID = (iPlayID + 1) & 0x7FFFFFFF;
    return id;
}

int ZQXGenAudioDevice::ChooseChannel(int priority) const {
    for (int i = 0; i < iChannelNum; ++i)
        if (lpChannels[i]->IsIdel()) return i;
    int best = -1;
    for (int i = 0; i < iChannelNum; ++i)
        if (best < 0 || lpChannels[i]->GetPriority() < lpChannels[best]->GetPriority()) best = i;
    if (best >= 0 && priority > lpChannels[best]->GetPriority()) return best;
    return -1;
}

void ZQXGenAudioDevice::KeepCallbackIfAsked(ZQXAUDIOPLAYINFO& info) {
    if (info.iFlags & ZQXAUDIO_CALLBACK) return;
    DropCallback(info.iCallback);
    info.iCallback = 0;
}

int ZQXGenAudioDevice::PlayItem(ZQXAudioItem* item, int volume) {
    const int id = NextPlayID();
    if (!item) return -1;
    lpMixLock->Enter();
    // A request at priority 0 can only ever get an idle channel.
    const int ch = ChooseChannel(0);
    if (ch >= 0) {
        ZQXAUDIOPLAYINFO info;
        info.iChannel = ch;
        info.iVolume = volume;
        info.iGroup = GetGroup();
        lpChannels[ch]->PlayItem(item, info, id, info.iGroup);
    }
    lpMixLock->Leave();
    return ch;
}

int ZQXGenAudioDevice::PlayItemEx(ZQXAudioItem* item, ZQXAUDIOPLAYINFO* info) {
    const int id = NextPlayID();
    if (!info) return -1;
    KeepCallbackIfAsked(*info);
    int result = -1;
    lpMixLock->Enter();
    int ch = -1;
    if (item && IsGroupEnable(info->iGroup)) {
        if (info->iFlags & ZQXAUDIO_CHANNEL) {
            if (info->iChannel >= 0 && info->iChannel < iChannelNum) ch = info->iChannel;
        } else {
            ch = ChooseChannel(info->iPriority);
            if (ch >= 0) info->iChannel = ch;
        }
    }
    if (ch >= 0) {
        lpChannels[ch]->PlayItem(item, *info, id, info->iGroup);
        result = id;
    }
    lpMixLock->Leave();
    if (result < 0) DropCallback(info->iCallback);
    return result;
}

int ZQXGenAudioDevice::StartItem(ZQXAudioItem* item, ZQXAUDIOPLAYINFO& info, int& playId) {
    playId = NextPlayID();
    KeepCallbackIfAsked(info);
    int ch = -1;
    lpMixLock->Enter();
    // This form does not ask whether the group is enabled: a muted play
    // still runs and ends.
    if (item && static_cast<unsigned>(info.iGroup) <= 7) {
        if (info.iFlags & ZQXAUDIO_CHANNEL) {
            if (info.iChannel >= 0 && info.iChannel < iChannelNum) ch = info.iChannel;
        } else {
            ch = ChooseChannel(info.iPriority);
        }
    }
    if (ch >= 0) {
        info.iChannel = ch;
        lpChannels[ch]->PlayItem(item, info, playId, info.iGroup);
    }
    lpMixLock->Leave();
    if (ch < 0) DropCallback(info.iCallback);
    return ch;
}
