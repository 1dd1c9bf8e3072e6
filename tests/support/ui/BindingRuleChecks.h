#pragma once
// The binding rules every script class keeps, as checks over one class's
// prototype in a page of the UI harness: a wrong `this`, a freed native,
// missing arguments and arguments that are no numbers. A rule test makes the
// page's objects its own way and runs these over each class.
#include <gtest/gtest.h>
#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UIHarness.h"
#include "ZQXJSBinding.h"

namespace bindingrules {

// The names of a script string literal "a,b,c" as the harness writes it.
inline std::vector<std::string> SplitList(std::string list) {
    if (list.size() >= 2 && list.front() == '"' && list.back() == '"') list = list.substr(1, list.size() - 2);
    std::vector<std::string> names;
    for (size_t at = 0, comma; at < list.size(); at = comma + 1) {
        comma = list.find(',', at);
        names.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
    }
    return names;
}

// One class under test: its prototype, its entry in the bound-class list
// and its methods (every function of the prototype but the constructor and
// the class's own functions).
struct ClassUnderTest {
    UIHarness& h;
    JS::HandleObject proto;
    const ZQXJSBoundClass& bound;
    std::vector<std::string> methods;

    ClassUnderTest(UIHarness& harness, JS::HandleObject p, const ZQXJSBoundClass& b)
        : h(harness), proto(p), bound(b) {
        std::vector<std::string> skip = {"constructor"};
        for (const JSFunctionSpec* fs = bound.classFunctions; fs && fs->name; ++fs)
            skip.push_back(fs->name.string());
        JS::RootedObject global(h.CX(), JS::CurrentGlobalOrNull(h.CX()));
        JS::RootedValue it(h.CX(), JS::ObjectValue(*proto));
        EXPECT_TRUE(JS_SetProperty(h.CX(), global, "proto_", it));
        for (const std::string& name :
             SplitList(h.Eval("Object.getOwnPropertyNames(proto_).filter(function (k) {"
                              " return typeof proto_[k] == 'function'; }).join(',')")))
            if (std::find(skip.begin(), skip.end(), name) == skip.end()) methods.push_back(name);
    }

    // Calls method name with thisv and args; whether it succeeded (result in
    // rval). No call may leave an exception.
    bool Call(const std::string& name, JS::HandleValue thisv, const JS::HandleValueArray& args,
              JS::MutableHandleValue rval) {
        JSContext* cx = h.CX();
        JS::RootedValue f(cx);
        EXPECT_TRUE(JS_GetProperty(cx, proto, name.c_str(), &f));
        const bool ok = JS::Call(cx, thisv, f, args, rval);
        EXPECT_FALSE(JS_IsExceptionPending(cx)) << name << " left an exception";
        JS_ClearPendingException(cx);
        return ok;
    }
    // What a call without a live native must answer.
    void ExpectNothing(bool ok, JS::HandleValue rval, const std::string& what) {
        EXPECT_EQ(ok, bound.freed == ZQXJSFreed::kNothing) << what;
        EXPECT_TRUE(rval.isUndefined()) << what << " answered something";
    }

    // A `this` that is no object, a plain object, or the first of others
    // without a method of that name reaches nothing.
    void CheckWrongThis(const std::vector<JSObject*>& others) {
        JSContext* cx = h.CX();
        JS::RootedObject plain(cx, JS_NewPlainObject(cx));
        for (const std::string& m : methods) {
            std::vector<JS::Value> wrong = {JS::UndefinedValue(), JS::Int32Value(7), JS::ObjectValue(*plain)};
            for (JSObject* other : others) {
                JS::RootedObject o(cx, other);
                bool has = true;
                if (o && JS_HasProperty(cx, o, m.c_str(), &has) && !has) {
                    wrong.push_back(JS::ObjectValue(*o));
                    break;
                }
            }
            for (const JS::Value& w : wrong) {
                JS::RootedValue thisv(cx, w), rval(cx);
                ExpectNothing(Call(m, thisv, JS::HandleValueArray::empty(), &rval), rval, m);
            }
        }
    }
    // An object whose native was freed (its slot cleared) answers as the
    // class's traits say, whatever the arguments.
    void CheckFreedNative() {
        JSContext* cx = h.CX();
        JS::RootedObject freed(cx, JS_NewObjectWithGivenProto(cx, bound.clasp, proto));
        ASSERT_TRUE(freed);
        JS::RootedValue thisv(cx, JS::ObjectValue(*freed));
        JS::RootedValueArray<3> args(cx);
        args[0].setInt32(1);
        args[1].setObject(*JS_NewPlainObject(cx));
        args[2].setString(JS_NewStringCopyZ(cx, "x"));
        for (const std::string& m : methods) {
            JS::RootedValue rval(cx);
            ExpectNothing(Call(m, thisv, JS::HandleValueArray::empty(), &rval), rval, m);
            ExpectNothing(Call(m, thisv, args, &rval), rval, m + " with arguments");
        }
    }
    // Every method of the live object called without arguments reads each
    // missing one by its reader's default, and the page runs on.
    void CheckMissingArguments(JSObject* live) {
        JS::RootedValue thisv(h.CX(), JS::ObjectOrNullValue(live));
        ASSERT_TRUE(thisv.isObject());
        for (const std::string& m : methods) {
            JS::RootedValue rval(h.CX());
            EXPECT_TRUE(Call(m, thisv, JS::HandleValueArray::empty(), &rval)) << m;
        }
        EXPECT_EQ("2", h.Eval("1 + 1"));
    }
    // Arguments that are no numbers (text, objects, NaN, null, undefined, a
    // value whose conversion throws) are converted or refused: every method
    // of the live object succeeds and leaves no exception.
    void CheckNonNumberArguments(JSObject* live) {
        JSContext* cx = h.CX();
        JS::RootedValue thisv(cx, JS::ObjectOrNullValue(live));
        ASSERT_TRUE(thisv.isObject());
        JS::RootedValue throwing(cx);
        ASSERT_TRUE(h.Eval("({valueOf: function () { throw new Error('no number'); },"
                           " toString: function () { throw new Error('no text'); }})",
                           &throwing));
        for (const std::string& m : methods)
            for (const char* kind : {"'x'", "{}", "NaN", "null", "undefined", "Infinity", "-0", "[]"}) {
                JS::RootedValue v(cx);
                ASSERT_TRUE(h.Eval(std::string("(") + kind + ")", &v));
                JS::RootedValueArray<6> args(cx);
                for (size_t i = 0; i < 6; ++i)
                    args[i].set(i == 5 ? throwing : v);
                JS::RootedValue rval(cx);
                EXPECT_TRUE(Call(m, thisv, args, &rval)) << m << " with " << kind;
            }
        EXPECT_EQ("2", h.Eval("1 + 1"));
    }
};

} // namespace bindingrules
