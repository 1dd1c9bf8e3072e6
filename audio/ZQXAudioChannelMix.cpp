#include "ZQXGenAudioDevice.h"

#include <cstdint>

namespace {

// Volumes are taken as given by PlayItem (not clamped), so products are
// formed in 64 bits and sums stop at the accumulator's range instead of
// wrapping.
inline void Accumulate(int32_t& acc, int64_t value) {
    const int64_t sum = acc + value;
    acc = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

} // namespace

void ZQXAudioChannel::AddInto(int32_t* out, const short* s, int frames) const {
    const int64_t v = iVolume;
    if (iItemStereo == iOutStereo) {
        const int n = frames * (iOutStereo + 1);
        for (int i = 0; i < n; ++i)
            Accumulate(out[i], (s[i] * v) >> 8);
    } else if (iOutStereo) { // mono item: the same sample left and right
        for (int i = 0; i < frames; ++i) {
            const int64_t x = (s[i] * v) >> 8;
            Accumulate(out[2 * i], x);
            Accumulate(out[2 * i + 1], x);
        }
    } else { // stereo item into a mono output: the mean of both sides
        for (int i = 0; i < frames; ++i)
            Accumulate(out[i], ((int64_t{s[2 * i]} + s[2 * i + 1]) * v) >> 9);
    }
}

// The item hands out frames as though its output ran at the item's own
// rate; the device's output runs at the device's. So the item is asked at
// the rate that moves through it by (play rate / device rate) frames per
// output frame. A play at the device's rate of an item of that rate is the
// item's own frames, untouched.
int ZQXAudioChannel::ReadRate() const {
    const int out = lpDevice->iFormat.iSampleRate;
    if (out <= 0 || iItemRate <= 0 || out == iItemRate) return iRate;
    const int64_t rate = int64_t{iRate} * iItemRate / out;
    return rate > INT32_MAX ? INT32_MAX : static_cast<int>(rate);
}

int ZQXAudioChannel::Mix(int32_t* out, int frames, int* endCallback) {
    if (iPaused) return 0;
    iMixedFrames = static_cast<int>(static_cast<uint32_t>(iMixedFrames) + static_cast<uint32_t>(frames));
    // A muted play goes on exactly as if heard, so it ends (and reports)
    // when it would have.
    const bool muted = !lpDevice->IsGroupEnable(iGroup);
    if (iPriority <= 99) return 0;

    const int readRate = ReadRate();
    int wanted = frames;
    while (lpItem) {
        void* samples = nullptr;
        const int n = lpItem->GetSample(iPosition, wanted, &samples, readRate);
        if (n > 0) {
            if (!muted) AddInto(out, static_cast<const short*>(samples), n);
            out += n * (iOutStereo + 1);
        }
        iPosition += n;
        if (n >= wanted) return 0;
        wanted -= n;

        // Nothing even at the start (an item without samples): restarting
        // would spin here for ever, so the play ends.
        const bool empty = n == 0 && iPosition == 0;
        bool again = false;
        if (!empty && (iFlags & ZQXAUDIO_LOOP)) {
            if (!(iFlags & ZQXAUDIO_LOOPCOUNT)) {
                again = true;
            } else if (iLoop > 1) {
                --iLoop;
                again = true;
            }
        }
        if (!again) {
            EndPlay();
            if (!(iFlags & ZQXAUDIO_CALLBACK)) return 0;
            *endCallback = iCallback;
            iCallback = 0; // the event owns the handle now
            return 1;
        }
        iStartMark = iMixedFrames;
        iPosition = 0;
    }
    return 0;
}

void ZQXAudioChannel::EndPlay() {
    lpEndedItem = lpItem;
    lpItem = nullptr;
    iPlayID = -1;
    iRate = 0;
    iPriority = 0;
}
