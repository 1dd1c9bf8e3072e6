/*
 * Hands animation and collision work to lpAni; the freeing calls return 0 when it is null.
 */
#include "ZQXGenUIEnv.h"
#include "ZQXUIAni.h"

int ZQXGenUIEnv::UpdateAnimations() {
    return lpAni->Update();
}

int ZQXGenUIEnv::FreeAni(ZQXUIItem* item) {
    return lpAni ? lpAni->FreeAni(item) : 0;
}

int ZQXGenUIEnv::FreeColide(ZQXUIItem* item) {
    return lpAni ? lpAni->FreeColide(item) : 0;
}
