#include "ZQX3DEnv.h"
#include "ZQX3DFontLib.h"

ZQX3DFontLib* ZQX3DFontLib::Create(ZQX3DEnv* env) {
    return new ZQX3DFontLibiPhone(env);
}

ZQX3DFontLibiPhone::ZQX3DFontLibiPhone(ZQX3DEnv* env) : lpEnv(env), lpUIEnv(env ? env->lpUIEnv : nullptr) {}

int ZQX3DFontLibiPhone::InitLib(int) {
    return 0;
}
