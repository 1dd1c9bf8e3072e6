// The web views' cookie storage keeps the cookie jars' limits, so that a
// site answering a dialog can neither grow the engine without end nor
// flood the log: 50 cookies a domain (the rest refused, one line an
// answer), 200 domains and 2 MiB together (the least recently used
// domains given up first).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "../support/ZQXLogCapture.h"
#include "UICookieStorage.h"

namespace {

std::string SetCookies(int answer, int count) {
    std::string head;
    for (int i = 0; i < count; ++i)
        head += "Set-Cookie: a" + std::to_string(answer) + "_" + std::to_string(i) + "=v; Path=/\r\n";
    return head;
}

size_t Names(const std::string& header) {
    return header.empty() ? 0 : 1 + std::count(header.begin(), header.end(), ';');
}

} // namespace

// A site redirecting to itself with 2,000 new names in each of ten answers:
// its domain keeps the first 50, and each answer's refusals are one line.
TEST(UICookieStorageTest, ADomainKeepsFiftyCookiesAndEachAnswersRefusalsAreOneLine) {
    UICookieStorage cookies;
    LogCapture log;
    for (int answer = 0; answer < 10; ++answer)
        cookies.TakeSetCookies("http://login.site.example/login.php", SetCookies(answer, 2000));
    const std::string header = cookies.CookieHeader("http://login.site.example/");
    EXPECT_EQ(Names(header), 50u) << header.substr(0, 200);
    EXPECT_EQ(cookies.Cookie("login.site.example", "a0_49"), "v");
    EXPECT_EQ(cookies.Cookie("login.site.example", "a0_50"), "");
    EXPECT_EQ(
        log.Count("Web view cookie refused: domain login.site.example, cookie a0_50 and 1949 more of the "
                  "answer: the domain keeps 50 cookies already"),
        1u)
        << log.Joined().substr(0, 2000);
    EXPECT_EQ(log.Count("cookie refused"), 10u) << log.Joined().substr(0, 2000);
    EXPECT_EQ(log.Size(), 10u) << log.Joined().substr(0, 2000);
    // A cookie it holds still changes, and one deleted makes room.
    cookies.TakeSetCookies("http://login.site.example/",
                           "Set-Cookie: a0_1=w\r\nSet-Cookie: a0_2=; Max-Age=0\r\n"
                           "Set-Cookie: late=1\r\n");
    EXPECT_EQ(cookies.Cookie("login.site.example", "a0_1"), "w");
    EXPECT_EQ(cookies.Cookie("login.site.example", "a0_2"), "");
    EXPECT_EQ(cookies.Cookie("login.site.example", "late"), "1");
}

struct DomainsCase {
    const char* name;
    int domains;
    int perDomain;
    int valueBytes;
    int firstKept; // the first domain whose cookies stay
};

void PrintTo(const DomainsCase& c, std::ostream* os) {
    *os << c.name;
}

class UICookieStorageDomains : public ::testing::TestWithParam<DomainsCase> {};

// Cookies for many domains (redirects through as many hosts), or big ones:
// the oldest domains are given up, each with a line, and the newest stay.
TEST_P(UICookieStorageDomains, TheLeastRecentlyUsedDomainsAreGivenUp) {
    const DomainsCase& c = GetParam();
    UICookieStorage cookies;
    LogCapture log;
    const std::string value(c.valueBytes, 'x');
    auto host = [](int d) { return "h" + std::to_string(d) + ".example"; };
    for (int d = 0; d < c.domains; ++d) {
        std::string head;
        for (int i = 0; i < c.perDomain; ++i)
            head += "Set-Cookie: c" + std::to_string(i) + "=" + value + "\r\n";
        cookies.TakeSetCookies("https://" + host(d) + "/", head);
        if (d == 0) cookies.CookieHeader("https://" + host(0) + "/"); // then used again: it stays
        if (d > 0 && d % 2 == 0) cookies.CookieHeader("https://" + host(0) + "/");
    }
    EXPECT_EQ(cookies.Cookie(host(0), "c0"), value);
    EXPECT_EQ(cookies.Cookie(host(1), "c0"), "");
    EXPECT_EQ(cookies.Cookie(host(c.firstKept - 1), "c0"), "");
    EXPECT_EQ(cookies.Cookie(host(c.firstKept), "c0"), value);
    EXPECT_EQ(cookies.Cookie(host(c.domains - 1), "c0"), value);
    int64_t kept = 0;
    for (int d = 0; d < c.domains; ++d)
        kept += static_cast<int64_t>(cookies.CookieHeader("https://" + host(d) + "/").size());
    EXPECT_LE(kept, 2 << 20);
    EXPECT_EQ(log.Count("Web view cookies given up: the cookies of h1.example, the least recently used"), 1u)
        << log.Joined().substr(0, 2000);
    EXPECT_EQ(log.Count("Web view cookies given up"), static_cast<size_t>(c.firstKept - 1));
}

INSTANTIATE_TEST_SUITE_P(Bounds, UICookieStorageDomains,
                         ::testing::Values(DomainsCase{"TwoHundredDomains", 260, 1, 10, 61},
                                           DomainsCase{"TwoMebibytes", 30, 50, 4000, 21}),
                         [](const ::testing::TestParamInfo<DomainsCase>& info) { return info.param.name; });

// One answer whose cookies open five new domains (its host and the domains
// above it) while 200 are kept: five domains are given up, told in one line.
TEST(UICookieStorageTest, OneAnswerGivingUpManyDomainsIsOneLine) {
    UICookieStorage cookies;
    for (int d = 0; d < 200; ++d)
        cookies.TakeSetCookies("http://h" + std::to_string(d) + ".example/", "Set-Cookie: c=v\r\n");
    LogCapture log;
    const char* const domains[] = {"a.b.c.d.e.example", "b.c.d.e.example", "c.d.e.example", "d.e.example",
                                   "e.example"};
    std::string head;
    for (const char* domain : domains)
        head += std::string("Set-Cookie: c=v; Domain=") + domain + "\r\n";
    cookies.TakeSetCookies("http://a.b.c.d.e.example/", head);
    for (const char* domain : domains)
        EXPECT_EQ(cookies.Cookie(domain, "c"), "v") << domain;
    EXPECT_EQ(cookies.Cookie("h4.example", "c"), "");
    EXPECT_EQ(cookies.Cookie("h5.example", "c"), "v");
    EXPECT_EQ(log.Count("Web view cookies given up: the cookies of h0.example and 4 more domains, the least "
                        "recently used"),
              1u)
        << log.Joined().substr(0, 2000);
    EXPECT_EQ(log.Size(), 1u) << log.Joined().substr(0, 2000);
}
