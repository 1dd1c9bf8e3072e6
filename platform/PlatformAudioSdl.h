#pragma once
#include "PlatformAudio.h"

#include <SDL_audio.h>

#include <vector>

// The sound card through SDL2. SDL asks for buffers of its own size; the
// block last fetched from the callback is carried over between its requests,
// so the callback is always asked for whole blocks.
class PlatformAudioSdl : public PlatformAudioOutput {
public:
    static std::unique_ptr<PlatformAudioOutput> Open(const PlatformAudioFormat& format,
                                                     PlatformAudioCallback callback, std::string* error);
    ~PlatformAudioSdl() override;

    int Start() override;
    void Stop() override;
    std::string LastError() const override { return ""; }

private:
    PlatformAudioSdl(const PlatformAudioFormat& format, PlatformAudioCallback callback);
    static void Fill(void* self, Uint8* stream, int len);

    const PlatformAudioFormat format_;
    const PlatformAudioCallback callback_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    bool started_ = false;
    std::vector<int16_t> block_;
    size_t used_ = 0; // samples of block_ already handed to SDL
};
