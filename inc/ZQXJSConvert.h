#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include <jsapi.h>
#include <js/CallArgs.h>
#include <js/Conversions.h>

#include "ZQX3DMath.h"
#include "ZQXString.h"

// The one place where script values become engine numbers and texts. Every
// binding uses these, so a conversion rule changes in one file.

// Integer conversion as the engine's scripts have always had it: the number
// rounded half up (floor(d + 0.5)); NaN, infinities and results outside the
// 32-bit range fail. A value that is not a number is converted first (a
// conversion that throws fails too). A failure writes one script-error line
// and leaves no exception pending. 0, or -1 with out untouched.
// The integer case is inline (most arguments are integers); the rest of each
// rule lives in ZQXJSConvert.cpp (namespace zqxjsconvert). The slow paths
// answer in registers (kNoInt, or a number with a flag) rather than through
// an out parameter: a native whose fast path takes no local's address needs
// no stack frame, and its prologue moves into the rare slow branch.
namespace zqxjsconvert {
// What the integer slow paths answer when there is no integer.
constexpr int64_t kNoInt = INT64_MIN;
struct Number {
    double value;
    bool ok;
};
// zqxJSToInt32's rule for a value not held as an int32: the integer, or kNoInt.
__attribute__((cold)) int64_t ToInt32(JSContext* cx, JS::HandleValue v);
int ToInt32Or(JSContext* cx, JS::HandleValue v, int def);
__attribute__((cold)) Number ToNumber(JSContext* cx, JS::HandleValue v);
// zqxJSIsScriptInt's rule for a value not held as an int32: the integer, or kNoInt.
__attribute__((cold)) int64_t ScriptInt(const JS::Value& v);
} // namespace zqxjsconvert

// Whether v holds an int32 (out gets it), read as two 32-bit words. The JIT
// writes an int32 argument held in a register as two 32-bit stores (payload
// and tag), and one 64-bit read of both cannot take them from the store
// buffer: it waits until they reach the cache, which cost a short native as
// much as the rest of its call.
inline bool zqxJSReadInt32(const JS::Value& v, int& out) {
#if defined(JS_PUNBOX64) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v);
    uint32_t high;
    std::memcpy(&high, bytes + 4, 4);
    // An int32's upper word is its tag with nothing below it.
    if (high != uint32_t(uint64_t(JSVAL_SHIFTED_TAG_INT32) >> 32)) return false;
    std::memcpy(&out, bytes, 4);
    return true;
#else
    if (!v.isInt32()) return false;
    out = v.toInt32();
    return true;
#endif
}

// The caller's variable never has its address taken, so it stays in a
// register on the integer path.
inline int zqxJSToInt32(JSContext* cx, JS::HandleValue v, int& out) {
    if (zqxJSReadInt32(v, out)) return 0;
    const int64_t slow = zqxjsconvert::ToInt32(cx, v);
    if (slow == zqxjsconvert::kNoInt) return -1;
    out = static_cast<int>(slow);
    return 0;
}

// The pure rule behind zqxJSToInt32: 0, or -1 when d cannot be converted.
int zqxJSInt32FromDouble(double d, int& out);

// A count that must never be undefined: NaN (and a value whose conversion
// fails) gives def, other numbers round half up and clamp to the 32-bit
// range. Nothing is logged.
inline int zqxJSToInt32Or(JSContext* cx, JS::HandleValue v, int def) {
    int i;
    return zqxJSReadInt32(v, i) ? i : zqxjsconvert::ToInt32Or(cx, v, def);
}
int zqxJSClampInt32(double d, int def);

// 16.16 fixed point: the number narrowed to float, times 65536 as float,
// truncated toward zero; NaN gives 0, values beyond the 32-bit range the
// nearest end of it.
int zqxJSFixedFromDouble(double d);

// Number conversion then fixed point. 0, or -1 (reported and cleared) when
// the conversion throws.
int zqxJSToFixed(JSContext* cx, JS::HandleValue v, int& out);

// Number conversion. 0, or -1 (reported and cleared) when it throws. A
// value zqxJSTooLongText refuses is NaN, unconverted (as such a text or
// array of more than one element converts to NaN).
// Like zqxJSToInt32, the slow path keeps the caller's variable in a register.
inline int zqxJSToNumber(JSContext* cx, JS::HandleValue v, double& out) {
    if (v.isNumber()) {
        out = v.toNumber();
        return 0;
    }
    const zqxjsconvert::Number slow = zqxjsconvert::ToNumber(cx, v);
    if (!slow.ok) return -1;
    out = slow.value;
    return 0;
}

