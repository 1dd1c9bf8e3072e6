// The binding rules every script class keeps, checked over every class a
// page reaches: the engine, its 3D hook and the HUD maker as the shell sets
// them up, classes registered the way pages register them, and every method
// of each class's prototype called with a wrong `this`, on a freed native,
// without arguments and with arguments that are no numbers.
#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>

#include <set>
#include <string>
#include <vector>

#include "BindingRules.h"
#include "HudFixture.h"
#include "ZQXDownloadItem.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"

namespace {

// newDownload_(url): a running batch of the page's download system, as
// System.download (not installed in this harness) makes one.
ZQXGenUIEnv* gDownloadEnv = nullptr;
bool NewDownload(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXStrings urls, paths;
    urls.AddItem(zqxJSArgText(cx, args, 0));
    ZQXDownloadItem* item = gDownloadEnv->GetDownloadSystem()->NewDownload(urls, paths, 0, nullptr);
    if (JSObject* obj = item ? item->GetJSObject() : nullptr) args.rval().setObject(*obj);
    return true;
}

using bindingrules::Raises;

// The UI items' shared methods: sizes, places, identity, display, focus and
// the tree fail on a removed item; the box setters and "setAutoW" refuse
// what they cannot use.
const Raises kItemRaises = {
    {"getW",          "setW",          "getH",       "setH",        "getAutoW",    "setAutoW",  "getAutoH",
     "setAutoH",      "getMaxW",       "setMaxW",    "getMinW",     "setMinW",     "getMaxH",   "setMaxH",
     "getMinH",       "setMinH",       "getX",       "setX",        "getY",        "setY",      "getId",
     "setId",         "getName",       "setName",    "getDisplay",  "setDisplay",  "getSelectable",
     "setSelectable", "getFocused",    "setFocused", "appendChild", "removeChild", "getFather", "getFirstChild",
     "insertBefore",  "getPre",        "getNext",    "getSpaces",   "setSpaces",   "getOutter", "setOutter",
     "getOnClick",    "getClientW",    "setClientW", "getClientH",  "setClientH"},
    "its item was removed",
    {"setAutoW", "setSpaces", "setOutter"},
};

// A script class and a script expression (with `L` the page's 3D layer)
// answering a live object its methods apply to; raises, when some of its
// methods raise errors.
struct ClassCase {
    const char* name;
    const char* make;
    const Raises* raises = nullptr;
};

// A UI item of a type, attached to the page.
#define ZQX_ITEM(type) "(function () { var i = createItemByType('" type "'); UIBody.appendChild(i); return i; })()"

const ClassCase kClasses[] = {
    {"ZQX3DCamera", "L.getCamera()"},
    {"ZQX3DLight", "L.getLight()"},
    {"ZQX3DParticleSys", "L.getParticleSys()"},
    {"ZQXSparks", "L.getSparks()"},
    {"ZQX3DAniSpSys", "L.getAniSpSys()"},
    {"ZQX3DMatrix", "new ZQX3DMatrix()"},
    {"ZQX3DNode", "ZQX3DNode.createByCSS({})"},
    {"ZQX3DMesh", "ZQX3DNode.createByCSS({}).getMesh(1)"},
    {"ZQX3DMtl", "ZQX3DNode.createByCSS({}).getMtl(1)"},
    {"ZQXTMAdjuster", "ZQX3DNode.createByCSS({}).addAdTMLast('tm')"},
    {"ZQXTMMover", "ZQX3DNode.createByCSS({}).addAdTMLast('move')"},
    {"ZQX3DSpMesh", "(L.getAniSpSys().addType({name: 'coin', w: 1, h: 1, frames: [[0, 1, 0, 0, 1, 1]]}),"
                    " ZQX3DNode.createByCSS({sprite: {type: 'coin', w: 1, h: 1}}).getMesh(0))"},
    {"ZQX3DHudItem", "L.addHudItem({type: 'map'})"},
    {"ZQXHudIcon", "L.addHudItem({type: 'icon'})"},
    {"ZQXHudShape", "L.addHudItem({type: 'shape'})"},
    {"ZQXHudKeyItem", "L.addHudItem({type: 'key'})"},
    {"ZQXHudFliper", "L.addHudItem({type: 'fliper'})"},
    {"ZQXHud3x3", "L.addHudItem({type: 'div3x3'})"},
    {"ZQXHudTextItem", "L.addHudItem({type: 'text'})"},
    {"ZQXHudScore", "L.addHudItem({type: 'score'})"},
    {"ZQXHudTxtScore", "L.addHudItem({type: 'txt_score'})"},
    {"ZQXHudCDIcon", "L.addHudItem({type: 'cdicon'})"},
    {"ZQXHudVBarItem", "L.addHudItem({type: 'bar'})"},
    {"ZQXHudValue", "L.addHudItem({type: 'num'})"},
    {"ZQXHudTime", "L.addHudItem({type: 'time'})"},
    {"ZQXHudListBox", "L.addHudItem({type: 'listbox'})"},
    {"ZQXHudMenuDock", "L.addHudItem({type: 'menu_dock'})"},
    {"ZQXAudioItem", "new ZQXAudioItem()"},
    {"UIAutoAni", "(function () { var d = createItemByType('div'); UIBody.appendChild(d);"
                  " return startAni(d, 1, 1, 100, null, null, 0); })()"},
    {"UIColide", "(function () { var d = createItemByType('div'); UIBody.appendChild(d);"
                 " return UIColide.addColide(d, 1, 0, 0); })()"},
    {"UISprite", "new UISprite({})"},
    {"DownloadItem", "newDownload_('http://127.0.0.1:9/a.png')"},
    {"Plugin", "Plugin"},
    {"ZQX3DLayer", "L", &kItemRaises},
    {"ZQXJSUIDiv", ZQX_ITEM("div"), &kItemRaises},
    {"ZQXJSUIText", ZQX_ITEM("text"), &kItemRaises},
    {"ZQXJSUIInput", ZQX_ITEM("input"), &kItemRaises},
    {"ZQXJSUITileMap", ZQX_ITEM("map"), &kItemRaises},
    {"ZQXUIPage", ZQX_ITEM("page"), &kItemRaises},
    {"ZQXJSUISpriteDiv", "UIBody.addSprite(new UISprite({w: 4, h: 4, frames: [0]}), 1, 1)", &kItemRaises},
};

#undef ZQX_ITEM

std::string CaseName(const ::testing::TestParamInfo<ClassCase>& info) {
    return info.param.name;
}

class BindingRules : public HudFixture {
protected:
    // Every class of the table made once, so that each is registered the
    // way a page registers it; `objs` keeps them by class-case name.
    void MakeAll() {
        gDownloadEnv = h.env;
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "newDownload_", NewDownload, 1, 0));
        std::string script = "var objs = {};";
        for (const ClassCase& c : kClasses)
            script += std::string("objs['") + c.name + "'] = " + c.make + ";";
        ASSERT_EQ("\"\"", h.Eval(script + "''"));
    }
    JSObject* Live(const char* name) {
        JS::RootedValue v(CX());
        if (!h.Eval(std::string("objs['") + name + "']", &v) || !v.isObject()) return nullptr;
        return &v.toObject();
    }
    // The prototype registered for the class name in this page's global
    // (a class with a constructor is reached through it).
    JSObject* Proto(const std::string& name) {
        JS::RootedObject table(CX(), Table());
        JS::RootedValue v(CX());
        if (table && JS_GetProperty(CX(), table, name.c_str(), &v) && v.isObject()) return &v.toObject();
        if (!h.Eval("typeof " + name + " == 'function' ? " + name + ".prototype : null", &v)) return nullptr;
        return v.isObject() ? &v.toObject() : nullptr;
    }
    JSObject* Table() {
        JS::Value v = JS::GetReservedSlot(JS::CurrentGlobalOrNull(CX()), ZQXJS_GLOBAL_PROTOS_SLOT);
        return v.isObject() ? &v.toObject() : nullptr;
    }
    // The names of the registered classes.
    std::vector<std::string> Registered() {
        JS::RootedValue table(CX(), JS::ObjectOrNullValue(Table()));
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        EXPECT_TRUE(JS_SetProperty(CX(), global, "table_", table));
        return Split(h.Eval("Object.getOwnPropertyNames(table_).join(',')"));
    }
    // The names of a script string literal "a,b,c" (as the harness writes
    // results).
    static std::vector<std::string> Split(std::string list) {
        if (list.size() >= 2 && list.front() == '"' && list.back() == '"') list = list.substr(1, list.size() - 2);
        std::vector<std::string> names;
        size_t at = 0;
        while (at < list.size()) {
            const size_t comma = list.find(',', at);
            names.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        return names;
    }
    // The class's own methods: every function property of its prototype
    // but the constructor and the class's own functions.
    std::vector<std::string> Methods(JSObject* protoObj, const ZQXJSBoundClass& bound) {
        std::set<std::string> skip = {"constructor"};
        for (const JSFunctionSpec* fs = bound.classFunctions; fs && fs->name; ++fs)
            skip.insert(fs->name.string());
        JS::RootedObject proto(CX(), protoObj);
        JS::RootedValue it(CX(), JS::ObjectValue(*proto));
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        EXPECT_TRUE(JS_SetProperty(CX(), global, "proto_", it));
        std::vector<std::string> names;
        for (const std::string& name : Split(h.Eval("Object.getOwnPropertyNames(proto_).filter(function (k) {"
                                                    " return typeof proto_[k] == 'function'; }).join(',')")))
            if (!skip.count(name)) names.push_back(name);
        return names;
    }
    const ZQXJSBoundClass& Bound(JSObject* proto) {
        const ZQXJSBoundClass* bound = zqxJSFindBoundClass(JS::GetClass(proto));
        EXPECT_NE(bound, nullptr);
        static const ZQXJSBoundClass none = {nullptr, nullptr, ZQXJSFreed::kNothing, nullptr};
        return bound ? *bound : none;
    }
};

