// The argument readers of the script classes and the class-object helpers
// of the binding layer.
#include <cmath>
#include <string>
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>
#include <jsfriendapi.h>

#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSFail.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXScriptPlace.h"
#include "ZQXURLBound.h"

// A missing or undefined argument gives 0 without any conversion.
int zqxJSArgInt(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int v = 0;
    if (i < args.length() && !args[i].isUndefined()) zqxJSToInt32(cx, args[i], v);
    return v;
}

void zqxJSReportArgValue(JSContext* cx, JS::HandleValue v, const char* kind, const char* outcome) {
    // Quoting an object runs its toString: not once the run was stopped.
    if (v.isUndefined() || zqxJSRunEnded(cx)) return;
    // The text is made once and used twice: inside the sentence and as the separate last argument.
    const ZQXString shown = zqxJSShownText(cx, v);
    zqxJSReportValueError(cx, ZQXString(ZQX_T("can't convert ")) + shown + ZQX_T(" to ") + ZQXString(kind) +
                                  ZQX_T("; ") + ZQXString(outcome),
                          shown);
}

// Undefined is tested here as well, before the outcome text is built: a def of 5 becomes "5 used".
void zqxJSReportArgDefault(JSContext* cx, JS::HandleValue v, const char* kind, int def) {
    if (v.isUndefined()) return;
    const std::string outcome = std::to_string(def) + " used";
    zqxJSReportArgValue(cx, v, kind, outcome.c_str());
}

namespace {

// A number argument: true with d set (NaN included), false when its
// conversion throws (reported). A value given that is no number and still
// converts to NaN ("fast", {}) gets its line, saying what happens then.
bool ArgNumber(JSContext* cx, JS::HandleValue v, const char* outcome, double& d) {
    // On false d must not be used: the conversion threw, and the caller takes its own fallback.
    if (zqxJSToNumber(cx, v, d) != 0) return false;
    // The type test looks at the value as given, so a NaN the script passed itself stays silent
    // while "fast" is reported.
    if (std::isnan(d) && !v.isNumber()) zqxJSReportArgValue(cx, v, "a number", outcome);
    return true;
}

// The same where NaN gives def.
bool ArgNumberOr(JSContext* cx, JS::HandleValue v, int def, double& d) {
    // Unlike ArgNumber, this takes the default as a number, and its text is built only when a line
    // is due.
    if (zqxJSToNumber(cx, v, d) != 0) return false;
    if (std::isnan(d) && !v.isNumber()) zqxJSReportArgDefault(cx, v, "a number", def);
    return true;
}

} // namespace

// d has no initial value and is read only after ArgNumberOr returned true. NaN also returns true
// there, which is why the clamp is handed def too.
int zqxjsconvert::ArgIntOr(JSContext* cx, JS::HandleValue v, int def) {
    double d;
    return ArgNumberOr(cx, v, def, d) ? zqxJSClampInt32(d, def) : def;
}

// The whole chain of tests is the condition of the conditional operator: a missing argument, a
// conversion that throws and NaN all end in def.
int zqxJSArgTruncIntOr(JSContext* cx, const JS::CallArgs& args, unsigned i, int def) {
    double d = 0;
    return i < args.length() && ArgNumberOr(cx, args[i], def, d) && !std::isnan(d) ? zqxJSTruncInt32(d) : def;
}

// Scales to 16.16 fixed point before truncating, so the fraction survives: 1.5 gives 98304, where
// truncating first would give 65536.
int zqxJSArgTruncFixed(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    double d = 0;
    return i < args.length() && ArgNumber(cx, args[i], "0 used", d) ? zqxJSTruncInt32(d * 65536.0) : 0;
}

// def stands for a missing argument or a conversion that throws. A value that converts to NaN
// comes back as NaN, so the caller must be ready for it.
double zqxJSArgNumber(JSContext* cx, const JS::CallArgs& args, unsigned i, double def, const char* outcome) {
    double d = def;
    return i < args.length() && ArgNumber(cx, args[i], outcome, d) ? d : def;
}

// True means only that the conversion did not throw: out can then be NaN. A missing argument
// leaves out as it was.
bool zqxJSArgNumberIf(JSContext* cx, const JS::CallArgs& args, unsigned i, double& out, const char* outcome) {
    return i < args.length() && ArgNumber(cx, args[i], outcome, out);
}

