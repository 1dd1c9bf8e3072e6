// The binding rules over the network library's script classes, made the way
// pages make them: each method called with a wrong `this`, on a freed
// native, without arguments and with arguments that are no numbers.
#include "BindingRules.h"
#include "NetScriptFixture.h"

namespace {

const std::vector<bindingrules::MadeClass> kNetClasses = {
    {"XMLHttpRequest", "new XMLHttpRequest()", "XMLHttpRequest.prototype"},
    {"MetaPost", "new MetaPost()", "MetaPost.prototype"},
    {"ZQXDataChannel", "createDataChannel()", "ZQXDataChannel"},
    {"ZQXJSDWREngine", "dwr.engine", "dwr.engine"},
};

class NetBindingRules : public NetScriptTest, public ::testing::WithParamInterface<bindingrules::MadeClass> {};

TEST_P(NetBindingRules, EveryRuleHolds) {
    bindingrules::CheckMade(
        cx, [this](const std::string& text, JS::MutableHandleValue v) { return Eval(text, v); }, GetParam(),
        kNetClasses);
    EXPECT_EQ("2", Run("1 + 1"));
}

// The network library's global functions and objects (XMLHttpRequest,
// MetaPost, dwr and the rest) take the binding rules' hostile values
// within their bounds.
class NetGlobals : public NetScriptTest {};

TEST_F(NetGlobals, TakeHostileValues) {
    bindingrules::EngineGlobalsAreBounded(
        cx, [this](const std::string& text, JS::MutableHandleValue v) { return Eval(text, v); }, {});
    EXPECT_EQ("2", Run("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryNetClass, NetBindingRules, ::testing::ValuesIn(kNetClasses),
                         bindingrules::MadeClassName);

} // namespace
