// The game unit: construction and freeing, description keys, the step and
// drawing, the model node and its load, placement and the frame animation.
#include "ZQXSGameUnit.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameUnitHP.h"
#include "ZQXScriptPlace.h"
#include "ZQXUnknownKeys.h"

ZQXSGameUnit::ZQXSGameUnit(ZQXS3DGame* env) : ZQX3DGameUnit(env ? env->lpLayer : nullptr), lpEnv(env) {
    if (lpEnv) lpEnv->JoinUnit(this);
}

ZQXObject* ZQXSGameUnit::HeldWorld() {
    return lpEnv;
}

ZQXSGameUnit::~ZQXSGameUnit() {
    ZQXSGameUnit::Free();
    if (lpEnv) lpEnv->LeaveUnit(this);
}

void ZQXSGameUnit::Free() {
    if (iFreeing) return;
    iFreeing = 1;
    iDead = 1;
    AboutFree();
    DropNode();
    ClearHPs();
    while (int n = iDroppedHPs.Num()) {
        ZQXSGameUnitHP* hp = iDroppedHPs[n - 1];
        iDroppedHPs.Remove(n - 1, 1);
        delete hp;
    }
    while (lpFirstChild)
        RemoveChild(lpFirstChild);
    ZQX3DGameUnit::Free();
}

void ZQXSGameUnit::DropNode() {
    ZQX3DUINode* node = lpNode;
    lpNode = nullptr;
    iNodeLoaded = 0;
    if (!node) return;
    // The node may outlive the unit (a father's model or a layer may hold
    // it): it must not report its load to a freed unit.
    if (node->lpOwner == static_cast<ZQX3DNodeOwner*>(this)) node->lpOwner = nullptr;
    node->Release();
}

// ---- Description ----

int ZQXSGameUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    ZQXNesting::Read read; // the unit's sub-units, node and records are built in the same call
    if (ZQX3DGameUnit::ApplyFrom(cx, desc) != 0) return -1;
    ZQXString url;
    if (zqxGetStringProperty(cx, desc, ZQXString("node"), url) == 0 && url.Len()) {
        ZQXScriptPlace::KeyScope key("node");
        SetUnitNode(url);
    } else {
        JS::RootedObject inlineNode(cx, zqxGameObjectProperty(cx, desc, "jsn_node"));
        if (inlineNode) CreateUnitNode(cx, inlineNode);
    }
    JS::RootedObject hps(cx, zqxGameListProperty(cx, desc, "hp"));
    if (hps) {
        // Scripts may still be running on the records the new list drops.
        while (int n = iHPs.Num()) {
            iDroppedHPs.AddItem(iHPs[n - 1]);
            iHPs.Remove(n - 1, 1);
        }
        zqx3DForEachObject(cx, hps, [&](JS::HandleObject element) {
            if (ZQXNesting::Take("hp")) AddHP(cx, element);
        });
    }
    bool hasPos = false;
    if (!JS_HasProperty(cx, desc, "pos", &hasPos)) zqxJSReportPending(cx);
    if (hasPos) {
        int xyz[3] = {0, 0, 0};
        JS::RootedObject pos(cx, zqxGameListProperty(cx, desc, "pos"));
        for (int i = 0; pos && i < 3; ++i)
            xyz[i] = zqxGetFixedArrayItem(cx, pos, i, ZQXString("pos"));
        int dit = 0;
        zqxGetFixedProperty(cx, desc, ZQXString("head_dit"), dit);
        ZQXFXVECTOR p = {xyz[0], xyz[1], xyz[2]};
        Place(p, dit);
    }
    zqxGetFixedProperty(cx, desc, ZQXString("colidefactor"), iColideFactor);
    JS::RootedObject subunits(cx, zqxGameListProperty(cx, desc, "subunits"));
    if (subunits) ApplySubUnits(cx, subunits);
    zqxGetFixedProperty(cx, desc, ZQXString("dammage_callback"), iDammageCallback);
    for (const char* key : {"node", "hp", "pos", "head_dit", "colidefactor", "subunits", "dammage_callback"})
        zqx3DDeleteKey(cx, desc, key);
    return 0;
}