int zqxJSArgFixed(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    double d = 0;
    return i < args.length() && ArgNumber(cx, args[i], "0 used", d) ? zqxJSFixedFromDouble(d) : 0;
}

// An explicit undefined counts as not given, and out then keeps the caller's value.
bool zqxJSArgIntIf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    return i < args.length() && !args[i].isUndefined() && zqxJSToInt32(cx, args[i], out) == 0;
}

// The number goes through the local d, so out is untouched whenever the result is false. NaN does
// not make the result false here; it goes on to the fixed-point conversion.
bool zqxJSArgFixedIf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    double d = 0;
    if (i >= args.length() || args[i].isUndefined() || !ArgNumber(cx, args[i], "0 used", d)) return false;
    out = zqxJSFixedFromDouble(d);
    return true;
}

// There is no test for undefined as in zqxJSArgFixedIf: it converts to NaN, which is turned away
// here with out unchanged.
bool zqxJSArgNumberFixedIf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    double d = 0;
    if (i >= args.length() || !ArgNumber(cx, args[i], "nothing changed", d) || std::isnan(d)) return false;
    out = zqxJSFixedFromDouble(d);
    return true;
}

namespace {

// The argument as a finite number, or false. Nothing given says nothing (a
// setter given nothing changes nothing); any other value that is no finite
// number gets the arguments rule's line.
bool FiniteArg(JSContext* cx, const JS::CallArgs& args, unsigned i, double& out) {
    // A conversion that throws ends here without the line below.
    if (i >= args.length() || args[i].isUndefined() || zqxJSToNumber(cx, args[i], out) != 0) return false;
    if (std::isfinite(out)) return true;
    zqxJSReportArgValue(cx, args[i], "a finite number", "nothing changed");
    return false;
}

} // namespace

bool zqxJSArgHudFixed(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    double d;
    if (!FiniteArg(cx, args, i, d)) return false;
    out = zqxJSFixedFromDouble(d);
    return true;
}

bool zqxJSArgHudInt(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    double d;
    // d serves only as a gate that keeps NaN and the infinities out; the integer is then converted
    // from the argument itself.
    return FiniteArg(cx, args, i, d) && zqxJSToInt32(cx, args[i], out) == 0;
}

uint32_t zqxJSArgUint(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    double d = 0;
    // JS::ToUint32 wraps modulo 2^32 after dropping the fraction: -1 gives 4294967295 and
    // 4294967297 gives 1, while NaN gives 0.
    return i < args.length() && ArgNumber(cx, args[i], "0 used", d) ? JS::ToUint32(d) : 0;
}

// Null for anything but an array. The pointer returned is not rooted, so the caller must root it
// before the next call that can collect.
JSObject* zqxJSArgArray(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    if (i >= args.length() || !args[i].isObject()) return nullptr;
    JS::RootedObject obj(cx, &args[i].toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, obj, &isArray)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return isArray ? obj.get() : nullptr;
}

bool zqxJSListLength(JSContext* cx, JS::HandleObject list, uint32_t& n) {
    n = 0;
    if (list && JS::GetArrayLength(cx, list, &n)) return true;
    // Cleared again in case the failed read wrote to n, so that a caller ignoring the result loops
    // zero times.
    n = 0;
    zqxJSReportPending(cx);
    return false;
}

// Starts at element 0 and drops the position reached; a caller that wants to go on later uses
// zqxJSEachElementFrom.
bool zqxJSEachElement(JSContext* cx, JS::HandleObject list, const ZQXJSList& how,
                      const std::function<bool(uint32_t, JS::HandleValue)>& each) {
    uint32_t next = 0;
    return zqxJSEachElementFrom(cx, list, how, next, each);
}

