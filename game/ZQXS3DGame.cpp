// The game world: construction, building from the description, units and
// freeing.
#include "ZQXS3DGame.h"

#include <js/Array.h>
#include <js/Conversions.h>

#include <algorithm>

#include "ZQX3DEnv.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGround.h"
#include "ZQXGroundFactory.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXSGameAIUnit.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameNTUnit.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXSGameStaticUnit.h"
#include "ZQXSGameStoneUnit.h"
#include "ZQXSGameSubNodeUnit.h"
#include "ZQXSGameTowerUnit.h"
#include "ZQXSGameUserUnit.h"
#include "ZQXScriptPlace.h"
#include "ZQXUI3DLayer.h"
#include "ZQXUnknownKeys.h"

namespace {

// The value of obj[name] is neither undefined nor null.
bool HasValue(JSContext* cx, JS::HandleObject obj, const char* name, JS::MutableHandleValue v) {
    if (!JS_GetProperty(cx, obj, name, v)) {
        zqxJSReportPending(cx);
        return false;
    }
    return !v.isNullOrUndefined();
}

// 1 when an array element converts to true.
int Truthy(JSContext* cx, JS::HandleObject array, uint32_t i) {
    JS::RootedValue v(cx);
    if (!JS_GetElement(cx, array, i, &v)) {
        zqxJSReportPending(cx);
        return 0;
    }
    return JS::ToBoolean(v) ? 1 : 0;
}

// The mask of the indexes below 32 whose element of obj[name] is true;
// false when obj has no such array.
bool ReadMask(JSContext* cx, JS::HandleObject obj, const char* name, int& mask) {
    JS::RootedObject array(cx, zqxGameObjectProperty(cx, obj, name));
    if (!array) return false;
    uint32_t m = 0;
    zqxJSEachElement(cx, array, {name, 32}, [&](uint32_t j, JS::HandleValue v) {
        if (JS::ToBoolean(v)) m |= 1u << j;
        return true;
    });
    mask = int(m);
    return true;
}

void DropNode(ZQX3DUINode*& node) {
    ZQX3DUINode* n = node;
    node = nullptr;
    if (n) n->Release();
}

} // namespace

ZQXS3DGame* ZQXS3DGame::Create(ZQXUI3DLayer* layer) {
    return layer ? new ZQXS3DGame(layer) : nullptr;
}

ZQXS3DGame::ZQXS3DGame(ZQXUI3DLayer* layer) : ZQX3DGame(layer) {
    lpGround = nullptr;
}

ZQXS3DGame::~ZQXS3DGame() {
    ZQXS3DGame::Free();
}

JSContext* ZQXS3DGame::GetJSCX() const {
    return zqx3DJSCX(lp3DEnv);
}

void ZQXS3DGame::Free() {
    if (iFreed) return;
    iFreed = 1;
    iSimRun = 0;
    // Units made for "creatUnit" go first, while everything they may reach
    // from "onFree" still stands. Each pointer is cleared as it goes, since
    // unit and ground scripts may call back into the world.
    while (int n = iMadeUnits.Num()) {
        ZQX3DGameUnit* unit = iMadeUnits[n - 1];
        iMadeUnits.Remove(n - 1, 1);
        unit->Release();
    }
    LeaveChannel();
    DropNode(lpSkyNode);
    DropNode(lpExSkyNode);
    if (ZQX3DGridUnitMap* map = lpUnitMap) {
        lpUnitMap = nullptr;
        delete map;
    }
    // Units kept by others (a unit driving to itself or to another, a call
    // in progress) end here, while the ground and the bullets their "onFree"
    // may reach still stand; their late answers (a model's arrival) and
    // methods reach neither the world nor its layer.
    iUnits.EndAll([](ZQXSGameUnit* unit) {
        unit->lpEnv = nullptr;
        unit->lpLayer = nullptr;
    });
    if (ZQXGround* ground = lpGround) {
        lpGround = nullptr;
        ground->Release();
    }
    if (ZQXSGameBulletSys* bullets = lpBullets) {
        lpBullets = nullptr;
        delete bullets;
    }
    if (ZQXSGamePolygonSys* polygons = lpPolygons) {
        lpPolygons = nullptr;
        ZQXSGamePolygonSys::Drop(polygons);
    }
    iMoveEvents.Free();
    // A script still holding the world's object reaches nothing.
    iJSObj.Reset();
}

