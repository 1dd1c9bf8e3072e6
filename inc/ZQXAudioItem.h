#pragma once
#include <cstdint>

#include "ZQXAudioDevice.h"
#include "ZQXObject.h"

class ZQXStream;

// Bits of ZQXAUDIOPLAYINFO::iFlags.
enum : int {
    ZQXAUDIO_LOOP = 1,      // repeat the item
    ZQXAUDIO_LOOPCOUNT = 2, // with LOOP: play it iLoop times in all
    ZQXAUDIO_CALLBACK = 4,  // post an end event to iCallback when the play ends
    ZQXAUDIO_CHANNEL = 8,   // iChannel names the channel (no choice by priority)
    ZQXAUDIO_RATE = 16,     // iRate is the rate to play at (else the item's own)
    ZQXAUDIO_VOLUME = 32,   // iVolume was given
};

// One request to play an item.
//
// iCallback is not a script value: the output thread must never hold one.
// It is a handle into the engine thread's table of rooted callbacks
// (ZQXAudioCallbacks), 0 for none. A device that is handed a play record
// takes over its handle, whether it plays the record or refuses it.
struct ZQXAUDIOPLAYINFO {
    int iFlags = 0;
    int iPriority = 0; // 100 to 200 while playing
    int iChannel = 0;
    int iCallback = 0;
    int iRate = 0;     // Hz
    int iVolume = 256; // 256 = 1.0
    int iLoop = 0;     // plays in all for a counted loop
    int iGroup = 0;    // 0 to 7
};

// A decoded sound: signed 16-bit PCM frames, left/right interleaved when
// stereo. Channels hold it by reference count while they play it.
class ZQXAudioItem : public ZQXObject {
public:
    int iStereo = 0;     // 0 or 1
    int iSampleRate = 0; // Hz
    int iSampleNum = 0;  // frames
    int iDataSize = 0;   // bytes in lpData
    short* lpData = nullptr;
    short* lpWork = nullptr; // frames delivered at another rate
    int iWorkMax = 0;        // capacity of lpWork in samples

    ZQXAudioItem() = default;
    ZQXAudioItem(const ZQXAudioItem&) = delete;
    ZQXAudioItem& operator=(const ZQXAudioItem&) = delete;
    ~ZQXAudioItem() override;

    // Frees both blocks and forgets the length.
    void Free() override;
    void Releasei() override { delete this; }
    int SaveToStream(ZQXStream*) override { return 0; }
    int LoadFmStream(ZQXStream*) override { return 0; }

    // {0, stereo, rate, frames, 1}; 0.
    virtual int GetFormat(ZQXAUDIOFORMAT& fmt);
    virtual int IsiIsStereo() { return iStereo; }
    virtual int GetSampleNum() { return iSampleNum; }
    // Points *samples at up to count frames that follow frame pos when read
    // at rate Hz, and returns how many it delivered: fewer than count at the
    // end of the item, 0 when none. At the item's own rate the frames are
    // the item's own; at another rate pos counts frames of that rate and
    // the frames are built in the work buffer, which the next call reuses.
    virtual int GetSample(int pos, int count, void** samples, int rate);
    // The stored frame that position pos reads at rate Hz, and the first
    // position that reads frame (or one after it) at rate Hz: a play whose
    // rate changes goes on from the frame it had reached.
    int64_t FrameAt(int pos, int rate) const;
    int PositionOf(int64_t frame, int rate) const;

private:
    // Stored frames (in 1/256) a position at rate Hz moves on: at least one.
    int64_t StepAt(int rate) const;
    int GetResampled(int pos, int count, void** samples, int rate);
};

// A sound item read from a RIFF/WAVE stream of PCM samples.
class ZQXWavAudioItem : public ZQXAudioItem {
public:
    unsigned short iChannelNum = 0;
    unsigned short iBlockAlign = 0;
    unsigned short iBitsPerSample = 0;
    unsigned int iByteRate = 0;
    unsigned short iExtSize = 0; // size of the format chunk's extension, not used
    const char* lpRefusal = nullptr; // why the last LoadFmStream refused the stream; null when it loaded

    static ZQXWavAudioItem* Create() { return new ZQXWavAudioItem(); }

    // Replaces the contents with the stream's sound: 0, or -1 (keeping what
    // was read so far) when it is not a WAVE stream this engine can play.
    int LoadFmStream(ZQXStream* stream) override;
    int SaveToStream(ZQXStream*) override { return -1; }

private:
    int Read(ZQXStream* stream);
};
