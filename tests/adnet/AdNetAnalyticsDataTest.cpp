/*
 * Checks how page visits are posted to a fake server and reported back to a delegate, and how the
 * bundle names are taken from the profile. RecordVisit starts a post and returns; the delegate
 * hears of the page later, when RunMainUntil drives the main thread. A fixed clock and device
 * identifier make the bodies exact to the byte. The bundle names are read once a process, so their
 * test runs in a child process.
 */
#include "AdNetAnalyticsData.h"
#include "AdNetAppData.h"
#include "AdNetProfile.h"
#include "AdNetTestKit.h"
#include "FakeAdServer.h"
#include "ZQXDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Keeps the pages in the order they are reported. The list has no lock, so the calls have to
// arrive on the thread that reads it, which the fixture binds as the main thread.
struct Visits : AdNetAnalyticsDataDelegate {
    std::vector<std::string> pages;
    void AnalyticsProcesssedVisit(const std::string& page) override { pages.push_back(page); }
};

class AdNetAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdNetProfile::Shared().deviceIdentifier = "device-under-test";
        ZQXMainThread::Static()->BindCurrentThread();
    }
    FakeAdServer server{false};
    // Stands still at this millisecond value, so both posts of a test carry the same
    // z=1291234567.890000.
    ZQXScopedClock clock{1291234567890};
};

const std::string kPage = "http://adv.example/p?q=1";

// Keys and values are percent-encoded: the "&" in the title "A&B" becomes %26 and cannot split the
// pair, and the brackets of the h[...] keys become %5B and %5D. Only the first visit of a recorder
// ends with startvisit=1.
std::string Expected(bool first) {
    return "rt=1&ex=1&a=site42&p=http%3A%2F%2Fadv.example%2Fp%3Fq%3D1&o=" +
           AdNetURLDownload::HashedISU("device-under-test") +
           "&v=72266420-sDHX-7213rd189vkmyz12&z=1291234567.890000&h%5BHTTP_HOST%5D=adv.example"
           "&h%5BHTTP_REFERER%5D=http%3A%2F%2Fa15c7e20b94d3f8&title=A%26B" +
           (first ? "&startvisit=1" : "");
}

TEST_F(AdNetAnalyticsTest, PostsByteExactVisits) {
    server.Route("/ad_source.php", {200, "", "", false});
    Visits heard;
    AdNetAnalyticsData data("site42", "a15c7e20b94d3f8", "adv.example", server.Host());
    data.SetDelegate(&heard);
    SNValue extra = SNValue::Dict();
    extra.Set("title", SNValue::Text("A&B"));
    data.RecordVisit(kPage, extra);
    data.RecordVisit(kPage, extra);
    // The main thread has not run since the two calls, so both downloads still count as active.
    EXPECT_EQ(2u, data.ActiveDownloads());
    ASSERT_TRUE(RunMainUntil([&] { return heard.pages.size() == 2; }));
    EXPECT_EQ(0u, data.ActiveDownloads());
    EXPECT_EQ(kPage, heard.pages[0]);
    auto posts = server.RequestsTo("/ad_source.php");
    ASSERT_EQ(2u, posts.size());
    std::vector<std::string> bodies{FakeAdServer::Body(posts[0]), FakeAdServer::Body(posts[1])};
    // The body without startvisit is a prefix of the one with it, so sorting puts the later visit
    // first whatever the order of arrival.
    std::sort(bodies.begin(), bodies.end()); // the two posts may arrive in either order
    EXPECT_EQ(Expected(false), bodies[0]);
    EXPECT_EQ(Expected(true), bodies[1]);
    EXPECT_EQ("POST", FakeAdServer::Method(posts[0]));
    EXPECT_EQ("application/x-www-form-urlencoded", FakeAdServer::Header(posts[0], "CONTENT-TYPE"));
    EXPECT_EQ(2, data.VisitsRecorded());
}

// The delegate learns that the visit was dealt with, not that it succeeded: after a 500 it still
// gets the page.
TEST_F(AdNetAnalyticsTest, FailedPostStillTellsTheDelegate) {
    server.Route("/ad_source.php", {500, "", "", false});
    Visits heard;
    AdNetAnalyticsData data("site42", "pub", "adv.example", server.Host());
    data.SetDelegate(&heard);
    data.RecordVisit(kPage);
    ASSERT_TRUE(RunMainUntil([&] { return heard.pages.size() == 1; }));
    EXPECT_EQ(kPage, heard.pages[0]);
    EXPECT_EQ(1, server.Requests()); // not retried
}

TEST_F(AdNetAnalyticsTest, WithoutHostOrSiteNothingIsSent) {
    Visits heard;
    // The first recorder lacks the host name and the second the site; either gap alone is enough
    // to stop the post.
    for (auto data : {std::make_shared<AdNetAnalyticsData>("site42", "pub", std::nullopt, server.Host()),
                      std::make_shared<AdNetAnalyticsData>(std::nullopt, "pub", "adv.example", server.Host())}) {
        data->SetDelegate(&heard);
        data->RecordVisit(kPage);
        EXPECT_EQ(0u, data->ActiveDownloads());
        EXPECT_FALSE(data->HttpHostName() && data->AnalyticsSiteID());
    }
    AdNetAnalyticsData real("site42", "pub", "adv.example", server.Host());
    EXPECT_EQ("", real.RecordVisit(std::nullopt)); // no page, no visit
    EXPECT_EQ(0, real.VisitsRecorded());
    // Runs whatever may be queued for the main thread, so that a stray report would show up in the
    // checks that follow.
    ZQXMainThread::Static()->RunPending(0);
    EXPECT_EQ(0, server.Requests());
    EXPECT_TRUE(heard.pages.empty());
}

TEST_F(AdNetAnalyticsTest, RecorderGoneBeforeTheAnswerHearsNothing) {
    // The answer is held back, so the post is still open when the recorder is destroyed at the end
    // of the inner block. `heard` lives outside that block and can be checked afterwards.
    server.Route("/ad_source.php", {200, "", "", true});
    Visits heard;
    {
        AdNetAnalyticsData data("site42", "pub", "adv.example", server.Host());
        data.SetDelegate(&heard);
        data.RecordVisit(kPage);
        // Waits until the server has the request; otherwise the recorder could go before its
        // transfer had really begun.
        ASSERT_TRUE(RunMainUntil([&] { return server.Requests() == 1; }));
    }
    // The closed connection shows that the transfer has ended, so a report can no longer be merely
    // late.
    ASSERT_TRUE(RunMainUntil([&] { return server.Server().Closed() == 1; }));
    EXPECT_TRUE(heard.pages.empty());
}

// The names are read once a process, at the first ad request or here:
// the check runs in a fresh process, which reads this profile whichever
// tests ran before it.
TEST(AdNetAppData, BundleNamesFromTheProfile) {
    // The "threadsafe" style starts the test program again for the child, whereas the "fast" one
    // only forks and would inherit names already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's result comes back as its exit code, and the names on stderr tell which one
    // differed. The pattern is a regular expression, hence the escaped parentheses. _Exit leaves
    // without running static destructors.
    EXPECT_EXIT(
        {
            AdNetProfile& p = AdNetProfile::Shared();
            p.bundleDisplayName = "Trelk";
            p.bundleName = "";
            p.bundleIdentifier = "com.zqx.trelk";
            const AdNetAppData& data = AdNetAppData::SharedAppData();
            const bool read = data.BundleDisplayName() == std::optional<std::string>("Trelk") &&
                              !data.BundleName() &&
                              data.BundleIdentifier() == std::optional<std::string>("com.zqx.trelk") &&
                              &data == &AdNetAppData::SharedAppData();
            std::fprintf(stderr, "names: %s, %s, %s\n", data.BundleDisplayName().value_or("(none)").c_str(),
                         data.BundleName().value_or("(none)").c_str(),
                         data.BundleIdentifier().value_or("(none)").c_str());
            std::_Exit(read ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "names: Trelk, \\(none\\), com.zqx.trelk");
}

} // namespace
