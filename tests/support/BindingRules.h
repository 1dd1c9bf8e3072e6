#pragma once
// The binding rules every script class keeps, as checks any harness can run
// over a class it makes: each method called with a wrong `this`, on a freed
// native, without arguments and with arguments that are no numbers. The
// methods live on a holder (the class's prototype, or the object that
// carries them, such as WidgetUtil for file objects).
#include <gtest/gtest.h>

#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ZQXJSBinding.h"

namespace bindingrules {

// Evaluates script text into v; false when it threw.
using Eval = std::function<bool(const std::string& text, JS::MutableHandleValue v)>;

// The names of the function-valued own properties of the object holder
// (script text) but "constructor".
inline std::vector<std::string> Methods(JSContext* cx, const Eval& eval, const std::string& holder) {
    JS::RootedValue v(cx);
    std::vector<std::string> names;
    EXPECT_TRUE(eval("(function (h) { return Object.getOwnPropertyNames(h).filter(function (k) {"
                     " return k != 'constructor' && typeof h[k] == 'function'; }).join(','); })(" +
                         holder + ")",
                     &v));
    if (!v.isString()) return names;
    JS::RootedString text(cx, v.toString());
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, text);
    const std::string list = chars ? chars.get() : "";
    for (size_t at = 0; at < list.size();) {
        const size_t comma = list.find(',', at);
        names.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return names;
}

// How a call ended: success, or failure with the message of the error it
// raised (empty when none was pending: the script would end silently).
struct Answer {
    bool ok = false;
    bool pending = false;
    std::string message;
};

// The message property of an error value, or "".
inline std::string MessageOf(JSContext* cx, JS::HandleValue e) {
    if (!e.isObject()) return "";
    JS::RootedObject err(cx, &e.toObject());
    JS::RootedValue m(cx);
    if (!JS_GetProperty(cx, err, "message", &m) || !m.isString()) return "";
    JS::RootedString str(cx, m.toString());
    JS::UniqueChars text = JS_EncodeStringToUTF8(cx, str);
    return text ? text.get() : "";
}

// Calls method name of holder with thisv and args, the result in rval, and
// takes the pending error. A success never leaves one.
inline Answer Call(JSContext* cx, JS::HandleObject holder, const std::string& name, JS::HandleValue thisv,
                   const JS::HandleValueArray& args, JS::MutableHandleValue rval) {
    JS::RootedValue f(cx);
    EXPECT_TRUE(JS_GetProperty(cx, holder, name.c_str(), &f));
    Answer a;
    a.ok = JS::Call(cx, thisv, f, args, rval);
    a.pending = JS_IsExceptionPending(cx);
    EXPECT_FALSE(a.ok && a.pending) << name << " succeeded and left an exception";
    JS::RootedValue e(cx);
    if (a.pending && JS_GetPendingException(cx, &e)) a.message = MessageOf(cx, e);
    JS_ClearPendingException(cx);
    return a;
}

// Methods of a class that raise a script error: on a freed native (with
// the class's message), and when arguments are missing or wrong (the error
// names the method).
struct Raises {
    std::set<std::string> whenFreed;
    const char* freedWhy;
    std::set<std::string> onBadArguments;
};

// A call that raised must name the method in a message; none may fail
// without an error.
inline void ExpectRaisedNaming(const Answer& a, const std::string& m) {
    EXPECT_FALSE(a.ok) << m;
    EXPECT_TRUE(a.pending) << m << " failed without an error: the script would end silently";
    EXPECT_EQ(0u, a.message.rfind(m + ": ", 0)) << m << " raised \"" << a.message << "\"";
    EXPECT_GT(a.message.size(), m.size() + 2) << m;
}

// A call that reaches nothing: success, undefined.
inline void ExpectNothing(const Answer& a, JS::HandleValue rval, const std::string& what) {
    EXPECT_TRUE(a.ok && !a.pending) << what << " raised \"" << a.message << "\"";
    EXPECT_TRUE(rval.isUndefined()) << what << " answered something";
}

// What method m answers on a freed native: the error raises names for it,
// or the class's own answer (nothing, or an error naming the method).
inline void ExpectFreedAnswer(const Answer& a, JS::HandleValue rval, const std::string& m, const std::string& what,
                              ZQXJSFreed freed, const Raises* raises) {
    if (raises && raises->whenFreed.count(m)) {
        ExpectRaisedNaming(a, m);
        EXPECT_EQ(m + ": " + raises->freedWhy, a.message) << what;
    } else if (freed == ZQXJSFreed::kFail) {
        ExpectRaisedNaming(a, m);
    } else {
        ExpectNothing(a, rval, what);
    }
}

// A live call with arguments it cannot use succeeds, unless raises says the
// method refuses them with an error naming it.
inline void ExpectArgumentsAnswer(const Answer& a, const std::string& m, const std::string& what,
                                  const Raises* raises) {
    if (!a.ok && raises && raises->onBadArguments.count(m))
        ExpectRaisedNaming(a, m);
    else
        EXPECT_TRUE(a.ok && !a.pending) << what << " raised \"" << a.message << "\"";
}

// A `this` that is no object, a plain object, or a live object of another
// class (the first of others without a method of that name) reaches
// nothing, whatever the class answers on a freed native.
inline void WrongThisAnswersNothing(JSContext* cx, JS::HandleObject holder, const std::vector<std::string>& methods,
                                    JS::HandleObjectVector others) {
    JS::RootedObject plain(cx, JS_NewPlainObject(cx));
    JS::RootedObject other(cx);
    for (const std::string& m : methods) {
        JS::RootedValueVector wrong(cx);
        EXPECT_TRUE(wrong.append(JS::UndefinedValue()) && wrong.append(JS::Int32Value(7)) &&
                    wrong.append(JS::ObjectValue(*plain)));
        for (size_t i = 0; i < others.length(); ++i) {
            other = others[i];
            bool has = true;
            if (other && JS_HasProperty(cx, other, m.c_str(), &has) && !has) {
                EXPECT_TRUE(wrong.append(JS::ObjectValue(*other)));
                break;
            }
        }
        for (size_t i = 0; i < wrong.length(); ++i) {
            JS::RootedValue thisv(cx, wrong[i]), rval(cx);
            ExpectNothing(Call(cx, holder, m, thisv, JS::HandleValueArray::empty(), &rval), rval, m);
        }
    }
}

// An object of the class whose native was freed (its slot cleared, as the
// native's end leaves it) answers as the class's traits and the method
// say, whatever the arguments: nothing (success, undefined), or an error
// with a message that names the method; never a failure without an error.
inline void FreedNativeAnswersAsItsClassSays(JSContext* cx, JS::HandleObject holder,
                                             const std::vector<std::string>& methods, const ZQXJSBoundClass& bound,
                                             JS::HandleObject proto, const Raises* raises = nullptr) {
    JS::RootedObject freedObj(cx, JS_NewObjectWithGivenProto(cx, bound.clasp, proto));
    ASSERT_TRUE(freedObj);
    JS::RootedValue thisv(cx, JS::ObjectValue(*freedObj));
    JS::RootedValueArray<3> args(cx);
    args[0].setInt32(1);
    args[1].setObject(*JS_NewPlainObject(cx));
    args[2].setString(JS_NewStringCopyZ(cx, "x"));
    for (const std::string& m : methods) {
        JS::RootedValue rval(cx);
        ExpectFreedAnswer(Call(cx, holder, m, thisv, JS::HandleValueArray::empty(), &rval), rval, m, m, bound.freed,
                          raises);
        ExpectFreedAnswer(Call(cx, holder, m, thisv, args, &rval), rval, m, m + " with arguments", bound.freed,
                          raises);
    }
}

// Every method of a live native, called without arguments, reads each
// missing argument by its reader's stated default: it succeeds and leaves
// no exception (or, where raises says so, refuses with an error naming it).
inline void MissingArgumentsRead(JSContext* cx, JS::HandleObject holder, const std::vector<std::string>& methods,
                                 JS::HandleValue live, const Raises* raises = nullptr) {
    for (const std::string& m : methods) {
        JS::RootedValue rval(cx);
        ExpectArgumentsAnswer(Call(cx, holder, m, live, JS::HandleValueArray::empty(), &rval), m, m, raises);
    }
}

// Arguments that are no numbers (text, objects, NaN, null, undefined, a
// value whose conversion throws) are converted or refused by the readers:
// every method succeeds and leaves no exception (or, where raises says so,
// refuses with an error naming it).
inline void NonNumberArgumentsAreConvertedOrRefused(JSContext* cx, const Eval& eval, JS::HandleObject holder,
                                                    const std::vector<std::string>& methods, JS::HandleValue live,
                                                    const Raises* raises = nullptr) {
    JS::RootedValue throwing(cx);
    ASSERT_TRUE(eval("({valueOf: function () { throw new Error('no number'); },"
                     " toString: function () { throw new Error('no text'); }})",
                     &throwing));
    const std::vector<std::string> kinds = {"'x'", "{}", "NaN", "null", "undefined", "Infinity", "-0"};
    for (const std::string& m : methods)
        for (const std::string& kind : kinds) {
            JS::RootedValue v(cx);
            ASSERT_TRUE(eval("(" + kind + ")", &v));
            JS::RootedValueArray<6> args(cx);
            for (size_t i = 0; i < 6; ++i)
                args[i].set(i == 5 ? throwing : v);
            JS::RootedValue rval(cx);
            ExpectArgumentsAnswer(Call(cx, holder, m, live, args, &rval), m, m + " with " + kind, raises);
        }
}

// All four checks, for a class whose methods sit on holder and whose live
// object is live; others are live objects of other classes.
inline void CheckAll(JSContext* cx, const Eval& eval, JS::HandleObject holder, const std::vector<std::string>& methods,
                     const ZQXJSBoundClass& bound, JS::HandleObject proto, JS::HandleValue live,
                     JS::HandleObjectVector others) {
    ASSERT_FALSE(methods.empty());
    ASSERT_TRUE(live.isObject());
    WrongThisAnswersNothing(cx, holder, methods, others);
    FreedNativeAnswersAsItsClassSays(cx, holder, methods, bound, proto);
    MissingArgumentsRead(cx, holder, methods, live);
    NonNumberArgumentsAreConvertedOrRefused(cx, eval, holder, methods, live);
}

// A class as a harness makes it: its name, script text for a live object
// of it, and script text for the object that carries its methods.
struct MadeClass {
    const char* name;
    const char* make;
    const char* holder;
};

inline std::string MadeClassName(const ::testing::TestParamInfo<MadeClass>& info) {
    return info.param.name;
}

// The object of script text, or null.
inline JSObject* ObjectOf(JSContext* cx, const Eval& eval, const std::string& text) {
    JS::RootedValue v(cx);
    return eval(text, &v) && v.isObject() ? &v.toObject() : nullptr;
}

// Makes c's object, and one of every other class of table, and runs every
// check over c: its methods are the holder's functions, or methods when
// given. The class must be bound through the layer.
inline void CheckMade(JSContext* cx, const Eval& eval, const MadeClass& c, const std::vector<MadeClass>& table,
                      std::vector<std::string> methods = {}) {
    JS::RootedObjectVector others(cx);
    for (const MadeClass& o : table)
        if (std::string(o.name) != c.name) {
            ASSERT_TRUE(others.append(ObjectOf(cx, eval, o.make)));
        }
    JS::RootedObject liveObj(cx, ObjectOf(cx, eval, c.make));
    ASSERT_TRUE(liveObj) << c.make;
    JS::RootedObject holder(cx, ObjectOf(cx, eval, c.holder)), proto(cx);
    ASSERT_TRUE(holder) << c.holder;
    ASSERT_TRUE(JS_GetPrototype(cx, liveObj, &proto));
    const ZQXJSBoundClass* bound = zqxJSFindBoundClass(JS::GetClass(liveObj));
    ASSERT_NE(bound, nullptr) << c.name << " skips the binding layer";
    if (methods.empty()) methods = Methods(cx, eval, c.holder);
    JS::RootedValue live(cx, JS::ObjectValue(*liveObj));
    CheckAll(cx, eval, holder, methods, *bound, proto, live, others);
}

} // namespace bindingrules
