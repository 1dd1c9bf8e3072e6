#include "Surfaces.h"

#include <gtest/gtest.h>

#include <cstdint>

// The finer drawing of the software canvas: vertical gradients, the rounded
// clip and fractional-width strokes, read back pixel by pixel.

namespace raw_canvas_coverage_test {

constexpr int F = 65536; // one pixel in 16.16

struct Paper {
    ImagePtr img;
    CanvasPtr canvas;
    unsigned long white = 0; // the raw value of the white background
    Paper(int w, int h) : img(NewImage(w, h, ZQXImage::XRGB8888)), canvas(NewCanvas(img.get())) {
        canvas->SetDrawColor(0xFFFFFFFF);
        canvas->FillRect(0, 0, w, h);
        white = img->GetPixelValue(0, 0);
    }
    uint32_t At(int x, int y) const { return uint32_t(img->GetPixelColor(x, y)) & 0xFFFFFF; }
    // The blue channel's darkness at (x, y) of a black drawing on white: 0
    // untouched, 255 fully covered.
    int Ink(int x, int y) const { return 255 - int(At(x, y) & 0xFF); }
};

TEST(RawCanvasGradient, RowsTakeTheColourAtTheirCentreAndKeepTheEndColoursBeyond) {
    Paper p(2, 10);
    // From black at row 1 to blue at row 5; rows above and below keep the ends.
    EXPECT_EQ(p.canvas->FillGradientV(0, 0, 2, 10, 0xFF000000, 0xFF0000FF, 1 * F, 5 * F), 0);
    const uint32_t expected[] = {0, 0x20, 0x60, 0x9F, 0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(p.At(0, y), expected[y]) << "row " << y;
        EXPECT_EQ(p.At(1, y), expected[y]) << "row " << y;
    }
}

TEST(RawCanvasGradient, SeeThroughColoursCompositeOverTheTargetWithinTheClip) {
    Paper p(4, 4);
    p.canvas->SetClip(ZQXRect(1, 0, 2, 4));
    // Half-transparent black all the way: white turns mid grey.
    p.canvas->FillGradientV(0, 0, 4, 4, 0x80000000, 0x80000000, 0, 4 * F);
    EXPECT_EQ(p.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(p.At(1, 2), 0x7F7F7Fu);
    EXPECT_EQ(p.At(3, 3), 0xFFFFFFu);
    // Global alpha multiplies the gradient's own alpha.
    Paper q(1, 1);
    q.canvas->SetGlobalAlpha(32768);
    q.canvas->FillGradientV(0, 0, 1, 1, 0xFF000000, 0xFF000000, 0, F);
    EXPECT_EQ(q.At(0, 0), 0x808080u);
}

TEST(RawCanvasRoundClip, CornersStayOutsideEdgesArePartlyCoveredAndTheClipCanBeRemoved) {
    Paper p(12, 12);
    p.canvas->SetClipRoundRect(1 * F, 1 * F, 10 * F, 10 * F, 4 * F);
    p.canvas->SetDrawColor(0xFF000000);
    p.canvas->FillRect(0, 0, 12, 12);
    EXPECT_EQ(p.Ink(0, 6), 0) << "outside the rectangle";
    EXPECT_EQ(p.Ink(1, 1), 0) << "the corner's cut-off";
    EXPECT_EQ(p.Ink(6, 6), 255) << "inside";
    EXPECT_EQ(p.Ink(1, 6), 255) << "the straight edge lies on the pixel grid";
    const int arc = p.Ink(2, 2);
    EXPECT_GT(arc, 0) << "the arc crosses this pixel";
    EXPECT_LT(arc, 255);
    // Symmetric in all four corners.
    EXPECT_EQ(p.Ink(9, 2), arc);
    EXPECT_EQ(p.Ink(2, 9), arc);
    EXPECT_EQ(p.Ink(9, 9), arc);

    // Images are masked the same way; an empty rectangle lifts the clip.
    Paper q(12, 12);
    ImagePtr black = NewImage(12, 12, ZQXImage::XRGB8888);
    FillValue(black.get(), 0xFF000000);
    q.canvas->SetClipRoundRect(1 * F, 1 * F, 10 * F, 10 * F, 4 * F);
    q.canvas->DrawImage(black.get(), 0, 0, 0);
    EXPECT_EQ(q.Ink(1, 1), 0);
    EXPECT_EQ(q.Ink(2, 2), arc);
    q.canvas->SetClipRoundRect(0, 0, 0, 0, 0);
    q.canvas->DrawImage(black.get(), 0, 0, 0);
    EXPECT_EQ(q.Ink(0, 0), 255);
}

TEST(RawCanvasRoundClip, HalfPixelInsetCoversHalfTheEdgePixelsAndRespectsTheRectangularClip) {
    Paper p(8, 8);
    p.canvas->SetClipRoundRect(F / 2, F / 2, 7 * F, 7 * F, 0);
    p.canvas->SetClip(ZQXRect(0, 0, 4, 8));
    p.canvas->SetDrawColor(0xFF000000);
    p.canvas->FillRect(0, 0, 8, 8);
    EXPECT_EQ(p.Ink(0, 4), 128);
    EXPECT_EQ(p.Ink(0, 0), 64) << "a quarter of the corner pixel";
    EXPECT_EQ(p.Ink(3, 4), 255);
    EXPECT_EQ(p.Ink(5, 4), 0) << "the rectangular clip still holds";
}

TEST(RawCanvasRoundClip, AClipBeyondTheTargetDrawsOnlyWhereBothMeet) {
    Paper p(4, 4);
    p.canvas->SetClipRoundRect(-1000 * F, 2 * F, 2000 * F, 1000 * F, 0);
    p.canvas->SetDrawColor(0xFF000000);
    p.canvas->FillRect(0, 0, 4, 4);
    EXPECT_EQ(Drawn(p.img.get(), p.white), "....\n....\n####\n####");
    Paper none(4, 4);
    none.canvas->SetClipRoundRect(100 * F, 100 * F, 10 * F, 10 * F, 0);
    none.canvas->SetDrawColor(0xFF000000);
    none.canvas->FillRect(0, 0, 4, 4);
    EXPECT_EQ(Drawn(none.img.get(), none.white), "....\n....\n....\n....");
}

TEST(RawCanvasStroke, AHalfPixelLineCoversHalfOfOnePixelRow) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1, width;
        int row, inkOnRow, inkBeside;
    };
    const Case cases[] = {
        // Centred a quarter pixel into row 2: it covers half of it.
        {"half a pixel wide", 0, 2 * F + F / 4, 6 * F, 2 * F + F / 4, F / 2, 2, 128, 0},
        {"one pixel on the pixel centre", 0, 2 * F + F / 2, 6 * F, 2 * F + F / 2, F, 2, 255, 0},
        // Centred on the border between rows 1 and 2: a quarter of each.
        {"half a pixel across a border", 0, 2 * F, 6 * F, 2 * F, F / 2, 2, 64, 64},
    };
    for (const Case& c : cases) {
        Paper p(6, 5);
        p.canvas->SetDrawColor(0xFF000000);
        EXPECT_EQ(p.canvas->StrokeLineF(c.x0, c.y0, c.x1, c.y1, c.width), 0);
        EXPECT_EQ(p.Ink(3, c.row), c.inkOnRow) << c.name;
        EXPECT_EQ(p.Ink(3, c.row - 1), c.inkBeside) << c.name;
        EXPECT_EQ(p.Ink(3, c.row + 1), 0) << c.name;
    }
    Paper vertical(5, 4);
    vertical.canvas->SetDrawColor(0xFF000000);
    vertical.canvas->StrokeLineF(1 * F + F / 4, 0, 1 * F + F / 4, 4 * F, F / 2);
    EXPECT_EQ(vertical.Ink(1, 2), 128);
    EXPECT_EQ(vertical.Ink(2, 2), 0);
    // A line of no length or width draws nothing.
    Paper none(3, 3);
    none.canvas->SetDrawColor(0xFF000000);
    none.canvas->StrokeLineF(F, F, F, F, F);
    none.canvas->StrokeLineF(0, F, 3 * F, F, 0);
    EXPECT_EQ(Drawn(none.img.get(), none.white), "...\n...\n...");
}

