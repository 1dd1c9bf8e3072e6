/*
 * Draws on small GRAY256 images and compares the result with a text picture of '.' and '#', or
 * with single stored pixels. Surface pairs an image with a canvas that draws on it in white, and
 * its Drawn returns the rows joined by newlines, so pixel (x, y) of an image w wide sits at index
 * y * (w + 1) + x. Some shapes reach far beyond the surface, to check that they neither wrap
 * around nor stray onto it.
 */
#include "Surfaces.h"

#include <gtest/gtest.h>

// Lines, rectangles and arcs on small grey surfaces: which pixels are set.

namespace {

// img must stay declared before canvas: members are built in that order, and the canvas is made
// from img.get().
struct Surface {
    ImagePtr img;
    CanvasPtr canvas;
    Surface(int w, int h) : img(NewImage(w, h, ZQXImage::GRAY256)), canvas(NewCanvas(img.get())) {
        canvas->SetDrawColor(0xFFFFFFFF);
    }
    // The leading :: reaches the free helper, which this member's own name hides.
    std::string Drawn() const { return ::Drawn(img.get()); }
};

} // namespace

TEST(RawCanvasLines, StepAlongTheLongerAxisFromThePixelCentre) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        const char* expected;
    };
    // From (0, 0) to (4, 2) y runs 0.5, 1.0, 1.5, 2.0, 2.5 and is cut to rows 0, 1, 1, 2, 2. From
    // (0, 3) to (5, 1) it drops 0.4 a column, which gives rows 3, 3, 2, 2, 1, 1.
    const Case cases[] = {
        // Slope 32768 per column, starting at y = 0.5.
        {"mostly horizontal", 0, 0, 4, 2, "#.....\n.##...\n...##.\n......"},
        {"drawn from the left end", 4, 2, 0, 0, "#.....\n.##...\n...##.\n......"},
        {"mostly vertical", 1, 0, 2, 3, ".#....\n.#....\n..#...\n..#...\n......"},
        {"diagonal counts as vertical", 3, 0, 0, 3, "...#..\n..#...\n.#....\n#.....\n......"},
        {"single point", 2, 2, 2, 2, "......\n......\n..#...\n......"},
        {"upward slope", 0, 3, 5, 1, "......\n....##\n..##..\n##...."},
    };
    for (const Case& c : cases) {
        int rows = 1;
        for (const char* p = c.expected; *p; ++p)
            rows += *p == '\n';
        Surface s(6, rows);
        EXPECT_EQ(s.canvas->DrawLine(c.x0, c.y0, c.x1, c.y1), 0);
        EXPECT_EQ(s.Drawn(), c.expected) << c.name;
    }
}

TEST(RawCanvasLines, PenSquaresCentreOnEachPoint) {
    Surface s(6, 6);
    s.canvas->SetPenSize(3);
    s.canvas->DrawLine(2, 2, 2, 2);
    EXPECT_EQ(s.Drawn(), "......\n.###..\n.###..\n.###..\n......\n......");
    Surface even(6, 6);
    even.canvas->SetPenSize(2);
    // The square starts size / 2 pixels up and left of its point, so size 2 covers columns 1..2 at
    // (2, 2) and 2..3 at (3, 2), both on rows 1..2.
    even.canvas->DrawLine(2, 2, 3, 2);
    EXPECT_EQ(even.Drawn(), "......\n.###..\n.###..\n......\n......\n......");
    Surface none(4, 4);
    none.canvas->SetPenSize(0);
    none.canvas->DrawLine(0, 0, 3, 3);
    EXPECT_EQ(none.Drawn(), "....\n....\n....\n....");
}

