#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PlatformAudioInput;
class ZQXWavAudioItem;

// Where the recorder's sound comes from: 8000 Hz mono 16-bit samples.
class ZQXAudioCapture {
public:
    static constexpr int kRate = 8000;

    virtual ~ZQXAudioCapture() = default;
    virtual int Start() = 0; // 0, or -1 (logged) when the sound cannot come
    virtual void Stop() = 0;
    // Moves up to max samples captured so far into out; returns how many.
    virtual int Read(short* out, int max) = 0;
};

// A microphone played from a WAV file: it "hears" the file from its start
// as the engine clock moves on after Start, and silence after its end, so a
// headless run with a stepped clock records the same samples every time.
class ZQXAudioFileCapture : public ZQXAudioCapture {
public:
    // Null, with the reason in *error, when the file is not a WAV file the
    // engine can read.
    static std::unique_ptr<ZQXAudioFileCapture> Open(const std::string& path, std::string* error);
    ~ZQXAudioFileCapture() override;

    int Start() override;
    void Stop() override;
    int Read(short* out, int max) override;

private:
    explicit ZQXAudioFileCapture(ZQXWavAudioItem* item) : lpItem(item) {}

    ZQXWavAudioItem* lpItem;
    int iStarted = 0;
    int64_t iStartMs = 0;
    int64_t iRead = 0; // samples handed out since Start (bounded by the clock)
};

// The sound card's capture device. Its thread fills a bounded queue that
// Read drains on the engine thread.
class ZQXAudioDeviceCapture : public ZQXAudioCapture {
public:
    static constexpr size_t kMostQueued = 120 * kRate; // two minutes

    ZQXAudioDeviceCapture();
    ~ZQXAudioDeviceCapture() override;

    int Start() override;
    void Stop() override;
    int Read(short* out, int max) override;

private:
    void Fill(const int16_t* samples, int count); // the device's thread

    std::unique_ptr<PlatformAudioInput> lpInput; // null while stopped
    std::mutex iLock;
    std::vector<short> iQueue;
    size_t iDropped = 0; // samples lost to a full queue
};
