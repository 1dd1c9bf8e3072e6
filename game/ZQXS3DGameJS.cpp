// Script class "ZQXS3DGame": the world's script object. Arguments that
// stand for natives (units, channels, sounds) are taken only from objects
// of their own classes; description and array arguments that are not
// objects add nothing.
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXGround.h"
#include "ZQXJSAudio.h"
#include "ZQXJSDataChannel.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameAmmo.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXSGameWeapon.h"

// The world stays for the call: "onLoad", "onSimFrame", the units' handlers
// and the getters of a description may drop the page's last reference on it.
ZQXJS_TRAITS(ZQXS3DGame, ZQXJSSlotTraits<ZQXS3DGame, ZQXS3DGame::kClass, ZQXRef<ZQXS3DGame>>);

namespace {

// The script object of a part of the world, or null without one.
template <class Part> void SetPart(const JS::CallArgs& args, Part* part) {
    // A part the world does not have answers null, not undefined. A freed world has let go of its
    // ground and bullets.
    args.rval().setObjectOrNull(part ? part->GetJSObject(1) : nullptr);
}

ZQXJS_METHOD(ZQXS3DGame, addSpark) {
    ZQXFXVECTOR pos;
    // Without a usable vector no spark is made and the script gets undefined; the collision and
    // audio methods below fall back to the origin instead.
    if (!zqxJSArgVector(cx, args, 1, pos)) return;
    self->AddSpark(zqxJSArgInt(cx, args, 0), pos);
    // Writes pos back into the script's own vector object, so any change AddSpark made to it is
    // seen by the caller.
    zqxJSFillVectorArg(cx, args, 1, pos);
}
ZQXJS_METHOD(ZQXS3DGame, getUnitMap) {
    SetPart(args, self->GetUnitMap());
}
ZQXJS_METHOD(ZQXS3DGame, getGround) {
    SetPart(args, self->GetGround());
}
ZQXJS_METHOD(ZQXS3DGame, getBullets) {
    SetPart(args, self->GetBullets());
}
ZQXJS_METHOD(ZQXS3DGame, getPolySys) {
    SetPart(args, self->GetPolySys());
}
ZQXJS_METHOD(ZQXS3DGame, addUnits) {
    // Rooted because building units runs script and allocates, and a collection could otherwise
    // move or free the array. The result of AddUnits is not passed on.
    JS::RootedObject array(cx, zqxJSArgObject(args, 0));
    if (array) self->AddUnits(cx, array);
}
ZQXJS_METHOD(ZQXS3DGame, addUnit) {
    JS::RootedObject desc(cx, zqxJSArgDescription(cx, args, 0, "addUnit"));
    // The second argument is handed on as "create": with 0 the unit is asked only for a script
    // object it may already have, so null does not always mean the unit was refused. AddUnit's
    // bare pointer goes straight into the return slot, which the collector can see.
    args.rval().setObjectOrNull(desc ? self->AddUnit(cx, desc, zqxJSArgInt(cx, args, 1)) : nullptr);
}
ZQXJS_METHOD(ZQXS3DGame, addHiddenUnit) {
    JS::RootedObject desc(cx, zqxJSArgDescription(cx, args, 0, "addHiddenUnit"));
    // The unit goes to the map's hidden list whatever its description says: "map_kind" is read
    // only for addUnit.
    args.rval().setObjectOrNull(desc ? self->AddHiddenUnit(cx, desc, zqxJSArgInt(cx, args, 1)) : nullptr);
}
ZQXJS_METHOD(ZQXS3DGame, creatUnit) {
    JS::RootedObject desc(cx, zqxJSArgDescription(cx, args, 0, "creatUnit"));
    // Only "type" is read from the description; the other keys are not applied and the unit is
    // filed in no map, so this works without a unitmap. The world keeps its reference in
    // iMadeUnits until it is freed.
    args.rval().setObjectOrNull(desc ? self->CreatUnit_JS(cx, desc) : nullptr);
}
ZQXJS_METHOD(ZQXS3DGame, showHiddenUnit) {
    auto unit = zqxJSNativeArg<ZQX3DGameUnit>(args, 0);
    // ShowHiddenUnit answers 0 whether it showed the unit or found it not hidden, so scripts
    // cannot tell the two apart by the result.
    args.rval().setInt32(self->ShowHiddenUnit(unit, zqxJSArgInt(cx, args, 1)));
}
ZQXJS_METHOD(ZQXS3DGame, removeHiddenUnit) {
    // If the hidden list and running script calls held the last references, the unit also stops
    // counting as an awaited load, so the world does not wait for a model that cannot arrive.
    args.rval().setInt32(self->RemoveHiddenUnit(zqxJSNativeArg<ZQX3DGameUnit>(args, 0)));
}
ZQXJS_METHOD(ZQXS3DGame, posColide) {
    // Zeroed first because the result of zqxJSArgVector is ignored: an argument that is no vector
    // must not leave pos unset.
    ZQXFXVECTOR pos = {0, 0, 0};
    zqxJSArgVector(cx, args, 1, pos);
    args.rval().setInt32(self->PosColide(zqxJSArgInt(cx, args, 0), pos, zqxJSArgFixed(cx, args, 2)));
}
ZQXJS_METHOD(ZQXS3DGame, vectorColide) {
    // Script order is the integer, the start, the end, then the fixed-point value; both points
    // begin at the origin for the same reason as in posColide.
    ZQXFXVECTOR from = {0, 0, 0}, to = {0, 0, 0};
    zqxJSArgVector(cx, args, 1, from);
    zqxJSArgVector(cx, args, 2, to);
    args.rval().setInt32(self->VectorColide(zqxJSArgInt(cx, args, 0), from, to, zqxJSArgFixed(cx, args, 3)));
}
ZQXJS_METHOD(ZQXS3DGame, setDataChannel) {
    auto channel = zqxJSNativeArg<ZQXJSDataChannel>(args, 0);
    // Scripts hold a wrapper, while the world takes the native channel inside it. An argument of
    // another class reaches SetDataChannel as null.
    args.rval().setInt32(self->SetDataChannel(channel ? channel->GetChannel() : nullptr));
}
ZQXJS_METHOD(ZQXS3DGame, playAudio) {
    auto item = zqxJSNativeArg<ZQXJSAudioItem>(args, 0);
    ZQXFXVECTOR pos = {0, 0, 0};
    zqxJSArgVector(cx, args, 1, pos);
    // An item of another class is passed on as null, not stopped here, so PlayAudio has to accept
    // null.
    args.rval().setInt32(self->PlayAudio(item, pos, zqxJSArgFixed(cx, args, 2)));
}

// These strings are the names level scripts call, so their spelling, "creatUnit" and "posColide"
// included, must stay. ZQXJS_CALL entries name a world method directly and need no wrapper above.
// JS_FS_END must remain last, as it marks where the table stops.
const JSFunctionSpec kGameFS[] = {ZQXJS_FN("addSpark", addSpark),
                                  ZQXJS_FN("getUnitMap", getUnitMap),
                                  ZQXJS_FN("getGround", getGround),
                                  ZQXJS_FN("getBullets", getBullets),
                                  ZQXJS_FN("getPolySys", getPolySys),
                                  ZQXJS_FN("addUnits", addUnits),
                                  ZQXJS_FN("addUnit", addUnit),
                                  ZQXJS_FN("creatUnit", creatUnit),
                                  ZQXJS_FN("addHiddenUnit", addHiddenUnit),
                                  ZQXJS_FN("showHiddenUnit", showHiddenUnit),
                                  ZQXJS_FN("removeHiddenUnit", removeHiddenUnit),
                                  ZQXJS_CALL("waitForLoad", ZQXS3DGame, WaitForLoad),
                                  ZQXJS_CALL("startGame", ZQXS3DGame, StartGame),
                                  ZQXJS_CALL("startSimRun", ZQXS3DGame, StartSimRun),
                                  ZQXJS_CALL("endSimRun", ZQXS3DGame, EndSimRun),
                                  ZQXJS_CALL("isSimRun", ZQXS3DGame, IsSimRun),
                                  ZQXJS_FN("posColide", posColide),
                                  ZQXJS_FN("vectorColide", vectorColide),
                                  ZQXJS_FN("setDataChannel", setDataChannel),
                                  ZQXJS_FN("playAudio", playAudio),
                                  JS_FS_END};

} // namespace

const JSClass ZQXS3DGame::kClass = ZQXJS_CLASS("ZQXS3DGame");

// Adds the table to the instance functions only; the second, unnamed set is left as it came.
int ZQXS3DGame::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kGameFS);
}

// Level scripts read the weapons' FLAG_ and EVENT_ constants before any
// unit is armed.
ZQXJS_DEFINE_DYNA_INIT_CLASS(
    ZQXS3DGame, kClass,
    if (!zqxJSGetProto(cx, ZQXSGameWeapon::kClass) && !ZQXSGameWeapon::InitClass(cx, global)) return nullptr;
    if (!zqxJSGetProto(cx, ZQXSGameAmmo::kClass) && !ZQXSGameAmmo::InitClass(cx, global)) return nullptr)
ZQXJS_DEFINE_CREATE(ZQXS3DGame, kClass)
// A freed world makes no new object.
ZQXJS_DEFINE_GET(ZQXS3DGame, iFreed ? nullptr : GetJSCX())
ZQXJS_BOUND_CLASS(ZQXS3DGame, ZQXS3DGame::kClass);
