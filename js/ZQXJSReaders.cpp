/*
 * Reads typed values from script objects and arrays for native code. Property readers fetch
 * through ReadProperty and convert through KeyInt, KeyNumber or a text conversion; their results
 * tell a value taken (0) from an absent one (-1), a failed read (-2) and a value of the wrong kind
 * (-3). Item readers fetch through ReadElement and return the value itself, so a failed item can't
 * be told from a real 0. Reads and conversions may run the page's getters and valueOf, which is
 * why values are held in rooted handles.
 */
#include <cmath>
#include <cstdio>

#include <js/Array.h>

#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXJSText.h"
#include "ZQXScriptPlace.h"

// Reads obj[name]: 0 with v set, -2 when the read failed (or a stopped
// script's reader reads no more), -1 when undefined.
static int ReadProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name,
                        JS::MutableHandleValue v) {
    ZQXJSChars chars(name);
    // The order counts: a null object or an ended run has to be caught before JS_GetUCProperty,
    // which may run a getter.
    if (!obj || zqxJSReadStopped(cx) || !JS_GetUCProperty(cx, obj, chars.Chars(), chars.Len(), v)) {
        zqxJSReportPending(cx);
        return -2;
    }
    return v.isUndefined() ? -1 : 0;
}

// A description value of the wrong kind is dropped, and the author is told
// which key it was (once: the error log counts repeats).
void zqxReportNotArray(JSContext* cx, const ZQXString& name, JS::HandleValue v) {
    ZQXScriptPlace::KeyScope key(name);
    // Showing an object may run its toString, so script can execute even while an error line is
    // being put together.
    const ZQXString shown = zqxJSShownText(cx, v);
    zqxJSReportValueError(cx, ZQXString(ZQX_T("key \"")) + name + ZQX_T("\" wants an array, not ") + shown, shown);
}

static void ReportInteger(JSContext* cx, const ZQXString& name, JS::HandleValue v) {
    ZQXScriptPlace::KeyScope key(name);
    const ZQXString shown = zqxJSShownText(cx, v);
    zqxJSReportValueError(cx, ZQXString(ZQX_T("can't convert ")) + shown + ZQX_T(" to an integer for key \"") + name +
                                  ZQX_T("\"; ignored"),
                          shown);
}


// The integer of v, the value of key name: 0, or -3 (logged with the key).
static int KeyInt(JSContext* cx, const ZQXString& name, JS::HandleValue v, int& out) {
    // The first try writes to a local, so out changes here only when v is taken.
    int n = 0;
    if (zqxJSReadInt32(v, n)) {
        out = n;
        return 0;
    }
    double d = 0;
    if (zqxJSToNumber(cx, v, d) != 0) return -3;
    // Blank text converts to 0 and would pass for a real value: " " gives 0 without a digit 0 in
    // it and is refused, while "0" has the digit and is taken.
    if (!zqxJSBlankNumberText(cx, v, d) && zqxJSInt32FromDouble(d, out) == 0) return 0;
    ReportInteger(cx, name, v);
    return -3;
}

int zqxGetInt32Property(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int& out) {
    JS::RootedValue v(cx);
    int r = ReadProperty(cx, obj, name, &v);
    return r != 0 ? r : KeyInt(cx, name, v, out);
}

// A number key whose value converts to NaN ("lots", {}) or is blank text
// has no value to take: the author is told which key it was and the key
// keeps its default.
static int KeyNumber(JSContext* cx, const ZQXString& name, JS::HandleValue v, double& out) {
    // The conversion writes to out before the checks, so out may hold NaN when -3 is returned.
    // Callers pass a local double and use it only on 0.
    if (zqxJSToNumber(cx, v, out) != 0) return -3;
    if (!std::isnan(out) && !zqxJSBlankNumberText(cx, v, out)) return 0;
    ZQXScriptPlace::KeyScope key(name);
    const ZQXString shown = zqxJSShownText(cx, v);
    zqxJSReportValueError(cx, ZQXString(ZQX_T("can't convert ")) + shown + ZQX_T(" to a number for key \"") + name +
                                  ZQX_T("\"; ignored"),
                          shown);
    return -3;
}

// For a value the caller has already fetched: with no property read there is no -1 or -2, just 0
// or -3.
int zqxGetIntValue(JSContext* cx, const ZQXString& name, JS::HandleValue v, int& out) {
    return KeyInt(cx, name, v, out);
}

int zqxGetFixedValue(JSContext* cx, const ZQXString& name, JS::HandleValue v, int& out) {
    double d = 0;
    if (KeyNumber(cx, name, v, d) != 0) return -3;
    out = zqxJSFixedFromDouble(d);
    return 0;
}

static int ReadNumber(JSContext* cx, JS::HandleObject obj, const ZQXString& name, double& out) {
    JS::RootedValue v(cx);
    int r = ReadProperty(cx, obj, name, &v);
    return r != 0 ? r : KeyNumber(cx, name, v, out);
}

int zqxGetFixedProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int& out) {
    double d = 0;
    int r = ReadNumber(cx, obj, name, d);
    // Assigned on 0 alone, so a default the caller put in out outlives a missing, unreadable or
    // unconvertible value.
    if (r == 0) out = zqxJSFixedFromDouble(d);
    return r;
}

int zqxGetFloatProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, float& out) {
    double d = 0;
    int r = ReadNumber(cx, obj, name, d);
    if (r == 0) out = static_cast<float>(d);
    return r;
}

int zqxGetStringProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, ZQXString& out) {
    JS::RootedValue v(cx);
    int r = ReadProperty(cx, obj, name, &v);
    if (r != 0) return r;
    // The conversion's result is not looked at because it is 0 even on failure, with out left
    // empty. A 0 from this reader therefore means the property was there, not that its text could
    // be had; a null value reads as the text "null".
    zqxJSVAL2String(cx, v, out);
    return 0;
}

// The handle is to be used only when the result is 0.
int zqxGetArrayProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, JS::MutableHandleObject array) {
    JS::RootedValue v(cx);
    int r = ReadProperty(cx, obj, name, &v);
    if (r != 0) return r;
    // Null counts as absent, like undefined, and gets no log line.
    if (v.isNull()) return -1;
    bool isArray = false;
    if (v.isObject()) {
        // The array check takes a rooted object, so the caller's handle is filled before the kind
        // is known and cleared again below for an object that is no array.
        array.set(&v.toObject());
        if (!JS::IsArrayObject(cx, array, &isArray)) {
            zqxJSReportPending(cx);
            return -3;
        }
    }
    if (isArray) return 0;
    zqxReportNotArray(cx, name, v);
    array.set(nullptr);
    return -3;
}

// The result speaks for the array, not the element: an element that can't be read or converted
// sets out to 0 and still returns 0. The property is fetched anew on each call, so a getter behind
// it runs once per index asked for.
int zqxGetInt32ArrayProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int index,
                             int& out) {
    JS::RootedObject array(cx);
    int r = zqxGetArrayProperty(cx, obj, name, &array);
    if (r != 0) return r;
    out = zqxGetIntArrayItem(cx, array, index, name);
    return 0;
}

// Follows zqxGetInt32ArrayProperty in its results, with the element converted to fixed.
int zqxGetFixedArrayProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int index,
                             int& out) {
    JS::RootedObject array(cx);
    int r = zqxGetArrayProperty(cx, obj, name, &array);
    if (r != 0) return r;
    out = zqxGetFixedArrayItem(cx, array, index, name);
    return 0;
}

static bool ReadElement(JSContext* cx, JS::HandleObject array, int index, JS::MutableHandleValue v) {
    // A negative index must be stopped before the cast, which would turn -1 into element
    // 4294967295.
    if (!array || index < 0 || zqxJSReadStopped(cx) ||
        !JS_GetElement(cx, array, static_cast<uint32_t>(index), v)) {
        zqxJSReportPending(cx);
        // Cleared because zqxGetStringArrayItem ignores the result and converts v regardless.
        v.setUndefined();
        return false;
    }
    return true;
}

int zqxGetIntArrayItem(JSContext* cx, JS::HandleObject array, int index) {
    JS::RootedValue v(cx);
    int out = 0;
    if (ReadElement(cx, array, index, &v) && zqxJSToInt32(cx, v, out) != 0) out = 0;
    return out;
}

// An argument's item (a point, a matrix): text that is no number reads as
// 0, with the argument readers' line.
int zqxGetFixedArrayItem(JSContext* cx, JS::HandleObject array, int index) {
    JS::RootedValue v(cx);
    double d = 0;
    if (!ReadElement(cx, array, index, &v) || zqxJSToNumber(cx, v, d) != 0) return 0;
    // A NaN that is itself a number passes without a line; one that came from converting something
    // else, such as the text "abc", is logged.
    if (std::isnan(d) && !v.isNumber()) zqxJSReportArgValue(cx, v, "a number", "0 used");
    return zqxJSFixedFromDouble(d);
}

// Element index of the array held by key name, named "name[index]" in a
// log line.
static ZQXString ElementName(const ZQXString& name, int index) {
    // The longest index, "[-2147483648]", takes 13 characters and the ending zero, so 16 bytes
    // hold any int.
    char n[16];
    std::snprintf(n, sizeof n, "[%d]", index);
    return name + ZQXString(n);
}

int zqxGetIntArrayItem(JSContext* cx, JS::HandleObject array, int index, const ZQXString& name) {
    JS::RootedValue v(cx);
    int out = 0;
    // The element's name, "size[2]" for index 2 of size, is built for each element read, though
    // KeyInt uses it only to log a refusal.
    if (ReadElement(cx, array, index, &v) && KeyInt(cx, ElementName(name, index), v, out) != 0) out = 0;
    return out;
}

int zqxGetFixedArrayItem(JSContext* cx, JS::HandleObject array, int index, const ZQXString& name) {
    JS::RootedValue v(cx);
    double d = 0;
    if (!ReadElement(cx, array, index, &v) || KeyNumber(cx, ElementName(name, index), v, d) != 0) return 0;
    return zqxJSFixedFromDouble(d);
}

ZQXString zqxGetStringArrayItem(JSContext* cx, JS::HandleObject array, int index) {
    JS::RootedValue v(cx);
    ReadElement(cx, array, index, &v);
    return zqxJSText(cx, v);
}

// out needs room for count values: start 2 and count 3 put elements 2 to 4 in out[0] to out[2]. A
// failed item becomes 0 and the rest are still read, so the result is 0 whatever happens; a count
// of 0 or less writes nothing.
int zqxGetIntArrayItems(JSContext* cx, JS::HandleObject array, int start, int count, int* out) {
    for (int i = 0; i < count; ++i)
        out[i] = zqxGetIntArrayItem(cx, array, start + i);
    return 0;
}

// Goes through the item reader that takes no key, so a bad item is logged as an argument's value
// and not under name[index].
int zqxGetFixedArrayItems(JSContext* cx, JS::HandleObject array, int start, int count, int* out) {
    for (int i = 0; i < count; ++i)
        out[i] = zqxGetFixedArrayItem(cx, array, start + i);
    return 0;
}
