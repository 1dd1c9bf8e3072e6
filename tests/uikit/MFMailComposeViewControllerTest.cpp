// The mail composer: presented over a view controller, Send (or Enter)
// records the message and hands it to the mail program as a "mailto:" URL
// through the URL opener (recorded in headless runs), Cancel (or Escape)
// sends nothing; the delegate hears the result once.
#include "MFMailComposeViewController.h"

#include <gtest/gtest.h>

#include "UIApplication.h"
#include "UIRunLoop.h"
#include "UIWindow.h"
#include "ZQXDate.h"
#include "ZQXMainThread.h"

namespace {

struct Heard : MFMailComposeViewControllerDelegate {
    std::vector<int> results;
    void MailComposeControllerDidFinish(MFMailComposeViewController* c, int result) override {
        results.push_back(result);
        c->ParentViewController()->DismissModalViewControllerAnimated(false);
    }
};

} // namespace

// Every part is percent-encoded, so text of one part never becomes another
// part or another recipient.
TEST(MFMailComposeViewController, MailtoURLKeepsEachPartInItsPlace) {
    MFMailComposeViewController::Message m;
    m.to = {"ann@example.com", "bob@example.com"};
    m.cc = {"c@example.org"};
    m.subject = "Hi & bye&bcc=eve@example.com";
    m.body = "a b\n\xC3\xA9";
    EXPECT_EQ("mailto:ann%40example.com,bob%40example.com?cc=c%40example.org"
              "&subject=Hi%20%26%20bye%26bcc%3Deve%40example.com&body=a%20b%0A%C3%A9",
              MFMailComposeViewController::MailtoURL(m));
    EXPECT_EQ("mailto:", MFMailComposeViewController::MailtoURL({}));
}

TEST(MFMailComposeViewController, KeysSendOrCancelAndTheDelegateHearsOnce) {
    ZQXScopedClock clock(1000);
    ZQXMainThread::Static()->BindCurrentThread();
    UIApplication* app = UIApplication::SharedApplication();
    app->SetHeadless(true);
    app->SetScreenBounds(CGRectMake(0, 0, 320, 480));
    app->SetStatusBarOrientation(UIApplication::kLandscapeLeft);
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->MakeKeyAndVisible();
    UIViewController host;
    MFMailComposeViewController::ClearOutbox();
    ASSERT_TRUE(MFMailComposeViewController::CanSendMail());
    Heard heard;
    for (int key : {13, 27}) {
        SCOPED_TRACE(key);
        auto composer = std::make_shared<MFMailComposeViewController>();
        composer->SetToRecipients({"ann@example.com"});
        composer->SetSubject("Hello");
        composer->SetMessageBody("<b>Hi</b>", true);
        composer->SetMailComposeDelegate(&heard);
        host.PresentModalViewController(composer, false);
        EXPECT_EQ(3, composer->View()->Transform().QuarterTurns()) << "turned with the interface";
        const size_t opened = app->OpenedURLs().size();
        EXPECT_TRUE(window->SendKey(key));
        EXPECT_EQ(nullptr, host.ModalViewController());
        composer->Send(); // finished: nothing more happens
        if (key == 13) {
            ASSERT_EQ(1u, MFMailComposeViewController::Outbox().size());
            EXPECT_TRUE(MFMailComposeViewController::Outbox()[0].html);
            EXPECT_EQ(opened + 1, app->OpenedURLs().size());
            EXPECT_EQ("mailto:ann%40example.com?subject=Hello&body=%3Cb%3EHi%3C%2Fb%3E", app->OpenedURLs().back());
        } else {
            EXPECT_EQ(opened, app->OpenedURLs().size());
        }
    }
    EXPECT_EQ((std::vector<int>{MFMailComposeViewControllerDelegate::kSent, MFMailComposeViewControllerDelegate::kCancelled}),
              heard.results);
    EXPECT_EQ(1u, MFMailComposeViewController::Outbox().size());
    // A presenter that goes takes its composer off the screen with it.
    {
        auto presenter = std::make_unique<UIViewController>();
        auto composer = std::make_shared<MFMailComposeViewController>();
        composer->SetMailComposeDelegate(&heard);
        presenter->PresentModalViewController(composer, false);
        EXPECT_TRUE(window->ShowsContent());
        composer.reset();
        presenter.reset();
        EXPECT_FALSE(window->ShowsContent());
        EXPECT_FALSE(window->SendKey(27));
    }
    MFMailComposeViewController::SetCanSendMail(false);
    EXPECT_FALSE(MFMailComposeViewController::CanSendMail());
    MFMailComposeViewController::SetCanSendMail(true);
    UIRunLoop::Main()->RunOnce();
}