TEST(RawCanvasLines, AreClippedAndWriteNoBlend) {
    Surface s(6, 3);
    ZQXRect clip;
    clip.x = 2, clip.y = 0, clip.width = 2, clip.height = 3;
    s.canvas->SetClip(clip);
    s.canvas->SetPenSize(3);
    s.canvas->SetGlobalAlpha(1000);
    s.canvas->DrawLine(-1000000, 1, 1000000, 1);
    EXPECT_EQ(s.Drawn(), "..##..\n..##..\n..##..");
    // Full white is stored although the global alpha is 1000 out of 65536: the line overwrites and
    // does not blend.
    EXPECT_EQ(s.img->GetPixelValue(2, 1), 0xFFu);
}

TEST(RawCanvasLines, HugeLinesDrawOnlyWhereTheyCrossTheSurface) {
    Surface s(4, 4);
    // The ends lie 4,000,000,000 apart, more than a signed 32-bit integer holds, so the slope
    // cannot be worked out from a plain 32-bit difference.
    s.canvas->DrawLine(-2000000000, -5, 2000000000, -5);
    EXPECT_EQ(s.Drawn().find('#'), std::string::npos);
    // y = -x crosses the surface at the origin only.
    s.canvas->DrawLine(-2000000000, 2000000000, 2000000000, -2000000000);
    EXPECT_EQ(s.Drawn(), "#...\n....\n....\n....");
}

TEST(RawCanvasRects, OutlineCoversExactlyWByH) {
    Surface one(3, 3);
    one.canvas->DrawRect(1, 1, 1, 1);
    EXPECT_EQ(one.Drawn(), "...\n.#.\n...");
    Surface box(6, 5);
    box.canvas->DrawRect(1, 1, 4, 3);
    EXPECT_EQ(box.Drawn(), "......\n.####.\n.#..#.\n.####.\n......");
}

TEST(RawCanvasRects, RoundRectSpansOneMorePixelEachWay) {
    Surface s(10, 10);
    s.canvas->DrawRoundRect(1, 1, 7, 6, 2);
    std::string d = s.Drawn();
    // Bounding box: columns 1..8, rows 1..7 (w + 1 by h + 1).
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    // A text row is 10 pixels plus a newline, hence 11. If nothing was drawn, the limits keep 99
    // and -1 and fail the checks below.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (d[size_t(y * 11 + x)] == '#')
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                maxY = std::max(maxY, y);
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(maxX, 8);
    EXPECT_EQ(minY, 1);
    EXPECT_EQ(maxY, 7);
    EXPECT_EQ(d[11 * 1 + 1], '.'); // corners are rounded off
    EXPECT_EQ(d[11 * 1 + 4], '#'); // straight top edge
    EXPECT_EQ(d[11 * 4 + 8], '#'); // straight right edge
}

TEST(RawCanvasArcs, FullCircleOfRadiusTwo) {
    Surface s(5, 5);
    // Angles count 512 to a turn. A size of 4 means radius 2 about (2, 2), so the circle spans 5
    // pixels each way.
    EXPECT_EQ(s.canvas->DrawArc(0, 0, 4, 4, 0, 512), 0);
    EXPECT_EQ(s.Drawn(), "..#..\n.#.#.\n#...#\n.#.#.\n..#..");
}

TEST(RawCanvasArcs, QuarterFromRightToBottom) {
    Surface s(5, 5);
    // Angle 0 points right and angles grow clockwise on screen, so 128 is the bottom.
    s.canvas->DrawArc(0, 0, 4, 4, 0, 128);
    EXPECT_EQ(s.Drawn(), ".....\n.....\n....#\n...#.\n..#..");
}

TEST(RawCanvasArcs, NegativeStartWrapsThroughTheTop) {
    Surface split(21, 21);
    // Adding a turn of 512 to the part from -128 to 0 gives 384 to 512, so the two calls below
    // must set the same pixels.
    split.canvas->DrawArc(0, 0, 20, 20, -128, 128);
    Surface parts(21, 21);
    parts.canvas->DrawArc(0, 0, 20, 20, 384, 512);
    parts.canvas->DrawArc(0, 0, 20, 20, 0, 128);
    EXPECT_EQ(split.Drawn(), parts.Drawn());
    // Only the right half of the circle.
    std::string d = split.Drawn();
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(d[size_t(y * 22 + x)], '.') << x << "," << y;
    EXPECT_EQ(d[size_t(10 * 22 + 20)], '#'); // (20, 10): angle 0
}

