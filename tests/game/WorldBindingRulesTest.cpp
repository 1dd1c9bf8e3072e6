// The binding rules over the game world's script classes, made the way a
// page makes them: the world the shell's maker builds for a 3D layer, its
// unit map, bullets, walls and grounds. Each method of each class is called
// with a wrong `this`, on a freed native, without arguments and with
// arguments that are no numbers; and a call whose argument frees the world
// keeps what it works on until it returns.
#include <gtest/gtest.h>
#include <malloc.h>

#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>

#include <string>
#include <vector>

#include "GameHarness.h"
#include "ZQXJSBinding.h"

namespace {

// A script class and an expression answering a live object of it; world(g)
// makes a world with ground description g in a layer of its own.
struct WorldClass {
    const char* name;
    const char* make;
};

const WorldClass kClasses[] = {
    {"ZQXS3DGame", "game"},
    {"UnitMap", "game.getUnitMap()"},
    {"ZQXBullets", "game.getBullets()"},
    {"ZQXPolySys", "game.getPolySys()"},
    {"ZQXPolygon", "game.getPolySys().getPolygon('wall')"},
    {"ZQXGridGround", "game.getGround()"},
    {"ZQXSeaGround", "world({type: 'sea'}).getGround()"},
    {"ZQXCloudGround", "world({type: 'cloud'}).getGround()"},
    {"ZQXStarGround", "world({type: 'star', w: 1, h: 1, num: 4}).getGround()"},
    {"ZQXGroundMark", "world({type: 'sea'}).getGround().getMark(0)"},
};

const char* kWorld =
    "{type: 'sgame', unitmap: {x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4},"
    " bullets: {group: 1, max_num: 4, types: [{name: 'shot', speed: 0.5}]},"
    " lines: {grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, polys: [{id: 5, name: 'wall', flags: 128,"
    "  points: [{pos: [2, 2, 0]}, {pos: [4, 2, 0]}, {pos: [4, 4, 0]}]}]},"
    " ground: {type: 'map', test: 1, raw_w: 16, raw_h: 16, raw_size: 1, h_factor: 1}}";

std::string CaseName(const ::testing::TestParamInfo<WorldClass>& info) {
    return info.param.name;
}

class WorldBindingRule : public ::testing::TestWithParam<WorldClass> {
protected:
    GameHarness g;
    JS::PersistentRootedObject proto;
    const ZQXJSBoundClass* bound = nullptr;
    std::vector<std::string> methods;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        ASSERT_NE(nullptr, g.InitGame(kWorld));
        g.Eval("function world(ground) { var l = createItemByType('3dlayer'); UIBody.appendChild(l);"
               " return l.initGame({type: 'sgame', ground: ground}); }");
        std::string make = "var objs = {};";
        for (const WorldClass& c : kClasses)
            make += std::string("objs['") + c.name + "'] = " + c.make + ";";
        ASSERT_EQ("\"\"", g.Eval(make + "''"));
        JS::RootedObject live(CX(), Live(GetParam().name));
        ASSERT_NE(nullptr, live.get()) << GetParam().make;
        JS::RootedObject p(CX());
        ASSERT_TRUE(JS_GetPrototype(CX(), live, &p));
        ASSERT_NE(nullptr, p.get());
        proto.init(CX(), p);
        bound = zqxJSFindBoundClass(JS::GetClass(live));
        ASSERT_NE(nullptr, bound) << GetParam().name << " skips the binding layer";
        g.Global("proto_", p);
        methods = Split(g.Eval("Object.getOwnPropertyNames(proto_).filter(function (k) {"
                               " return typeof proto_[k] == 'function'; }).join(',')"));
        ASSERT_FALSE(methods.empty());
    }
    void TearDown() override { proto.reset(); }
    JSContext* CX() { return g.CX(); }

