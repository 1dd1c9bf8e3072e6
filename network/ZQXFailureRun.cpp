/*
 * Logs the first of a run of like failures and counts the rest under a lock, until another kind or
 * End closes the run.
 */
#include "ZQXFailureRun.h"

#include "ZQXDebug.h"

void ZQXFailureRun::Failed(const std::string& kind, const std::string& line) {
    std::lock_guard<std::mutex> lock(iLock);
    if (iCount > 0 && kind == iKind) {
        ++iCount;
        return;
    }
    EndLocked();
    iKind = kind;
    iCount = 1;
    ZQX_DPF(4, "%s", line.c_str());
}

void ZQXFailureRun::End() {
    std::lock_guard<std::mutex> lock(iLock);
    EndLocked();
}

void ZQXFailureRun::EndLocked() {
    // The first was logged already: five failures give "4 more times".
    if (iCount > 1) ZQX_DPF(4, "%s: %d more times", iKind.c_str(), iCount - 1);
    iCount = 0;
    iKind.clear();
}
