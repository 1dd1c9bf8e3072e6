// The binding rules over the network library's script classes, made the way
// pages make them: each method called with a wrong `this`, on a freed
// native, without arguments and with arguments that are no numbers.
#include "BindingRules.h"
#include "NetScriptFixture.h"

namespace {

// A class, an expression for a live object of it, and one for the object
// that carries its methods.
struct NetClass {
    const char* name;
    const char* make;
    const char* holder;
};

const NetClass kNetClasses[] = {
    {"XMLHttpRequest", "new XMLHttpRequest()", "XMLHttpRequest.prototype"},
    {"MetaPost", "new MetaPost()", "MetaPost.prototype"},
    {"ZQXDataChannel", "createDataChannel()", "ZQXDataChannel"},
    {"ZQXJSDWREngine", "dwr.engine", "dwr.engine"},
};

std::string NetClassName(const ::testing::TestParamInfo<NetClass>& info) {
    return info.param.name;
}

class NetBindingRules : public NetScriptTest, public ::testing::WithParamInterface<NetClass> {
protected:
    bool Eval(const std::string& text, JS::MutableHandleValue v) {
        JS::CompileOptions options(cx);
        options.setFileAndLine("rules.js", 1);
        JS::SourceText<mozilla::Utf8Unit> source;
        if (source.init(cx, text.c_str(), text.size(), JS::SourceOwnership::Borrowed) &&
            JS::Evaluate(cx, options, source, v))
            return true;
        zqxJSReportPending(cx);
        return false;
    }
    JSObject* Object(const std::string& text) {
        JS::RootedValue v(cx);
        return Eval(text, &v) && v.isObject() ? &v.toObject() : nullptr;
    }
    bindingrules::Eval Evaluator() {
        return [this](const std::string& text, JS::MutableHandleValue v) { return Eval(text, v); };
    }
};

TEST_P(NetBindingRules, EveryRuleHolds) {
    const NetClass& c = GetParam();
    JS::RootedObjectVector others(cx);
    for (const NetClass& o : kNetClasses)
        if (o.name != c.name) {
            ASSERT_TRUE(others.append(Object(o.make)));
        }
    JS::RootedValue live(cx, JS::ObjectOrNullValue(Object(c.make)));
    ASSERT_TRUE(live.isObject());
    JS::RootedObject holder(cx, Object(c.holder));
    ASSERT_TRUE(holder);
    const ZQXJSBoundClass* bound = zqxJSFindBoundClass(JS::GetClass(&live.toObject()));
    ASSERT_NE(bound, nullptr) << c.name << " skips the binding layer";
    JS::RootedObject proto(cx, Object("Object.getPrototypeOf(" + std::string(c.make) + ")"));
    bindingrules::CheckAll(cx, Evaluator(), holder, bindingrules::Methods(cx, Evaluator(), c.holder), *bound, proto,
                           live, others);
    EXPECT_EQ("2", Run("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryNetClass, NetBindingRules, ::testing::ValuesIn(kNetClasses), NetClassName);

} // namespace
