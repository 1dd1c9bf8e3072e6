// The game unit's sub-unit tree, hit-point records and damage, chaser list
// and base network messages.
#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameChaseStub.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameUnitHP.h"
#include "ZQXStream.h"
#include "ZQXTreeLinks.h"

// ---- Unit tree ----

// Units keep the list scene nodes keep, under their own sibling names.
template <> struct ZQXTreeSiblings<ZQXSGameUnit> {
    static ZQXSGameUnit*& Pre(ZQXSGameUnit* u) { return u->lpPreUnit; }
    static ZQXSGameUnit*& Next(ZQXSGameUnit* u) { return u->lpNextUnit; }
    static const ZQXSGameUnit* Next(const ZQXSGameUnit* u) { return u->lpNextUnit; }
};

int ZQXSGameUnit::CanAdopt(ZQXSGameUnit* unit) {
    // A second father or a cycle would make the tree walks run forever.
    return zqxTreeCanAdopt(this, unit) ? 1 : 0;
}

void ZQXSGameUnit::Adopt(ZQXSGameUnit* unit) {
    ++unit->iRefCount;
    unit->lpFather = this;
}

int ZQXSGameUnit::AppendChild(ZQXSGameUnit* child) {
    if (!CanAdopt(child)) return -1;
    zqxTreeLink(this, child, static_cast<ZQXSGameUnit*>(nullptr));
    Adopt(child);
    return 0;
}

int ZQXSGameUnit::InsertBefore(ZQXSGameUnit* unit, ZQXSGameUnit* ref) {
    if (const int refused = zqxTreeCheckBefore(this, ref)) return refused;
    if (!zqxTreeCanAdopt(this, unit, "insertBefore")) return -1;
    zqxTreeLink(this, unit, ref);
    Adopt(unit);
    return 0;
}

int ZQXSGameUnit::RemoveChild(ZQXSGameUnit* child) {
    if (const int refused = zqxTreeUnlink(this, child)) return refused;
    child->Release();
    return 0;
}

int ZQXSGameUnit::HasChild(ZQXSGameUnit* unit) {
    return zqxTreeHasChild(this, unit);
}

ZQXSGameUnit* ZQXSGameUnit::GetSubUnitById(int id) {
    if (lpFather && iUnitID == id) return this;
    for (ZQXSGameUnit* child = lpFirstChild; child; child = child->lpNextUnit)
        if (ZQXSGameUnit* found = child->GetSubUnitById(id)) return found;
    return nullptr;
}

ZQXSGameUnit* ZQXSGameUnit::GetSubUnitByName(const ZQXString& name) {
    if (lpFather && sName.Len() && sName == name) return this;
    for (ZQXSGameUnit* child = lpFirstChild; child; child = child->lpNextUnit)
        if (ZQXSGameUnit* found = child->GetSubUnitByName(name)) return found;
    return nullptr;
}

// ---- Hit points ----

ZQXSGameUnitHP* ZQXSGameUnit::NewHP(JSContext* cx, JS::HandleObject desc) {
    auto* hp = new ZQXSGameUnitHP();
    ZQXUIEnv* ui = lp3DEnv ? lp3DEnv->lpUIEnv : nullptr;
    if (!cx || !desc) {
        hp->ApplyFrom(this, ui, nullptr, nullptr);
        return hp;
    }
    // The record reads (and deletes) its keys from a copy; what is left
    // goes on its script object.
    JS::RootedObject copy(cx, zqxCloneJSObj(cx, desc, 1));
    hp->ApplyFrom(this, ui, cx, copy);
    if (copy && zqx3DHasOwnKeys(cx, copy)) {
        JS::RootedObject obj(cx, hp->GetJSObject(1));
        if (obj) zqxMergeProperty(cx, obj, copy);
    }
    return hp;
}

int ZQXSGameUnit::AddHP(JSContext* cx, JS::HandleObject desc) {
    return iHPs.AddItem(NewHP(cx, desc));
}

int ZQXSGameUnit::InsertHP(JSContext* cx, int index, JS::HandleObject desc) {
    if (index < 0) return -1;
    ZQXSGameUnitHP* hp = NewHP(cx, desc);
    // Counted after the keys were read: a getter may have changed the list.
    if (index >= iHPs.Num()) return iHPs.AddItem(hp);
    iHPs.InsertItem(index, hp);
    return index;
}

void ZQXSGameUnit::ClearHPs() {
    while (int n = iHPs.Num()) {
        ZQXSGameUnitHP* hp = iHPs[n - 1];
        iHPs.Remove(n - 1, 1);
        delete hp;
    }
}

