/*
 * Checks a request for sound output and then builds the output that serves it: the SDL one, or a
 * paced one with or without a WAV writer. The openers here run Usable before they create anything,
 * so a refused request opens no device and no file. The reason for a refusal goes to error when
 * the caller gave one.
 */
#include "PlatformAudio.h"

#include "PlatformAudioSdl.h"
#include "PlatformPacedAudio.h"

#include <cmath>

namespace PlatformAudio {

std::string CheckFormat(const PlatformAudioFormat& format) {
    if (format.sampleRate < 1000 || format.sampleRate > 192000)
        return "sample rate " + std::to_string(format.sampleRate) + " is outside 1000..192000";
    if (format.channels < 1 || format.channels > 8)
        return std::to_string(format.channels) + " channels is outside 1..8";
    // Neither factor of frames x channels may be 0: the SDL output sizes its block by that
    // product, and with an empty block its Fill loop would copy nothing and never end.
    if (format.blockFrames < 1 || format.blockFrames > 65535)
        return "block of " + std::to_string(format.blockFrames) + " frames is outside 1..65535";
    return "";
}

namespace {

bool Usable(const PlatformAudioFormat& format, const PlatformAudioCallback& callback, double speed,
            std::string* error) {
    std::string why = CheckFormat(format);
    // Each test runs only while why is empty, so the first problem found is the one reported.
    if (why.empty() && !callback) why = "no callback to pull samples from";
    // NaN fails the comparison and infinity fails isfinite. 0 passes, as it stands for running
    // unpaced.
    if (why.empty() && !(speed >= 0 && std::isfinite(speed))) why = "speed must be 0 or more";
    if (!why.empty() && error) *error = "audio output: " + why;
    return why.empty();
}

} // namespace

std::unique_ptr<PlatformAudioOutput> OpenSdl(const PlatformAudioFormat& format,
                                             PlatformAudioCallback callback, std::string* error) {
    // SDL output has no speed setting; 1.0 just satisfies the shared check.
    if (!Usable(format, callback, 1.0, error)) return nullptr;
    return PlatformAudioSdl::Open(format, std::move(callback), error);
}

std::unique_ptr<PlatformAudioOutput> OpenWavFile(const std::string& path, const PlatformAudioFormat& format,
                                                 PlatformAudioCallback callback, double speed,
                                                 std::string* error) {
    if (!Usable(format, callback, speed, error)) return nullptr;
    auto writer = PlatformWavWriter::Create(path, format.sampleRate, format.channels, error);
    if (!writer) return nullptr;
    return std::make_unique<PlatformPacedAudio>(format, std::move(callback), speed, std::move(writer));
}

std::unique_ptr<PlatformAudioOutput> OpenNull(const PlatformAudioFormat& format,
                                              PlatformAudioCallback callback, double speed,
                                              std::string* error) {
    if (!Usable(format, callback, speed, error)) return nullptr;
    // The null writer is the only difference from what OpenWavFile builds.
    return std::make_unique<PlatformPacedAudio>(format, std::move(callback), speed, nullptr);
}

} // namespace PlatformAudio
