#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// 16-bit signed PCM, interleaved when there is more than one channel. The
// output asks for whole blocks of blockFrames frames, the unit the mixer
// works in.
struct PlatformAudioFormat {
    int sampleRate = 8000;
    int channels = 1;
    int blockFrames = 200;
};

// Fills one block: frames x channels samples. Runs on the output's own
// thread, one call at a time.
using PlatformAudioCallback = std::function<void(int16_t* samples, int frames)>;

// A sound output that pulls blocks from its callback while started.
class PlatformAudioOutput {
public:
    virtual ~PlatformAudioOutput() = default; // stops first

    // Starts pulling; 0 also when already started, -1 (see LastError) when
    // the output cannot run.
    virtual int Start() = 0;
    // Stops pulling and drops what was fetched but not yet played. When it
    // returns the callback is not running and is not called until Start.
    virtual void Stop() = 0;
    // Why the last Start failed, or why a file output stopped writing.
    virtual std::string LastError() const = 0;
};

// Receives captured 16-bit mono samples. Runs on the input's own thread,
// one call at a time.
using PlatformCaptureCallback = std::function<void(const int16_t* samples, int count)>;

// A sound input that hands what it hears to its callback while it lives;
// destroying it waits for a running callback to end.
class PlatformAudioInput {
public:
    virtual ~PlatformAudioInput() = default;
};

namespace PlatformAudio {

// The sound card through SDL2 (its usual driver choice, SDL_AUDIODRIVER
// included). Null with *error set when there is no device to open.
std::unique_ptr<PlatformAudioOutput> OpenSdl(const PlatformAudioFormat& format,
                                             PlatformAudioCallback callback, std::string* error);

// A thread that pulls blocks and appends them to a WAV file, at speed times
// the real rate (1: real time; 0: as fast as it can). The header's sizes
// are brought up to date now and then and at every Stop.
std::unique_ptr<PlatformAudioOutput> OpenWavFile(const std::string& path, const PlatformAudioFormat& format,
                                                 PlatformAudioCallback callback, double speed,
                                                 std::string* error);

// The same thread throwing the samples away: sounds still play through,
// end and report, silently.
std::unique_ptr<PlatformAudioOutput>
OpenNull(const PlatformAudioFormat& format, PlatformAudioCallback callback, double speed, std::string* error);

// The sound card's capture device through SDL2, converted to 16-bit mono
// at sampleRate, calling back from its start. Null with *error set when
// there is no device to open.
std::unique_ptr<PlatformAudioInput> OpenSdlCapture(int sampleRate, PlatformCaptureCallback callback,
                                                   std::string* error);

// Empty when the format can be used, else why not.
std::string CheckFormat(const PlatformAudioFormat& format);

} // namespace PlatformAudio