// 1 when v is what old scripts called an integer value: a number that is
// whole, not -0, and within [-2^30, 2^30 - 1]; out gets it.
inline int zqxJSIsScriptInt(const JS::Value& v, int& out) {
    int i;
    if (zqxJSReadInt32(v, i)) {
        if (i < -1073741824 || i > 1073741823) return 0;
        out = i;
        return 1;
    }
    const int64_t slow = zqxjsconvert::ScriptInt(v);
    if (slow == zqxjsconvert::kNoInt) return 0;
    out = static_cast<int>(slow);
    return 1;
}

// The value for an unsigned 32-bit result (always non-negative).
inline JS::Value zqxJSUintValue(uint32_t u) {
    return JS::NumberValue(static_cast<double>(u));
}

// Text of a value: strings as they are, anything else through the script
// to-string conversion. A conversion that throws is reported and cleared and
// gives the empty text, as does a text zqxJSStringToText refuses (longer
// than kZQXJSMostTextUnits, or past the memory limit) and an array whose
// text would be (more elements than that: its commas alone), refused before
// it is converted. Always 0.
int zqxJSVAL2String(JSContext* cx, JS::HandleValue v, ZQXString& out);
// The same text as the result.
inline ZQXString zqxJSText(JSContext* cx, JS::HandleValue v) {
    ZQXString out;
    zqxJSVAL2String(cx, v, out);
    return out;
}

// A value's text as an error line quotes it: a page's text can be
// megabytes long, so past most units it is cut and its length told
// ("xxx... (1000000 characters)").
constexpr int kZQXJSShownUnits = 80;
ZQXString zqxJSShownText(const ZQXString& text, int most = kZQXJSShownUnits);
// The same for a value; a blank text ("", "  ") is shown in quotes, so the
// line shows it.
ZQXString zqxJSShownText(JSContext* cx, JS::HandleValue v);

// Whether v, which the script's number conversion read as d, is a blank
// text ("", "  "): the conversion reads one as 0, but a page that gave one
// for a description key gave no number.
bool zqxJSBlankNumberText(JSContext* cx, JS::HandleValue v, double d);

// The most units of one text a page hands a native: far beyond any game's
// text (32 Mi characters, 64 MiB as the engine holds it), so that what a
// native makes of a text (copies, escapes, encodings) stays a few times
// that, within the memory limit. A script string may be a gigabyte.
constexpr int kZQXJSMostTextUnits = 1 << 25;

// Copies a script string's units into out. 0, or -1 on failure (reported).
// Every text a native reads comes through here: a text longer than
// kZQXJSMostTextUnits is refused, and a long one whose copy would take the
// process past the memory limit (ZQXMemBudget::Admit), each with one line
// naming the calling script line; out is then empty.
int zqxJSStringToText(JSContext* cx, JSString* str, ZQXString& out);

// Whether v is a text longer than a native reads (kZQXJSMostTextUnits), or
// an array whose text would be (its commas alone), or either with a copy
// that would pass the memory limit: its conversion to a text or a number is
// refused before it runs, with zqxJSStringToText's line. The conversions
// cost the script library time and memory in proportion (a text of 600 MiB
// took half a second to read as a number, and a hollow array of length 4e9,
// one assignment in script, had the conversion fill memory for seconds
// before it failed).
bool zqxJSTooLongText(JSContext* cx, JS::HandleValue v);

// The first most units of a value's text (zqxJSVAL2String's rule): a
// longer text is read only that far, never between the halves of a
// surrogate pair, and never copied whole; length gets the whole text's.
ZQXString zqxJSLeadingText(JSContext* cx, JS::HandleValue v, int most, int64_t& length);

// A new script string holding the text's units; null on failure (reported).
JSString* zqxJSNewString(JSContext* cx, const ZQXString& text);
JSString* zqxJSNewString(JSContext* cx, const unsigned short* units, int n);

