#include "PlatformAudioSdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

PlatformAudioSdl::PlatformAudioSdl(const PlatformAudioFormat& format, PlatformAudioCallback callback)
    : format_(format), callback_(std::move(callback)),
      block_(static_cast<size_t>(format.blockFrames) * static_cast<size_t>(format.channels)),
      used_(block_.size()) {}

std::unique_ptr<PlatformAudioOutput> PlatformAudioSdl::Open(const PlatformAudioFormat& format,
                                                            PlatformAudioCallback callback,
                                                            std::string* error) {
    std::unique_ptr<PlatformAudioSdl> self(new PlatformAudioSdl(format, std::move(callback)));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    self->subsystem_ = true;

    SDL_AudioSpec want{};
    want.freq = format.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    // SDL wants a power of two; blocks that are not one (the engine's 200)
    // are split across its buffers.
    Uint32 frames = 1;
    while (frames < static_cast<Uint32>(format.blockFrames) && frames < 32768)
        frames *= 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &PlatformAudioSdl::Fill;
    want.userdata = self.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants, so the
    // callback always sees the format it was given.
    self->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (self->device_ == 0) {
        if (error) *error = std::string("cannot open an SDL audio device: ") + SDL_GetError();
        return nullptr;
    }
    return self;
}

PlatformAudioSdl::~PlatformAudioSdl() {
    // Closing waits for SDL's thread, so the callback is done before the
    // members it uses go away.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int PlatformAudioSdl::Start() {
    if (started_) return 0;
    started_ = true;
    SDL_PauseAudioDevice(device_, 0);
    return 0;
}

void PlatformAudioSdl::Stop() {
    if (!started_) return;
    started_ = false;
    // Pausing takes the device lock that SDL holds around the callback, so
    // no callback is running when it returns.
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    used_ = block_.size();
    SDL_UnlockAudioDevice(device_);
}

void PlatformAudioSdl::Fill(void* self, Uint8* stream, int len) {
    auto* out = static_cast<PlatformAudioSdl*>(self);
    size_t wanted = static_cast<size_t>(len) / sizeof(int16_t);
    while (wanted > 0) {
        if (out->used_ == out->block_.size()) {
            out->callback_(out->block_.data(), out->format_.blockFrames);
            out->used_ = 0;
        }
        size_t n = std::min(wanted, out->block_.size() - out->used_);
        std::memcpy(stream, &out->block_[out->used_], n * sizeof(int16_t));
        stream += n * sizeof(int16_t);
        out->used_ += n;
        wanted -= n;
    }
}