TEST(RawCanvasArcs, FullCircleIsSymmetric) {
    Surface s(31, 31);
    s.canvas->DrawArc(0, 0, 30, 30, 0, 512);
    std::string d = s.Drawn();
    auto at = [&](int x, int y) { return d[size_t(y * 32 + x)]; };
    for (int y = 0; y <= 30; ++y)
        for (int x = 0; x <= 30; ++x) {
            EXPECT_EQ(at(x, y), at(30 - x, y)) << x << "," << y;
            EXPECT_EQ(at(x, y), at(x, 30 - y)) << x << "," << y;
        }
    EXPECT_EQ(at(30, 15), '#');
    EXPECT_EQ(at(15, 0), '#');
    EXPECT_EQ(at(15, 15), '.');
}

TEST(RawCanvasArcs, RefusedArguments) {
    const struct {
        const char* name;
        int w, h, start, end;
    } cases[] = {
        {"w differs from h", 10, 8, 0, 512},   {"end beyond a turn", 10, 10, 0, 513},
        {"start after end", 10, 10, 300, 200}, {"start before -512", 10, 10, -513, 100},
        {"negative size", -4, -4, 0, 512},
    };
    for (const auto& c : cases) {
        Surface s(12, 12);
        // Refused arguments return 0 as well, so the result does not tell a caller whether
        // anything was drawn.
        EXPECT_EQ(s.canvas->DrawArc(1, 1, c.w, c.h, c.start, c.end), 0) << c.name;
        EXPECT_EQ(s.Drawn().find('#'), std::string::npos) << c.name;
    }
}

TEST(RawCanvasArcs, FillArcOutlinesTheSectorWithItsRadii) {
    // w != h: no arc, but both radii.
    Surface s(8, 6);
    // The centre is (3, 2): one radius runs w / 2 = 3 pixels to the right, the other h / 2 = 2
    // down, and the space between them stays empty.
    EXPECT_EQ(s.canvas->FillArc(0, 0, 6, 4, 0, 128), 0);
    EXPECT_EQ(s.Drawn(), "........\n........\n...####.\n...#....\n...#....\n........");
    // A quarter disc: the arc of the radius-2 test plus two radii.
    Surface q(5, 5);
    q.canvas->FillArc(0, 0, 4, 4, 0, 128);
    EXPECT_EQ(q.Drawn(), ".....\n.....\n..###\n..##.\n..#..");
}

TEST(RawCanvasLines, SlopeIsRoundedInSinglePrecision) {
    // 413 * 65536 / 519 is 52150.9 exactly but 52151 in single precision;
    // by column 306 the difference reaches the next row.
    Surface s(520, 414);
    // The row is (32768 + 306 * slope) >> 16. Slope 52151 gives 15990974, just past 244 * 65536 =
    // 15990784, while 52150 gives 15990668 and so row 243.
    s.canvas->DrawLine(0, 0, 519, 413);
    EXPECT_EQ(s.img->GetPixelValue(306, 244), 0xFFu);
    EXPECT_EQ(s.img->GetPixelValue(306, 243), 0u);
}

TEST(RawCanvasArcs, HugeCirclesDrawOnlyWhereTheyCrossTheSurface) {
    Surface around(6, 5);
    around.canvas->DrawArc(-1000000000, -1000000000, 2000000000, 2000000000, 0, 512);
    EXPECT_EQ(around.Drawn().find('#'), std::string::npos);
    // The right edge of a circle of radius 100000 centred at (-99997, 2): the
    // axis point at x = 3, and the walk one pixel in from its first step on.
    Surface edge(6, 5);
    edge.canvas->DrawArc(-199997, -99998, 200000, 200000, 0, 512);
    EXPECT_EQ(edge.Drawn(), "..#...\n..#...\n...#..\n..#...\n..#...");
}