// Calls each for the elements from next on and leaves in next the index to resume from. The result
// says only whether the script run goes on: it is also true when list is no array, when the count
// ran out or when each returned false.
bool zqxJSEachElementFrom(JSContext* cx, JS::HandleObject list, const ZQXJSList& how, uint32_t& next,
                          const std::function<bool(uint32_t, JS::HandleValue)>& each) {
    ZQXNesting::Read read; // its lines are the call's: once a call
    bool isArray = false;
    if (!list || zqxJSReadStopped(cx) || !JS::IsArrayObject(cx, list, &isArray) || !isArray) {
        zqxJSReportPending(cx);
        return !zqxJSRunEnded(cx);
    }
    uint32_t n = 0;
    // The result can be ignored: a failed read leaves n at 0 and the loop does not start.
    zqxJSListLength(cx, list, n);
    if (n > how.most) {
        // Only a walk from the start logs the cut, so resuming the same list does not repeat it.
        if (next == 0 && ZQXNesting::FirstLine(how.what))
            ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: %u elements, only the first %u are read%s", how.what, n,
                    how.most, ZQXScriptPlace::Suffix("").c_str());
        n = how.most;
    }
    JS::RootedValue item(cx);
    // Checked on every turn, since reading an element or calling each can run script that ends the
    // run. The length was read once: elements added meanwhile are not visited.
    for (uint32_t i = next; i < n && !zqxJSReadStopped(cx); ++i) {
        // Taken before next moves on: when the count is refused, next still names this unread
        // element and a later call starts with it.
        if (how.counted && !ZQXNesting::Take(how.counted)) break;
        // Moved on before the read, so an element that fails, or at which each stops, is not
        // visited twice: stopping at index 4 leaves 5.
        next = i + 1;
        if (!JS_GetElement(cx, list, i, &item)) {
            zqxJSReportPending(cx);
            // A getter that throws costs only its own element; the walk goes on with the next.
            continue;
        }
        if (!each(i, item)) break;
    }
    return !zqxJSRunEnded(cx);
}

// The result is false in every case, so a caller can return it directly; returned from an each
// callback, it ends the walk.
bool zqxJSListRefused(const char* what, uint32_t index) {
    ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: element %u does not fit the memory limit: the list is refused%s",
            what, index, ZQXScriptPlace::Suffix("").c_str());
    return false;
}

bool zqxJSArgURLTooLong(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* call) {
    return i < args.length() && zqxJSURLTooLong(cx, args[i], call);
}

bool zqxJSURLTooLong(JSContext*, const JS::Value& v, const char* call) {
    // Only a value that already is a string is measured; nothing is converted, so no script runs
    // here.
    if (!v.isString()) return false;
    const size_t n = JS_GetStringLength(v.toString());
    // A length of exactly kMostUnits still passes.
    if (n <= size_t(ZQXURLBound::kMostUnits)) return false;
    ZQXURLBound::Report(static_cast<int64_t>(n), call);
    return true;
}

void zqxJSPutText(JSContext* cx, const JS::CallArgs& args, const ZQXString& text) {
    // A text a native built from a page's (a completed URL, an escape) is
    // longer than what it was built from: it holds to the same bound.
    if (text.Len() > kZQXJSMostTextUnits) {
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString("a built text of ") + ZQXString(text.Len(), 1) +
                            ZQXString(" characters refused: past the bound of ") + ZQXString(kZQXJSMostTextUnits, 1) +
                            ZQXString(" (the empty text instead)"));
        // The refusal does not throw: the script goes on with an empty string as the result.
        args.rval().setString(JS_GetEmptyString(cx));
        return;
    }
    if (JSString* s = zqxJSNewString(cx, text)) args.rval().setString(s);
}

ZQXString zqxJSArgText(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString text;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], text);
    return text;
}

// def is used only when the argument was not passed at all; an explicit undefined is converted
// like any other value.
ZQXString zqxJSArgTextOr(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXString& def) {
    return i < args.length() ? zqxJSArgText(cx, args, i) : def;
}

bool zqxJSArgStringIf(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXString& out) {
    // Straight into out: a password read here leaves no copy behind.
    return zqxJSArgValue(args, i).isString() && zqxJSVAL2String(cx, args[i], out) == 0;
}

// v and arr are written only on success. The array is handed back as well, so that a caller can
// write results into the same object.
bool zqxJSArgVector(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXFXVECTOR& v,
                    JS::MutableHandleObject arr) {
    int xyz[3];
    JS::RootedObject found(cx, zqxJSArgFixedItems(cx, args, i, xyz, 3));
    if (!found) return false;
    v = {xyz[0], xyz[1], xyz[2]};
    arr.set(found);
    return true;
}

bool zqxJSArgVector(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXFXVECTOR& v) {
    JS::RootedObject arr(cx);
    return zqxJSArgVector(cx, args, i, v, &arr);
}

ZQXFXVECTOR zqxJSArgPoint(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXFXVECTOR p{0, 0, 0};
    zqxJSArgVector(cx, args, i, p);
    return p;
}