// ---- Building ----

int ZQXS3DGame::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (iState != kNew) return -1;
    iState = kBuilt;
    if (!cx || !desc) return 0;
    // The description's getters run script that may drop the layer's hold
    // on this world (initGame again): it lives until its build is done.
    ZQXRef<ZQXS3DGame> hold = zqxProtect(this);
    // One call: every part, unit and sub-unit counts against one total and
    // stops with the script run it serves.
    ZQXNesting::Read read;
    zqxApplyCSS(cx, desc);
    zqxGetFixedProperty(cx, desc, ZQXString("gvforce"), iGravity);
    zqxGameVectorProperty(cx, desc, "wind", iWind);
    JS::RootedValue v(cx);
    JS::RootedObject section(cx);
    auto objectOf = [&](const char* key) -> bool {
        if (!HasValue(cx, desc, key, &v) || !v.isObject()) return false;
        section = &v.toObject();
        return true;
    };
    if (objectOf("ground")) InitGround(cx, section);
    if (objectOf("groups")) InitGroups(cx, section);
    if (objectOf("unitmap")) InitUnitMap(cx, section);
    if (objectOf("sky")) InitSky(cx, section);
    if (objectOf("bullets")) InitBullets(cx, section);
    if (objectOf("units")) AddUnits(cx, section);
    if (objectOf("lines")) InitPolygons(cx, section);
    for (const char* key : {"ground", "unitmap", "units"})
        if (!JS_DeleteProperty(cx, desc, key)) zqxJSReportPending(cx);
    if (zqx3DHasOwnKeys(cx, desc)) {
        JS::RootedObject obj(cx, GetJSObject(1));
        if (obj) zqxMergeProperty(cx, obj, desc);
    }
    return 0;
}

int ZQXS3DGame::InitGround(JSContext* cx, JS::HandleObject desc) {
    // A second ground replaces the first rather than leaking it.
    if (ZQXGround* old = lpGround) {
        lpGround = nullptr;
        old->Release();
    }
    ZQXGroundFactory factory;
    ZQXGround* ground = nullptr;
    const int r = factory.Create(cx, desc, lp3DEnv, lpLayer, ground);
    lpGround = ground;
    return r;
}

int ZQXS3DGame::InitGroups(JSContext* cx, JS::HandleObject array) {
    JS::RootedObject group(cx);
    zqxJSEachElement(cx, array, {"groups", uint32_t(kGroups)}, [&](uint32_t i, JS::HandleValue element) {
        if (!element.isObject()) return true;
        group = &element.toObject();
        InitGroup(cx, int(i), group);
        return true;
    });
    return 0;
}

int ZQXS3DGame::InitGroup(JSContext* cx, int index, JS::HandleObject group) {
    if (index < 0 || index >= kGroups || !group) return -1;
    iGroupCount = std::max(iGroupCount, index + 1);
    ReadMask(cx, group, "move", iMoveMasks[index]);
    ReadMask(cx, group, "attack", iAttackMasks[index]);
    JS::RootedObject ground(cx, zqxGameObjectProperty(cx, group, "ground"));
    if (ground) {
        if (Truthy(cx, ground, 0)) iMoveMasks[index] |= int(0x80000000u);
        if (Truthy(cx, ground, 1)) iAttackMasks[index] |= int(0x80000000u);
    }
    return 0;
}

