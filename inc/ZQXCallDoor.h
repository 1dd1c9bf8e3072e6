#pragma once
#include <jsapi.h>

#include "ZQXJSBinding.h"

// The rights table's one door for the calls whose arguments name files,
// URLs or hosts (ZQXCallRights::Arguments): before the native runs, a host
// a public page names must be its own (ZQXAppRights::MayUseJar), and every
// path, URL and file object a guest's page gives it is resolved in the
// guest's own partition (ZQXGuestPartition); a name that resolves to nothing there (the
// installed game's "dod://" and "res://", a climb out, a link out) stops
// the call whole with one line naming the call, the name, the page and the
// line. Rows bind their native through it with ZQXJS_FN_DOOR, so no native
// has to remember the check.
namespace ZQXCallDoor {

// Whether the call may run with these arguments (always, for the player's
// own pages); when not, the call's answer is set: null for a host refused
// (as a jar the call cannot reach answers), else undefined.
bool Pass(JSContext* cx, const char* call, const JS::CallArgs& args);

} // namespace ZQXCallDoor

template <JSNative Native, const char* Call>
bool zqxJSThroughDoor(JSContext* cx, unsigned argc, JS::Value* vp) {
    const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!ZQXCallDoor::Pass(cx, Call, args)) return true;
    return Native(cx, argc, vp);
}

// A row whose native runs behind the door; call is the row's name in the
// rights table, a constant char array of its own.
#define ZQXJS_FN_DOOR(name, call, native, attrs)                                                             \
    JS_FN(name, (zqxJSThroughDoor<native, call>), kZQXJSDeclaredArgs, attrs)