// Stops at the first element that cannot be set, and those before it stay written: a failure at
// index 1 leaves the new x beside the old y and z.
void zqxJSSetVector(JSContext* cx, JS::HandleObject arr, const ZQXFXVECTOR& v) {
    const int xyz[3] = {v.x, v.y, v.z};
    for (uint32_t k = 0; k < 3; ++k)
        if (!JS_SetElement(cx, arr, k, zqxJSHudNumber(xyz[k]))) {
            zqxJSReportPending(cx);
            return;
        }
}

// An argument that is no array is passed over silently.
void zqxJSFillVectorArg(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v) {
    JS::RootedObject arr(cx, zqxJSArgArray(cx, args, i));
    if (arr) zqxJSSetVector(cx, arr, v);
}

// The caller must return null itself, as the logged line promises. args.get(i) gives undefined
// past the end, where indexing args would be out of range.
JSObject* zqxJSArgDescription(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* method) {
    JSObject* desc = zqxJSArgObject(args, i);
    if (!desc)
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString(method) + ZQXString(": ") + zqxJSShownText(cx, args.get(i)) +
                            ZQXString(" is no description object; null answered"));
    return desc;
}

// out needs room for count ints and is untouched when null is returned. A non-null result means an
// array was found, not that each of its items could be read.
JSObject* zqxJSArgFixedItems(JSContext* cx, const JS::CallArgs& args, unsigned i, int* out, int count) {
    JS::RootedObject arr(cx, zqxJSArgArray(cx, args, i));
    if (arr) zqxGetFixedArrayItems(cx, arr, 0, count, out);
    return arr;
}

// The prototype can share the class without being a freed object, so it is excluded. The native is
// not looked at: the answer means "freed" only once the caller has found none.
bool zqxJSIsFreedObject(JSContext* cx, JSObject& obj, const JSClass& clasp) {
    return JS::GetClass(&obj) == &clasp && zqxJSGetProto(cx, clasp) != &obj;
}

bool zqxJSFailFreed(JSContext* cx, const JS::CallArgs& args, const char* why) {
    JS::UniqueChars name;
    if (JSFunction* fun = JS_GetObjectFunction(&args.callee()))
        if (JSString* id = JS_GetFunctionId(fun)) {
            // Rooted because encoding the name can allocate and so collect. Without a function, a
            // name or memory for the copy, the text "method" stands in.
            JS::RootedString s(cx, id);
            name = JS_EncodeStringToUTF8(cx, s);
        }
    return zqxJSFail(cx, name ? name.get() : "method", why);
}

// Registers the class on its first use in this global. initClass must go through zqxJSInitClass,
// which records the prototype; otherwise zqxJSNewObject still finds none and reports the class as
// unregistered. The native is attached last, so a null result leaves it with the caller.
JSObject* zqxJSNewClassObject(JSContext* cx, const JSClass& clasp, void* native,
                              JSObject* (*initClass)(JSContext*, JS::HandleObject)) {
    if (!zqxJSGetProto(cx, clasp)) {
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (!global || !initClass(cx, global)) return nullptr;
    }
    return zqxJSNewObject(cx, clasp, native);
}

namespace {

// Filled at start-up (static initialisers), read afterwards.
std::vector<ZQXJSBoundClass>& BoundClasses() {
    // Built on the first call, so static initialisers in other source files can add classes in
    // whatever order they run.
    static std::vector<ZQXJSBoundClass> classes;
    return classes;
}

} // namespace

// The int result lets a static variable's initialiser make the call. Duplicates are not checked:
// the lookup returns the entry added first.
int zqxJSAddBoundClass(const JSClass* clasp, JSObject* (*initClass)(JSContext*, JS::HandleObject),
                       ZQXJSFreed freed, const JSFunctionSpec* classFunctions) {
    BoundClasses().push_back({clasp, initClass, freed, classFunctions});
    return 0;
}

// The pointer leads into the vector and stays valid only until another class is added.
const ZQXJSBoundClass* zqxJSFindBoundClass(const JSClass* clasp) {
    for (const ZQXJSBoundClass& c : BoundClasses())
        if (c.clasp == clasp) return &c;
    return nullptr;
}

int zqxJSBoundClassCount() {
    return int(BoundClasses().size());
}

// i must lie from 0 to zqxJSBoundClassCount() - 1; it is not checked.
const ZQXJSBoundClass& zqxJSBoundClassAt(int i) {
    return BoundClasses()[size_t(i)];
}
