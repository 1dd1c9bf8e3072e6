/*
 * Defines a table of integer constants on a script object as enumerable, read-only, permanent
 * properties, stopping at the first that fails.
 */
#include "ZQXJSBinding.h"

int zqxJSDefineConstants(JSContext* cx, JS::HandleObject obj, const ZQXJSIntConstant* constants, size_t count) {
    const unsigned attrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;
    for (size_t i = 0; i < count; ++i)
        if (!JS_DefineProperty(cx, obj, constants[i].name, constants[i].value, attrs)) {
            zqxJSReportPending(cx);
            return -1;
        }
    return 0;
}
