#include <filesystem>

#include "UIPageFixture.h"
#include "ZQXDate.h"

namespace {

// The sample bundle's entry page, from a copy of the bundle's resources.
class UISamplePage : public UIPageFixture {
protected:
    void SetUp() override {
        UIPageFixture::SetUp();
        std::filesystem::copy(std::string(ZQX_SAMPLE_BUNDLE) + "/res", h.ResPath(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(UISamplePage, TheLogoDropsIntoPlace) {
    ZQXScopedClock clock(100000);
    LogCapture logs;
    Open("dod://res/Trelk/ui_login.zml");
    ASSERT_EQ("[112, 16]", h.Eval("var logo = UIBody.getElementById('logo'); [logo.getX(), logo.getY()]"));
    ZQXDate::AdvanceTime(100);
    h.Step();
    const int y = std::stoi(h.Eval("logo.getY()"));
    EXPECT_GT(y, 16);
    EXPECT_LT(y, 96);
    for (int i = 0; i < 6; ++i) {
        ZQXDate::AdvanceTime(100);
        h.Step();
    }
    EXPECT_EQ("[112, 96]", h.Eval("[logo.getX(), logo.getY()]"));
    EXPECT_FALSE(logs.Has("Javascript error")) << logs.Joined();
}

} // namespace
