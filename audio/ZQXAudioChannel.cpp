/*
 * Keeps the state of one play: PlayItem takes a reference to the item and copies the settings, Mix
 * advances the position, and DropPlay gives up the item and the callback. Calls that name a play
 * id return -1 unless that play is still current, so an old id cannot touch a newer play.
 */
#include "ZQXGenAudioDevice.h"
#include "ZQXRef.h"

ZQXAudioChannel::~ZQXAudioChannel() {
    ZQXAudioChannel::Free();
}

void ZQXAudioChannel::Free() {
    DropPlay();
    iPaused = 0;
    iPosition = 0;
    iStartMark = 0;
    iLoop = 0;
    iFlags = 0;
}

int ZQXAudioChannel::Reset(ZQXAUDIOFORMAT& fmt) {
    iOutStereo = fmt.iStereo ? 1 : 0;
    return 0;
}

void ZQXAudioChannel::SetPriority(int p) {
    // Priority 0 marks a channel without a play, and this test keeps it there; Mix skips channels
    // at 99 or below.
    if (iPriority < 100 || iPriority > 200) return;
    iPriority = p < 100 ? 100 : p > 200 ? 200 : p;
}

int ZQXAudioChannel::PlayItem(ZQXAudioItem* item, ZQXAUDIOPLAYINFO& info, int playId, int group) {
    // Held first, in case the item is the one being replaced.
    ZQXRef<ZQXAudioItem> hold = zqxProtect(item);
    if (!hold) return -1;
    DropPlay();
    lpItem = hold.Detach();
    iPlayID = playId;
    iGroup = group;
    iPaused = 0;
    iPosition = 0;
    iStartMark = iMixedFrames;
    iPriority = info.iPriority < 100 ? 100 : info.iPriority > 200 ? 200 : info.iPriority;
    iLoop = info.iLoop;
    iVolume = info.iVolume;
    iCallback = info.iCallback;
    iFlags = info.iFlags;
    ZQXAUDIOFORMAT fmt;
    item->GetFormat(fmt);
    // Without the rate flag the item plays at its own sample rate.
    iRate = (info.iFlags & ZQXAUDIO_RATE) ? info.iRate : fmt.iSampleRate;
    iItemRate = fmt.iSampleRate;
    iItemStereo = fmt.iStereo ? 1 : 0;
    return 0;
}

// lpItem is cleared before the release, so nothing reached from Release finds the old item still
// set. If Mix has handed the callback to an end event, iCallback is already 0 here.
void ZQXAudioChannel::DropPlay() {
    ReleaseEnded();
    if (lpItem) {
        ZQXAudioItem* item = lpItem;
        lpItem = nullptr;
        item->Release();
    }
    lpDevice->DropCallback(iCallback);
    iCallback = 0;
    iPlayID = -1;
    iRate = 0;
    iPriority = 0;
}

// EndPlay parks a finished item in lpEndedItem instead of releasing it during the mix; its
// reference is given up here.
void ZQXAudioChannel::ReleaseEnded() {
    if (!lpEndedItem) return;
    ZQXAudioItem* item = lpEndedItem;
    lpEndedItem = nullptr;
    item->Release();
}

int ZQXAudioChannel::Stop() {
    DropPlay();
    return 0;
}

int ZQXAudioChannel::Stop(int playId) {
    if (!lpItem || iPlayID != playId) return -1;
    DropPlay();
    return 0;
}

int ZQXAudioChannel::Pause(int playId) {
    if (!lpItem || iPlayID != playId || iPriority <= 99) return -1;
    iPaused = 1;
    return 0;
}

int ZQXAudioChannel::Resume(int playId) {
    if (!lpItem || iPlayID != playId || iPriority <= 99) return -1;
    iPaused = 0;
    return 0;
}

int ZQXAudioChannel::SetVolume(int playId, int volume) {
    if (!lpItem || iPlayID != playId) return -1;
    // AddInto multiplies by the volume and shifts right by 8, so 256 leaves samples unchanged and
    // 1024 makes them four times as loud.
    iVolume = volume < 1 ? 1 : volume > 1024 ? 1024 : volume;
    return 0;
}

int ZQXAudioChannel::SetRate(int playId, int rate) {
    if (!lpItem || iPlayID != playId) return -1;
    // The position counts frames of the rate the item is read at: the play
    // goes on from the stored frame it had reached, not from the position
    // read at the new rate (which jumped back or skipped ahead).
    const int64_t frame = lpItem->FrameAt(iPosition, ReadRate());
    // ReadRate depends on iRate, so the frame is taken before this line and the position after it.
    // For a 22050 Hz item on a 44100 Hz device, a rate of 22050 is read at 11025.
    iRate = rate < 0 ? 0 : rate;
    iPosition = lpItem->PositionOf(frame, ReadRate());
    return 0;
}
