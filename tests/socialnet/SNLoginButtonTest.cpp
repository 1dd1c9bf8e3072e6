// The connect button over a bundle folder with its pictures, on the main
// thread's run loop (this test's thread).
#include "MainLoop.h"
#include "WebFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PlatformImageWriter.h"
#include "SNLoginButton.h"
#include "SNLoginDialog.h"
#include "TempDir.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UIWindow.h"
#include "ZQXMainThread.h"

namespace {

class SNLoginButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQXMainThread::Static()->BindCurrentThread();
        MakePictures();
        UIImage::SetBundleFolder(dir.Path());
        SNEndpoints endpoints;
        endpoints.wwwURL = web.URL();
        SNSession::SetEndpoints(endpoints);
        session = SNSession::SessionForApplication("K1", "SECRET", nullptr);
        session->SetDefaultsPath(dir / "defaults");
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->MakeKeyAndVisible();
        button = std::make_shared<SNLoginButton>();
        button->SetSession(session);
        window->AddSubview(button);
    }
    void TearDown() override {
        window.reset();
        button.reset();
        PumpUntil([] { return true; });
        UIImage::SetBundleFolder("");
        SNSession::SetEndpoints(SNEndpoints());
    }
    // Each picture a different size, so the button's size tells them apart.
    void MakePictures() {
        std::filesystem::create_directories(dir / "SNConnect.bundle/images");
        int w = 60;
        for (const char* name : {"login", "login_down", "login2", "login2_down", "logout", "logout_down"}) {
            std::vector<uint8_t> rgba(size_t(w) * 20 * 4, 200);
            ASSERT_EQ(PlatformImageWriter::WritePng(dir / ("SNConnect.bundle/images/" + std::string(name) + ".png"),
                                                    w++, 20, rgba, nullptr),
                      0);
        }
    }
    std::string Shown() const {
        const std::shared_ptr<UIImage>& image = button->ImageView()->Image();
        return image ? image->Name().substr(image->Name().rfind('/') + 1) : "";
    }
    void Tap() {
        const CGPoint at = button->ToWindow().Apply(CGPointMake(5, 5));
        window->SendTouch(0, at);
        window->SendTouch(2, at);
    }

    TempDir dir;
    FakeWebSite web;
    std::shared_ptr<SNSession> session;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<SNLoginButton> button;
};

} // namespace

TEST_F(SNLoginButtonTest, PictureFollowsStyleStateAndPress) {
    EXPECT_EQ(Shown(), "login.png");
    EXPECT_EQ(button->Frame().size.width, 60); // sized to its picture
    button->SetHighlighted(true);
    EXPECT_EQ(Shown(), "login_down.png");
    button->SetHighlighted(false);
    button->SetStyle(SNLoginButton::kWide);
    EXPECT_EQ(Shown(), "login2.png");
    button->SetStyle(2);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(button->ImageView()->Image(), nullptr);
    EXPECT_EQ(button->AccessibilityLabel(), "Connect to SocialNet");
    EXPECT_EQ(button->AccessibilityTraits(),
              (std::vector<std::string>{"UIAccessibilityTraitButton", "UIAccessibilityTraitImage"}));
}

// A log-in made anywhere (here the session's own, as the dialogs and the
// script's login() make it) turns the picture to log-out at once; a press
// then logs out.
TEST_F(SNLoginButtonTest, LoginAnywhereShowsLogoutAndAPressLogsOut) {
    session->Begin(42, "SK", "SS", 0);
    ASSERT_TRUE(session->Resume());
    EXPECT_EQ(Shown(), "logout.png");
    EXPECT_EQ(button->AccessibilityLabel(), "Disconnect from SocialNet");
    Tap();
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(Shown(), "login.png");
}

// A press while logged out shows the log-in dialog in the key window.
TEST_F(SNLoginButtonTest, PressWhileLoggedOutShowsTheLoginDialog) {
    web.Set("/login.php", Html("Log in", ""));
    Tap();
    ASSERT_EQ(window->Subviews().size(), 2u);
    auto* dialog = dynamic_cast<SNLoginDialog*>(window->Subviews().back().get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return dialog->Title() == "Log in"; }));
    dialog->Cancel();
    EXPECT_TRUE(PumpUntil([&] { return window->Subviews().size() == 1; }));
}