int ZQXSGameUnit::ApplySubUnits(JSContext* cx, JS::HandleObject array) {
    if (!lpEnv) return 0;
    ZQXNesting::Read read;
    zqx3DForEachObject(cx, array, [&](JS::HandleObject element) {
        ZQXNesting::Level level("subunits"); // a sub-unit's description may hold sub-units in turn
        if (level.Refused() || zqxJSReadStopped(cx) || !ZQXNesting::Take("subunits")) return;
        JS::RootedObject clone(cx, zqxCloneJSObj(cx, element, 1));
        if (!clone) return;
        ZQX3DGameUnit* made = lpEnv->CreatUnit(cx, clone);
        if (!made) return;
        // Only game units join a unit tree.
        ZQXSGameUnit* unit = dynamic_cast<ZQXSGameUnit*>(made);
        if (unit) {
            unit->ApplyFrom(cx, clone);
            ZQXUnknownKeys::Name(cx, clone, "unit", ZQXUnknownKeys::kUnit);
            if (zqx3DHasOwnKeys(cx, clone)) {
                JS::RootedObject obj(cx, unit->GetJSObject(1));
                if (obj) zqxMergeProperty(cx, obj, clone);
            }
            AppendChild(unit);
        }
        made->Release();
    });
    return 0;
}

// ---- Step and drawing ----

int ZQXSGameUnit::Update() {
    // The node's animation events and the children's steps may drop the unit.
    ZQXRef<ZQXSGameUnit> hold = zqxProtect(this);
    if (lpNode) {
        lpNode->Update(1);
        lpNode->Transform(0);
    }
    while (int n = iDroppedHPs.Num()) {
        ZQXSGameUnitHP* hp = iDroppedHPs[n - 1];
        iDroppedHPs.Remove(n - 1, 1);
        delete hp;
    }
    for (int i = 0; i < iHPs.Num();) {
        ZQXSGameUnitHP* hp = iHPs[i];
        hp->Update();
        // Scripts called from the update may have changed the list.
        if (i < iHPs.Num() && iHPs[i] == hp && hp->GetLife() == 0) {
            iHPs.Remove(i, 1);
            delete hp;
            continue;
        }
        ++i;
    }
    UpdateAni();
    UpdateChildren();
    UpdateNetwork();
    return 0;
}

int ZQXSGameUnit::UpdateChildren() {
    ZQXSGameUnit* child = lpFirstChild;
    while (child) {
        // Scripts run by the child's update may take it or its next sibling
        // out of the tree: both stay alive until the walk has moved on.
        ZQXSGameUnit* next = child->lpNextUnit;
        // A child's step may drop its next sibling, or the child itself.
        ZQXRef<ZQXSGameUnit> holdNext = zqxProtect<ZQXSGameUnit>(next);
        ZQXRef<ZQXSGameUnit> holdChild = zqxProtect<ZQXSGameUnit>(child);
        child->Update();
        if (child->lpFather == this && child->IsDead()) RemoveChild(child);
        child = next && next->lpFather == this ? next : nullptr;
    }
    return 0;
}

int ZQXSGameUnit::Render(const ZQXFXVECTOR& eye) {
    if (lpNode) lpNode->Render(nullptr);
    return RenderChildren(eye);
}

int ZQXSGameUnit::RenderChildren(const ZQXFXVECTOR& eye) {
    for (ZQXSGameUnit* child = lpFirstChild; child; child = child->lpNextUnit)
        child->Render(eye);
    return 0;
}

// ---- Animation ----

int ZQXSGameUnit::StartAni(int start, int end, int count, int loop) {
    iAniStart = start;
    iAniEnd = end;
    iAniCount = count;
    iAniLoop = loop;
    iAniStep = 0;
    return 0;
}

int ZQXSGameUnit::UpdateAni() {
    if (iAniCount == 0) return 0;
    int frame = iAniStart;
    if (iAniCount > 0) {
        const int64_t f = iAniStart + (int64_t(iAniEnd) - iAniStart) * iAniStep / iAniCount;
        if (f > iAniStart) frame = f < iAniEnd ? int(f) : iAniEnd;
    }
    SetAniFrame(int(uint32_t(frame) << 16));
    if (++iAniStep > iAniCount || iAniStep < 0) {
        if (iAniLoop)
            iAniStep = 0;
        else
            iAniCount = 0;
        ZQXRef<ZQXSGameUnit> hold = zqxProtect(this); // "onAniDone" may drop the unit
        CallBack("onAniDone");
    }
    return 0;
}

int ZQXSGameUnit::GetAniRange() {
    return lpNode ? lpNode->GetAniRange() : 0;
}

int ZQXSGameUnit::SetAniFrame(int frame) {
    if (lpNode) lpNode->SetAniFrame(frame, 1);
    return 0;
}

// ---- Model node ----