TEST(RawCanvasStroke, RoundedOutlineSplitsIntoTopLeftAndBottomRightParts) {
    // The outline a quarter pixel inside a 10 x 10 box: each edge pixel row
    // or column is half covered.
    auto draw = [](int part) {
        auto p = std::make_unique<Paper>(10, 10);
        p->canvas->SetDrawColor(0xFF000000);
        p->canvas->StrokeRoundRectF(F / 4, F / 4, 10 * F - F / 2, 10 * F - F / 2, 3 * F, F / 2, part);
        return p;
    };
    auto whole = draw(ZQXCanvas::OUTLINE_WHOLE);
    auto topLeft = draw(ZQXCanvas::OUTLINE_TOP_LEFT);
    auto bottomRight = draw(ZQXCanvas::OUTLINE_BOTTOM_RIGHT);
    EXPECT_EQ(whole->Ink(5, 0), 128);
    EXPECT_EQ(whole->Ink(0, 5), 128);
    EXPECT_EQ(whole->Ink(5, 9), 128);
    EXPECT_EQ(whole->Ink(9, 5), 128);
    EXPECT_EQ(whole->Ink(5, 5), 0);
    EXPECT_EQ(whole->Ink(0, 0), 0) << "the corner is rounded off";
    EXPECT_EQ(topLeft->Ink(5, 0), 128);
    EXPECT_EQ(topLeft->Ink(0, 5), 128);
    EXPECT_EQ(topLeft->Ink(5, 9), 0);
    EXPECT_EQ(topLeft->Ink(9, 5), 0);
    EXPECT_EQ(bottomRight->Ink(5, 9), 128);
    EXPECT_EQ(bottomRight->Ink(9, 5), 128);
    EXPECT_EQ(bottomRight->Ink(5, 0), 0);
    // The two parts meet without a gap or overlap: together they are the whole.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_NEAR(topLeft->Ink(x, y) + bottomRight->Ink(x, y), whole->Ink(x, y), 2) << x << "," << y;
}

} // namespace raw_canvas_coverage_test