// A 32-bit value (a colour) as the old engine's script integers carried it:
// bits 0 to 30 kept, bit 30 as the sign (colours whose two top bits differ
// lose the top one).
inline int zqxJSInt31(unsigned int v) {
    return static_cast<int>(v << 1) >> 1;
}

// ---- Argument readers ----
// One reader per number rule of the script classes. Each says what a
// missing argument (i beyond the call's arguments) gives; none leaves an
// exception pending.

// Converting integer (zqxJSToInt32's rule). Missing or undefined: 0, nothing
// logged. A value that cannot be converted: 0, logged.
int zqxJSArgInt(JSContext* cx, const JS::CallArgs& args, unsigned i);

// The line for a value given that a reader's rule cannot use, saying that
// def is used instead (zqxJSReportArgValue; undefined says nothing).
void zqxJSReportArgDefault(JSContext* cx, JS::HandleValue v, const char* kind, int def);

// Exact integer: only a value held as an int32 counts. Missing or
// undefined: def, nothing logged; any other value (a fraction, a number
// held as a double, text): def, logged.
inline int zqxJSArgExactInt(JSContext* cx, const JS::CallArgs& args, unsigned i, int def) {
    int v;
    if (i >= args.length()) return def;
    if (zqxJSReadInt32(args[i], v)) return v;
    zqxJSReportArgDefault(cx, args[i], "an integer", def);
    return def;
}

// What zqxJSIsScriptInt takes, as the lines of the readers name it.
#define ZQXJS_SCRIPT_INT_KIND "a whole number from -1073741824 to 1073741823"

// Script integer (zqxJSIsScriptInt: whole, within 30 bits, not -0).
// Missing or undefined: def, nothing logged; any other value: def, logged.
inline int zqxJSArgScriptInt(JSContext* cx, const JS::CallArgs& args, unsigned i, int def) {
    int v;
    if (i >= args.length()) return def;
    if (zqxJSIsScriptInt(args[i], v)) return v;
    zqxJSReportArgDefault(cx, args[i], ZQXJS_SCRIPT_INT_KIND, def);
    return def;
}

// 16.16 (zqxJSToFixed's rule). Missing: 0. A conversion that throws: 0,
// reported. A value that is no number and converts to NaN (text such as
// "fast", an object): 0, logged.
int zqxJSArgFixed(JSContext* cx, const JS::CallArgs& args, unsigned i);

// The line for an argument value a reader cannot use: "can't convert
// <value> to <kind>; <outcome>", placed at the script line that called.
// undefined (a missing argument) says nothing.
void zqxJSReportArgValue(JSContext* cx, JS::HandleValue v, const char* kind, const char* outcome);

// Optional values, for setters that change nothing without one: false with
// out untouched when argument i is missing or undefined (nothing logged) or
// cannot be read; else true with out set. The integer follows zqxJSToInt32's
// rule (a failure is logged); the 16.16 value zqxJSToFixed's (NaN reads as 0,
// logged as zqxJSArgFixed says; only a conversion that throws cannot be
// read, reported).
bool zqxJSArgIntIf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out);
bool zqxJSArgFixedIf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out);

// The HUD's rule for values a setter must not guess: the argument must be a
// finite number after conversion. Missing or undefined: false, nothing
// logged; NaN, infinite or no number: false with the arguments rule's
// warning ("can't convert ... to a finite number; nothing changed"); out
// untouched either way (the setter then changes nothing). Otherwise out is
// the 16.16 value (zqxJSFixedFromDouble) or the integer (zqxJSInt32FromDouble).
bool zqxJSArgHudFixed(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out);
bool zqxJSArgHudInt(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out);

// Unsigned 32-bit (ECMA ToUint32: modulo 2^32, NaN 0), for colours and flag
// words. Missing: 0. A conversion that throws: 0, reported. A value that is
// no number and converts to NaN ("red", an object): 0, logged.
uint32_t zqxJSArgUint(JSContext* cx, const JS::CallArgs& args, unsigned i);

