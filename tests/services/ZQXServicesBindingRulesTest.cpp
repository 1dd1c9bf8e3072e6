// The binding rules over the script services' classes, made through the
// real services: file objects (their methods on WidgetUtil) and the plug-in
// registry. (Download batches are checked in the HUD's rule test, where the
// page's real download system makes them.)
#include "BindingRules.h"
#include "ServicesFixture.h"
#include "ZQXWidgetJS.h"

namespace {

const std::vector<bindingrules::MadeClass> kServiceClasses = {
    {"File", "WidgetUtil.getFile('rules.txt')", "WidgetUtil"},
    {"Plugin", "Plugin", "Plugin"},
};

class ServiceBindingRules : public ServicesFixture,
                            public ::testing::WithParamInterface<bindingrules::MadeClass> {};

TEST_P(ServiceBindingRules, EveryRuleHolds) {
    // WidgetUtil's own functions need no native: only the file methods.
    std::vector<std::string> methods;
    if (std::string(GetParam().name) == "File")
        for (const JSFunctionSpec* fs = ZQXWidgetJS::kFileFS; fs->name; ++fs)
            methods.push_back(fs->name.string());
    bindingrules::CheckMade(
        cx, [this](const std::string& text, JS::MutableHandleValue v) { return Eval(text, v); }, GetParam(),
        kServiceClasses, methods);
    EXPECT_EQ("2", Run("1 + 1"));
}

// The global functions and objects the services define (System, Dialogs,
// WidgetUtil and the rest) take the binding rules' hostile values within
// their bounds.
class ServiceGlobals : public ServicesFixture {};

TEST_F(ServiceGlobals, TakeHostileValues) {
    bindingrules::EngineGlobalsAreBounded(
        cx, [this](const std::string& text, JS::MutableHandleValue v) { return Eval(text, v); }, {});
    EXPECT_EQ("2", Run("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryServiceClass, ServiceBindingRules, ::testing::ValuesIn(kServiceClasses),
                         bindingrules::MadeClassName);

} // namespace