int ZQXS3DGame::InitSky(JSContext* cx, JS::HandleObject desc) {
    zqxApplyCSS(cx, desc);
    DropNode(lpSkyNode);
    DropNode(lpExSkyNode);
    ZQXString url;
    if (zqxGetStringProperty(cx, desc, ZQXString("node"), url) == 0 && url.Len()) {
        lpSkyNode = ZQX3DUINode::Create(lp3DEnv, this);
        ZQXScriptPlace::KeyScope key("node");
        lpSkyNode->LoadFmURL(url);
        iFogStart = 10 * kOne;
        iFogEnd = 0;
        iSkyU = iSkyV = iSkyUSpeed = iSkyVSpeed = 0;
        zqxGetFixedProperty(cx, desc, ZQXString("fog_start"), iFogStart);
        zqxGetFixedProperty(cx, desc, ZQXString("fog_end"), iFogEnd);
        int r = 0, g = 0, b = 0;
        zqxGetInt32Property(cx, desc, ZQXString("fog_color_r"), r);
        zqxGetInt32Property(cx, desc, ZQXString("fog_color_g"), g);
        zqxGetInt32Property(cx, desc, ZQXString("fog_color_b"), b);
        dwFogColor = ((unsigned(r) & 0xFF) << 16) | ((unsigned(g) & 0xFF) << 8) | (unsigned(b) & 0xFF);
        zqxGetFixedProperty(cx, desc, ZQXString("u_speed"), iSkyUSpeed);
        zqxGetFixedProperty(cx, desc, ZQXString("v_Speed"), iSkyVSpeed);
    }
    if (zqxGetStringProperty(cx, desc, ZQXString("ex_node"), url) == 0 && url.Len()) {
        lpExSkyNode = ZQX3DUINode::Create(lp3DEnv, this);
        ZQXScriptPlace::KeyScope key("ex_node");
        lpExSkyNode->LoadFmURL(url);
    }
    return 0;
}

int ZQXS3DGame::InitBullets(JSContext* cx, JS::HandleObject desc) {
    if (!lpBullets) lpBullets = new ZQXSGameBulletSys(this);
    return lpBullets->ApplyFrom(cx, desc);
}

// A description the map refuses leaves it disabled: it files nothing.
int ZQXS3DGame::InitUnitMap(JSContext* cx, JS::HandleObject desc) {
    if (ZQX3DGridUnitMap* old = lpUnitMap) {
        lpUnitMap = nullptr;
        delete old;
    }
    lpUnitMap = new ZQX3DGridUnitMap(lpLayer);
    return lpUnitMap->ApplyFrom(cx, desc);
}

// A second "lines" section replaces the walls made before.
int ZQXS3DGame::InitPolygons(JSContext* cx, JS::HandleObject desc) {
    if (ZQXSGamePolygonSys* old = lpPolygons) {
        lpPolygons = nullptr;
        ZQXSGamePolygonSys::Drop(old);
    }
    lpPolygons = new ZQXSGamePolygonSys(this);
    return lpPolygons->ApplyFrom(cx, desc);
}

// ---- Units ----

ZQX3DGameUnit* ZQXS3DGame::CreatUnit(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return nullptr;
    ZQXString type;
    zqxGetStringProperty(cx, desc, ZQXString("type"), type);
    if (!JS_DeleteProperty(cx, desc, "type")) zqxJSReportPending(cx);
    type = type.ToLowerCase();
    if (type == ZQXString("static")) return ZQXSGameStaticUnit::Create(this);
    if (type == ZQXString("stone")) return ZQXSGameStoneUnit::Create(this);
    if (type == ZQXString("user")) return ZQXSGameUserUnit::Create(this);
    if (type == ZQXString("ai")) return ZQXSGameAIUnit::Create(this);
    if (type == ZQXString("subnode")) return ZQXSGameSubNodeUnit::Create(this);
    if (type == ZQXString("tower")) return ZQXSGameTowerUnit::Create(this);
    if (type == ZQXString("ntmove")) return ZQXSGameNTUnit::Create(this);
    // The caller gets null; the author gets the reason and the line.
    zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                    ZQXString(ZQX_T("unknown unit type \"")) + type + ZQX_T("\"; no unit made"));
    return nullptr;
}

