#include "ZQXRecorder.h"

// No AMR encoder is built into this engine; recordings keep only their
// file header.
ZQXAudioCodec* ZQXAudioCodec::CreateCodec(int) {
    return nullptr;
}