// Truncation toward zero, the tweens' rule for numbers of pixels: NaN gives
// 0, values beyond the 32-bit range its nearest end.
inline int zqxJSTruncInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d); // the cast truncates toward zero
}
// The number truncated (zqxJSTruncInt32), the rule of counts a script may
// give as fractions. Missing, NaN, or a conversion that throws (reported):
// def; a value that is no number and converts to NaN is logged.
int zqxJSArgTruncIntOr(JSContext* cx, const JS::CallArgs& args, unsigned i, int def);
// The same with 0 for a missing or unreadable number.
inline int zqxJSArgTruncInt(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    return zqxJSArgTruncIntOr(cx, args, i, 0);
}
// 16.16 in double precision: the number times 65536, truncated
// (zqxJSTruncInt32). Missing, or a conversion that throws (reported): 0; a
// value that is no number and converts to NaN: 0, logged.
int zqxJSArgTruncFixed(JSContext* cx, const JS::CallArgs& args, unsigned i);

// Argument i when it is an array (JS::IsArrayObject); missing or anything
// else: null (a check that throws is reported).
JSObject* zqxJSArgArray(JSContext* cx, const JS::CallArgs& args, unsigned i);
// One call's list of a page's values (names, URLs, items, points) is read
// at most this far: a length of 4e9 is one assignment in script, and no
// game comes near.
constexpr uint32_t zqxJSMostListed = 65536;
// How a native reads one list a page gave it (zqxJSEachElement).
struct ZQXJSList {
    const char* what;                // names the list in its lines
    uint32_t most = zqxJSMostListed; // a longer list is read this far
    // Each element read is one item built under this key, counted against
    // the call's total (ZQXNesting::Take); null: elements are no items.
    const char* counted = nullptr;
};
// The one reader of a page's lists: every native that reads the elements of
// a page's array goes through here. list, when an array (anything else has
// no elements), hands each element, at most how.most (a longer list is cut
// with one line a call), to each(index, element) in order, until each
// answers false. An element that cannot be read is reported and skipped.
// Before each element it asks for the stop (zqxJSReadStopped): once the
// script run is stopped (an element's getter past the time limit, memory)
// no element more is read and no script more runs. Counted elements past
// the call's total are dropped with one line. False when the run was
// ended: the native then ends its caller too (and sends nothing).
bool zqxJSEachElement(JSContext* cx, JS::HandleObject list, const ZQXJSList& how,
                      const std::function<bool(uint32_t, JS::HandleValue)>& each);
// The same from element next on, for a reader that reads a long list over
// frames: next moves past each element handed (or skipped), and a cut
// list's line is the first call's (next 0).
bool zqxJSEachElementFrom(JSContext* cx, JS::HandleObject list, const ZQXJSList& how, uint32_t& next,
                          const std::function<bool(uint32_t, JS::HandleValue)>& each);
// How many elements list (a page's array) holds, for a native that needs
// only the count or a fixed few elements: the one other reader of a list's
// length beside zqxJSEachElement. A length that cannot be read (a proxy's
// trap that throws) is reported and gives false and 0; the caller bounds
// what it does with the count.
bool zqxJSListLength(JSContext* cx, JS::HandleObject list, uint32_t& n);
// The same for a list whose every element is read.
inline bool zqxJSReadListed(JSContext* cx, JS::HandleObject list, const char* what,
                            const std::function<void(JS::HandleValue)>& each) {
    return zqxJSEachElement(cx, list, {what}, [&](uint32_t, JS::HandleValue item) {
        each(item);
        return true;
    });
}

// For a reader that keeps a page's list's elements in an engine array
// (TryAddItem): element index of the list what could not be kept for want
// of memory (the refusal counted: the page is stopped). Logs one line with
// the page's line and answers false, for each to end the list; the native
// then drops what it read, as a call that failed.
bool zqxJSListRefused(const char* what, uint32_t index);

// Texts. The rule where the API leaves a missing argument open: it reads
// as the empty text (zqxJSArgText); a method whose API names a default
// reads it with zqxJSArgTextOr, one whose API converts the value as it
// stands with zqxJSArgValueText. A conversion that throws is reported and
// gives the empty text.
// Text (zqxJSVAL2String). Missing: the empty text.
ZQXString zqxJSArgText(JSContext* cx, const JS::CallArgs& args, unsigned i);
// Text; missing: def.
ZQXString zqxJSArgTextOr(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXString& def);
// Text of the value as it stands: a missing argument converts as undefined
// ("undefined").
inline ZQXString zqxJSArgValueText(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    return zqxJSText(cx, args.get(i));
}
// Only a string counts: its text; missing or any other value: def.
inline ZQXString zqxJSArgStringOr(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXString& def) {
    return args.get(i).isString() ? zqxJSArgText(cx, args, i) : def;
}

