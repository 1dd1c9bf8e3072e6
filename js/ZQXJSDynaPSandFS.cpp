/*
 * Collects property and function specs, then closes both lists with the end entries JSAPI stops
 * at.
 */
#include "ZQXJSHelper.h"

int ZQXJSDynaPSandFS::AddFS(const JSFunctionSpec* specs) {
    for (; specs && specs->name.string(); ++specs) iFSs.AddItem(*specs);
    return 0;
}

int ZQXJSDynaPSandFS::ClosPSandFS() {
    iPSs.AddItem(JS_PS_END);
    static const JSFunctionSpec kEnd = JS_FS_END;
    iFSs.AddItem(kEnd);
    return 0;
}
