// Graphics of real pages: ZML pages loaded through the engine's resource
// library (pictures become texture images) and drawn on the headless
// OpenGL ES canvas, read back pixel by pixel.
#include <sys/stat.h>

#include <cstdlib>

#include "UIFixture.h"
#include "UIPictures.h"
#include "UITileMapFixture.h"
#include "ZQXDate.h"
#include "ZQXUIText.h"

namespace {

class UIGraphicsProduct : public ::testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQXScopedClock> clock;

    void SetUp() override {
        clock.reset(new ZQXScopedClock(100000));
        UIHarness::Options o;
        o.gl = true;
        o.width = 200;
        o.height = 120;
        o.realResLib = true;
        ASSERT_EQ("", h.Start(o));
        mkdir((h.ResPath() + "/app").c_str(), 0700);
    }
    void Picture(const std::string& name, int w, int h_, const std::function<PictureRgba(int, int)>& colour) {
        ASSERT_TRUE(WritePicture(h.ResPath() + "/app/" + name, w, h_, colour));
    }
    // Loads the page whose body object is given and steps until it and its
    // pictures are in.
    void Load(const std::string& body) {
        h.dir.Write("res/app/main.zml", "\n<body>{ body: " + body + " }</body>");
        h.LoadApp("res://app/main.zml");
        for (int i = 0; i < 40 && h.env->GetRootPage()->GetLoadState() != ZQXUIPage::LOAD_DONE; ++i)
            h.Step();
        ASSERT_EQ(ZQXUIPage::LOAD_DONE, h.env->GetRootPage()->GetLoadState());
        h.Step(5);
    }
    ::testing::AssertionResult Is(int x, int y, Rgba want, int tolerance = 2) {
        const Rgba got = h.Pixel(x, y);
        if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
            std::abs(got.b - want.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << got << ", expected " << want;
    }
};

// "corner" gives an opaque rounded box with its border drawn round it.
TEST_F(UIGraphicsProduct, ADivisionWithCornersShowsItsBackgroundAndBorder) {
    Load("{ items: [ { type: 'div', x: 10, y: 10, w: 60, h: 40, background: 0xff0000, corner: 8,"
         " bordersize: 3, bordercolor: 0x00ff00 } ] }");
    EXPECT_TRUE(Is(40, 30, kRed));
    EXPECT_TRUE(Is(20, 20, kRed));
    for (const auto& edge : {std::make_pair(40, 11), {40, 48}, {11, 30}, {68, 30}})
        EXPECT_TRUE(Is(edge.first, edge.second, kGreen)) << edge.first << ", " << edge.second;
    for (const auto& corner : {std::make_pair(10, 10), {69, 10}, {10, 49}, {69, 49}})
        EXPECT_TRUE(Is(corner.first, corner.second, kBlack)) << corner.first << ", " << corner.second;
}

// The frame picture: 6 x 6, a white ring two pixels wide round a clear
// centre; the focus frame is drawn round each segment of an inline text.
TEST_F(UIGraphicsProduct, TheFocusFrameSurroundsEachSegmentOfAnInlineText) {
    Picture("f.png", 6, 6, [](int x, int y) {
        const bool ring = x < 2 || y < 2 || x > 3 || y > 3;
        return ring ? PictureRgba{255, 255, 255, 255} : PictureRgba{0, 0, 0, 0};
    });
    Load("{ page_mode: 'page', focus_size: [2, 2, 2, 2], focus_image: 'f.png', focus_image2: 'f.png',"
         " items: [ { type: 'div', x: 30, y: 20, w: 90, h: 80, items: ["
         "   { text: 'aaaa bbbb cccc dddd eeee ffff gggg', id: 't', select: true, font_size: 12 } ] } ] }");
    auto* text = static_cast<ZQXUIText*>(h.env->GetRootPage()->GetItemById(ZQXString("t")));
    ASSERT_NE(nullptr, text);
    ASSERT_GE(text->iSegments.Num(), 2) << "the text flows over several lines";
    ASSERT_EQ(0, h.env->FocusItem(text));
    h.Step();
    ZQXPoint origin(0, 0);
    text->Local2Screen(origin);
    for (int i = 0; i < text->iSegments.Num(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        const auto* seg = static_cast<ZQXUILayoutable*>(text->iSegments[i]);
        const int x = origin.x + seg->iPos.x - text->iPos.x, y = origin.y + seg->iPos.y - text->iPos.y;
        const int w = std::max(16, seg->iSize.w), hh = std::max(16, seg->iSize.h);
        const int left = x - (w - seg->iSize.w) / 2, top = y - (hh - seg->iSize.h) / 2;
        EXPECT_GE(left, 30);
        EXPECT_TRUE(Is(left, top, kWhite));
        EXPECT_TRUE(Is(left + w - 1, top + hh - 1, kWhite));
        EXPECT_TRUE(Is(left + w / 2, top + 1, kWhite));
        EXPECT_TRUE(Is(left + w / 2, top + hh / 2, kBlack)) << "the frame's centre stays clear";
    }
    EXPECT_TRUE(Is(1, 1, kBlack)) << "no frame at the screen's corner";
}

// A 100 x 100 picture: green with a blue band 10 pixels wide at the left.
PictureRgba Banded(int x, int) {
    return x < 10 ? PictureRgba{0, 0, 255, 255} : PictureRgba{0, 255, 0, 255};
}

// fadeImage acts on the texture picture the library made of the file, so
// every division showing it shows the effect.
TEST_F(UIGraphicsProduct, FadeImageShrinksGrowsAndFadesTheLibrarysPicture) {
    Picture("p.png", 100, 100, Banded);
    Load("{ items: [ { type: 'div', x: 0, y: 0, w: 100, h: 100, image: 'p.png' } ] }");
    ASSERT_TRUE(Is(5, 50, kBlue));
    ASSERT_TRUE(Is(50, 50, kGreen));

    // Shrinking: half way it is 86 x 86 at (7, 7).
    h.env->FadeImage(ZQXString("res://app/p.png"), 2, 1000);
    ZQXDate::AdvanceTime(500);
    h.Step();
    EXPECT_TRUE(Is(6, 50, kBlack));
    EXPECT_TRUE(Is(8, 50, kBlue));
    EXPECT_TRUE(Is(50, 50, kGreen));
    EXPECT_TRUE(Is(50, 6, kBlack));
    EXPECT_TRUE(Is(93, 50, kBlack));
    ZQXDate::AdvanceTime(600);
    h.Step();
    EXPECT_EQ(0, h.env->iFadeImages.Num());

    // Growing from the picture as the shrink left it: half way the frame's
    // left part lies off the picture.
    Picture("q.png", 100, 100, Banded);
    Load("{ items: [ { type: 'div', x: 0, y: 0, w: 100, h: 100, image: 'q.png' } ] }");
    h.env->FadeImage(ZQXString("res://app/q.png"), 4, 1000);
    h.Step();
    EXPECT_TRUE(Is(5, 50, kBlue)) << "full size at the start";
    ZQXDate::AdvanceTime(500);
    h.Step();
    EXPECT_TRUE(Is(5, 50, kGreen));
    EXPECT_TRUE(Is(95, 50, kGreen));

    // Fading: three quarters of the alpha per update, over black.
    h.env->FadeImage(ZQXString("res://app/q.png"), 1, 100000);
    h.Step(2);
    EXPECT_TRUE(Is(50, 50, {0, 143, 0, 255}, 3));
}

// A tile strip wider than one texture, loaded by the library: tiles from
// every texture part are drawn, also one lying across two parts.
TEST_F(UIGraphicsProduct, ATileMapDrawsTilesFromEveryPartOfAWideStrip) {
    // 30 tiles of 12 x 8 (360 pixels: a 128-texel part and its right part);
    // tile k is grey 8 k.
    Picture("w.png", 360, 8, [](int x, int) {
        const int k = x / 12 + 1;
        return PictureRgba{8 * k, 8 * k, 8 * k, 255};
    });
    Load("{ items: [ { type: 'map', x: 0, y: 0, image: 'w.png', mapw: 4, maph: 1, cellw: 12, cellh: 8,"
         " prefill: 20 } ] }");
    h.Eval("var m = UIBody.getFirstChild(); m.setCellImg(1, 0, 11); m.setCellImg(2, 0, 30); m.setCellImg(3, 0, 1);");
    h.Step();
    EXPECT_TRUE(Is(5, 3, {160, 160, 160, 255}));
    EXPECT_TRUE(Is(12, 3, {88, 88, 88, 255}));
    EXPECT_TRUE(Is(23, 6, {88, 88, 88, 255}));
    EXPECT_TRUE(Is(30, 3, {240, 240, 240, 255}));
    EXPECT_TRUE(Is(40, 3, {8, 8, 8, 255}));
    EXPECT_TRUE(Is(50, 3, kBlack));
}

// A map file with a tile animation, loaded by the library with its page:
// the animated cell changes tile with the map's clock, the plain one stays.
TEST_F(UIGraphicsProduct, ATileMapPlaysTheAnimationOfItsMapFile) {
    Picture("t.png", 16, 8, [](int x, int) {
        return x < 8 ? PictureRgba{255, 0, 0, 255} : PictureRgba{0, 0, 255, 255};
    });
    MapDefWords def = MapDefWords::Head(2, 1, 8, 8);
    def.Add({1, 2, 1, 2}).Add({0}).Add({-1, 2}).Add({0, 0}); // animation 1: tiles 1, 2
    h.dir.Write("res/app/a.map", def.Bytes());
    Load("{ items: [ { type: 'map', id: 'm', x: 0, y: 0, image: 't.png', mapdef: 'a.map' } ] }");
    auto* map = dynamic_cast<ZQXUITileMap*>(h.env->GetRootPage()->GetItemById(ZQXString("m")));
    ASSERT_NE(nullptr, map);
    for (int paint = 0; paint < 4; ++paint) {
        const int clock = map->iAniFrame;
        h.Step();
        EXPECT_TRUE(Is(3, 3, clock % 2 ? kBlue : kRed)) << "clock " << clock;
        EXPECT_TRUE(Is(11, 3, kBlue));
        EXPECT_EQ(clock + 1, map->iAniFrame);
    }
    EXPECT_EQ("-1", h.Eval("UIBody.getFirstChild().getCellImg(0, 0)"));
}

} // namespace