// Only a string counts: true with its text in out; false with out
// untouched when argument i is missing or any other value.
bool zqxJSArgStringIf(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXString& out);

// Only a boolean counts: false with out untouched for anything else (a
// value given that is no boolean is logged; undefined is not).
inline bool zqxJSArgBoolIf(JSContext* cx, const JS::CallArgs& args, unsigned i, bool& out) {
    if (!args.get(i).isBoolean()) {
        zqxJSReportArgValue(cx, args.get(i), "a boolean (true or false)", "nothing changed");
        return false;
    }
    out = args[i].toBoolean();
    return true;
}

namespace zqxjsconvert {
// zqxJSArgIntOr's rule for a value not held as an int32.
int ArgIntOr(JSContext* cx, JS::HandleValue v, int def);
} // namespace zqxjsconvert

// A count that must never be undefined (zqxJSToInt32Or's rule: NaN and a
// conversion that fails give def, other numbers clamp); missing: def. A
// value that is no number and converts to NaN ("fast") gives def, logged.
inline int zqxJSArgIntOr(JSContext* cx, const JS::CallArgs& args, unsigned i, int def) {
    if (i >= args.length()) return def;
    int v;
    return zqxJSReadInt32(args[i], v) ? v : zqxjsconvert::ArgIntOr(cx, args[i], def);
}

// Truth value (ECMA ToBoolean: never fails, nothing logged); missing: def.
inline bool zqxJSArgTruth(const JS::CallArgs& args, unsigned i, bool def = false) {
    return i < args.length() ? JS::ToBoolean(args[i]) : def;
}

// Only a script integer counts (zqxJSIsScriptInt): true with out set;
// false with out untouched when argument i is missing or any other value
// (logged, but for undefined).
inline bool zqxJSArgScriptIntIf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    if (i >= args.length()) return false;
    if (zqxJSIsScriptInt(args[i], out)) return true;
    zqxJSReportArgValue(cx, args[i], ZQXJS_SCRIPT_INT_KIND, "nothing changed");
    return false;
}

// A number; missing, or a conversion that throws (reported): def. A value
// that is no number and converts to NaN is answered as NaN, logged with
// outcome (what the caller makes of NaN).
double zqxJSArgNumber(JSContext* cx, const JS::CallArgs& args, unsigned i, double def,
                      const char* outcome = "NaN used");

// A number for setters that change nothing without one: false with out
// untouched when argument i is missing or its conversion throws (reported).
// A value that is no number and converts to NaN gives NaN, logged with
// outcome.
bool zqxJSArgNumberIf(JSContext* cx, const JS::CallArgs& args, unsigned i, double& out,
                      const char* outcome = "NaN used");

// 16.16 for setters that keep their field unless given a number: false
// when argument i is missing, cannot be converted or is NaN (a value that
// is no number and converts to NaN is logged).
bool zqxJSArgNumberFixedIf(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out);

// Argument i when it is an array: its items 0 .. count-1 read as 16.16 into
// out (zqxGetFixedArrayItems) and the array answered; null with out
// untouched for anything else.
JSObject* zqxJSArgFixedItems(JSContext* cx, const JS::CallArgs& args, unsigned i, int* out, int count);

// Argument i when it is an object (arrays included); missing or anything
// else: null.
inline JSObject* zqxJSArgObject(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? &args[i].toObject() : nullptr;
}
// The description object of a call that makes something (method names the
// call): argument i when it is an object; missing or anything else: null,
// with the refusal line "<method>: <value> is no description object; null
// answered".
JSObject* zqxJSArgDescription(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* method);

// Whether a handler key's value is a handler: a function (a callable
// object). Any other value (null, a text, a number, a plain object) is no
// handler, and nothing is called.
inline bool zqxJSIsHandler(JS::HandleValue v) {
    return v.isObject() && JS::IsCallable(&v.toObject());
}

// Argument i when it is a function (a callable object); missing or anything
// else: null.
inline JSObject* zqxJSArgFunction(const JS::CallArgs& args, unsigned i) {
    JSObject* obj = zqxJSArgObject(args, i);
    return obj && JS::IsCallable(obj) ? obj : nullptr;
}

