#pragma once
#include <jsapi.h>

#include "ZQXString.h"

// A page's text for a native item that lays it out whole, read already cut
// to ZQXTextCap::kMostChars characters: the script string is cut before it
// is converted, so a text of megabytes costs no more than a capped one. A
// cut is logged with key (ZQXTextCap). A value that is no string reads as
// its string form, as zqxJSVAL2String reads it.
ZQXString zqxJSCappedText(JSContext* cx, JS::HandleValue v, const char* key);

// Argument i of a native method (missing when the call has no argument i).
ZQXString zqxJSCappedArg(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* key,
                         const ZQXString& missing = ZQXString());
// The same where only a string counts: any other value reads as empty.
ZQXString zqxJSCappedStringArg(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* key);

// Description key name of obj: 0 with out set, -1 when absent (undefined),
// -2 when reading failed (reported), as zqxGetStringProperty answers; the
// key names the cut.
int zqxGetCappedProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXString& out);
