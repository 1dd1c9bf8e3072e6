/*
 * Picks a sound output from a text and joins it to the device's PullBlock. "manual" and
 * "clock-wav:" have sinks of their own, while the other choices wrap a platform output in
 * PlatformSink. The sinks keep a plain pointer to the device, so it must outlive them.
 */
#include "ZQXAudioDeviceiPhone.h"

#include "PlatformAudio.h"

#include <memory>

namespace {

// A platform output pulling the device's blocks on its own thread.
class PlatformSink : public ZQXAudioSink {
public:
    explicit PlatformSink(std::unique_ptr<PlatformAudioOutput> output) : iOutput(std::move(output)) {}
    ~PlatformSink() override { iOutput->Stop(); }
    int Start() override { return iOutput->Start(); }
    void Stop() override { iOutput->Stop(); }

private:
    std::unique_ptr<PlatformAudioOutput> iOutput;
};

} // namespace

ZQXAudioSink* ZQXAudioSink::Open(const std::string& choice, ZQXAudioDeviceiPhone* device,
                                 std::string* error) {
    if (choice == "manual") return new ZQXAudioManualSink(device);
    // The prefix is 10 characters long and a path must follow; a bare "clock-wav:" falls through
    // to the unknown-output error.
    if (choice.compare(0, 10, "clock-wav:") == 0 && choice.size() > 10)
        return ZQXAudioClockedSink::Open(choice.substr(10), device, error);

    PlatformAudioFormat format;
    format.sampleRate = device->iFormat.iSampleRate;
    format.channels = 1;
    // The callback ignores the count it is given, because PullBlock copies out one whole block;
    // the output's block size must therefore match the device's.
    format.blockFrames = device->BlockSamples();
    PlatformAudioCallback pull = [device](int16_t* samples, int) { device->PullBlock(samples); };

    std::unique_ptr<PlatformAudioOutput> output;
    if (choice == "sdl") {
        output = PlatformAudio::OpenSdl(format, pull, error);
    } else if (choice == "none") {
        output = PlatformAudio::OpenNull(format, pull, 1.0, error);
    } else if (choice.compare(0, 4, "wav:") == 0 && choice.size() > 4) {
        output = PlatformAudio::OpenWavFile(choice.substr(4), format, pull, 1.0, error);
    } else if (error) {
        *error = "unknown audio output \"" + choice + "\" (sdl, wav:FILE or none)";
    }
    // Null leaves the device without a sink, and its Start then returns -1.
    return output ? new PlatformSink(std::move(output)) : nullptr;
}
