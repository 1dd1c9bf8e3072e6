#include "ZQXJSBinding.h"

#include <js/Object.h>

void ZQXJSRoot::Set(JSContext* cx, JSObject* obj) {
    if (!iRoot.initialized()) iRoot.init(cx);
    iRoot = obj;
}

void ZQXJSRoot::Reset() {
    if (!iRoot.initialized()) return;
    JSObject* obj = iRoot.get();
    // Natives reading this object from now on find nothing.
    if (obj && JSCLASS_RESERVED_SLOTS(JS::GetClass(obj)) > 0)
        zqxJSSetNative(obj, nullptr);
    iRoot.reset();
}
