/*
 * Records from SDL's default capture device into a queue. SDL calls Fill on its own thread while
 * Read drains the queue from the caller's, so both hold iLock around iQueue.
 */
#include "ZQXAudioCapture.h"

#include <algorithm>

#include "ZQXDebug.h"

ZQXAudioSDLCapture::~ZQXAudioSDLCapture() {
    Stop();
}

int ZQXAudioSDLCapture::Start() {
    if (iDevice) return 0;
    if (!iSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ZQX_DPF(10, "audio: no sound capture (%s)", SDL_GetError());
            return -1;
        }
        // Remembers that one SDL_QuitSubSystem is owed. It stays set when opening the device
        // fails, so another Start does not initialise twice and Stop still pays it back.
        iSubsystem = 1;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // At 8000 samples a second, 160 make a callback about every 20 ms.
    want.samples = 160;
    want.callback = &ZQXAudioSDLCapture::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts whatever the card records to 8000 Hz mono.
    iDevice = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (!iDevice) {
        ZQX_DPF(10, "audio: no sound capture device (%s)", SDL_GetError());
        return -1;
    }
    // SDL opens devices paused; no samples arrive before this call.
    SDL_PauseAudioDevice(iDevice, 0);
    return 0;
}

void ZQXAudioSDLCapture::Stop() {
    // The device is closed before iLock is taken, as Fill may be waiting for that lock and the
    // close waits for Fill.
    if (iDevice) SDL_CloseAudioDevice(iDevice); // waits for the callback to end
    iDevice = 0;
    if (iSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    iSubsystem = 0;
    std::lock_guard<std::mutex> hold(iLock);
    if (iDropped) ZQX_DPF(10, "audio: %zu captured samples were lost (nobody read them)", iDropped);
    iDropped = 0;
}

void SDLCALL ZQXAudioSDLCapture::Fill(void* self, Uint8* stream, int len) {
    auto* capture = static_cast<ZQXAudioSDLCapture*>(self);
    const short* samples = reinterpret_cast<const short*>(stream);
    // len is in bytes, two to a sample: 320 bytes are 160 samples.
    const size_t n = static_cast<size_t>(std::max(0, len)) / 2;
    std::lock_guard<std::mutex> hold(capture->iLock);
    const size_t room = kMostQueued - std::min(kMostQueued, capture->iQueue.size());
    const size_t take = std::min(room, n);
    capture->iQueue.insert(capture->iQueue.end(), samples, samples + take);
    capture->iDropped += n - take;
}

// Takes the oldest samples first and does not wait for more: an empty queue gives 0, and a
// negative max counts as 0.
int ZQXAudioSDLCapture::Read(short* out, int max) {
    std::lock_guard<std::mutex> hold(iLock);
    const size_t n = std::min(iQueue.size(), static_cast<size_t>(std::max(0, max)));
    std::copy(iQueue.begin(), iQueue.begin() + static_cast<std::ptrdiff_t>(n), out);
    iQueue.erase(iQueue.begin(), iQueue.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
}
