/*
 * Packs a byte stream of 16-bit samples into AMR narrowband frames and appends them to a buffer.
 * Setup has to succeed before Encode, which returns -1 without an encoder. Bytes and samples that
 * do not fill a frame stay in the object for the next call, so the stream may be cut anywhere.
 */
#include "ZQXAmrCodec.h"

#include <opencore-amrnb/interf_enc.h>

#include <cstring>

#include "ZQXDebug.h"

ZQXAmrCodec::~ZQXAmrCodec() {
    if (lpState) Encoder_Interface_exit(lpState);
}

int ZQXAmrCodec::Setup(int mode, ZQXAudioRecorderObserver*) {
    if (mode < MR475 || mode > MR122) {
        ZQX_DPF(10, "audio: no AMR mode %d (0 to 7)", mode);
        return -1;
    }
    // A repeated Setup keeps the running encoder and changes only the mode, which applies from the
    // next full frame.
    if (!lpState) lpState = Encoder_Interface_init(0);
    if (!lpState) {
        ZQX_DPF(10, "audio: the AMR encoder did not start");
        return -1;
    }
    iMode = mode;
    return 0;
}

int ZQXAmrCodec::Encode(const void* samples, int bytes, ZQXDataBuf* out) {
    if (!lpState || !out) return -1;
    const unsigned char* in = static_cast<const unsigned char*>(samples);
    for (int i = 0; in && i < bytes; ++i) {
        // A negative iOddByte means no byte is waiting. After a call with 3 bytes the third is
        // held here and pairs with the first byte of the next call.
        if (iOddByte < 0) {
            iOddByte = in[i];
            continue;
        }
        uint16_t bits = 0;
        const unsigned char pair[2] = {static_cast<unsigned char>(iOddByte), in[i]};
        std::memcpy(&bits, pair, 2); // samples come in the machine's order
        iOddByte = -1;
        iPending[iPendingNum++] = static_cast<short>(bits);
        if (iPendingNum < kFrameSamples) continue;
        iPendingNum = 0;
        unsigned char frame[64];
        const int n = Encoder_Interface_Encode(lpState, static_cast<Mode>(iMode), iPending, frame, 0);
        if (n > 0) out->PackData(frame, n);
    }
    return 0;
}
