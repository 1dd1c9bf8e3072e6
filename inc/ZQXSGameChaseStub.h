#pragma once

class ZQXSGameUnit;
class ZQXSGameChaseStub;

// The chaser's side of a chase stub: told when the unit it chases stops
// being a valid target (it crashed or is about to be freed).
class ZQXSGameChaseStubOwner {
public:
    virtual int ChaseTargetLost(ZQXSGameChaseStub* stub) = 0;

protected:
    ~ZQXSGameChaseStubOwner() = default;
};

// Links a chaser (its owner) to the unit it aims at or follows. The chaser
// owns the stub; the target keeps its stubs in an intrusive doubly linked
// list (ZQXSGameUnit::AddChaseStub) and empties it when it crashes or is
// about to be freed, telling each owner once. A chaser clears its stubs
// before it goes. Engine thread only.
class ZQXSGameChaseStub {
public:
    int iUserValue = 0;                    // left for the owner's use
    ZQXSGameChaseStubOwner* lpOwner;       // not held
    ZQXSGameUnit* lpTarget = nullptr;      // not held; null when idle
    ZQXSGameChaseStub* lpNext = nullptr;   // in the target's chaser list
    ZQXSGameChaseStub* lpPre = nullptr;

    explicit ZQXSGameChaseStub(ZQXSGameChaseStubOwner* owner) : lpOwner(owner) {}
    ZQXSGameChaseStub(const ZQXSGameChaseStub&) = delete;
    ZQXSGameChaseStub& operator=(const ZQXSGameChaseStub&) = delete;
    // A stub that still chases leaves its target's list.
    ~ZQXSGameChaseStub() { Clear(); }

    // Chases unit (null: nothing), leaving the old target's list first;
    // nothing at all when unit is dead. Chasing the same unit again moves
    // the stub right after the list's head. 0.
    int ChaseOn(ZQXSGameUnit* unit);
    // Leaves the target's list; idle afterwards. 0.
    int Clear();
    // stub goes right after this one.
    void AddNext(ZQXSGameChaseStub* stub);
    // Unlinks this stub from its neighbours and clears its links; 1 when it
    // had a previous stub, else 0. The list head is the target's business.
    int Remove();
    // Idle, then the owner's ChaseTargetLost(this).
    void TargetLost();
};
