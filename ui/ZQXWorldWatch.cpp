/*
 * Measures the process CPU time spent inside Part scopes, less the script time the current
 * watchdog counted meanwhile. Only the outermost Part measures, so nested ones add nothing twice.
 */
#include "ZQXWorldWatch.h"

#include "ZQXJSWatchdog.h"

namespace {

int64_t ScriptNs() {
    const ZQXJSWatchdog* watchdog = ZQXJSWatchdog::Current();
    return watchdog ? watchdog->ScriptNs() : 0;
}

} // namespace

ZQXWorldWatch::Part::Part(ZQXWorldWatch& watch, bool startsFrame) : iWatch(watch), iOuter(!watch.iOpen) {
    if (!iOuter) return;
    if (startsFrame) iWatch.iFrameNs = 0;
    iWatch.iOpen = true;
    iWatch.iPartStartNs = PlatformTime::ProcessCpuNs();
    iWatch.iPartScriptNs = ScriptNs();
}

ZQXWorldWatch::Part::~Part() {
    if (!iOuter) return;
    iWatch.iFrameNs += iWatch.OpenPartNs();
    iWatch.iOpen = false;
}

int64_t ZQXWorldWatch::OpenPartNs() const {
    // With 10 ms of CPU time and 4 ms of script, 6 ms count; a negative difference becomes 0.
    const int64_t spent = (PlatformTime::ProcessCpuNs() - iPartStartNs) - (ScriptNs() - iPartScriptNs);
    return spent > 0 ? spent : 0;
}

int64_t ZQXWorldWatch::FrameNs() const {
    return iFrameNs + (iOpen ? OpenPartNs() : 0);
}
