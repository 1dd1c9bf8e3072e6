#include "ZQXAudioCapture.h"

#include <algorithm>

#include "ZQXAudioItem.h"
#include "ZQXDate.h"
#include "ZQXStream.h"
#include "ZQXString.h"

std::unique_ptr<ZQXAudioFileCapture> ZQXAudioFileCapture::Open(const std::string& path, std::string* error) {
    ZQXStream* file = ZQXStream::Create(ZQXString(path.c_str()), 0);
    if (!file) {
        *error = "cannot open " + path;
        return nullptr;
    }
    ZQXWavAudioItem* item = ZQXWavAudioItem::Create();
    const int loaded = item->LoadFmStream(file);
    file->Close();
    if (loaded != 0 || item->iSampleRate <= 0) {
        item->Release();
        *error = path + " is not a WAV file of PCM samples";
        return nullptr;
    }
    return std::unique_ptr<ZQXAudioFileCapture>(new ZQXAudioFileCapture(item));
}

ZQXAudioFileCapture::~ZQXAudioFileCapture() {
    lpItem->Release();
}

int ZQXAudioFileCapture::Start() {
    iStarted = 1;
    iStartMs = ZQXDate::NowTime();
    iRead = 0;
    return 0;
}

void ZQXAudioFileCapture::Stop() {
    iStarted = 0;
}

int ZQXAudioFileCapture::Read(short* out, int max) {
    if (!iStarted || max <= 0) return 0;
    const int64_t elapsed = ZQXDate::NowTime() - iStartMs;
    const int64_t due = std::max<int64_t>(0, elapsed) * kRate / 1000 - iRead;
    const int want = static_cast<int>(std::min<int64_t>(due, max));
    if (want <= 0) return 0; // the clock has not moved on (or went back)
    const int64_t frames = lpItem->iSampleNum, rate = lpItem->iSampleRate, channels = lpItem->iStereo + 1;
    int done = 0;
    // Each sample is the mean of the file's frames that fall in its 1/8000 s
    // (at least the nearest one), both channels of a stereo file mixed.
    for (; done < want && lpItem->lpData; ++done) {
        const int64_t k = iRead + done;
        if (k > frames * kRate / rate) break; // also keeps k * rate in range
        const int64_t from = k * rate / kRate;
        if (from >= frames) break;
        const int64_t to = std::min(frames, std::max(from + 1, (k + 1) * rate / kRate));
        int64_t sum = 0;
        for (int64_t f = from; f < to; ++f)
            for (int64_t c = 0; c < channels; ++c)
                sum += lpItem->lpData[f * channels + c];
        out[done] = static_cast<short>(sum / ((to - from) * channels));
    }
    // The file has ended: the room is quiet.
    std::fill(out + done, out + want, short{0});
    iRead += want;
    return want;
}
