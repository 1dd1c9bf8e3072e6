/*
 * Checks which addresses the shared application lets out, in what form, and which notices it posts
 * as the interface turns or activity changes. Each address goes through the static rewriting, the
 * yes-or-no question and the opening itself, so the three must agree. Headless mode has to be set
 * before anything is opened. The application and its list of opened addresses outlive a test, so
 * results are compared with the state just before.
 */
#include "UIApplication.h"

#include <gtest/gtest.h>

#include "UINotificationCenter.h"

// Only http, https, mailto and tel leave the application; the store's
// schemes open as https; everything else is refused.
TEST(UIApplication, UrlOpenerAllowList) {
    // The scheme is matched in either case but passed on as written. A right scheme isn't enough:
    // "http:relative" lacks the slashes and a line break spoils an otherwise good address.
    struct Case {
        const char* url;
        const char* opens; // "" refused
    } cases[] = {
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"HTTP://example.com/", "HTTP://example.com/"},
        {"mailto:ann@example.com", "mailto:ann@example.com"},
        {"tel:+15550100", "tel:+15550100"},
        {"itms://itunes.example.com/app/1", "https://itunes.example.com/app/1"},
        {"itms-apps://itunes.example.com/app/1", "https://itunes.example.com/app/1"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"snconnect://success", ""},
        {"http:relative", ""},
        {"https://example.com/\nX", ""},
        {"-x", ""},
        {"", ""},
    };
    UIApplication* app = UIApplication::SharedApplication();
    app->SetHeadless(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UIApplication::OpenableURL(c.url), c.opens);
        EXPECT_EQ(app->CanOpenURL(c.url), *c.opens != 0);
        const size_t before = app->OpenedURLs().size();
        EXPECT_EQ(app->OpenURL(c.url), *c.opens != 0);
        // The comparison adds 1 for an opened address and 0 for a refused one.
        EXPECT_EQ(app->OpenedURLs().size(), before + (*c.opens != 0)) << "headless runs record, never start";
    }
}

TEST(UIApplication, OrientationAndActivityAreNotified) {
    UIApplication* app = UIApplication::SharedApplication();
    std::vector<std::string> heard;
    UINotificationCenter* center = UINotificationCenter::DefaultCenter();
    // The list's address serves as the observer's key. The handlers hold a reference to it, so
    // they must be removed before it goes out of scope.
    for (const char* name : {UINotificationCenter::kOrientationDidChange, UINotificationCenter::kWillResignActive,
                             UINotificationCenter::kDidBecomeActive})
        center->AddObserver(&heard, name, [&heard, name] { heard.push_back(name); });
    // Gives a known start whatever ran before; the clear then drops the notice this may have
    // caused.
    app->SetStatusBarOrientation(UIApplication::kPortrait);
    heard.clear();
    app->SetStatusBarOrientation(UIApplication::kLandscapeLeft);
    app->SetStatusBarOrientation(UIApplication::kLandscapeLeft); // no change, no notice
    app->SetStatusBarOrientation(9);                             // not an orientation
    app->SetActive(false);
    app->SetActive(true);
    center->RemoveObserver(&heard);
    EXPECT_EQ(heard, (std::vector<std::string>{UINotificationCenter::kOrientationDidChange,
                                               UINotificationCenter::kWillResignActive,
                                               UINotificationCenter::kDidBecomeActive}));
    EXPECT_EQ(app->StatusBarOrientation(), UIApplication::kLandscapeLeft);
    // Puts the shared orientation back for later tests.
    app->SetStatusBarOrientation(UIApplication::kPortrait);
}
