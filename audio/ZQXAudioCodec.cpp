#include "ZQXAmrCodec.h"

// Type 1 is AMR narrow band, the only encoder this engine has.
ZQXAudioCodec* ZQXAudioCodec::CreateCodec(int type) {
    return type == 1 ? ZQXAmrCodec::Create() : nullptr;
}
