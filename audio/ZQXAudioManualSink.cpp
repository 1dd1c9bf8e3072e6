/*
 * Pulls one block from the device per Pump, once started.
 */
#include "ZQXAudioDeviceiPhone.h"

int ZQXAudioManualSink::Start() {
    iStarted = 1;
    return 0;
}

int ZQXAudioManualSink::Pump(short* out) {
    if (!iStarted) return 0;
    lpDevice->PullBlock(out);
    return 1;
}
