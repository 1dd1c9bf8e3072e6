// The binding rules over the script services' classes, made through the
// real services: file objects (their methods on WidgetUtil) and the plug-in
// registry. (Download batches are checked in the HUD's rule test, where the
// page's real download system makes them.)
#include "BindingRules.h"
#include "ServicesFixture.h"
#include "ZQXWidgetJS.h"

namespace {

// A class, an expression for a live object of it, and one for the object
// that carries its methods.
struct ServiceClass {
    const char* name;
    const char* make;
    const char* holder;
};

const ServiceClass kServiceClasses[] = {
    {"File", "WidgetUtil.getFile('rules.txt')", "WidgetUtil"},
    {"Plugin", "Plugin", "Plugin"},
};

std::string ServiceClassName(const ::testing::TestParamInfo<ServiceClass>& info) {
    return info.param.name;
}

class ServiceBindingRules : public ServicesFixture, public ::testing::WithParamInterface<ServiceClass> {
protected:
    bindingrules::Eval Evaluator() {
        return [this](const std::string& text, JS::MutableHandleValue v) { return Eval(text, v); };
    }
    JSObject* Object(const std::string& text) {
        JS::RootedValue v(cx);
        return Eval(text, &v) && v.isObject() ? &v.toObject() : nullptr;
    }
};

TEST_P(ServiceBindingRules, EveryRuleHolds) {
    const ServiceClass& c = GetParam();
    JS::RootedObjectVector others(cx);
    for (const ServiceClass& o : kServiceClasses)
        if (o.name != c.name) {
            ASSERT_TRUE(others.append(Object(o.make)));
        }
    JS::RootedValue live(cx, JS::ObjectOrNullValue(Object(c.make)));
    ASSERT_TRUE(live.isObject());
    JS::RootedObject holder(cx, Object(c.holder));
    ASSERT_TRUE(holder);
    const ZQXJSBoundClass* bound = zqxJSFindBoundClass(JS::GetClass(&live.toObject()));
    ASSERT_NE(bound, nullptr) << c.name << " skips the binding layer";
    std::vector<std::string> methods = bindingrules::Methods(cx, Evaluator(), c.holder);
    // WidgetUtil's own functions need no native: only the file methods.
    if (std::string(c.name) == "File") {
        methods.clear();
        for (const JSFunctionSpec* fs = ZQXWidgetJS::kFileFS; fs->name; ++fs)
            methods.push_back(fs->name.string());
    }
    JS::RootedObject liveObj(cx, &live.toObject()), proto(cx);
    ASSERT_TRUE(JS_GetPrototype(cx, liveObj, &proto));
    bindingrules::CheckAll(cx, Evaluator(), holder, methods, *bound, proto, live, others);
    EXPECT_EQ("2", Run("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryServiceClass, ServiceBindingRules, ::testing::ValuesIn(kServiceClasses),
                         ServiceClassName);

} // namespace