int ZQXSGameUnit::SetUnitNode(const ZQXString& url) {
    // A unit being freed (its "onFree" runs after its node went) takes no new one.
    if (!zqxMayJoin(this, static_cast<ZQX3DNode*>(nullptr), "setUnitNode")) return -1;
    DropNode();
    if (!lp3DEnv) return -1;
    // Stored before the load starts: an answer may come at once.
    lpNode = ZQX3DUINode::Create(lp3DEnv, this);
    lpNode->LoadFmURL(url);
    return 0;
}

int ZQXSGameUnit::CreateUnitNode(JSContext* cx, JS::HandleObject desc) {
    if (!zqxMayJoin(this, static_cast<ZQX3DNode*>(nullptr), "jsn_node")) return -1;
    DropNode();
    if (!lp3DEnv) return -1;
    lpNode = ZQX3DUINode::Create(lp3DEnv, this);
    lpNode->ApplyFrom(cx, desc);
    return 0;
}

JSObject* ZQXSGameUnit::GetNode_JS() {
    return lpNode ? lpNode->GetJSObject(1) : nullptr;
}

int ZQXSGameUnit::OnNodeLoaded(ZQX3DNode* node) {
    ZQXRef<ZQXSGameUnit> hold = zqxProtect(this); // "onLoad" and the children's handlers may drop the unit
    const bool own = node && node == lpNode;
    if (own) {
        CallBack("onLoad");
        ZQXFXVECTOR pos = iPos;
        Place(pos, iHeadDit);
        iNodeLoaded = 1;
    }
    TellChildrenLoaded(node);
    if (own && lpEnv) lpEnv->UnitLoaded(this);
    return 0;
}

void ZQXSGameUnit::TellChildrenLoaded(ZQX3DNode* node) {
    for (ZQXSGameUnit* child = lpFirstChild; child;) {
        ZQXSGameUnit* next = child->lpNextUnit;
        // A child's "onLoad" may drop its next sibling.
        ZQXRef<ZQXSGameUnit> holdNext = zqxProtect<ZQXSGameUnit>(next);
        child->OnNodeLoaded(node);
        child = next && next->lpFather == this ? next : nullptr;
    }
}

int ZQXSGameUnit::OnNodeLoadError(ZQX3DNode* node) {
    if (!node || node != lpNode) return 0;
    ZQXRef<ZQXSGameUnit> hold = zqxProtect(this); // "onLoadError" may drop the unit
    CallBack("onLoadError");
    for (ZQXSGameUnit* child = lpFirstChild; child;) {
        ZQXSGameUnit* next = child->lpNextUnit;
        // A child's "onLoadError" may drop its next sibling.
        ZQXRef<ZQXSGameUnit> holdNext = zqxProtect<ZQXSGameUnit>(next);
        child->OnNodeLoadError(node);
        child = next && next->lpFather == this ? next : nullptr;
    }
    if (lpEnv) lpEnv->UnitLoadError(this);
    return 0;
}

// ---- Placement ----

int ZQXSGameUnit::Place(ZQXFXVECTOR& pos, int dit) {
    iPos = pos;
    iHeadDit = dit;
    if (!lpNode) return 0;
    ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
    ZQX3DMath::RotZRA(dit, m);
    ZQX3DMath::TransR(pos, m);
    lpNode->SetObjTM(m);
    lpNode->Transform(1);
    return 0;
}

int ZQXSGameUnit::SetHeadDit(int dit) {
    ZQXFXVECTOR pos = iPos;
    return Place(pos, dit);
}

int ZQXSGameUnit::GetHeadDitV(ZQXFXVECTOR& v) {
    v = {ZQXMath::CosA(iHeadDit), ZQXMath::SinA(iHeadDit), 0};
    return 0;
}

namespace {

ZQXFXVECTOR SGameUnitCross(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {ZQXMath::FxMul(a.y, b.z) - ZQXMath::FxMul(a.z, b.y),
            ZQXMath::FxMul(a.z, b.x) - ZQXMath::FxMul(a.x, b.z),
            ZQXMath::FxMul(a.x, b.y) - ZQXMath::FxMul(a.y, b.x)};
}

} // namespace

void zqxMakeTMByPosnDit(ZQXFXMATRIX& m, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& up, const ZQXFXVECTOR& dit) {
    const ZQXFXVECTOR y = SGameUnitCross(dit, up);
    const ZQXFXVECTOR x = SGameUnitCross(y, dit);
    ZQX3DMath::ZeroMatrix(m);
    const ZQXFXVECTOR rows[4] = {x, y, dit, pos};
    for (int r = 0; r < 4; ++r) {
        m.m[r * 4] = rows[r].x;
        m.m[r * 4 + 1] = rows[r].y;
        m.m[r * 4 + 2] = rows[r].z;
    }
    m.m[15] = 65536;
}
