#pragma once
#include "PlatformAudio.h"
#include "PlatformWavWriter.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// An output with no sound card: its own thread pulls a block, hands it to
// the WAV writer (or drops it when there is none) and waits until the next
// block is due at speed times the real rate (speed 0: no waiting).
class PlatformPacedAudio : public PlatformAudioOutput {
public:
    PlatformPacedAudio(const PlatformAudioFormat& format, PlatformAudioCallback callback, double speed,
                       std::unique_ptr<PlatformWavWriter> writer);
    ~PlatformPacedAudio() override;

    int Start() override;
    void Stop() override;
    std::string LastError() const override;

private:
    void Run();

    const PlatformAudioFormat format_;
    const PlatformAudioCallback callback_;
    const double speed_;
    std::unique_ptr<PlatformWavWriter> writer_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool writing_ = true; // cleared by a write error
    std::string lastError_;
    std::thread thread_;
};
