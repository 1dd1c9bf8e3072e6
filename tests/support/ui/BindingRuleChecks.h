#pragma once
// The binding rules every script class keeps, as checks over the classes a
// page makes in a running harness: every method of a class's prototype
// called with a wrong `this`, on a freed native, without arguments and with
// arguments that are no numbers. A rule test lists its classes (how a page
// makes an object of each) and runs these checks over every row.
#include <gtest/gtest.h>
#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>

#include <set>
#include <string>
#include <vector>

#include "UIHarness.h"
#include "ZQXJSBinding.h"

// A script class and a script expression answering a live object of it.
struct BindingCase {
    const char* name;
    const char* make;
};

class BindingRuleChecks {
public:
    explicit BindingRuleChecks(UIHarness& harness) : h(harness) {}

    // Every class of the table made once, so that each is registered the
    // way a page registers it; the page's `objs` keeps them by name.
    void MakeAll(const std::vector<BindingCase>& cases) {
        std::string script = "var objs = {};";
        for (const BindingCase& c : cases)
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
    // The names of the registered classes.
    std::vector<std::string> Registered() {
        JS::RootedValue table(CX(), JS::ObjectOrNullValue(Table()));
        SetGlobal("table_", table);
        return Split(h.Eval("Object.getOwnPropertyNames(table_).join(',')"));
    }
    // The class's own methods: every function property of its prototype
    // but the constructor and the class's own functions.
    std::vector<std::string> Methods(JSObject* protoObj, const ZQXJSBoundClass& bound) {
        std::set<std::string> skip = {"constructor"};
        for (const JSFunctionSpec* fs = bound.classFunctions; fs && fs->name; ++fs)
            skip.insert(fs->name.string());
        JS::RootedValue it(CX(), JS::ObjectValue(*protoObj));
        SetGlobal("proto_", it);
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

    // ---- The rules, over every method of one class ----
    // Set by Start; exceptions names methods whose answer on a freed
    // native a Part gives otherwise (they are still called, and must
    // succeed without leaving an exception).
    void Start(const char* name, const std::set<std::string>& exceptions = {}) {
        className = name;
        freedExceptions = exceptions;
        JSObject* p = Proto(name);
        ASSERT_NE(p, nullptr) << name;
        proto.init(CX(), p);
        bound = &Bound(p);
        ASSERT_NE(bound->clasp, nullptr) << name;
        methods = Methods(p, *bound);
        ASSERT_FALSE(methods.empty()) << name;
    }
    void End() { proto.reset(); }

    // A `this` that is no object, a plain object, or a live object of
    // another class of cases (one without a method of that name) reaches
    // nothing.
    void WrongThisAnswersNothing(const std::vector<BindingCase>& cases) {
        JS::RootedObject plain(CX(), JS_NewPlainObject(CX()));
        for (const std::string& m : methods) {
            std::vector<JS::Value> wrong = {JS::UndefinedValue(), JS::Int32Value(7), JS::ObjectValue(*plain)};
            for (const BindingCase& c : cases) {
                JS::RootedObject o(CX(), Live(c.name));
                bool has = true;
                if (o && JS_HasProperty(CX(), o, m.c_str(), &has) && !has) {
                    wrong.push_back(JS::ObjectValue(*o));
                    break;
                }
            }
            for (const JS::Value& w : wrong) {
                JS::RootedValue thisv(CX(), w), rval(CX());
                const bool ok = Call(m, thisv, JS::HandleValueArray::empty(), &rval);
                ExpectNothing(ok, rval, m);
            }
        }
    }

    // An object whose native was freed (its slot cleared, as the native's
    // end leaves it) answers as the class's traits say, whatever the
    // arguments.
    void FreedNativeAnswersAsItsClassSays() {
        JS::RootedObject freed(CX(), JS_NewObjectWithGivenProto(CX(), bound->clasp, proto));
        ASSERT_TRUE(freed);
        JS::RootedValue thisv(CX(), JS::ObjectValue(*freed));
        JS::RootedValueArray<3> args(CX());
        args[0].setInt32(1);
        args[1].setObject(*JS_NewPlainObject(CX()));
        args[2].setString(JS_NewStringCopyZ(CX(), "x"));
        for (const std::string& m : methods) {
            JS::RootedValue rval(CX());
            const bool bare = Call(m, thisv, JS::HandleValueArray::empty(), &rval);
            JS::RootedValue rvalArgs(CX());
            const bool withArgs = Call(m, thisv, args, &rvalArgs);
            if (freedExceptions.count(m)) {
                EXPECT_TRUE(bare && withArgs) << m;
                continue;
            }
            ExpectNothing(bare, rval, m);
            ExpectNothing(withArgs, rvalArgs, m + " with arguments");
        }
    }

    // Every method of a live native, called without arguments, reads each
    // missing argument by its reader's stated default: it succeeds and
    // leaves no exception, and the page runs on.
    void MissingArgumentsRead() {
        JS::RootedValue thisv(CX(), JS::ObjectOrNullValue(Live(className)));
        ASSERT_TRUE(thisv.isObject()) << className;
        for (const std::string& m : methods) {
            JS::RootedValue rval(CX());
            EXPECT_TRUE(Call(m, thisv, JS::HandleValueArray::empty(), &rval)) << m;
        }
        EXPECT_EQ("2", h.Eval("1 + 1"));
    }

    // Arguments that are no numbers (text, objects, NaN, null, undefined,
    // a value whose conversion throws) are converted or refused by the
    // readers: every method succeeds and leaves no exception.
    void NonNumberArgumentsAreConvertedOrRefused() {
        JS::RootedValue thisv(CX(), JS::ObjectOrNullValue(Live(className)));
        ASSERT_TRUE(thisv.isObject()) << className;
        JS::RootedValue throwing(CX());
        ASSERT_TRUE(h.Eval("({valueOf: function () { throw new Error('no number'); },"
                           " toString: function () { throw new Error('no text'); }})",
                           &throwing));
        const std::vector<std::string> sets = {"'x'", "{}", "NaN", "null", "undefined", "Infinity", "-0"};
        for (const std::string& m : methods)
            for (const std::string& kind : sets) {
                JS::RootedValue v(CX());
                ASSERT_TRUE(h.Eval("(" + kind + ")", &v));
                JS::RootedValueArray<6> args(CX());
                for (size_t i = 0; i < 6; ++i)
                    args[i].set(i == 5 ? throwing : v);
                JS::RootedValue rval(CX());
                EXPECT_TRUE(Call(m, thisv, args, &rval)) << m << " with " << kind;
            }
        EXPECT_EQ("2", h.Eval("1 + 1"));
    }

private:
    UIHarness& h;
    const char* className = "";
    std::set<std::string> freedExceptions;
    JS::PersistentRootedObject proto;
    const ZQXJSBoundClass* bound = nullptr;
    std::vector<std::string> methods;

    JSContext* CX() { return h.CX(); }
    JSObject* Table() {
        JS::Value v = JS::GetReservedSlot(JS::CurrentGlobalOrNull(CX()), ZQXJS_GLOBAL_PROTOS_SLOT);
        return v.isObject() ? &v.toObject() : nullptr;
    }
    void SetGlobal(const char* name, JS::HandleValue v) {
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        EXPECT_TRUE(JS_SetProperty(CX(), global, name, v));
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
    // Calls method name of the class's prototype with thisv and args;
    // answers whether the call succeeded, with the result in rval. No
    // exception may be left.
    bool Call(const std::string& name, JS::HandleValue thisv, const JS::HandleValueArray& args,
              JS::MutableHandleValue rval) {
        JS::RootedValue f(CX());
        EXPECT_TRUE(JS_GetProperty(CX(), proto, name.c_str(), &f));
        const bool ok = JS::Call(CX(), thisv, f, args, rval);
        EXPECT_FALSE(JS_IsExceptionPending(CX())) << name << " left an exception";
        JS_ClearPendingException(CX());
        return ok;
    }
    // What a call without a live native must answer.
    void ExpectNothing(bool ok, JS::HandleValue rval, const std::string& what) {
        EXPECT_EQ(ok, bound->freed == ZQXJSFreed::kNothing) << className << "." << what;
        EXPECT_TRUE(rval.isUndefined()) << className << "." << what << " answered something";
    }
};
