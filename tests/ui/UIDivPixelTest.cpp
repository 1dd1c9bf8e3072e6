#include <cstdlib>

#include "UIFixture.h"
#include "UIPictures.h"
#include "ZQXDate.h"
#include "ZQXEGLImage.h"
#include "ZQXGL.h"

namespace {

// Divisions painted on the headless OpenGL ES canvas, checked by sampled
// pixels.
class UIDivPixels : public UIFixture {
protected:
    void SetUp() override { BeginGL(400, 240); }
    ZQXUIDiv* Box(const std::string& literal) {
        JS::RootedObject obj(CX(), Obj(literal));
        ZQXUIDiv* d = Add(root, Div());
        d->ApplyFrom(obj);
        return d;
    }
    // A picture file in the resource folder, handed to the library as a
    // texture image under its completed URL.
    ZQXEGLImage* Serve(const std::string& name, int w, int h_, const std::function<PictureRgba(int, int)>& colour) {
        const std::string path = h.ResPath() + "/" + name;
        EXPECT_TRUE(WritePicture(path, w, h_, colour));
        ZQXEGLImage* image = LoadGLPicture(path);
        h.resLib->Complete("res://app/" + name, image);
        image->Release();
        return image;
    }
    static bool Near(Rgba a, Rgba b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }
    ::testing::AssertionResult Is(int x, int y, Rgba want) {
        const Rgba got = h.Pixel(x, y);
        if (Near(got, want)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << got << ", expected " << want;
    }
};

TEST_F(UIDivPixels, BackgroundAndBorder) {
    Box("{x:10, y:10, w:40, h:30, background:0x0000ff, bordersize:2, bordercolor:0x00ff00}");
    h.Step();
    EXPECT_TRUE(Is(5, 5, kBlack));
    EXPECT_TRUE(Is(10, 10, kGreen));
    EXPECT_TRUE(Is(11, 25, kGreen));
    EXPECT_TRUE(Is(12, 12, kBlue));
    EXPECT_TRUE(Is(47, 37, kBlue));
    EXPECT_TRUE(Is(48, 38, kGreen));
    EXPECT_TRUE(Is(50, 40, kBlack));
}

TEST_F(UIDivPixels, ExtraBorderDashesAndDots) {
    Box("{x:20, y:20, w:10, h:20, exborder_size:[2,0,0,0], exborder_style:[1,0,0,0], exborder_color:[0xffffff,0,0,0]}");
    Box("{x:60, y:20, w:20, h:10, exborder_size:[0,0,0,2], exborder_style:[0,0,0,2], exborder_color:[0,0,0,0xffff00]}");
    h.Step();
    for (int y = 20; y < 40; ++y) {
        const int s = y - 20;
        const bool on = s < 6 || (s >= 8 && s < 14) || s >= 16;
        EXPECT_TRUE(Is(18, y, on ? kWhite : kBlack));
    }
    for (int x = 60; x < 80; ++x) {
        const int s = x - 60;
        const bool on = s < 6 || (s >= 8 && s < 10) || (s >= 12 && s < 18);
        EXPECT_TRUE(Is(x, 31, on ? kYellow : kBlack));
    }
}

PictureRgba Checker(int x, int y) {
    return (x + y) % 2 ? PictureRgba{255, 0, 0, 255} : PictureRgba{255, 255, 255, 255};
}

TEST_F(UIDivPixels, TiledRepeatedAndStretchedPictures) {
    Box("{x:10, y:10, w:6, h:4, img_repeat:'both', image:'c.png'}");
    Box("{x:30, y:10, w:6, h:4, img_repeat:'h', image:'c.png'}");
    Box("{x:50, y:10, w:32, h:32, img_repeat:'scale', image:'q.png'}");
    Serve("c.png", 2, 2, Checker);
    Serve("q.png", 8, 8, [](int x, int y) { return Checker(x / 4, y / 4); });
    h.Step(2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_TRUE(Is(10 + x, 10 + y, (x + y) % 2 ? kRed : kWhite));
            EXPECT_TRUE(Is(30 + x, 10 + y, y >= 2 ? kBlack : (x + y) % 2 ? kRed : kWhite));
        }
    EXPECT_TRUE(Is(58, 18, kWhite));
    EXPECT_TRUE(Is(74, 18, kRed));
    EXPECT_TRUE(Is(58, 34, kRed));
    EXPECT_TRUE(Is(74, 34, kWhite));
    EXPECT_TRUE(Is(83, 18, kBlack));
}

// A 2 x 2 checker tiled over a box of 30000 x 30000 that starts far off the
// screen: every pixel shows the copy the whole tiling puts there, and only
// the copies over the screen are drawn (one draw call each).
TEST_F(UIDivPixels, AHugeTiledBoxDrawsOnlyTheCopiesOnTheScreen) {
    Box("{x:-15001, y:-15000, w:30000, h:30000, img_repeat:'both', image:'c.png'}");
    Serve("c.png", 2, 2, Checker);
    h.Step();
    ZQXGLRecorder recorder(true);
    h.Step();
    const int64_t copies = (400 / 2 + 1) * (240 / 2);
    EXPECT_LE(recorder.DrawCount(), copies + 100); // the copies and the frame's few other draws
    EXPECT_GE(recorder.DrawCount(), copies);
    for (int y : {0, 1, 120, 239})
        for (int x : {0, 1, 2, 200, 398, 399})
            EXPECT_TRUE(Is(x, y, (x + 1 + y) % 2 ? kRed : kWhite));
}

// A division of 2e9 x 2e9 with every kind of paint: drawn at once, its
// picture and dashes over the screen alone.
TEST_F(UIDivPixels, ADivisionOfTwoBillionPixelsDrawsWhatShows) {
    Box("{x:-1000000000, y:-1000000000, w:2000000000, h:2000000000, background:0x0000ff, bordersize:2,"
        " bordercolor:0x00ff00, exborder_size:[3,3,3,3], exborder_style:[1,2,1,2], margins:[5,5,5,5],"
        " img_repeat:'both', image:'c.png', clip:true, items:[{type:'div', w:2000000000, h:3, x:-5, y:999999995,"
        " img_repeat:'h', image:'c.png'}]}");
    Serve("c.png", 2, 2, Checker);
    h.Step();
    ZQXGLRecorder recorder(true);
    h.Step();
    EXPECT_LE(recorder.DrawCount(), (400 / 2 + 1) * (240 / 2 + 1) + 400 / 2 + 100);
    EXPECT_TRUE(Is(10, 10, (10 + 10) % 2 ? kRed : kWhite));
    EXPECT_TRUE(Is(11, 10, kRed));
}

// A frame held in one texture is stretched as a nine-patch.
TEST_F(UIDivPixels, NinePatchFrameInOnePiece) {
    Box("{x:10, y:10, w:40, h:30, frame_size:[4,4,4,4], frame_image:'f.png'}");
    Serve("f.png", 12, 12, [](int x, int y) {
        return x < 4 || y < 4 || x >= 8 || y >= 8 ? PictureRgba{255, 0, 0, 255} : PictureRgba{0, 255, 0, 255};
    });
    h.Step(2);
    EXPECT_TRUE(Is(11, 11, kRed));
    EXPECT_TRUE(Is(48, 38, kRed));
    EXPECT_TRUE(Is(30, 25, kGreen));
    EXPECT_TRUE(Is(30, 11, kRed));
}

// A frame picture 300 pixels wide is held in several textures; it is drawn
// piece by piece, edges and centre tiled.
TEST_F(UIDivPixels, NinePatchFrameInSeveralPieces) {
    Box("{x:0, y:100, w:400, h:40, frame_size:[10,8,10,8], frame_image:'wide.png'}");
    ZQXEGLImage* image = Serve("wide.png", 300, 24, [](int x, int y) {
        if (x < 10) return PictureRgba{255, 0, 0, 255};
        if (x >= 290) return PictureRgba{0, 0, 255, 255};
        if (y < 8) return PictureRgba{255, 255, 0, 255};
        if (y >= 16) return PictureRgba{255, 255, 255, 255};
        return PictureRgba{0, 255, 0, 255};
    });
    ASSERT_NE(nullptr, image->lpRight); // really in several textures
    h.Step(2);
    EXPECT_TRUE(Is(5, 104, kRed));
    EXPECT_TRUE(Is(395, 104, kBlue));
    EXPECT_TRUE(Is(200, 104, kYellow));
    EXPECT_TRUE(Is(300, 120, kGreen)); // second centre tile
    EXPECT_TRUE(Is(5, 120, kRed));
    EXPECT_TRUE(Is(395, 120, kBlue));
    EXPECT_TRUE(Is(200, 136, kWhite));
    EXPECT_TRUE(Is(395, 136, kBlue));
    EXPECT_TRUE(Is(200, 150, kBlack)); // nothing outside the box
}

// While its picture loads a division shows the download mark, a new frame
// every 256 ms.
TEST_F(UIDivPixels, TheDownloadMarkFollowsTheClock) {
    const std::string path = h.ResPath() + "/busy.png";
    ASSERT_TRUE(WritePicture(path, 32, 8, [](int x, int) {
        const PictureRgba frames[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        return frames[x / 8];
    }));
    Env()->SetDownloadAni(ZQXString(path.c_str()));
    EXPECT_EQ(4, Env()->iDownloadAni.iFrameNum);
    Box("{x:0, y:0, w:40, h:20, image:'slow.png'}");
    ZQXScopedClock clock(256 * 2 + 10);
    h.Step();
    EXPECT_TRUE(Is(20, 10, kBlue));
    EXPECT_TRUE(Is(10, 10, kBlack));
    ZQXDate::AdvanceTime(256);
    h.Step();
    EXPECT_TRUE(Is(20, 10, kWhite));
}

// A mark that did not load has no frames and draws nothing.
TEST_F(UIDivPixels, AMissingMarkDrawsNothing) {
    Env()->SetDownloadAni(ZQXString((h.ResPath() + "/missing.png").c_str()));
    EXPECT_EQ(0, Env()->iDownloadAni.iFrameNum);
    Box("{x:0, y:0, w:40, h:20, image:'slow.png'}");
    h.Step();
    EXPECT_TRUE(Is(20, 10, kBlack));
}

// Texture pictures are read back once and faded through their textures;
// the fade keeps its timing and ends.
TEST_F(UIDivPixels, FadesActOnTexturePictures) {
    ZQXScopedClock clock(5000);
    Box("{x:10, y:10, w:2, h:2, image:'c.png'}");
    ZQXEGLImage* image = Serve("c.png", 2, 2, Checker);
    Env()->FadeImage(ZQXString("res://app/c.png"), 1, 1000);
    ASSERT_EQ(1, Env()->iFadeImages.Num());
    EXPECT_EQ(image, Env()->iFadeImages[0].lpImage);
    ASSERT_NE(nullptr, Env()->iFadeImages[0].lpCopy);
    EXPECT_EQ(2, Env()->iFadeImages[0].lpCopy->Width());
    h.Step(3); // alpha 191, 143, 107 over black
    EXPECT_TRUE(Is(10, 10, {107, 107, 107, 255}));
    EXPECT_TRUE(Is(11, 10, {107, 0, 0, 255}));
    EXPECT_EQ(1, Env()->iFadeImages.Num());
    ZQXDate::AdvanceTime(1000);
    h.Step();
    EXPECT_EQ(0, Env()->iFadeImages.Num());
}

} // namespace
