#pragma once
#include "ZQXRecorder.h"

// AMR narrow-band encoder: 8000 Hz mono 16-bit samples in frames of 160
// (20 ms), each frame written in the storage format's layout (a header byte
// with the mode, then the speech bits). Samples that do not fill a frame wait
// for the next Encode call.
class ZQXAmrCodec : public ZQXAudioCodec {
public:
    static constexpr int kFrameSamples = 160;

    static ZQXAmrCodec* Create() { return new ZQXAmrCodec(); }

    // mode: 0 (4.75 kbit/s) to 7 (12.2 kbit/s); 0, or -1 for another mode or
    // when the encoder cannot start.
    int Setup(int mode, ZQXAudioRecorderObserver* observer) override;
    // 0, or -1 before a successful Setup.
    int Encode(const void* samples, int bytes, ZQXDataBuf* out) override;
    void Free() override {}
    void Releasei() override { delete this; }

private:
    ZQXAmrCodec() = default;
    ~ZQXAmrCodec() override;

    void* lpState = nullptr;
    int iMode = 0;
    short iPending[kFrameSamples] = {};
    int iPendingNum = 0;
    int iOddByte = -1; // a sample's first byte when a call ended mid-sample
};
