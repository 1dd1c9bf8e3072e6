// The application object's input method: the four calls answer 0 and are
// recorded, and a text posted from another thread reaches the open
// edit in the application's next frame, on the engine thread.
#include "ShellFakes.h"

#include <thread>

#include "ZQXIMObserver.h"

namespace {

struct Client : ZQXIMObserver {
    std::vector<std::string> got;
    int InputChange(const ZQXString& text) override {
        got.push_back(ZQXToUtf8(text));
        return 0;
    }
};

class ZQXAppiPhoneIM : public ::testing::Test {
protected:
    void SetUp() override {
        ZQXAppiPhone::SetServiceFactory(&factory);
        ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
        WriteFixtureBundle(dir, "1");
        app.reset(new ZQXAppiPhone());
        app->Init();
        app->RunZML(Z(ZQXAppiPhone::kEntryURL), 320, 480);
    }
    void TearDown() override {
        app->Free();
        app.reset();
        ZQXAppiPhone::SetServiceFactory(nullptr);
    }
    TempDir dir;
    ShellLog log;
    ShellTestFactory factory{log};
    std::unique_ptr<ZQXAppiPhone> app;
};

TEST_F(ZQXAppiPhoneIM, PostedTextsReachTheOpenEditInTheNextFrame) {
    Client c;
    EXPECT_EQ(0, app->StartIM(&c, ZQXPoint(3, 4), ZQXPoint(50, 20), Z("hi"), 1, 8, 8));
    EXPECT_EQ(0, app->SetTextIM(&c, Z("ho")));
    EXPECT_EQ(0, app->SetPosSizeIM(&c, ZQXPoint(3, 4), ZQXPoint(50, 20), 1));
    ASSERT_EQ(1u, app->iIMHook.iStarts.size());
    EXPECT_EQ("hi", ZQXToUtf8(app->iIMHook.iStarts[0].text));
    std::thread feed([&] { app->iIMHook.PostChange(Z("typed")); });
    feed.join();
    EXPECT_TRUE(c.got.empty());
    app->Update();
    EXPECT_EQ((std::vector<std::string>{"typed"}), c.got);
    EXPECT_EQ(0, app->StopIM(&c));
    app->iIMHook.PostChange(Z("late"));
    app->Update();
    EXPECT_EQ(1u, c.got.size());
}

} // namespace
