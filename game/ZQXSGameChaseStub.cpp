/*
 * Hooks a chaser into the doubly linked list of its target unit: ChaseOn leaves the old target's
 * list before joining the new one, while TargetLost only drops the pointers and then tells the
 * owner.
 */
#include "ZQXSGameChaseStub.h"

#include "ZQXSGameUnit.h"

int ZQXSGameChaseStub::ChaseOn(ZQXSGameUnit* unit) {
    // A null or dead unit leaves the present chase as it was.
    if (!unit || unit->IsDead()) return 0;
    if (lpTarget) lpTarget->RemoveChaseStub(this);
    lpNext = lpPre = nullptr;
    lpTarget = unit;
    unit->AddChaseStub(this);
    return 0;
}

int ZQXSGameChaseStub::Clear() {
    if (lpTarget) lpTarget->RemoveChaseStub(this);
    lpTarget = nullptr;
    lpNext = lpPre = nullptr;
    return 0;
}

void ZQXSGameChaseStub::AddNext(ZQXSGameChaseStub* stub) {
    stub->lpPre = this;
    stub->lpNext = lpNext;
    if (lpNext) lpNext->lpPre = stub;
    lpNext = stub;
}

int ZQXSGameChaseStub::Remove() {
    const int hadPre = lpPre ? 1 : 0;
    if (lpPre) lpPre->lpNext = lpNext;
    if (lpNext) lpNext->lpPre = lpPre;
    lpNext = lpPre = nullptr;
    return hadPre;
}

void ZQXSGameChaseStub::TargetLost() {
    lpTarget = nullptr;
    lpNext = lpPre = nullptr;
    if (lpOwner) lpOwner->ChaseTargetLost(this);
}
