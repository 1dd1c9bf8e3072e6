// Pictures of divisions through the engine's real resource library: the
// file is read from the resource folder, decoded into a texture image, and
// drawn on the next frames.
#include <sys/stat.h>

#include "UIFixture.h"
#include "UIPictures.h"

namespace {

// Starts each test with GL drawing into 64 by 64 pixels and with the real library. h.resLib, by
// which other tests answer requests by hand, is then null, so pictures arrive only by stepping
// frames.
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
    // The handler is set before the URL so that it cannot miss the load. Automatic width and
    // height let the division take the picture's own 8 by 6.
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o); o.setAutoW(1); o.setAutoH(1);"
           "var seen = null; o.onImageLoad = function(w, h) { seen = [w, h]; }; o.setImageURL('red.png');");
    for (int i = 0; i < 20 && h.Eval("seen") == "null"; ++i)
        h.Step();
    EXPECT_EQ("[8, 6]", h.Eval("seen"));
    h.Step();
    // (3, 3) lies inside the 8 by 6 picture and (20, 20) outside it, so a picture stretched over
    // the whole view would fail the second check.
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

namespace {

// A page waits for its resource libraries in the real library.
TEST(UIRealResLibPages, PageWaitsForItsResourceLibraries) {
    UIHarness h;
    UIHarness::Options o;
    o.gl = true;
    o.width = 64;
    o.height = 64;
    o.realResLib = true;
    // Start returns an error text, empty on success.
    ASSERT_EQ("", h.Start(o));
    mkdir((h.ResPath() + "/app").c_str(), 0700);
    ASSERT_TRUE(WritePicture(h.ResPath() + "/app/red.png", 8, 6, [](int, int) { return PictureRgba{255, 0, 0, 255}; }));
    // One library exists and one does not; the missing one must not keep the page from finishing.
    h.dir.Write("res/app/main.zml", "x<reslib check=\"1\">'red.png'</reslib><reslib check=\"1\">'none.png'</reslib>"
                                    "<body>{ body: { items: [ { type: 'div', image: 'red.png' } ] } }</body>");
    h.LoadApp("res://app/main.zml");
    h.Eval("var got = []; UIBody.onFileDownload = function(u, ok) { got.push(u + ' ' + ok); };");
    for (int i = 0; i < 40 && h.env->GetRootPage()->GetLoadState() != ZQXUIPage::LOAD_DONE; ++i)
        h.Step();
    EXPECT_EQ(ZQXUIPage::LOAD_DONE, h.env->GetRootPage()->GetLoadState());
    // Sorted, as the order in which the libraries finish is not fixed.
    EXPECT_EQ("\"res://app/main.zml true|res://app/none.png false|res://app/red.png true\"",
              h.Eval("got.sort().join('|')"));
}

} // namespace
