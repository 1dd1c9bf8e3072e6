/*
 * Renders one block of output: the channels are mixed into a 32-bit buffer, which is then clamped
 * to 16-bit samples. Callbacks of ended plays are queued through AddEvent for Update to run.
 */
#include "ZQXGenAudioDevice.h"
#include "ZQXMutex.h"

void ZQXGenAudioDevice::RenderBlock(short* out) {
    lpMixLock->Enter();
    const int frames = iFormat.iSamples > 0 ? iFormat.iSamples : 0;
    const int samples = iBufferBytes / 2;
    // End events are posted only once the mix lock is released.
    ZQXTArray<int> ended;
    if (iPaused || !lpMixBuf) {
        // Silence; the channels keep their places.
        ZQXMem::Zero(out, samples * 2);
    } else {
        ZQXMem::Zero(lpMixBuf, samples * 4);
        for (int i = 0; i < iChannelNum; ++i) {
            int callback = 0;
            if (lpChannels[i]->Mix(lpMixBuf, frames, &callback)) ended.AddItem(callback);
        }
        for (int i = 0; i < samples; ++i) {
            // Sums can pass the 16-bit range: 20000 + 20000 = 40000 is written as 32767 instead of
            // wrapping.
            const int32_t s = lpMixBuf[i];
            out[i] = static_cast<short>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
        }
    }
    lpMixLock->Leave();

    for (int i = 0; i < ended.Num(); ++i)
        AddEvent(ended[i], 1);
}
