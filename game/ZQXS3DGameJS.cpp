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
#include "ZQXJSConvert.h"
#include "ZQXJSDataChannel.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameAmmo.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXSGameWeapon.h"

namespace {

template <class Body> bool WithGame(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXS3DGame* game = zqxJSThis<ZQXS3DGame>(nullptr, args, ZQXS3DGame::kClass)) body(*game, args);
    return true;
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return args.length() > i && args[i].isObject() ? &args[i].toObject() : nullptr;
}

int IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int v = 0;
    if (args.length() > i) zqxJSToInt32(cx, args[i], v);
    return v;
}

int FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int v = 0;
    if (args.length() > i) zqxJSToFixed(cx, args[i], v);
    return v;
}

bool AddSpark(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQXFXVECTOR pos;
        if (!zqxGameReadVector(cx, args, 1, pos)) return;
        g.AddSpark(IntArg(cx, args, 0), pos);
        zqxGameWriteVector(cx, args, 1, pos);
    });
}

bool GetUnitMap(JSContext*, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQX3DGridUnitMap* map = g.GetUnitMap();
        args.rval().setObjectOrNull(map ? map->GetJSObject(1) : nullptr);
    });
}

bool GetGround(JSContext*, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQXGround* ground = g.GetGround();
        args.rval().setObjectOrNull(ground ? ground->GetJSObject(1) : nullptr);
    });
}

bool GetBullets(JSContext*, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQXSGameBulletSys* bullets = g.GetBullets();
        args.rval().setObjectOrNull(bullets ? bullets->GetJSObject(1) : nullptr);
    });
}

bool GetPolySys(JSContext*, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQXSGamePolygonSys* polygons = g.GetPolySys();
        args.rval().setObjectOrNull(polygons ? polygons->GetJSObject(1) : nullptr);
    });
}

bool AddUnits(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        JS::RootedObject array(cx, ObjectArg(args, 0));
        if (array) g.AddUnits(cx, array);
    });
}

bool AddUnit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        if (desc) args.rval().setObjectOrNull(g.AddUnit(cx, desc, IntArg(cx, args, 1)));
        else args.rval().setNull();
    });
}

bool AddHiddenUnit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        if (desc) args.rval().setObjectOrNull(g.AddHiddenUnit(cx, desc, IntArg(cx, args, 1)));
        else args.rval().setNull();
    });
}

bool CreatUnit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        args.rval().setObjectOrNull(desc ? g.CreatUnit_JS(cx, desc) : nullptr);
    });
}

bool ShowHiddenUnit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        args.rval().setInt32(g.ShowHiddenUnit(ZQX3DGameUnit::UnitArg(args, 0), IntArg(cx, args, 1)));
    });
}

bool RemoveHiddenUnit(JSContext*, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [](ZQXS3DGame& g, JS::CallArgs& args) {
        args.rval().setInt32(g.RemoveHiddenUnit(ZQX3DGameUnit::UnitArg(args, 0)));
    });
}

#define GAME_INT_CALL(fn, op)                                                                                \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                      \
        return WithGame(argc, vp, [](ZQXS3DGame& g, JS::CallArgs& args) { args.rval().setInt32(g.op()); });  \
    }
GAME_INT_CALL(WaitForLoad, WaitForLoad)
GAME_INT_CALL(StartGame, StartGame)
GAME_INT_CALL(StartSimRun, StartSimRun)
GAME_INT_CALL(EndSimRun, EndSimRun)
GAME_INT_CALL(IsSimRun, IsSimRun)

bool PosColide(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQXFXVECTOR pos = {0, 0, 0};
        zqxGameReadVector(cx, args, 1, pos);
        args.rval().setInt32(g.PosColide(IntArg(cx, args, 0), pos, FixedArg(cx, args, 2)));
    });
}

