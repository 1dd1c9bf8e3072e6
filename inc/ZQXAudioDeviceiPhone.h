#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ZQXGenAudioDevice.h"
#include "ZQXString.h"

class ZQXAudioDeviceiPhone;
class PlatformWavWriter;

// Where the device's output goes. A sink pulls blocks of the device's
// format (PullBlock) while started, one call at a time.
class ZQXAudioSink {
public:
    virtual ~ZQXAudioSink() = default; // stops first
    virtual int Start() = 0;           // 0, or -1 when it cannot run
    // When it returns no pull is running, and none starts before Start.
    virtual void Stop() = 0;
    // Once a frame on the engine thread, while started: a sink that follows
    // the engine's clock pulls the blocks that are due by now.
    virtual void Advance() {}

    // The sink named by choice, pulling from device:
    //   "sdl"       the sound card through SDL2,
    //   "wav:FILE"  a WAV file written in real time by a thread of its own,
    //   "none"      the same thread, throwing the sound away,
    //   "manual"    no thread: the caller pumps blocks (ZQXAudioManualSink),
    //   "clock-wav:FILE"  a WAV file that follows the engine's clock: each
    //               frame mixes the blocks due by the clock's time, so two
    //               runs of a stepped clock write the same file.
    // Null, with the reason in *error, when it cannot be opened.
    static ZQXAudioSink* Open(const std::string& choice, ZQXAudioDeviceiPhone* device, std::string* error);
};

// A sink without a thread, for tests and tools: each Pump is one buffer the
// output plays, handed out while the sink is started.
class ZQXAudioManualSink : public ZQXAudioSink {
public:
    explicit ZQXAudioManualSink(ZQXAudioDeviceiPhone* device) : lpDevice(device) {}
    int Start() override;
    void Stop() override { iStarted = 0; }
    // Fills out with the next block (format's sample count, mono) and
    // returns 1; returns 0 and leaves out alone while stopped.
    int Pump(short* out);

private:
    ZQXAudioDeviceiPhone* lpDevice;
    int iStarted = 0;
};

// The device the engine creates: the mixing device plus an output that
// plays a ring of four blocks. The output hands a played block back to the
// buffer callback, which mixes the next one into it; starting primes all
// four. Mixing stays in blocks of the format's sample count whatever sizes
// the sound card asks for.
// A sink without a thread that follows the engine's clock (ZQXDate): at
// each Advance it pulls every whole block due since Start and appends it to
// a WAV file. Mixing then happens at the same points of the engine's frames
// on every run, so a stepped clock gives the same bytes every time.
class ZQXAudioClockedSink : public ZQXAudioSink {
public:
    // Null, with the reason in *error, when the file cannot be made.
    static ZQXAudioClockedSink* Open(const std::string& path, ZQXAudioDeviceiPhone* device, std::string* error);
    ~ZQXAudioClockedSink() override;
    int Start() override;
    void Stop() override;
    void Advance() override;

private:
    ZQXAudioClockedSink(ZQXAudioDeviceiPhone* device, std::unique_ptr<PlatformWavWriter> writer);

    ZQXAudioDeviceiPhone* lpDevice;
    std::unique_ptr<PlatformWavWriter> lpWriter;
    int iStarted = 0;
    int iWriting = 1; // cleared by a write error, which is logged once
    int64_t iStartMs = 0;
    int64_t iPulled = 0; // samples pulled since Start
};

class ZQXAudioDeviceiPhone : public ZQXGenAudioDevice {
public:
    static const int kBuffers = 4;

    ZQXString sOutput;              // sink choice, see ZQXAudioSink::Open
    ZQXAudioSink* lpSink = nullptr; // null until Reset, or when none opened
    short* lpBuffers[kBuffers] = {};
    int iHead = 0; // the next block the output plays
    int iStarted = 0;

    // A device for engine, whose output will be the sink named by output.
    static ZQXAudioDeviceiPhone* Create(ZQXEngine* engine, const ZQXString& output);

    void Free() override; // closes the output before freeing its buffers
    void Releasei() override { delete this; }
    // The output is always mono, whatever fmt's stereo flag says. 0 also
    // when no output can be opened (Start then fails), so an engine runs
    // on machines without sound.
    int Reset(ZQXAUDIOFORMAT& fmt) override;
    int Start() override; // 0 when started or already running, -1 without an output
    int Stop() override;  // stops every channel, then the output; 0
    using ZQXGenAudioDevice::Stop;
    int Update() override; // advances a clocked output, then the device's events

    // The sink's pull: copies out the oldest block of the ring and mixes
    // the next one into its buffer. Output thread.
    void PullBlock(short* out);
    ZQXAudioSink* GetSink() { return lpSink; }
    int BlockSamples() const { return iBufferBytes / 2; }

protected:
    ZQXAudioDeviceiPhone(ZQXEngine* engine, const ZQXString& output);
    ~ZQXAudioDeviceiPhone() override;

private:
    void CloseOutput();
};
