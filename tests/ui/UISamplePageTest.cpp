#include <filesystem>
#include <sstream>

#include "UIPageFixture.h"
#include "ZQXDate.h"

namespace {

// The sample bundle's entry page, from a copy of the bundle's resources.
// Its picture preloads ("reslib" sections) are left out: the page is built
// at once and the test follows its scripts alone.
class UISamplePage : public UIPageFixture {
protected:
    void SetUp() override {
        UIPageFixture::SetUp();
        std::filesystem::copy(std::string(ZQX_TEST_DATA_DIR) + "/../../bundle/res", h.ResPath(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        const std::string page = "res/res/Trelk/ui_login.zml";
        h.dir.Write(page, WithoutPreloads(TempDir::Read(h.dir / page)));
    }
};

TEST_F(UISamplePage, TheLogoDropsIntoPlace) {
    ZQXScopedClock clock(100000);
    LogCapture logs;
    h.LoadApp("dod://res/Trelk/ui_login.zml");
    // The loader answers on later frames, on a clock that
    // moves a millisecond a frame.
    for (int i = 0; i < 10000 && Busy(Root()); ++i) {
        ZQXDate::AdvanceTime(1);
        h.Step();
        if (i > 20) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(Busy(Root()));
    ZQXDate::AdvanceTime(1);
    h.Step();
    // Started by the page's timer; a few milliseconds in at most.
    const int start = std::stoi(h.Eval("var logo = UIBody.getElementById('logo'); logo.getY()"));
    EXPECT_LE(56, start);
    EXPECT_GT(70, start);
    ZQXDate::AdvanceTime(100);
    h.Step();
    EXPECT_LT(start, std::stoi(h.Eval("logo.getY()")));
    for (int i = 0; i < 6; ++i) {
        ZQXDate::AdvanceTime(100);
        h.Step();
    }
    EXPECT_EQ("[112, 96]", h.Eval("[logo.getX(), logo.getY()]"));
    EXPECT_FALSE(logs.Has("Javascript ")) << logs.Joined();
}

} // namespace
