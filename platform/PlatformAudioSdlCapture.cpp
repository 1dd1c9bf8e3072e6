/*
 * Records from SDL's default capture device and passes each buffer to the caller's callback as
 * 16-bit mono samples. OpenSdlCapture creates an SdlCapture and calls its Open, which starts
 * recording at once. From then on SDL's audio thread runs Fill until the destructor closes the
 * device.
 */
#include "PlatformAudio.h"

#include <SDL.h>

namespace {

class SdlCapture : public PlatformAudioInput {
public:
    explicit SdlCapture(PlatformCaptureCallback callback) : callback_(std::move(callback)) {}
    // This also runs after an Open that failed halfway, so each member is tested and only what was
    // acquired is released. The device goes before the subsystem it belongs to.
    ~SdlCapture() override {
        if (device_) SDL_CloseAudioDevice(device_); // waits for the callback to end
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(int sampleRate, std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = std::string("no sound capture (") + SDL_GetError() + ")";
            return false;
        }
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 160;
        want.callback = &SdlCapture::Fill;
        // SDL keeps this raw pointer, so the object must not move while the device is open;
        // OpenSdlCapture holds it on the heap.
        want.userdata = this;
        SDL_AudioSpec have{};
        // SDL converts whatever the card records to the format asked for.
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (!device_) {
            if (error) *error = std::string("no sound capture device (") + SDL_GetError() + ")";
            return false;
        }
        // SDL opens devices paused, so no callback comes before this call.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void Fill(void* self, Uint8* stream, int len) {
        // len counts bytes, two to a sample: 320 bytes are 160 samples.
        static_cast<SdlCapture*>(self)->callback_(reinterpret_cast<const int16_t*>(stream),
                                                  len > 0 ? len / 2 : 0);
    }

    const PlatformCaptureCallback callback_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

} // namespace

namespace PlatformAudio {

std::unique_ptr<PlatformAudioInput> OpenSdlCapture(int sampleRate, PlatformCaptureCallback callback,
                                                   std::string* error) {
    std::unique_ptr<SdlCapture> input(new SdlCapture(std::move(callback)));
    if (!input->Open(sampleRate, error)) return nullptr;
    return input;
}

} // namespace PlatformAudio