// Every class a page registers is written with the binding layer, and each
// has a row in the table the rule tests walk.
TEST_F(BindingRules, EveryRegisteredClassIsBoundAndCovered) {
    MakeAll();
    std::set<std::string> covered;
    for (const ClassCase& c : kClasses)
        covered.insert(c.name);
    const std::vector<std::string> names = Registered();
    // A row missing from the prototype table is a class with a constructor.
    const std::set<std::string> registered(names.begin(), names.end());
    for (const ClassCase& c : kClasses) {
        if (!registered.count(c.name)) {
            EXPECT_EQ("\"function\"", h.Eval(std::string("typeof ") + c.name)) << c.name << " is not in the table";
        }
    }
    for (const std::string& name : names) {
        JSObject* proto = Proto(name);
        ASSERT_NE(proto, nullptr) << name;
        EXPECT_NE(zqxJSFindBoundClass(JS::GetClass(proto)), nullptr) << name << " skips the binding layer";
        EXPECT_TRUE(covered.count(name)) << name << " has no row in the rule tables";
    }
    for (const ClassCase& c : kClasses)
        EXPECT_NE(Proto(c.name), nullptr) << c.name << " was never registered";
}

class BindingRule : public BindingRules, public ::testing::WithParamInterface<ClassCase> {
protected:
    JS::PersistentRootedObject proto;
    const ZQXJSBoundClass* bound = nullptr;
    std::vector<std::string> methods;

