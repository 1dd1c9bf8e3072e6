#include "ZQXEngine.h"

// Nothing of the kind exists unless a platform engine provides it.
int ZQXEngine::InitAd() {
    return -1;
}

int ZQXEngine::ShowAd(int) {
    return -1;
}

int ZQXEngine::HideAd() {
    return -1;
}

int ZQXEngine::GetPositionInfo(ZQXPostionInfo&) {
    return -1;
}
