#include "ZQXAudioItem.h"

#include <cstdint>

ZQXAudioItem::~ZQXAudioItem() {
    ZQXAudioItem::Free();
}

void ZQXAudioItem::Free() {
    ZQXMem::Free(lpData);
    ZQXMem::Free(lpWork);
    lpData = nullptr;
    lpWork = nullptr;
    iSampleNum = 0;
    iDataSize = 0;
    iWorkMax = 0;
}

int ZQXAudioItem::GetFormat(ZQXAUDIOFORMAT& fmt) {
    fmt.iFormat = 0;
    fmt.iStereo = iStereo;
    fmt.iSampleRate = iSampleRate;
    fmt.iSamples = iSampleNum;
    fmt.iChannels = 1;
    return 0;
}

int ZQXAudioItem::GetSample(int pos, int count, void** samples, int rate) {
    if (rate != iSampleRate) return GetResampled(pos, count, samples, rate);
    if (!lpData || iSampleNum <= 0 || pos < 0 || pos >= iSampleNum || count <= 0) return 0;
    *samples = lpData + static_cast<int64_t>(pos) * (iStereo + 1);
    return count <= iSampleNum - pos ? count : iSampleNum - pos;
}

int64_t ZQXAudioItem::StepAt(int rate) const {
    const int64_t step = iSampleRate > 0 && rate > 0 ? (static_cast<int64_t>(rate) * 256) / iSampleRate : 1;
    return step < 1 ? 1 : step;
}

int64_t ZQXAudioItem::FrameAt(int pos, int rate) const {
    if (rate == iSampleRate || pos <= 0) return pos < 0 ? 0 : pos;
    return (static_cast<int64_t>(pos) * StepAt(rate) + 128) >> 8;
}

int ZQXAudioItem::PositionOf(int64_t frame, int rate) const {
    if (frame <= 0) return 0;
    const int64_t pos = rate == iSampleRate ? frame : (frame * 256 - 128 + StepAt(rate) - 1) / StepAt(rate);
    return pos > INT32_MAX ? INT32_MAX : static_cast<int>(pos);
}

// Nearest-sample resampling. Output frame k of the play reads the stored
// frame at (k * step + 128) >> 8, so a call at pos continues exactly where
// the previous one stopped, and the play ends when that frame passes the
// item's end (loops and end events then happen as at the item's own rate).
int ZQXAudioItem::GetResampled(int pos, int count, void** samples, int rate) {
    // Rate 0 plays nothing (the play ends); a rate too slow to move the
    // index still moves it, so every play reaches its end.
    if (!lpData || iSampleNum <= 0 || pos < 0 || count <= 0 || iSampleRate <= 0 || rate <= 0) return 0;
    const int64_t step = StepAt(rate);
    const int channels = iStereo + 1;

    // Frames left before the read index passes the end.
    const int64_t firstPast = (static_cast<int64_t>(iSampleNum) * 256 - 128 + step - 1) / step;
    if (pos >= firstPast) return 0;
    int64_t n = count;
    if (n > firstPast - pos) n = firstPast - pos;

    const int64_t need = n * channels;
    if (need > iWorkMax) {
        if (need > INT32_MAX / 2) return 0;
        void* grown = ZQXMem::Realloc(lpWork, static_cast<int>(need * 2));
        if (!grown) return 0;
        lpWork = static_cast<short*>(grown);
        iWorkMax = static_cast<int>(need);
    }

    int64_t index = static_cast<int64_t>(pos) * step + 128;
    short* out = lpWork;
    for (int64_t k = 0; k < n; ++k, index += step) {
        const short* frame = lpData + (index >> 8) * channels;
        for (int c = 0; c < channels; ++c)
            *out++ = frame[c];
    }
    *samples = lpWork;
    return static_cast<int>(n);
}
