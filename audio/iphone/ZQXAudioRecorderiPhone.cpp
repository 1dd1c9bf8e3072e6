#include "ZQXRecorder.h"

ZQXAudioRecorderiPhone::~ZQXAudioRecorderiPhone() {
    ZQXAudioRecorderiPhone::Free();
}

int ZQXAudioRecorderiPhone::Init(ZQXAUDIOFORMAT* fmt) {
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

int ZQXAudioRecorderiPhone::Start(ZQXAudioRecorderObserver* observer) {
    if (iRunning) return -1;
    lpObserver = observer;
    iRunning = 1;
    iDelivered = 0;
    return 0;
}

int ZQXAudioRecorderiPhone::Stop() {
    lpObserver = nullptr;
    if (!iRunning) return -1;
    iRunning = 0;
    return 0;
}

void ZQXAudioRecorderiPhone::Free() {
    Stop();
    iInited = 0;
    for (short*& buffer : lpBuffers) {
        ZQXMem::Free(buffer);
        buffer = nullptr;
    }
    iBufferLen = 0;
}