    JSObject* Live(const char* name) { return g.Obj(std::string("objs['") + name + "']"); }
    // The names of a script string literal "a,b,c" as the harness writes it.
    static std::vector<std::string> Split(std::string list) {
        if (list.size() >= 2 && list.front() == '"') list = list.substr(1, list.size() - 2);
        std::vector<std::string> names;
        for (size_t at = 0, comma; at < list.size(); at = comma + 1) {
            comma = list.find(',', at);
            names.push_back(list.substr(at, comma - at));
            if (comma == std::string::npos) break;
        }
        return names;
    }
    // Calls method name of the class with thisv and args; whether it
    // succeeded (result in rval). No call may leave an exception.
    bool Call(const std::string& name, JS::HandleValue thisv, const JS::HandleValueArray& args,
              JS::MutableHandleValue rval) {
        JS::RootedValue f(CX());
        EXPECT_TRUE(JS_GetProperty(CX(), proto, name.c_str(), &f));
        const bool ok = JS::Call(CX(), thisv, f, args, rval);
        EXPECT_FALSE(JS_IsExceptionPending(CX())) << name << " left an exception";
        JS_ClearPendingException(CX());
        return ok;
    }
    void ExpectNothing(bool ok, JS::HandleValue rval, const std::string& what) {
        EXPECT_EQ(ok, bound->freed == ZQXJSFreed::kNothing) << what;
        EXPECT_TRUE(rval.isUndefined()) << what << " answered something";
    }
};

// A `this` that is no object, a plain object, or a live object of another
// world class (one without a method of that name) reaches nothing.
TEST_P(WorldBindingRule, WrongThisAnswersNothing) {
    JS::RootedObject plain(CX(), JS_NewPlainObject(CX()));
    for (const std::string& m : methods) {
        std::vector<JS::Value> wrong = {JS::UndefinedValue(), JS::Int32Value(7), JS::ObjectValue(*plain)};
        for (const WorldClass& c : kClasses) {
            JS::RootedObject o(CX(), Live(c.name));
            bool has = true;
            if (o && JS_HasProperty(CX(), o, m.c_str(), &has) && !has) {
                wrong.push_back(JS::ObjectValue(*o));
                break;
            }
        }
        for (const JS::Value& w : wrong) {
            JS::RootedValue thisv(CX(), w), rval(CX());
            ExpectNothing(Call(m, thisv, JS::HandleValueArray::empty(), &rval), rval, m);
        }
    }
}

// An object whose native is gone (its slot cleared) answers as the class's
// traits say, whatever the arguments.
TEST_P(WorldBindingRule, FreedNativeAnswersAsItsClassSays) {
    JS::RootedObject freed(CX(), JS_NewObjectWithGivenProto(CX(), bound->clasp, proto));
    ASSERT_TRUE(freed);
    JS::RootedValue thisv(CX(), JS::ObjectValue(*freed));
    JS::RootedValueArray<3> args(CX());
    args[0].setInt32(1);
    args[1].setObject(*JS_NewPlainObject(CX()));
    args[2].setString(JS_NewStringCopyZ(CX(), "x"));
    for (const std::string& m : methods) {
        JS::RootedValue rval(CX());
        ExpectNothing(Call(m, thisv, JS::HandleValueArray::empty(), &rval), rval, m);
        ExpectNothing(Call(m, thisv, args, &rval), rval, m + " with arguments");
    }
}

// Every method of a live native called without arguments reads each
// missing one by its reader's default, and the page runs on.
TEST_P(WorldBindingRule, MissingArgumentsRead) {
    JS::RootedValue thisv(CX(), JS::ObjectOrNullValue(Live(GetParam().name)));
    for (const std::string& m : methods) {
        JS::RootedValue rval(CX());
        EXPECT_TRUE(Call(m, thisv, JS::HandleValueArray::empty(), &rval)) << m;
    }
    EXPECT_EQ("2", g.Eval("1 + 1"));
}