// Argument i as it stands, for a value the native hands on unread (a
// callback, the `this` of one, a value kept or stored, an object whose
// native a class looks up); missing: undefined.
inline JS::HandleValue zqxJSArgValue(const JS::CallArgs& args, unsigned i) {
    return args.get(i);
}

// ---- Points ----
// A point, direction or axis crosses as an array whose elements 0 to 2 are
// numbers: read as 16.16 (zqxGetFixedArrayItems), written back in place as
// numbers in single precision (zqxJSHudNumber). Any other value (a plain
// object included) is no point.

// Argument i when it is an array: elements 0 to 2 into v, the array into
// arr, true; otherwise false with v and arr untouched.
bool zqxJSArgVector(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXFXVECTOR& v,
                    JS::MutableHandleObject arr);
bool zqxJSArgVector(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXFXVECTOR& v);
// The point of argument i; (0, 0, 0) when it is no array.
ZQXFXVECTOR zqxJSArgPoint(JSContext* cx, const JS::CallArgs& args, unsigned i);
// Writes v into elements 0 to 2 of arr (a failed write is reported).
void zqxJSSetVector(JSContext* cx, JS::HandleObject arr, const ZQXFXVECTOR& v);
// Writes v into the array argument i; nothing when it is no array.
void zqxJSFillVectorArg(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v);
// Reads the array argument i, lets op rewrite the vector and writes it
// back; nothing without an array.
template <class Op> void zqxJSRewriteVectorArg(JSContext* cx, const JS::CallArgs& args, unsigned i, Op op) {
    JS::RootedObject arr(cx);
    ZQXFXVECTOR v;
    if (!zqxJSArgVector(cx, args, i, v, &arr)) return;
    op(v);
    zqxJSSetVector(cx, arr, v);
}

// ---- Numbers as results ----

// A 16.16 value as a script number, divided in double precision.
inline double zqxJSFixedNumber(int fixed) {
    return double(fixed) / 65536.0;
}
// A 16.16 value as the HUD shows it: single precision times 1/65536.
inline double zqxJSHudNumber(int fixed) {
    return double(float(fixed) * (1.0f / 65536.0f));
}

// Whether argument i is a text longer than a URL may be
// (ZQXURLBound::kMostUnits): then the call is refused with one line ("<call>
// refused: a URL of N characters, past the bound of 65536") before the text
// is copied or parsed, and the answer is true.
bool zqxJSArgURLTooLong(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* call);
// The same for a value (an element of a list of URLs).
bool zqxJSURLTooLong(JSContext* cx, const JS::Value& v, const char* call);

// ---- Texts as results ----

// The text as the call's result; when the string cannot be made (reported)
// the result stays as it was. A text longer than kZQXJSMostTextUnits (one
// a native built longer than the page's texts it came from) is refused
// with one line: the result is then the empty text.
void zqxJSPutText(JSContext* cx, const JS::CallArgs& args, const ZQXString& text);
// The native's script object (made when it has none) as the call's result;
// null for no native.
template <class T> void zqxJSPutObject(const JS::CallArgs& args, T* native) {
    args.rval().setObjectOrNull(native ? native->GetJSObject(1) : nullptr);
}

// The kinds of the getter and setter templates (ZQXJSBinding.h).
struct ZQXJSInt {
    static void Put(const JS::CallArgs& args, int v) { args.rval().setInt32(v); }
    static int Read(JSContext* cx, const JS::CallArgs& args, unsigned i) { return zqxJSArgInt(cx, args, i); }
};
struct ZQXJSFixed {
    static void Put(const JS::CallArgs& args, int v) { args.rval().setNumber(zqxJSFixedNumber(v)); }
    static int Read(JSContext* cx, const JS::CallArgs& args, unsigned i) {
        return zqxJSArgFixed(cx, args, i);
    }
};
// Objects a getter answers: the object, or null.
struct ZQXJSObject {
    static void Put(const JS::CallArgs& args, JSObject* obj) { args.rval().setObjectOrNull(obj); }
};
struct ZQXJSHudFixed {
    static void Put(const JS::CallArgs& args, int v) { args.rval().setNumber(zqxJSHudNumber(v)); }
    static int Read(JSContext* cx, const JS::CallArgs& args, unsigned i) {
        return zqxJSArgFixed(cx, args, i);
    }
};
