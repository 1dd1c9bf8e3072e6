#include "ZQXRef.h"

#include <string>
#include <utility>

#include "ZQXDebug.h"
#include "ZQXScriptPlace.h"

namespace {
// The call and place of the last refusal: a loop refused on one line logs once.
thread_local std::string tLast;
} // namespace

void zqxRefRefuseFreeing(const char* call) {
    if (!call) call = "link"; // a field no script method names
    const std::string place = ZQXScriptPlace::Suffix("");
    std::string callAndPlace = std::string(call) + place;
    if (callAndPlace == tLast) return;
    tLast = std::move(callAndPlace);
    ZQX_DPF(6, "%s: the item is being freed: it is not taken back%s", call, place.c_str());
}
