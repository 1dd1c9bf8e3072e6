// Untrusted bytes as a WAV file: the reader may refuse them, but never reads
// or allocates beyond what they hold, and whatever it keeps is safe to play
// at any rate.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "ZQXAudioItem.h"
#include "ZQXStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQXDataBuf buf;
    buf.PackData(data, static_cast<int>(size));
    ZQXMemStream* m = ZQXMemStream::Create(buf, 0);
    ZQXWavAudioItem* item = ZQXWavAudioItem::Create();
    item->LoadFmStream(m);
    m->Close();

    const int frames = item->iSampleNum;
    if (static_cast<int64_t>(frames) * 2 * (item->iStereo + 1) > item->iDataSize) std::abort();
    if (item->iDataSize > static_cast<int64_t>(size) * 2) std::abort(); // 8-bit widening at most doubles
    for (int rate : {item->iSampleRate, 8000, 44100, 3}) {
        void* samples = nullptr;
        int64_t sum = 0;
        for (int pos = 0, calls = 0; calls < 4096; ++calls) {
            const int n = item->GetSample(pos, 200, &samples, rate);
            if (n <= 0 || n > 200) break;
            const short* s = static_cast<const short*>(samples);
            for (int i = 0; i < n * (item->iStereo + 1); ++i)
                sum += s[i];
            pos += n;
        }
        if (sum == 0x7FFFFFFFFFFFLL) std::abort(); // keeps the reads from being optimised away
    }
    item->Release();
    return 0;
}
