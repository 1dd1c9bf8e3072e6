/*
 * Keeps the log short when one call asks for many files: requests join a group under their call's
 * number, refusals are counted per group, and the last request to leave writes the summary and
 * drops the group.
 */
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXNestingRuns.h"
#include "ZQXScriptPlace.h"

void ZQXGenFileLoader::JoinCall(ZQXGenFileStubItem* item) {
    item->iCall = ZQXNesting::ReadNumber();
    item->bFirstOfCall = true;
    if (!item->iCall) return;
    CallLines& call = iCallLines[item->iCall];
    if (call.open == 0 && call.names == 0) call.place = ZQXScriptPlace::Suffix("");
    item->bFirstOfCall = call.names++ == 0;
    ++call.open;
}

void ZQXGenFileLoader::LeaveCall(ZQXGenFileStubItem* item) {
    const unsigned number = item->iCall;
    item->iCall = 0;
    const auto at = iCallLines.find(number);
    // With 3 requests joined, open falls to 2, 1 and 0, so only the third leave gets past this
    // line.
    if (at == iCallLines.end() || --at->second.open > 0) return;
    const CallLines call = at->second;
    iCallLines.erase(at);
    if (call.names > 1)
        ZQX_DPF(1,
                "LoadFile: %d names from one call, %d of them refused: the first name's lines and the first "
                "refusal of each kind are written%s",
                call.names, call.refused, call.place.c_str());
}

bool ZQXGenFileLoader::TellsRefusal(ZQXGenFileStubItem* item, const char* kind) {
    const auto at = iCallLines.find(item->iCall);
    // Number 0 belongs to no group, so its refusals are told each time.
    if (!item->iCall || at == iCallLines.end()) return true;
    ++at->second.refused;
    return at->second.told.insert(kind).second;
}