JSObject* ZQXS3DGame::CreatUnit_JS(JSContext* cx, JS::HandleObject desc) {
    ZQX3DGameUnit* unit = CreatUnit(cx, desc);
    if (!unit) return nullptr;
    iMadeUnits.AddItem(unit);
    return unit->GetJSObject(1);
}

JSObject* ZQXS3DGame::FileUnit(JSContext* cx, ZQX3DGameUnit* unit, JS::HandleObject desc, int create, int kind) {
    unit->ApplyFrom(cx, desc);
    ZQXUnknownKeys::Name(cx, desc, "unit", ZQXUnknownKeys::kUnit);
    NameUnknownGroup(cx, unit);
    if (zqx3DHasOwnKeys(cx, desc)) {
        JS::RootedObject obj(cx, unit->GetJSObject(1));
        if (obj) zqxMergeProperty(cx, obj, desc);
    }
    JS::RootedObject result(cx, unit->GetJSObject(create));
    ZQX3DGridUnitMap* map = lpUnitMap;
    int filed = -1;
    if (map) {
        switch (kind) {
        case kActive: filed = map->AddActiveUnit(unit, 1); break;
        case kLarge: filed = map->AddLargeUnit(unit); break;
        case kHidden: filed = map->AddHiddenUnit(unit); break;
        default: filed = map->AddStaticUnit(unit); break;
        }
    }
    if (filed != 0) {
        // The caller gets null; the author gets the reason and the line.
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString(kind == kHidden ? "addHiddenUnit" : "addUnit") +
                            ZQXString(map && !map->iDisabled
                                          ? ": the unit's pos lies outside the unitmap, so it cannot be filed; null answered"
                                          : ": the world's unitmap takes no units; null answered"));
        unit->Release();
        return nullptr;
    }
    AwaitLoads(unit);
    unit->Release();
    return result;
}

void ZQXS3DGame::AwaitLoads(ZQX3DGameUnit* unit) {
    if (iState > kLoaded) return;
    if (unit->iWait && !unit->iLoadAwaited && !unit->iLoadAnswered) {
        unit->iLoadAwaited = 1;
        ++iPendingLoads;
    }
    // Sub-units from the description arrive with their father.
    if (auto* father = dynamic_cast<ZQXSGameUnit*>(unit))
        for (ZQXSGameUnit* child = father->FirstChild(); child; child = child->GetNextUnit())
            AwaitLoads(child);
}

// A unit of a group the world does not describe moves and is hit under no
// group's masks: only a world that describes groups can say so.
void ZQXS3DGame::NameUnknownGroup(JSContext* cx, ZQX3DGameUnit* unit) {
    const int group = unit->GetUnitGroup();
    if (iGroupCount == 0 || (group >= 0 && group < iGroupCount)) return;
    ZQXScriptPlace::KeyScope place("group");
    zqxJSReportLine(cx, ZQXJSLine::kWarning,
                    ZQXString(ZQX_T("unit ")) + ZQXString(unit->GetUnitID(), 1) + ZQX_T(": group ") +
                        ZQXString(group, 1) + ZQX_T(" is none of the world's groups (0 to ") +
                        ZQXString(iGroupCount - 1, 1) + ZQX_T("), so no group's move and attack masks apply to it"));
}

// Without a unit map a unit could be filed nowhere: null, with the line.
bool ZQXS3DGame::HasUnitMap(JSContext* cx, const char* method) {
    if (lpUnitMap) return true;
    zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                    ZQXString(method) + ZQXString(": the world has no unitmap to file the unit in; null answered"));
    return false;
}