    void SetUp() override {
        BindingRules::SetUp();
        MakeAll();
        JSObject* p = Proto(GetParam().name);
        ASSERT_NE(p, nullptr);
        proto.init(CX(), p);
        bound = &Bound(p);
        ASSERT_NE(bound->clasp, nullptr);
        methods = Methods(p, *bound);
        ASSERT_FALSE(methods.empty());
    }
    void TearDown() override {
        proto.reset();
        BindingRules::TearDown();
    }
};

// Every method declares the argument count the script API states.
TEST_P(BindingRule, DeclaresTheStatedArgumentCounts) {
    bindingrules::DeclaredCountsAsStated(CX(), proto, methods, bound->clasp->name);
}

// A `this` that is no object, a plain object, or a live object of another
// class (one without a method of that name) reaches nothing, whatever the
// class answers on a freed native.
TEST_P(BindingRule, WrongThisAnswersNothing) {
    JS::RootedObjectVector others(CX());
    for (const ClassCase& c : kClasses)
        ASSERT_TRUE(others.append(Live(c.name)));
    bindingrules::WrongThisAnswersNothing(CX(), proto, methods, others);
}

// An object whose native was freed (its slot cleared, as the native's end
// leaves it) answers as the class's traits and the method say, whatever the
// arguments: nothing (success, undefined), or an error with a message that
// names the method; never a failure without an error.
TEST_P(BindingRule, FreedNativeAnswersAsItsClassSays) {
    bindingrules::FreedNativeAnswersAsItsClassSays(CX(), proto, methods, *bound, proto, GetParam().raises);
}

// Every method of a live native, called without arguments, reads each
// missing argument by its reader's stated default: it succeeds and leaves
// no exception (or, where the row says so, refuses with an error naming
// it), and the page runs on.
TEST_P(BindingRule, MissingArgumentsRead) {
    JS::RootedValue thisv(CX(), JS::ObjectOrNullValue(Live(GetParam().name)));
    ASSERT_TRUE(thisv.isObject());
    bindingrules::MissingArgumentsRead(CX(), proto, methods, thisv, GetParam().raises);
    EXPECT_EQ("2", h.Eval("1 + 1"));
}

