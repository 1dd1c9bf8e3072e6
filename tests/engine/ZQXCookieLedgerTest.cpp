// One host is one jar however a page spells its URL.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ZQXCookieLedger.h"
#include "ZQXShellText.h"

namespace {

// Runs ZQXCookieLedger::JarKey over different spellings of a host and compares the key with the
// expected one as UTF-8 text. Each row of the table becomes a test of its own, so one bad spelling
// does not hide the others.
struct KeyCase {
    const char* name;
    const char* spelled;
    const char* key;
};

// Googletest finds this by argument type and uses it to print the parameter, so the test output
// shows the URL instead of raw pointers.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.spelled;
}

class ZQXCookieLedgerJarKey : public testing::TestWithParam<KeyCase> {};

TEST_P(ZQXCookieLedgerJarKey, EverySpellingOfAHostIsOneKey) {
    EXPECT_EQ(ZQXToUtf8(ZQXCookieLedger::JarKey(ZQXFromUtf8(GetParam().spelled))), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, ZQXCookieLedgerJarKey,
    testing::Values(
        KeyCase{"AsPagesNameIt", "http://game.example:8080", "http://game.example:8080"},
        KeyCase{"CapitalsAndATrailingDot", "HTTP://Game.Example.:8080", "http://game.example:8080"},
        KeyCase{"AUser", "http://u20@game.example:8080", "http://game.example:8080"},
        KeyCase{"AUserAndPassword", "http://user:pw@game.example:8080", "http://game.example:8080"},
        KeyCase{"TwoAts", "http://a@b@game.example", "http://game.example"},
        KeyCase{"LeadingZerosOfThePort", "http://game.example:008080", "http://game.example:8080"},
        KeyCase{"PortZero", "http://game.example:0", "http://game.example:0"},
        KeyCase{"IPv6Literal", "http://[::1]:080", "http://[::1]:80"},
        KeyCase{"APlainName", "my_host", "my_host"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace
