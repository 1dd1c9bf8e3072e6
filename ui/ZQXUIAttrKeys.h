#pragma once
// How a UI description's keys reach an item's attribute table.
#include <jsapi.h>

#include <vector>

#include "ZQXJSHelper.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIValue.h"

// Offers each of obj's own keys, lower-cased, to apply(key, value, pass) for
// pass 0 to passes - 1, until apply takes it (answers true). Answers false
// when the keys could not be read; else ids holds the keys and taken marks
// those some pass took. Symbols count as taken: they are no attributes.
template <class Apply>
bool zqxUIApplyKeys(JSContext* cx, JS::HandleObject obj, int passes, JS::MutableHandle<JS::IdVector> ids,
                    std::vector<char>& taken, Apply apply) {
    if (!JS_Enumerate(cx, obj, ids)) {
        zqxJSReportPending(cx);
        return false;
    }
    const size_t n = ids.length();
    taken.assign(n, 0);
    std::vector<ZQXString> keys(n);
    JS::RootedValue idv(cx), v(cx);
    for (size_t i = 0; i < n; ++i) {
        if (!ids[i].isString() && !ids[i].isInt()) {
            taken[i] = 1;
            continue;
        }
        JS_IdToValue(cx, ids[i], &idv);
        keys[i] = zqxUIText(cx, idv).ToLowerCase();
    }
    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            if (!JS_GetPropertyById(cx, obj, ids[i], &v)) {
                zqxJSReportPending(cx);
                continue;
            }
            ZQXScriptPlace::KeyScope key(keys[i]); // a value that cannot serve names its key
            if (apply(keys[i], v, pass)) taken[i] = 1;
        }
    return true;
}