// Arguments that are no numbers (text, objects, NaN, null, undefined, a
// value whose conversion throws) are converted or refused by the readers:
// every method succeeds and leaves no exception (or, where the row says so,
// refuses with an error naming it).
TEST_P(BindingRule, NonNumberArgumentsAreConvertedOrRefused) {
    JS::RootedValue thisv(CX(), JS::ObjectOrNullValue(Live(GetParam().name)));
    ASSERT_TRUE(thisv.isObject());
    bindingrules::NonNumberArgumentsAreConvertedOrRefused(
        CX(), [this](const std::string& text, JS::MutableHandleValue v) { return h.Eval(text, v); }, proto,
        methods, thisv, GetParam().raises);
    EXPECT_EQ("2", h.Eval("1 + 1"));
}

// Every method, given hostile numbers, a huge text and deeply nested
// values in each argument position in turn, returns or raises a script
// error, within the sweep's bounds of time, log and memory; a frame after
// each method uses what the calls stored.
TEST_P(BindingRule, HostileValuesAreBounded) {
    JS::RootedValue thisv(CX(), JS::ObjectOrNullValue(Live(GetParam().name)));
    ASSERT_TRUE(thisv.isObject());
    bindingrules::HostileValuesAreBounded(
        CX(), [this](const std::string& text, JS::MutableHandleValue v) { return h.Eval(text, v); }, proto,
        methods, thisv, GetParam().name, [this] { h.Step(); });
    EXPECT_EQ("2", h.Eval("1 + 1"));
}

// gc_(): collects garbage at once (from inside a callback).
bool CollectNow(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS_GC(cx);
    zqxJSArgs(argc, vp).rval().setUndefined();
    return true;
}

// A function given to a method in any argument position that, when called
// (at once or from a later frame), takes a fresh object of the class out
// of its father and its layer and collects garbage, dropping every
// reference the page holds: the method, and the engine when it calls the
// function later, run with the object held, so nothing touches it freed
// (the sanitizer build checks) and the page runs on.
TEST_P(BindingRule, ACallbackThatDropsItsObjectFindsItHeld) {
    JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
    ASSERT_TRUE(JS_DefineFunction(CX(), global, "gc_", CollectNow, 0, 0));
    ASSERT_EQ("0", h.Eval("var dropped_ = 0; function dropper_(o) { return function () { if (!o) return 0;"
                          " var x = o; o = null; held_ = null; ++dropped_;"
                          " try { var f = x.getFather && x.getFather(); if (f && f.removeChild) f.removeChild(x); }"
                          " catch (e) {}"
                          " try { L.removeHudItem(x); } catch (e) {} try { L.removeNode(x); } catch (e) {}"
                          " gc_(); return 1; }; } dropped_"));
    // The page's own layer stays; a fresh one stands for the class.
    const std::string make = std::string(GetParam().make) == "L"
                                 ? "(function () { var l = createItemByType('3dlayer'); UIBody.appendChild(l);"
                                   " return l; })()"
                                 : GetParam().make;
    for (const std::string& m : methods) {
        JS::RootedValue declared(CX());
        ASSERT_TRUE(h.Eval("Math.min(8, Math.max(4, proto_" + std::string("['") + m + "'].length))", &declared));
        for (int at = 0; at < declared.toInt32(); ++at) {
            JS::RootedValue held(CX()), drop(CX());
            ASSERT_TRUE(h.Eval("var held_ = " + make + "; held_", &held) && held.isObject()) << make;
            ASSERT_TRUE(h.Eval("dropper_(held_)", &drop));
            JS::RootedValueVector args(CX());
            for (int i = 0; i < declared.toInt32(); ++i)
                ASSERT_TRUE(args.append(i == at ? drop.get() : JS::Int32Value(1)));
            JS::RootedValue rval(CX());
            bindingrules::Answer a = bindingrules::Call(CX(), proto, m, held, args, &rval);
            EXPECT_TRUE(a.ok || a.pending) << GetParam().name << "." << m << " with the dropping callback as argument "
                                           << at << " failed without an error";
            held.setUndefined();
            drop.setUndefined();
            h.Eval("held_ = null; gc_()");
            h.Step(3);
        }
    }
    EXPECT_EQ("2", h.Eval("1 + 1"));
}

// The engine's global functions and objects take the same hostile values
// within the same bounds (but the calls that end the run).
TEST_F(BindingRules, EngineGlobalsTakeHostileValues) {
    MakeAll();
    bindingrules::EngineGlobalsAreBounded(
        CX(), [this](const std::string& text, JS::MutableHandleValue v) { return h.Eval(text, v); },
        {"L", "objs", "newDownload_", "table_", "proto_"}, [this] { h.Step(); });
    EXPECT_EQ("2", h.Eval("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryClass, BindingRule, ::testing::ValuesIn(kClasses), CaseName);

} // namespace