// Arguments that are no numbers (text, objects, NaN, null, undefined, a
// value whose conversion throws) are converted or refused: every method
// succeeds and leaves no exception.
TEST_P(WorldBindingRule, NonNumberArgumentsAreConvertedOrRefused) {
    JS::RootedValue thisv(CX(), JS::ObjectOrNullValue(Live(GetParam().name)));
    JS::RootedValue throwing(
        CX(), JS::ObjectOrNullValue(g.Obj("{valueOf: function () { throw new Error('no number'); },"
                                          " toString: function () { throw new Error('no text'); }}")));
    ASSERT_TRUE(throwing.isObject());
    for (const std::string& m : methods)
        for (const char* kind : {"'x'", "{}", "NaN", "null", "undefined", "Infinity", "-0", "[]"}) {
            JS::RootedValue v(CX());
            ASSERT_TRUE(g.h.Eval(std::string("(") + kind + ")", &v));
            JS::RootedValueArray<6> args(CX());
            for (size_t i = 0; i < 6; ++i)
                args[i].set(i == 5 ? throwing : v);
            JS::RootedValue rval(CX());
            EXPECT_TRUE(Call(m, thisv, args, &rval)) << m << " with " << kind;
        }
    EXPECT_EQ("2", g.Eval("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryWorldClass, WorldBindingRule, ::testing::ValuesIn(kClasses), CaseName);

// A page may free the world from inside a call on the world or one of its
// parts: a number's valueOf, or an array element read as a position, ends
// the layer's game. The call finishes on what it started with (the world
// is let go when it returns). Freed memory is overwritten here, so a call
// that went on with a freed native would read garbage.
struct FreeingCall {
    const char* name;
    const char* call; // `freeing` is a number that frees the world when read
};

const FreeingCall kFreeingCalls[] = {
    {"WorldPosColide", "game.posColide(freeing, [0, 0, 0], 1)"},
    {"WorldAddSpark", "game.addSpark(freeing, [0, 0, 0])"},
    {"UnitMapById", "game.getUnitMap().getUnitById(freeing, 9)"},
    {"UnitMapByRange", "game.getUnitMap().getUnitByRange(1, [0, 0, 0], freeing)"},
    {"BulletsFire", "game.getBullets().fireAt([0, 0, 0], 0, 0, null, null, freeing)"},
    {"BulletsPosition", "game.getBullets().setBltPos(0, [freeing, 0, 0])"},
    {"WallsPosTest", "game.getPolySys().posTest(freeing, [3, 3, 0], 1)"},
    {"PolygonInsertPoint", "game.getPolySys().getPolygon('wall').insertPoint(freeing, [1, 1, 0])"},
    {"PolygonSetFlags", "game.getPolySys().getPolygon('wall').setFlags(freeing)"},
    {"TerrainHeight", "game.getGround().getZ([freeing, 0, 0])"},
    {"TerrainFog", "game.getGround().setFogRange(freeing, freeing)"},
    {"SeaMark", "world({type: 'sea'}).getGround().addMark(0, [0, 0, 0], freeing)"},
    {"CloudHeight", "world({type: 'cloud'}).getGround().getZ([freeing, 0, 0])"},
};

std::string FreeingName(const ::testing::TestParamInfo<FreeingCall>& info) {
    return info.param.name;
}

class WorldFreedInsideACall : public ::testing::TestWithParam<FreeingCall> {
protected:
    GameHarness g;
    void SetUp() override {
        mallopt(M_PERTURB, 0xA5);
        ASSERT_EQ("", g.Start());
        ASSERT_NE(nullptr, g.InitGame(kWorld));
    }
    void TearDown() override { mallopt(M_PERTURB, 0); }
};

TEST_P(WorldFreedInsideACall, TheCallEndsOnWhatItStartedWith) {
    // world(g) reuses the page's layer, so freeing its game ends the world
    // the call works on.
    g.Eval("function world(ground) { return game = layer.initGame({type: 'sgame', ground: ground}); }"
           "var freed = 0; var freeing = {valueOf: function () { ++freed; layer.freeGame(); return 1; }};");
    EXPECT_EQ("\"done\"", g.Eval(std::string("(") + GetParam().call + ", 'done')"));
    EXPECT_EQ("true", g.Eval("freed > 0 && layer.getGame() === null"));
    EXPECT_EQ(nullptr, g.Game());
    EXPECT_EQ("2", g.Eval("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(Calls, WorldFreedInsideACall, ::testing::ValuesIn(kFreeingCalls), FreeingName);

} // namespace
