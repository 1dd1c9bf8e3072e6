#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXImage.h"

namespace {

class UIFade : public UIFixture {
protected:
    ZQXRawImage* pic = nullptr;
    std::unique_ptr<ZQXScopedClock> clock;

    void SetUp() override {
        UIFixture::SetUp();
        clock.reset(new ZQXScopedClock(100000));
        // A 100 x 100 opaque green picture with a transparent first row.
        pic = ZQXRawImage::Create();
        pic->Reset(100, 100, ZQXImage::ARGB8888, 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                pic->SetPixelValue(x, y, y == 0 ? 0x0000FF00u : 0xFF00FF00u);
        h.resLib->AddRes(ZQXString("res://p.png"), pic);
    }
    void TearDown() override {
        pic->Release();
        UIFixture::TearDown();
    }
    unsigned long At(int x, int y) { return pic->GetPixelValue(x, y); }
    int Entries() { return Env()->iFadeImages.Num(); }
};

// Shrinking: after half the time the picture is drawn at about 85 % of its
// size, centred (QSin(192) = 46340 gives 86 x 86 at (7, 7)).
TEST_F(UIFade, ShrinkIsAt85PercentHalfWay) {
    Env()->FadeImage(ZQXString("res://p.png"), 2, 1000);
    ZQXDate::AdvanceTime(500);
    h.Step();
    EXPECT_EQ(0u, At(6, 50) >> 24);
    EXPECT_EQ(0x00FF00u, At(7, 50) & 0xFFFFFF);
    EXPECT_EQ(0x00FF00u, At(92, 50) & 0xFFFFFF);
    EXPECT_EQ(0u, At(93, 50));
    EXPECT_EQ(ZQXImage::ARGB8888, pic->PixelFormat());
    EXPECT_EQ(1, Entries());
    ZQXDate::AdvanceTime(500);
    h.Step();
    EXPECT_EQ(0, Entries());
}

TEST_F(UIFade, GrowStartsAtFullSize) {
    Env()->FadeImage(ZQXString("res://p.png"), 4, 1000);
    h.Step();
    EXPECT_EQ(0xFF00FF00u, At(0, 50));
    EXPECT_EQ(0xFF00FF00u, At(99, 50));
}

// Alpha: three quarters per update; transparent pixels stay transparent.
TEST_F(UIFade, AlphaDropsByAQuarterPerUpdate) {
    Env()->FadeImage(ZQXString("res://p.png"), 1, 1000);
    const unsigned sequence[] = {191, 143, 107, 80};
    for (unsigned a : sequence) {
        h.Step();
        EXPECT_EQ(a, At(50, 50) >> 24);
        EXPECT_EQ(0x00FF00u, At(50, 50) & 0xFFFFFF);
        EXPECT_EQ(0u, At(50, 0));
    }
    EXPECT_EQ(80, Env()->iFadeImages[0].iAlpha);
}

// Without a duration an alpha fade ends when nothing is left to see.
TEST_F(UIFade, AnAlphaFadeWithoutDurationEndsAtZero) {
    Env()->FadeImage(ZQXString("res://p.png"), 1, 0);
    int steps = 0;
    while (Entries() && steps < 100) {
        h.Step();
        ++steps;
    }
    EXPECT_EQ(0, Entries());
    EXPECT_LT(steps, 30);
    EXPECT_LE(At(50, 50) >> 24, 1u);
}

TEST_F(UIFade, AScalingFadeWithoutDurationDoesNothingAndStays) {
    Env()->FadeImage(ZQXString("res://p.png"), 2, 0);
    ZQXDate::AdvanceTime(100000);
    h.Step(3);
    EXPECT_EQ(1, Entries());
    EXPECT_EQ(0xFF00FF00u, At(0, 50));
}

TEST_F(UIFade, TwoFadesShareThePicture) {
    Env()->FadeImage(ZQXString("res://p.png"), 1, 1000);
    Env()->FadeImage(ZQXString("res://p.png"), 1, 1000);
    h.Step();
    EXPECT_EQ(191u, At(50, 50) >> 24); // each entry keeps its own alpha
    EXPECT_EQ(Env()->iFadeImages[0].lpImage, Env()->iFadeImages[1].lpImage);
}

TEST_F(UIFade, AnUnknownURLIsDroppedAtTheNextUpdate) {
    Env()->FadeImage(ZQXString("res://none.png"), 1, 1000);
    EXPECT_EQ(1, Entries());
    h.Step();
    EXPECT_EQ(0, Entries());
}

// A picture whose pixels are not 32-bit keeps its pixels; the entry keeps
// its timing.
TEST_F(UIFade, SixteenBitPicturesAreLeftAlone) {
    ZQXRawImage* small = ZQXRawImage::Create();
    small->Reset(4, 4, ZQXImage::RGB565, 0);
    small->SetPixelValue(1, 1, 0x1234);
    h.resLib->AddRes(ZQXString("res://s.png"), small);
    Env()->FadeImage(ZQXString("res://s.png"), 7, 1000);
    EXPECT_EQ(nullptr, Env()->iFadeImages[0].lpCopy);
    h.Step();
    EXPECT_EQ(0x1234u, small->GetPixelValue(1, 1));
    EXPECT_EQ(ZQXImage::RGB565, small->PixelFormat());
    ZQXDate::AdvanceTime(1000);
    h.Step();
    EXPECT_EQ(0, Entries());
    small->Release();
}

} // namespace
