#pragma once
#include <jsapi.h>

class ZQXString;

// An application's end. From the moment its teardown begins until its
// script runtime is destroyed, the callbacks the teardown runs ("onFree",
// "onRemove", units' and HUD items' handlers) still run, but nothing they
// call may register work for later (timers, frameouts, event handlers,
// loads, requests, remote calls, sounds, tweens, data channels, another
// application): that work would outlive the runtime it calls back into.
// The mark is the engine thread's: runtimes live there, one ending at a time.
namespace ZQXJSEnding {

// cx's application begins to end (ZQXGenUIEnv::FreeApp); a null cx does
// nothing.
void Begin(JSContext* cx);
// cx's runtime is being destroyed: the mark goes with it.
void End(JSContext* cx);
// While the calling thread's application ends: logs "<what> refused: the
// application is ending" (with shown, a URL or name, when given) at the
// script line that asked, and answers true; else false.
bool Refused(const char* what);
bool Refused(const char* what, const ZQXString& shown);

} // namespace ZQXJSEnding
