// The screen canvas's curved shapes, pen size and global alpha on a real
// GLES 1.1 context, read back pixel by pixel.
#include "GLSurface.h"

namespace {

// Draws rounded boxes, arcs, lines and faded fills through canvas_ and compares the pixels read
// back. SetUp opens a 64 x 48 surface and sets opaque red, so a test that picks no colour expects
// kRed on kBlack. Drawing comes first, then Grab, then the checks. A test that draws a second
// scene clears the frame in between, or the old shape would count in the new box.
class EGLCanvasShapes : public GLCanvasTest {
protected:
    void SetUp() override {
        Open(64, 48);
        canvas_->SetDrawColor(0xFFFF0000);
    }
};

// The box covers columns 10 to 39 and rows 8 to 27. A radius of 6 on both sides leaves 30 - 12 =
// 18 full-height columns from 16, and 20 - 12 = 8 full-width rows from 14.
TEST_F(EGLCanvasShapes, FillRoundRectCoversItsBoxButTheCorners) {
    EXPECT_EQ(canvas_->FillRoundRect(10, 8, 30, 20, 6), 0);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(10, 8, 30, 20)");
    EXPECT_TRUE(AllAre(16, 8, 18, 20, kRed)) << "between the corners, top to bottom";
    EXPECT_TRUE(AllAre(10, 14, 30, 8, kRed)) << "between the corners, left to right";
    for (const auto& corner : {std::make_pair(10, 8), {39, 8}, {10, 27}, {39, 27}})
        EXPECT_TRUE(Near(At(corner.first, corner.second), kBlack)) << corner.first << ", " << corner.second;
}

TEST_F(EGLCanvasShapes, ARadiusBelowOneFillsTheWholeBox) {
    canvas_->FillRoundRect(4, 4, 10, 6, 0);
    Grab();
    EXPECT_TRUE(AllAre(4, 4, 10, 6, kRed));
    EXPECT_EQ(Describe(Box(kBlack)), "(4, 4, 10, 6)");
}

// The pen grows inwards: the bottom band starts at 8 + 20 - 3 = 25 and the right band at 10 + 30 -
// 3 = 37.
TEST_F(EGLCanvasShapes, DrawRoundRectIsABandOfPenPixelsInsideTheBox) {
    canvas_->SetPenSize(3);
    EXPECT_EQ(canvas_->DrawRoundRect(10, 8, 30, 20, 6), 0);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(10, 8, 30, 20)");
    EXPECT_TRUE(AllAre(18, 8, 14, 3, kRed)) << "top band";
    EXPECT_TRUE(AllAre(18, 25, 14, 3, kRed)) << "bottom band";
    EXPECT_TRUE(AllAre(10, 16, 3, 4, kRed)) << "left band";
    EXPECT_TRUE(AllAre(37, 16, 3, 4, kRed)) << "right band";
    EXPECT_TRUE(AllAre(14, 12, 22, 12, kBlack)) << "the inside stays";
    EXPECT_TRUE(Near(At(10, 8), kBlack));
}

TEST_F(EGLCanvasShapes, ArcsFollowTheEllipseClockwiseFromTheRight) {
    // A quarter from 0 (right) to 128 (down): the bottom-right quarter.
    EXPECT_EQ(canvas_->FillArc(10, 10, 20, 20, 0, 128), 0);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack, 60)), "(20, 20, 10, 10)");
    EXPECT_TRUE(Near(At(23, 23), kRed));
    EXPECT_TRUE(Near(At(29, 29), kBlack)) << "outside the circle";

    canvas_->Clear(0xFF000000, 0);
    canvas_->SetPenSize(2);
    // A full turn is 512 units, and -128 to 384 spans exactly that.
    EXPECT_EQ(canvas_->DrawArc(10, 10, 20, 20, -128, 384), 0); // negative starts wrap
    Grab();
    EXPECT_EQ(Describe(Box(kBlack, 60)), "(10, 10, 20, 20)");
    EXPECT_TRUE(Near(At(10, 20), kRed));
    EXPECT_TRUE(Near(At(29, 20), kRed));
    EXPECT_TRUE(Near(At(20, 10), kRed));
    EXPECT_TRUE(Near(At(20, 29), kRed));
    // The inner radius is 10 - 2 = 8, and the farthest pixel centre here is about 7.8 from the
    // middle.
    EXPECT_TRUE(AllAre(14, 14, 12, 12, kBlack)) << "an outline, not a fill";
}

// In turn: an end before the start, an end past 512, a start too far below zero, and a box with no
// width. One empty grab covers all four.
TEST_F(EGLCanvasShapes, RangesThatAreNoArcDrawNothing) {
    canvas_->DrawArc(0, 0, 20, 20, 100, 50);
    canvas_->FillArc(0, 0, 20, 20, 0, 513);
    canvas_->FillArc(0, 0, 20, 20, -600, 0);
    canvas_->FillArc(0, 0, 0, 20, 0, 512);
    Grab();
    EXPECT_EQ(Box(kBlack).width, 0);
}

TEST_F(EGLCanvasShapes, ThePenSizeWidensLinesAndZeroDrawsNone) {
    canvas_->SetPenSize(4);
    canvas_->DrawLine(10, 20, 40, 20);
    Grab();
    // The pen adds half its size on each side and at both ends: 30 + 4 wide from 8, 4 high from
    // 18.
    EXPECT_EQ(Describe(Box(kBlack)), "(8, 18, 34, 4)");

    canvas_->Clear(0xFF000000, 0);
    canvas_->SetPenSize(0);
    canvas_->DrawLine(10, 20, 40, 20);
    canvas_->DrawRect(5, 5, 10, 10);
    canvas_->DrawRoundRect(5, 5, 10, 10, 3);
    canvas_->DrawArc(5, 5, 10, 10, 0, 512);
    Grab();
    EXPECT_EQ(Box(kBlack).width, 0);
    canvas_->FillRoundRect(5, 5, 10, 10, 3); // fills do not use the pen
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(5, 5, 10, 10)");
}

TEST_F(EGLCanvasShapes, TheGlobalAlphaFadesFillsAndImages) {
    canvas_->Clear(0xFFFFFFFF, 0);
    // 65536 is opaque, so 32768 is half, and black over white gives about 127.
    canvas_->SetGlobalAlpha(32768);
    canvas_->SetDrawColor(0xFF000000);
    canvas_->FillRect(0, 0, 8, 8);
    canvas_->FillRoundRect(10, 0, 8, 8, 2);
    Ref<ZQXEGLImage> image = LoadPicture(8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
    canvas_->DrawImage(image.get(), 20, 0, 0ul);
    canvas_->SetGlobalAlpha(65536);
    canvas_->DrawImage(image.get(), 30, 0, 0ul);
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 8, 8, {127, 127, 127, -1}, 2)) << "black at half over white";
    EXPECT_TRUE(AllAre(13, 3, 2, 2, {127, 127, 127, -1}, 2));
    EXPECT_TRUE(AllAre(20, 0, 8, 8, {255, 127, 127, -1}, 2)) << "red at half over white";
    EXPECT_TRUE(AllAre(30, 0, 8, 8, kRed)) << "back to opaque";

    // Values outside 0 to 65536 are clamped when stored.
    canvas_->SetGlobalAlpha(70000);
    EXPECT_EQ(canvas_->GetGlobalAlpha(), 65536);
    canvas_->SetGlobalAlpha(-3);
    EXPECT_EQ(canvas_->GetGlobalAlpha(), 0);
}

} // namespace
