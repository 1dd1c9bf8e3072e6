#pragma once
#include <jsapi.h>

// Ends a native method that cannot do what the script asked: raises the
// error "<method>: <why>" unless one is already pending, so try/catch sees
// it and an uncaught one leaves an error line. A native never returns false
// without an exception pending: that would end the calling script
// silently. Returns false.
bool zqxJSFail(JSContext* cx, const char* method, const char* why);
