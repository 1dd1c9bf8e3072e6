#pragma once
#include <jsapi.h>

#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"

// Helpers every script binding shares: the method-table builder, typed
// readers of properties and array elements, merging, style inheritance,
// clones and the script-literal writer and reader behind toJSON/fromJSON.

// Builds one class's method tables at run time; derived classes append to
// their base's entries (SetupDynaPSandFS of the base first). No property
// specs are ever added: script APIs are get/set methods.
class ZQXJSDynaPSandFS {
public:
    ZQXTArray<JSPropertySpec> iPSs;
    ZQXTArray<JSFunctionSpec> iFSs;

    // Copies entries up to (not including) the first with a null name. 0.
    int AddFS(const JSFunctionSpec* specs);
    // Appends the terminating entry to both tables. 0.
    int ClosPSandFS();
    const JSPropertySpec* PS() const { return iPSs.Data(); }
    const JSFunctionSpec* FS() const { return iFSs.Data(); }
};

// Registers class clasp with the methods X::SetupDynaPSandFS collects (the
// pattern of every class with a SetupDynaPSandFS). Returns the prototype.
template <class X>
JSObject* zqxJSInitDynaClass(JSContext* cx, JS::HandleObject global, const JSClass& clasp) {
    ZQXJSDynaPSandFS inst, stat;
    X::SetupDynaPSandFS(inst, stat);
    inst.ClosPSandFS();
    stat.ClosPSandFS();
    return zqxJSInitClass(cx, global, clasp, nullptr, inst.FS(), stat.FS());
}

// Property readers. 0 success (out written), -1 undefined (out untouched),
// -2 the read failed, -3 the value could not be converted or has the wrong
// kind (logged with the key's name; a number key whose value converts to
// NaN is one that cannot). Failures leave no exception pending.
// The value v of key name, read as those readers read it: 0, or -3 (logged).
int zqxGetIntValue(JSContext* cx, const ZQXString& name, JS::HandleValue v, int& out);
int zqxGetFixedValue(JSContext* cx, const ZQXString& name, JS::HandleValue v, int& out);
int zqxGetInt32Property(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int& out);
int zqxGetFixedProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int& out);
int zqxGetFloatProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, float& out);
int zqxGetStringProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, ZQXString& out);
// obj[name] as an array; a value that is no array is reported with the key.
int zqxGetArrayProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, JS::MutableHandleObject array);
// Logs that the value v of the key name is no array, with the script's line.
void zqxReportNotArray(JSContext* cx, const ZQXString& name, JS::HandleValue v);
int zqxGetInt32ArrayProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int index, int& out);
int zqxGetFixedArrayProperty(JSContext* cx, JS::HandleObject obj, const ZQXString& name, int index, int& out);

// Array elements; an element that cannot be converted gives 0 (logged;
// for 16.16, a value that is no number and converts to NaN).
int zqxGetIntArrayItem(JSContext* cx, JS::HandleObject array, int index);
int zqxGetFixedArrayItem(JSContext* cx, JS::HandleObject array, int index);
ZQXString zqxGetStringArrayItem(JSContext* cx, JS::HandleObject array, int index);
int zqxGetIntArrayItems(JSContext* cx, JS::HandleObject array, int start, int count, int* out);
int zqxGetFixedArrayItems(JSContext* cx, JS::HandleObject array, int start, int count, int* out);
// Elements of the array a description's key name holds: a value that
// cannot be converted (a number that is NaN included) gives 0 and is logged
// with the key and the element ("pos[2]").
int zqxGetIntArrayItem(JSContext* cx, JS::HandleObject array, int index, const ZQXString& name);
int zqxGetFixedArrayItem(JSContext* cx, JS::HandleObject array, int index, const ZQXString& name);

// Fills dst's missing names from src's enumerable own string-named
// properties: a name dst reads as anything but undefined (own or inherited)
// is kept. Object values are shared. 0.
int zqxMergeProperty(JSContext* cx, JS::HandleObject dst, JS::HandleObject src);
// The same from src's keys as a property read finds them (own or inherited,
// enumerable or not: zqxJSDescriptionKeys), as styles are read.
int zqxMergeDescription(JSContext* cx, JS::HandleObject dst, JS::HandleObject src);

// Style inheritance through "CSS" / "css" (arrays of styles, chained
// styles): 0, or -1 / -2 when reading "CSS" / "css" failed.
int zqxApplyCSS(JSContext* cx, JS::HandleObject obj);

// Shallow clone: a new plain object merged from obj. The root flag is
// accepted for the old signature; nothing roots the clone.
JSObject* zqxCloneJSObj(JSContext* cx, JS::HandleObject obj, int root);

// Deep clone. Objects reached twice (cycles included) map to one clone;
// functions map to themselves. Nesting deeper than the nesting bound
// (ZQXNesting) fails the whole clone: false, clone null, the error
// pending (the calling native returns false: its script may catch it).
// The walk is linear in what it copies and watched by the time limit: false
// when the watchdog stopped it (its line written, clone null, nothing
// pending): the calling native returns false, which ends its script.
bool zqxDeepCloneJSObj(JSContext* cx, JS::HandleObject obj, JS::MutableHandleObject clone);

// Appends the script-literal text of v to out: 0, or -1 for a function
// (nothing appended). An object met again while it is still being written
// (a cycle) is written as null. -2 when the watchdog stopped the walk (its
// line written, nothing appended, nothing pending): the calling native
// returns false, which ends its script. -3 (nothing appended, nothing
// pending) when the text would pass kZQXJSMostTextUnits: the walk ends
// there, however large or hollow the value.
int zqxToJASON(JSContext* cx, JS::HandleValue v, ZQXString& out);
// The same walk for a log line: it ends once the text would pass units
// more, keeping what it wrote (a large answer is not written whole to be
// cut). 0, -1 or -2 as zqxToJASON.
int zqxToJASONStart(JSContext* cx, JS::HandleValue v, ZQXString& out, int units);

// Reads script-literal text (everything zqxToJASON writes, and the literal
// forms people write by hand) without running any code. 0 with out set, or
// -1 (one script-error line logged, out undefined) for anything that is not
// a literal; -2 (the error pending, nothing logged) for a text nested
// deeper than the nesting bound (ZQXNesting), which its caller raises.
int zqxFromJASON(JSContext* cx, const ZQXString& text, JS::MutableHandleValue out);