ZQXSGameUnitHP* ZQXSGameUnit::GetHP(int index) {
    return index >= 0 && index < iHPs.Num() ? iHPs[index] : nullptr;
}

int ZQXSGameUnit::GetHPByType(int type, int from) {
    if (from < 0) return -1;
    for (int i = from; i < iHPs.Num(); ++i)
        if (iHPs[i]->GetType() == type) return i;
    return -1;
}

int ZQXSGameUnit::GetHPByTag(int tag, int from) {
    if (from < 0) return -1;
    for (int i = from; i < iHPs.Num(); ++i)
        if (iHPs[i]->GetTag() == tag) return i;
    return -1;
}

int ZQXSGameUnit::TakeDamage(int flags, int damage) {
    ZQXRef<ZQXSGameUnit> hold = zqxProtect(this); // damage handlers may drop the unit
    // Records dropped from the list by a script meanwhile stay alive until
    // the next update, so the walk re-reads the list at every step.
    for (int i = 0; i < iHPs.Num(); ++i)
        iHPs[i]->TakeDamage(flags, damage);
    if (lpNode) lpNode->iBlink = 1;
    if (iDammageCallback) CallBack("onDammage");
    return 0;
}

// ---- Chasers ----

int ZQXSGameUnit::AddChaseStub(ZQXSGameChaseStub* stub) {
    if (!stub) return 0;
    if (!lpChasers) {
        stub->lpNext = stub->lpPre = nullptr;
        lpChasers = stub;
    } else {
        lpChasers->AddNext(stub);
    }
    return 0;
}

int ZQXSGameUnit::RemoveChaseStub(ZQXSGameChaseStub* stub) {
    // Only a stub chasing this unit is in one of its lists.
    if (!stub || stub->lpTarget != this) return 0;
    if (stub == lpChasers)
        lpChasers = stub->lpNext;
    else if (stub == lpLosing)
        lpLosing = stub->lpNext;
    stub->Remove();
    return 0;
}

void ZQXSGameUnit::LoseChasers() {
    ZQXSGameChaseStub* list = lpChasers;
    lpChasers = nullptr;
    if (!list) return;
    if (lpLosing) {
        // A walk is in progress further up: it takes these stubs too.
        ZQXSGameChaseStub* tail = list;
        while (tail->lpNext)
            tail = tail->lpNext;
        tail->lpNext = lpLosing;
        lpLosing->lpPre = tail;
        lpLosing = list;
        return;
    }
    ZQXRef<ZQXSGameUnit> hold = zqxProtect(this); // the chasers' "onTargetLost" may drop the unit
    // The stubs not told yet stay reachable from lpLosing, so an owner that
    // clears or deletes one of them from its callback unlinks it here.
    lpLosing = list;
    while (ZQXSGameChaseStub* stub = lpLosing) {
        lpLosing = stub->lpNext;
        if (lpLosing) lpLosing->lpPre = nullptr;
        stub->lpNext = nullptr;
        stub->TargetLost();
    }
}

int ZQXSGameUnit::SetCrashed(int flag) {
    ZQX3DGameUnit::SetCrashed(flag);
    LoseChasers();
    return 0;
}

int ZQXSGameUnit::AboutFree() {
    LoseChasers();
    return ZQX3DGameUnit::AboutFree();
}

// ---- Network ----

int ZQXSGameUnit::HandleNetworkMsg(int id, ZQXDataBuf& buf) {
    // Only whole payloads act: a cut message would read zeros.
    const int left = buf.iBufSize - buf.Tell();
    switch (id) {
    case 0x20000001: {
        if (left < 16) break;
        ZQXFXVECTOR pos;
        pos.x = buf.ReadInt();
        pos.y = buf.ReadInt();
        pos.z = buf.ReadInt();
        const int dit = buf.ReadInt();
        Place(pos, dit);
        break;
    }
    case 0x20000003: {
        if (left < 4) break;
        ZQXRef<ZQXSGameUnit> hold = zqxProtect(this); // a sub-unit's handlers may drop the unit
        // A sub-unit answers for its own id: handing it the message again
        // would recurse once per word of the packet.
        ZQXSGameUnit* sub = GetSubUnitById(buf.ReadInt());
        if (sub && sub != this) sub->HandleNetworkMsg(0x20000003, buf);
        break;
    }
    case 0x20000005: {
        if (left < 8) break;
        const int index = buf.ReadInt();
        const int value = buf.ReadInt();
        ZQXRef<ZQXSGameUnit> hold = zqxProtect(this); // HP handlers may drop the unit
        if (ZQXSGameUnitHP* hp = GetHP(index)) hp->SetHP(value);
        break;
    }
    default:
        return 0;
    }
    return 1;
}