bool VectorColide(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQXFXVECTOR from = {0, 0, 0}, to = {0, 0, 0};
        zqxGameReadVector(cx, args, 1, from);
        zqxGameReadVector(cx, args, 2, to);
        args.rval().setInt32(g.VectorColide(IntArg(cx, args, 0), from, to, FixedArg(cx, args, 3)));
    });
}

bool SetDataChannel(JSContext*, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [](ZQXS3DGame& g, JS::CallArgs& args) {
        ZQXJSDataChannel* channel = ZQXJSDataChannel::FromObject(ObjectArg(args, 0));
        args.rval().setInt32(g.SetDataChannel(channel ? channel->GetChannel() : nullptr));
    });
}

bool PlayAudio(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithGame(argc, vp, [cx](ZQXS3DGame& g, JS::CallArgs& args) {
        auto* item = zqxJSNative<ZQXJSAudioItem>(ObjectArg(args, 0), ZQXJSAudioItem::kClass);
        ZQXFXVECTOR pos = {0, 0, 0};
        zqxGameReadVector(cx, args, 1, pos);
        args.rval().setInt32(g.PlayAudio(item, pos, FixedArg(cx, args, 2)));
    });
}

const JSFunctionSpec kGameFS[] = {
    JS_FN("addSpark", AddSpark, 2, 0),
    JS_FN("getUnitMap", GetUnitMap, 0, 0),
    JS_FN("getGround", GetGround, 0, 0),
    JS_FN("getBullets", GetBullets, 0, 0),
    JS_FN("getPolySys", GetPolySys, 0, 0),
    JS_FN("addUnits", AddUnits, 1, 0),
    JS_FN("addUnit", AddUnit, 2, 0),
    JS_FN("creatUnit", CreatUnit, 1, 0),
    JS_FN("addHiddenUnit", AddHiddenUnit, 2, 0),
    JS_FN("showHiddenUnit", ShowHiddenUnit, 2, 0),
    JS_FN("removeHiddenUnit", RemoveHiddenUnit, 1, 0),
    JS_FN("waitForLoad", WaitForLoad, 0, 0),
    JS_FN("startGame", StartGame, 0, 0),
    JS_FN("startSimRun", StartSimRun, 0, 0),
    JS_FN("endSimRun", EndSimRun, 0, 0),
    JS_FN("isSimRun", IsSimRun, 0, 0),
    JS_FN("posColide", PosColide, 3, 0),
    JS_FN("vectorColide", VectorColide, 4, 0),
    JS_FN("setDataChannel", SetDataChannel, 1, 0),
    JS_FN("playAudio", PlayAudio, 3, 0),
    JS_FS_END};

} // namespace

const JSClass ZQXS3DGame::kClass = ZQXJS_CLASS("ZQXS3DGame");

int ZQXS3DGame::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kGameFS);
}

JSObject* ZQXS3DGame::InitClass(JSContext* cx, JS::HandleObject global) {
    // Level scripts read the weapons' FLAG_ and EVENT_ constants before any
    // unit is armed.
    if (!zqxJSGetProto(cx, ZQXSGameWeapon::kClass) && !ZQXSGameWeapon::InitClass(cx, global)) return nullptr;
    if (!zqxJSGetProto(cx, ZQXSGameAmmo::kClass) && !ZQXSGameAmmo::InitClass(cx, global)) return nullptr;
    return zqxJSInitDynaClass<ZQXS3DGame>(cx, global, kClass);
}

ZQXS3DGame* ZQXS3DGame::GameOf(JSObject* obj) {
    return zqxJSNative<ZQXS3DGame>(obj, kClass);
}

JSObject* ZQXS3DGame::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, this, &ZQXS3DGame::InitClass);
}

JSObject* ZQXS3DGame::GetJSObject(int create) {
    if (JSObject* obj = iJSObj.Get()) return obj;
    JSContext* cx = create && !iFreed ? GetJSCX() : nullptr;
    if (!cx) return nullptr;
    JSObject* obj = CreateJSObject(cx);
    if (obj) iJSObj.Set(cx, obj);
    return obj;
}