JSObject* ZQXS3DGame::AddUnit(JSContext* cx, JS::HandleObject desc, int create) {
    if (!cx || !desc || !HasUnitMap(cx, "addUnit")) return nullptr;
    ZQX3DGameUnit* unit = CreatUnit(cx, desc);
    if (!unit) return nullptr;
    // A kind that is missing or unknown files the unit as static.
    int kind = kStatic;
    ZQXString mapKind;
    if (zqxGetStringProperty(cx, desc, ZQXString("map_kind"), mapKind) == 0 && mapKind.Len()) {
        const ZQXString first = mapKind.Left(1).ToLowerCase();
        if (first == ZQXString("a"))
            kind = kActive;
        else if (first == ZQXString("l"))
            kind = kLarge;
    }
    if (!JS_DeleteProperty(cx, desc, "map_kind")) zqxJSReportPending(cx);
    return FileUnit(cx, unit, desc, create, kind);
}

JSObject* ZQXS3DGame::AddHiddenUnit(JSContext* cx, JS::HandleObject desc, int create) {
    if (!cx || !desc || !HasUnitMap(cx, "addHiddenUnit")) return nullptr;
    ZQX3DGameUnit* unit = CreatUnit(cx, desc);
    return unit ? FileUnit(cx, unit, desc, create, kHidden) : nullptr;
}

int ZQXS3DGame::AddUnits(JSContext* cx, JS::HandleObject array) {
    // The list and each unit's sub-units are one read: one total per call.
    ZQXNesting::Read read;
    zqx3DForEachObject(
        cx, array,
        [&](JS::HandleObject element) {
            if (ZQXNesting::Take("units")) AddUnit(cx, element, 0);
        },
        "units");
    return 0;
}

int ZQXS3DGame::ShowHiddenUnit(ZQX3DGameUnit* unit, int flag) {
    if (!lpUnitMap || !unit || !lpUnitMap->IsHidden(unit) || !zqxMayJoin(this, unit, "showHiddenUnit"))
        return 0;
    ZQXRef<ZQX3DGameUnit> hold = zqxProtect(unit); // leaving the hidden list may drop the last reference
    lpUnitMap->ShowHiddenUnit(unit, flag);
    LetGo(hold.Detach());
    return 0;
}

int ZQXS3DGame::RemoveHiddenUnit(ZQX3DGameUnit* unit) {
    if (!lpUnitMap || !unit || !lpUnitMap->IsHidden(unit)) return 0;
    ZQXRef<ZQX3DGameUnit> hold = zqxProtect(unit); // leaving the hidden list drops the last reference
    lpUnitMap->RemoveHiddenUnit(unit);
    LetGo(hold.Detach());
    return 0;
}

// Drops the caller's hold on a unit that left the hidden list. When that
// hold and the script calls' were the last ones (removed, shown as no kind,
// or refused by the map) the unit is freed before its model can arrive, so
// it stops counting.
void ZQXS3DGame::LetGo(ZQX3DGameUnit* unit) {
    if (!unit) return; // the caller could not hold it
    ZQXRef<ZQX3DGameUnit> hold = ZQXRef<ZQX3DGameUnit>::Adopt(unit);
    if (unit->iRefCount == 1 + unit->iCallHolds) WithdrawLoads(WithdrawAwaited(unit));
}

// A waited unit the world lets go of before its model arrived would keep
// the loading waiting for ever: it and its waited sub-units stop counting.
int ZQXS3DGame::WithdrawAwaited(ZQX3DGameUnit* unit) {
    int withdrawn = 0;
    if (unit->iLoadAwaited) {
        unit->iLoadAwaited = 0;
        ++withdrawn;
    }
    if (auto* father = dynamic_cast<ZQXSGameUnit*>(unit))
        for (ZQXSGameUnit* child = father->FirstChild(); child; child = child->GetNextUnit())
            withdrawn += WithdrawAwaited(child);
    return withdrawn;
}
