// How addresses are told apart for the private-network rule, as a table,
// and the rule itself on addresses a request is about to connect to.
#include "PlatformSocket.h"
#include "ZQXAddressScope.h"
#include "ZQXLogCapture.h"
#include "ZQXPageReach.h"
#include "ZQXString.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zqx_address_scope_test {

ZQXAddressScope ScopeOf(const char* text) {
    PlatformAddresses addrs;
    EXPECT_EQ(addrs.AddNumeric(text), 0) << text;
    unsigned char bytes[16];
    return zqxAddressScope(bytes, addrs.BytesAt(0, bytes));
}

TEST(AddressScope, EachRangeIsToldApart) {
    using S = ZQXAddressScope;
    const struct {
        const char* address;
        S scope;
    } cases[] = {
        {"127.0.0.1", S::kLoopback},        {"127.255.255.254", S::kLoopback}, {"::1", S::kLoopback},
        {"::ffff:127.0.0.1", S::kLoopback}, {"0.0.0.0", S::kThisHost},        {"0.1.2.3", S::kThisHost},
        {"::", S::kThisHost},               {"10.0.0.1", S::kPrivate},        {"10.255.255.255", S::kPrivate},
        {"172.16.0.1", S::kPrivate},        {"172.31.255.255", S::kPrivate},  {"172.15.255.255", S::kPublic},
        {"172.32.0.1", S::kPublic},         {"192.168.1.1", S::kPrivate},     {"192.169.0.1", S::kPublic},
        {"100.64.0.1", S::kPrivate},        {"100.127.255.255", S::kPrivate}, {"100.128.0.1", S::kPublic},
        {"169.254.169.254", S::kLinkLocal}, {"169.253.0.1", S::kPublic},      {"fe80::1", S::kLinkLocal},
        {"febf::1", S::kLinkLocal},         {"fc00::1", S::kPrivate},         {"fdff::1", S::kPrivate},
        {"fec0::1", S::kPrivate},           {"fe00::1", S::kPublic},          {"::ffff:10.1.2.3", S::kPrivate},
        {"64:ff9b::c0a8:101", S::kPrivate}, {"64:ff9b::808:808", S::kPublic}, {"::ffff:8.8.8.8", S::kPublic},
        {"8.8.8.8", S::kPublic},            {"1.1.1.1", S::kPublic},          {"2001:db8::1", S::kPublic},
        {"2606:4700::1111", S::kPublic},    {"128.0.0.1", S::kPublic},        {"11.0.0.1", S::kPublic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScopeOf(c.address), c.scope) << c.address;
    const unsigned char odd[5] = {8, 8, 8, 8, 8};
    EXPECT_EQ(zqxAddressScope(odd, 5), S::kPrivate); // what cannot be told is not reached
    EXPECT_STREQ(zqxAddressScopeText(S::kLinkLocal), "link-local");
}

// The environment the test harness sets before an engine reads it.
struct PublicPorts {
    explicit PublicPorts(const char* list) { setenv("ZQX_PUBLIC_TEST_PORTS", list, 1); }
    ~PublicPorts() { unsetenv("ZQX_PUBLIC_TEST_PORTS"); }
};

// Which addresses a request keeps, by the page that made it: a page from a
// public address keeps only public ones (each refusal one line with page,
// request, address and reason); a local page, another scheme and the
// engine's own requests keep all.
TEST(PageReach, APublicPageKeepsOnlyPublicAddresses) {
    PublicPorts ports("8001,8002");
    const struct {
        const char* page;
        const char* target;
        int port;
        bool refused;
    } cases[] = {
        {"http://8.8.8.8/game.zml", "127.0.0.1", 80, true},
        {"http://8.8.8.8/game.zml", "192.168.1.1", 80, true},
        {"https://[2606:4700::1111]/g.zml", "fe80::1", 443, true},
        {"http://8.8.8.8/game.zml", "1.1.1.1", 80, false},
        {"http://127.0.0.1:8001/g.zml", "127.0.0.1", 9000, true}, // a test server called public
        {"http://127.0.0.1:8001/g.zml", "127.0.0.1", 8002, false},
        {"http://127.0.0.1:9000/g.zml", "127.0.0.1", 9001, false}, // a page of this machine
        {"http://192.168.1.5/g.zml", "10.0.0.1", 80, false},
        {"res://res/t/g.zml", "127.0.0.1", 80, false},
        {"dod://res/t/g.zml", "169.254.169.254", 80, false},
    };
    for (const auto& c : cases) {
        ZQXPageReach reach;
        reach.SetPage(ZQXString(c.page));
        PlatformAddresses addrs;
        ASSERT_EQ(addrs.AddNumeric(c.target), 0);
        LogCapture log;
        const char* why = reach.Issue().Filter(addrs, c.target, c.port, "http://t/x", [] { return true; });
        EXPECT_EQ(why != nullptr, c.refused) << c.page << " -> " << c.target;
        EXPECT_EQ(addrs.Count(), c.refused ? 0 : 1);
        EXPECT_EQ(log.Count("Network refused: page "), c.refused ? 1u : 0u) << log.Joined();
        if (c.refused) {
            EXPECT_EQ(log.Count(std::string("(") + c.target + " at " + c.target + " port " + std::to_string(c.port)),
                      1u)
                << log.Joined();
        }
        EXPECT_EQ(ZQXPageTicket().Filter(addrs, c.target, c.port, "x", [] { return true; }), nullptr);
    }
}

// A public page that leads to an http page keeps its limits there; the
// public addresses of a mixed answer are still reached.
TEST(PageReach, APublicPageLeadsOnOnlyToLimitedPagesAndKeepsPublicAddresses) {
    ZQXPageReach reach;
    reach.SetPage(ZQXString("http://8.8.8.8/game.zml"));
    reach.SetPage(ZQXString("http://192.168.1.1/admin.zml"));
    PlatformAddresses addrs;
    ASSERT_EQ(addrs.AddNumeric("192.168.1.1"), 0);
    ASSERT_EQ(addrs.AddNumeric("1.1.1.1"), 0);
    LogCapture log;
    EXPECT_EQ(reach.Issue().Filter(addrs, "mixed.test", 80, "http://mixed.test/", [] { return true; }), nullptr);
    ASSERT_EQ(addrs.Count(), 1);
    EXPECT_EQ(addrs.TextAt(0), "1.1.1.1");
    EXPECT_EQ(log.Count("private network"), 1u) << log.Joined();
    // A page of the bundle lifts the rule.
    reach.SetPage(ZQXString("res://menu.zml"));
    EXPECT_FALSE(reach.Issue().Limited());
}

// A page of another scheme that the application opens while it keeps
// remote rights (one it could have written) keeps the rule; a root page
// of another scheme or host would lift or move it, its own host not.
TEST(PageReach, APageTheRemoteApplicationCouldHaveWrittenKeepsTheRule) {
    ZQXPageReach reach;
    reach.SetPage(ZQXString("http://8.8.8.8/game.zml"));
    EXPECT_FALSE(reach.Widens(ZQXString("http://8.8.8.8/next.zml")));
    EXPECT_TRUE(reach.Widens(ZQXString("http://9.9.9.9/next.zml")));
    EXPECT_TRUE(reach.Widens(ZQXString("res://menu.zml")));
    reach.SetPage(ZQXString("dod://widget/w/page.zml"), true);
    EXPECT_TRUE(reach.Issue().Limited());
    EXPECT_EQ(reach.Issue().JarHost(), ZQXString("http://8.8.8.8"));
    reach.SetPage(ZQXString("res://menu.zml"));
    EXPECT_FALSE(reach.Issue().Limited());
    EXPECT_FALSE(reach.Widens(ZQXString("http://9.9.9.9/next.zml")));
}

// A page known by name learns from its own host's addresses: a public one
// makes it public for every later request.
TEST(PageReach, APageKnownByNameLearnsFromItsOwnHostsAddress) {
    ZQXPageReach reach;
    reach.SetPage(ZQXString("http://Games.Example:8080/g.zml"));
    PlatformAddresses own, local;
    ASSERT_EQ(own.AddNumeric("8.8.4.4"), 0);
    ASSERT_EQ(local.AddNumeric("127.0.0.1"), 0);
    const ZQXPageTicket ticket = reach.Issue();
    EXPECT_EQ(ticket.Filter(own, "games.example", 8080, "page", [] { return true; }), nullptr);
    LogCapture log;
    // The same name resolving to this machine later is refused.
    EXPECT_NE(ticket.Filter(local, "games.example", 8080, "again", [] { return true; }), nullptr);
    EXPECT_EQ(log.Count("loopback"), 1u) << log.Joined();
}

} // namespace zqx_address_scope_test
