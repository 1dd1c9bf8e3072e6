/*
 * Checks how a wrapper turns a host's replies into the values the ad code uses. A reply may come
 * through the current method names, through the older ones, which adds a deprecation line to the
 * log, or not at all, and then a default or an error line applies. The hosts below differ in what
 * they answer, and a log capture counts the lines. Further tests cover version comparison, the
 * demographic fields and the format a view gets from its size.
 */
#include "AdNetController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetRig.h"
#include "AdNetView.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

namespace ad_net_delegate_wrapper_test {

using namespace adnetrig;

// A host written against the older names: it answers only through them.
class OldHost : public Host, public AdNetOldDelegate {
public:
    bool colours = false;
    std::optional<std::string> PublisherId() override { return std::string("old-id"); }
    // The address serves as a token and is compared as a pointer. OldHost has two bases, so the
    // void pointer has to be taken from an OldHost pointer, as the test does with &old; one taken
    // from a base could differ.
    std::optional<void*> CurrentViewController() override { return static_cast<void*>(this); }
    std::optional<uint32_t> AdBackgroundColor() override { return Colour(0xFF000001); }
    std::optional<uint32_t> PrimaryTextColor() override { return Colour(0xFF000002); }
    std::optional<std::string> TestAdAction() override { return std::string("call"); }
    bool WillPresentFullScreenModal() override { return true; }
    bool AnswersMayAskForLocation() override { return true; }
    bool AnswersLocation() override { return true; }

private:
    // Gives nullopt while colours is false, so that one host can go from having no colours to
    // having its own.
    std::optional<uint32_t> Colour(uint32_t c) const { return colours ? std::optional<uint32_t>(c) : std::nullopt; }
};

// Gives a primary text colour alone, so that the secondary one has to be derived from it.
class ColourHost : public Host {
public:
    std::optional<uint32_t> PrimaryTextColorForAd(ZQXAdView*) override { return 0xFF112233u; }
};

// Overrides none of the older methods, which brings out the error lines for required answers and
// the silence for an optional one.
class EmptyOldHost : public Host, public AdNetOldDelegate {};

TEST(AdNetDelegateWrapperTest, RequiredAnswersAndTheOlderNames) {
    ZQXMainThread::Static()->BindCurrentThread();
    Host current;
    OldHost old;
    EmptyOldHost empty;
    // One capture spans the whole test, so counts add up: a message expected once must not have
    // been logged further up.
    LogCapture log;
    AdNetDelegateWrapper a(&current, nullptr), b(&old, nullptr), c(&empty, nullptr), none(nullptr, nullptr);
    EXPECT_EQ("a15c7e20b94d3f8", a.PublisherId());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ("old-id", b.PublisherId());
    EXPECT_EQ(2u, log.Count("<AdNet> -publisherId has been deprecated")); // at every use
    EXPECT_EQ("", c.PublisherId());
    EXPECT_EQ(1u, log.Count("<AdNet> Must implement required method -publisherIdForAd:"));
    EXPECT_EQ("", none.PublisherId());

    EXPECT_EQ(static_cast<void*>(&old), b.CurrentViewController());
    EXPECT_EQ(1u, log.Count("<AdNet> -currentViewController has been deprecated"));
    EXPECT_EQ(nullptr, c.CurrentViewController());
    EXPECT_EQ(1u, log.Count("<AdNet> Must implement required method -currentViewControllerForAd:"));
    // The profile is shared, so each assignment changes what the existing wrapper answers, and the
    // last one, 3.2, stays in place for code that runs later.
    AdNetProfile::Shared().systemVersion = "2.9";
    EXPECT_EQ(nullptr, a.CurrentViewController()); // none below 3.0
    AdNetProfile::Shared().systemVersion = "3.10";
    EXPECT_EQ(static_cast<void*>(&current), a.CurrentViewController());
    AdNetProfile::Shared().systemVersion = "3.2";

    EXPECT_EQ("call", b.TestAdAction().value_or(""));
    b.WillPresentFullScreenModal();
    EXPECT_EQ(1u, log.Count("<AdNet> The delegate method willPresentFullScreenModal has been replaced by "
                            "willPresentFullScreenModalFromAd:(AdNetView *)adView.  Please update your code."));
    c.DidDismissFullScreenModal(); // answered by neither name: nothing
    EXPECT_EQ(0u, log.Count("didDismissFullScreenModal"));
    // A single LocationString call asks two older methods, the permission and the location, and
    // each logs its own line.
    old.latitude = 1, old.longitude = 2;
    EXPECT_EQ("1.000000,2.000000", b.LocationString().value_or(""));
    EXPECT_EQ(1u, log.Count("<AdNet> -(BOOL)mayAskForLocation has been deprecated."));
    EXPECT_EQ(1u, log.Count("<AdNet> -(CLLocation *)location has been deprecated."));
}

TEST(AdNetDelegateWrapperTest, ColoursDefaultAndFollowThePrimary) {
    Host plain;
    ColourHost coloured;
    OldHost old;
    AdNetDelegateWrapper a(&plain, nullptr), b(&coloured, nullptr), c(&old, nullptr);
    EXPECT_EQ(UIColorRGBA(0.443, 0.514, 0.631, 1), a.AdBackgroundColor());
    EXPECT_EQ(0xFFFFFFFFu, a.PrimaryTextColor());
    EXPECT_EQ(0xFFFFFFFFu, a.SecondaryTextColor()); // white, like the primary
    EXPECT_EQ(0xFF112233u, b.SecondaryTextColor());
    LogCapture log;
    // Switched after the wrapper was made: the host is asked when a colour is wanted, not at
    // construction.
    old.colours = true;
    EXPECT_EQ(0xFF000001u, c.AdBackgroundColor());
    EXPECT_EQ(0xFF000002u, c.SecondaryTextColor());
    EXPECT_EQ(1u, log.Count("<AdNet> The delegate method adBackgroundColor has been replaced by "
                            "adBackgroundColorForAd:(AdNetView *)adView.  Please update your code."));
    // Asking for the secondary colour logs the primary's older name, because the value is taken
    // from the primary.
    EXPECT_EQ(1u, log.Count("The delegate method primaryTextColor has been replaced"));
}

TEST(AdNetDelegateWrapperTest, VersionsCompareByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so 3.10 is above 3.2. Missing parts count as 0, so 3 equals 3.0.0
    // and an empty text equals 0.
    const Case cases[] = {{"3.0", "3.0", 0},   {"3", "3.0.0", 0}, {"3.10", "3.2", 1},
                          {"2.2.1", "3.0", -1}, {"10.0", "9.9", 1}, {"", "0", 0}};
    for (const Case& c : cases) {
        const int got = AdNetDelegateWrapper::CompareVersions(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so that CompareVersions may return a difference of any
        // size.
        EXPECT_EQ(c.sign, (got > 0) - (got < 0)) << c.a << " vs " << c.b;
    }
}

TEST(AdNetDelegateWrapperTest, EndpointDemographicsAndDateOfBirth) {
    Host host;
    AdNetDelegateWrapper w(&host, nullptr);
    EXPECT_EQ(AdNetProfile::Shared().adServer + "/ad_source.php", w.AdserverEndpoint());
    host.answers["endpoint"] = "https://other.test/ads";
    EXPECT_EQ("https://other.test/ads", w.AdserverEndpoint());
    EXPECT_EQ(0u, w.UserDemographicInfo().Keys().size());
    // Negative milliseconds, exactly one day before the epoch, to cover births before 1970.
    host.dob = -86400000; // 1969-12-31
    host.answers["gender"] = "m";
    const SNValue info = w.UserDemographicInfo();
    EXPECT_EQ((std::vector<std::string>{"d[gender]", "d[dob]"}), info.Keys());
    EXPECT_EQ("19691231", info.Get("d[dob]")->GetText());
}

TEST(AdNetViewTest, OnlyExactlyABannerIsFormatZeroAndANilDelegateHearsNothing) {
    FakeAdServer server;
    UseServer(server);
    CacheIcons();
    server.Route("/ad_source.php", {200, "{}", "", false});
    struct Case {
        CGSize size;
        int format;
    };
    // Two points more in height are enough to leave the banner format.
    const Case cases[] = {{CGSizeMake(320, 48), AdNetAd::kBanner},
                          {CGSizeMake(320, 50), AdNetAd::kOtherSize},
                          {CGSizeMake(300, 250), AdNetAd::kOtherSize}};
    for (const Case& c : cases) {
        Host host;
        std::shared_ptr<AdNetView> view = AdNetView::RequestAdOfSize(c.size, &host);
        EXPECT_EQ(c.format, view->Controller()->Format());
        EXPECT_EQ(c.size.width, view->Bounds().size.width);
        EXPECT_EQ(0, view->AutoresizingMask() & (UIView::kFlexibleWidth | UIView::kFlexibleHeight));
        EXPECT_EQ(&host, view->Delegate());
        // Cleared before the main loop is pumped, so that the failure of the empty answer finds no
        // delegate to tell.
        view->SetDelegate(nullptr);
        ASSERT_TRUE(PumpUntil([&] { return view->Controller()->CurrentlyDisplayedAd() == nullptr; }));
        EXPECT_EQ(0, int(host.failed)); // silenced
    }
    EXPECT_STREQ("20100908", AdNetView::Version());
}

} // namespace ad_net_delegate_wrapper_test
