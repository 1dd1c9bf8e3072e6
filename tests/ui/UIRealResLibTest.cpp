// Pictures of divisions through the engine's real resource library: the
// file is read from the resource folder, decoded into a texture image, and
// drawn on the next frames.
#include <sys/stat.h>

#include "UIFixture.h"
#include "UIPictures.h"

namespace {

class UIRealPictures : public UIFixture {
protected:
    LogCapture iLog;
    void SetUp() override {
        UIHarness::Options o;
        o.gl = true;
        o.width = 64;
        o.height = 64;
        o.realResLib = true;
        Begin(o);
    }
};

TEST_F(UIRealPictures, DivisionShowsAPictureFromTheResourceFolder) {
    ASSERT_EQ(nullptr, h.resLib);
    mkdir((h.ResPath() + "/app").c_str(), 0700);
    ASSERT_TRUE(WritePicture(h.ResPath() + "/app/red.png", 8, 6, [](int, int) { return PictureRgba{255, 0, 0, 255}; }));
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o); o.setAutoW(1); o.setAutoH(1);"
           "var seen = null; o.onImageLoad = function(w, h) { seen = [w, h]; }; o.setImageURL('red.png');");
    for (int i = 0; i < 20 && h.Eval("seen") == "null"; ++i)
        h.Step();
    EXPECT_EQ("[8, 6]", h.Eval("seen"));
    h.Step();
    EXPECT_EQ(Rgba({255, 0, 0, 255}), h.Pixel(3, 3));
    EXPECT_FALSE(Rgba({255, 0, 0, 255}) == h.Pixel(20, 20));
}

TEST_F(UIRealPictures, MissingPictureIsReportedToTheDivision) {
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o);"
           "var failed = 0; o.onImageError = function() { failed++; }; o.setImageURL('none.png');");
    for (int i = 0; i < 20 && h.Eval("failed") == "0"; ++i)
        h.Step();
    EXPECT_EQ("1", h.Eval("failed"));
}

} // namespace
