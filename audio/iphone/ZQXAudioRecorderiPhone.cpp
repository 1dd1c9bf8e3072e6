/*
 * Hands captured samples to an observer, one recording at a time: Init allocates the buffers,
 * Start takes the observer, and Stop delivers what the capture still holds.
 */
#include "ZQXRecorder.h"

#include <algorithm>

ZQXAudioRecorderiPhone::~ZQXAudioRecorderiPhone() {
    ZQXAudioRecorderiPhone::Free();
}

int ZQXAudioRecorderiPhone::Init(ZQXAUDIOFORMAT* fmt) {
    // The upper limit keeps iSamples * 2, the byte size, within an int.
    if (iInited || !fmt || fmt->iSamples < 0 || fmt->iSamples > 0x3FFFFFFF) return -1;
    for (short*& buffer : lpBuffers) {
        buffer = static_cast<short*>(ZQXMem::Alloc(fmt->iSamples * 2));
        if (!buffer) {
            Free();
            return -1;
        }
    }
    iBufferLen = fmt->iSamples;
    iInited = 1;
    return 0;
}

// Returns 0 even when the capture fails to start: the observer hears Error, and the recorder
// counts as running until Stop.
int ZQXAudioRecorderiPhone::Start(ZQXAudioRecorderObserver* observer) {
    if (iRunning) return -1;
    lpObserver = observer;
    iRunning = 1;
    iDelivered = 0;
    // A capture that cannot start has logged why; the recording stays empty.
    if (lpCapture && lpCapture->Start() != 0 && observer) observer->Error();
    return 0;
}

int ZQXAudioRecorderiPhone::Stop() {
    if (iRunning && lpCapture) {
        // Buffer by buffer, so a long recording needs no more memory here.
        for (int n; lpObserver && iInited && iBufferLen > 0 && (n = lpCapture->Read(lpBuffers[0], iBufferLen)) > 0;) {
            // Read counts samples but Data takes bytes, so 160 samples go out as 320.
            lpObserver->Data(lpBuffers[0], n * 2);
            iDelivered += n;
        }
        lpCapture->Stop();
    }
    lpObserver = nullptr;
    if (!iRunning) return -1;
    iRunning = 0;
    return 0;
}

void ZQXAudioRecorderiPhone::Free() {
    // Must precede freeing the buffers, since Stop reads the remaining samples into the first one.
    Stop();
    iInited = 0;
    for (short*& buffer : lpBuffers) {
        ZQXMem::Free(buffer);
        buffer = nullptr;
    }
    iBufferLen = 0;
}
