/*
 * Checks what a canvas remembers and how its fills use it. The canvas takes a counted reference on
 * its target image, sets the clip to that image's size and keeps the draw colour already converted
 * to the target's pixel format. Fills then write that stored value inside the clip without
 * blending. Drawing calls can return 0 with nothing drawn, so the tests also look at the image's
 * pixels, and they follow ownership through iRefCount.
 */
#include "Surfaces.h"
#include "ZQXFont.h"
#include "ZQXString.h"

#include <gtest/gtest.h>

// The software canvas's state: target, clip, draw colour, global alpha,
// font; and its fills.

namespace raw_canvas_state_test {

ZQXRect Rect(int x, int y, int w, int h) {
    ZQXRect r;
    r.x = x, r.y = y, r.width = w, r.height = h;
    return r;
}

void ExpectClip(ZQXCanvas* c, int x, int y, int w, int h) {
    ZQXRect r;
    c->GetClip(r);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

// Records what the canvas asks it to draw.
class RecordingFont : public ZQXFont {
public:
    int calls = 0;
    int lastX = 0, lastY = 0;
    // Starting at -1 tells a font that was not called apart from one given an empty string.
    int lastLen = -1;
    void Free() override {}
    // The font deletes itself, so it has to be created with new and not on the stack.
    void Releasei() override { delete this; }
    int DrawString(ZQXCanvas*, int x, int y, const ZQXString& text) override {
        ++calls, lastX = x, lastY = y, lastLen = text.Len();
        // A result other than 0 shows whether the canvas passes the font's answer on or replaces
        // it.
        return 7;
    }
};

TEST(RawCanvas, CreateHoldsTheTargetAndClipsToIt) {
    ImagePtr img = NewImage(100, 50, ZQXImage::RGB565, 0x20);
    {
        // The inner scope destroys the canvas before the final count, which must show its
        // reference given back.
        CanvasPtr c = NewCanvas(img.get());
        EXPECT_EQ(img->iRefCount, 2);
        EXPECT_EQ(c->Width(), 100);
        EXPECT_EQ(c->Height(), 50);
        EXPECT_EQ(c->BPP(), 16);
        EXPECT_EQ(c->PixelFormat(), ZQXImage::RGB565);
        EXPECT_EQ(c->Flag(), 0x23u);
        int pitch = 0;
        EXPECT_EQ(c->LockData(0, 0, &pitch), img->LockData(0, 0, nullptr));
        // A row is 100 pixels of 2 bytes; flag 0x20 stores the rows bottom up, so the step to the
        // next row is negative.
        EXPECT_EQ(pitch, -200);
        EXPECT_EQ(c->UnlockData(), 0);
        ExpectClip(c.get(), 0, 0, 100, 50);
        EXPECT_EQ(c->GetPenSize(), 1);
        EXPECT_EQ(c->GetGlobalAlpha(), 65536);
        // These operations report an error, unlike FillRoundRect, which draws nothing on this
        // canvas and still returns 0.
        EXPECT_EQ(c->BeginDraw(), -1);
        EXPECT_EQ(c->Draw3x3Image(img.get(), 0, 0, 1, 1, Rect(0, 0, 0, 0)), -1);
        EXPECT_EQ(c->CreateDeviceImage(), nullptr);
    }
    EXPECT_EQ(img->iRefCount, 1);
}

TEST(RawCanvas, WithoutATargetForwardsNothing) {
    CanvasPtr c = NewCanvas(nullptr);
    EXPECT_EQ(c->Width(), 0);
    EXPECT_EQ(c->PixelFormat(), 0u);
    int pitch = 9;
    EXPECT_EQ(c->LockData(0, 0, &pitch), nullptr);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(c->UnlockData(), -1);
    EXPECT_EQ(c->Clear(0, 0), -1);
    // Drawing without a target counts as success, while Clear and UnlockData report -1.
    EXPECT_EQ(c->FillRect(0, 0, 5, 5), 0);
    EXPECT_EQ(c->DrawLine(0, 0, 5, 5), 0);
}

TEST(RawCanvas, SetImageSwapsTheReference) {
    ImagePtr a = NewImage(4, 4, ZQXImage::GRAY256);
    ImagePtr b = NewImage(8, 2, ZQXImage::GRAY256);
    CanvasPtr c = NewCanvas(a.get());
    c->SetImage(b.get());
    EXPECT_EQ(a->iRefCount, 1);
    EXPECT_EQ(b->iRefCount, 2);
    ExpectClip(c.get(), 0, 0, 8, 2);
    c->SetImage(b.get());
    EXPECT_EQ(b->iRefCount, 2);
}

TEST(RawCanvas, SetClipKeepsTheClipInsideTheTarget) {
    ImagePtr img = NewImage(100, 50, ZQXImage::GRAY256);
    CanvasPtr c = NewCanvas(img.get());
    // The origin is clamped first and the size is then cut to what is left from there: (150, 60)
    // moves to the last pixel (99, 49), which leaves 1 x 1, and at y = 5 a height of 80 shrinks to
    // 45. A negative size becomes 0.
    const struct {
        ZQXRect in;
        int x, y, w, h;
    } cases[] = {
        {Rect(-10, 5, 30, 80), 0, 5, 30, 45}, // negative origin moves, extent kept
        {Rect(0, 0, 100, 50), 0, 0, 100, 50}, {Rect(150, 60, 10, 10), 99, 49, 1, 1},
        {Rect(10, 10, 0, -3), 10, 10, 0, 0},  {Rect(1, 1, 1000, 1000), 1, 1, 99, 49},
    };
    for (const auto& k : cases) {
        c->SetClip(k.in);
        ExpectClip(c.get(), k.x, k.y, k.w, k.h);
    }
    ZQXRect r = Rect(2, 3, 4, 5);
    c->SetClip(&r);
    ExpectClip(c.get(), 2, 3, 4, 5);
    // The cast picks the pointer overload; a null rectangle leaves the clip as it was.
    c->SetClip(static_cast<const ZQXRect*>(nullptr));
    ExpectClip(c.get(), 2, 3, 4, 5);
}

TEST(RawCanvas, SetClipInIntersectsWithoutClamping) {
    ImagePtr img = NewImage(100, 50, ZQXImage::GRAY256);
    CanvasPtr c = NewCanvas(img.get());
    c->SetClip(Rect(10, 10, 20, 20));
    c->SetClipIn(Rect(15, 0, 100, 12));
    ExpectClip(c.get(), 15, 10, 15, 2);
    c->SetClipIn(Rect(40, 40, 5, 5));
    // The left edge is max(15, 40) = 40 and the right edge min(30, 45) = 30, so the width is -10;
    // likewise the height is 12 - 40 = -28. Drawing code has to treat such a clip as empty, as the
    // fill below checks.
    ExpectClip(c.get(), 40, 40, -10, -28);
    c->FillRect(0, 0, 100, 50);
    EXPECT_EQ(Drawn(img.get()).find('#'), std::string::npos);
}

TEST(RawCanvas, DrawColourIsStoredAsAPixelValue) {
    const struct {
        const char* name;
        ZQXImage::PIXELFORMAT fmt;
        uint32_t set;
        uint32_t stored;
        uint32_t got;
    } cases[] = {
        {"RGB565", ZQXImage::RGB565, 0xFF00FF00, 0x07E0, 0xFF00FC00},
        // 4-4-4-4 reads its alpha as (nibble << 4) + 15, even nibble 0.
        {"ARGB4444 clear", ZQXImage::ARGB4444, 0x00FFFFFF, 0x0FFF, 0x0FF0F0F0},
        {"ARGB4444 opaque", ZQXImage::ARGB4444, 0xFF102030, 0xF123, 0xFF102030},
        {"GRAY256", ZQXImage::GRAY256, 0xFF408040, 0x60, 0xFF606060},
        {"XRGB8888", ZQXImage::XRGB8888, 0x00123456, 0xFF123456, 0xFF123456},
        // No write rule: the stored value stays; no read rule: read as is.
        {"RGBA8888", ZQXImage::RGBA8888, 0x12345678, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& k : cases) {
        ImagePtr img = NewImage(2, 2, k.fmt);
        CanvasPtr c = NewCanvas(img.get());
        c->SetDrawColor(k.set);
        EXPECT_EQ(c->iDrawColor, k.stored) << k.name;
        // The canvas reads colours by its own rule: for a stored 0x0FFF in ARGB4444 it gives alpha
        // 0x0F, where the image's GetPixelColor gives alpha 0.
        EXPECT_EQ(c->GetDrawColor(), k.got) << k.name;
    }
}

TEST(RawCanvas, GlobalAlphaIsClamped) {
    ImagePtr img = NewImage(2, 2, ZQXImage::RGB565);
    CanvasPtr c = NewCanvas(img.get());
    c->SetGlobalAlpha(70000);
    EXPECT_EQ(c->GetGlobalAlpha(), 65536);
    c->SetGlobalAlpha(-5);
    EXPECT_EQ(c->GetGlobalAlpha(), 0);
    c->SetGlobalAlpha(1234);
    EXPECT_EQ(c->GetGlobalAlpha(), 1234);
}

TEST(RawCanvas, TextGoesThroughTheFont) {
    ImagePtr img = NewImage(2, 2, ZQXImage::RGB565);
    CanvasPtr c = NewCanvas(img.get());
    ZQXString text("hello");
    EXPECT_EQ(c->DrawString(1, 2, text), 0); // no font: nothing, success
    EXPECT_EQ(c->DrawSubstring(1, 2, text, 1, 2), 0);

    auto* font = new RecordingFont();
    c->SetFont(font);
    EXPECT_EQ(font->iRefCount, 2);
    EXPECT_EQ(c->GetFont(), font);
    // DrawString drops the font's 7 and returns 0, while DrawSubstring below hands the 7 on.
    EXPECT_EQ(c->DrawString(3, 4, text), 0);
    EXPECT_EQ(font->lastX, 3);
    EXPECT_EQ(font->lastLen, 5);
    EXPECT_EQ(c->DrawSubstring(5, 6, text, 1, 3), 7); // the font's result
    EXPECT_EQ(font->lastLen, 3);
    EXPECT_EQ(font->calls, 2);
    c->SetFont(nullptr);
    EXPECT_EQ(font->iRefCount, 1);
    // Gives up the reference the test has held since new; the font must not be touched after this.
    font->Release();
}

TEST(RawCanvas, FillRectWritesTheStoredValueForEachFillableFormat) {
    const struct {
        ZQXImage::PIXELFORMAT fmt;
        uint32_t colour;
        uint32_t value;
    } cases[] = {
        {ZQXImage::GRAY256, 0xFFFFFFFF, 0xFF},        {ZQXImage::RGB565, 0xFFFF0000, 0xF800},
        {ZQXImage::ARGB1555, 0xFF0000FF, 0x801F},     {ZQXImage::ARGB4444, 0x80FF0000, 0x8F00},
        {ZQXImage::XRGB8888, 0x00102030, 0xFF102030}, {ZQXImage::ARGB8888, 0x80102030, 0x80102030},
    };
    for (const auto& k : cases) {
        ImagePtr img = NewImage(5, 4, k.fmt);
        CanvasPtr c = NewCanvas(img.get());
        // The colour is converted here, once, and the fill copies the result: 0xFF0000FF in
        // ARGB1555 is the alpha bit 0x8000 plus blue 0x1F, so 0x801F.
        c->SetDrawColor(k.colour);
        c->SetGlobalAlpha(100); // fills ignore it
        EXPECT_EQ(c->FillRect(1, 1, 3, 2), 0);
        EXPECT_EQ(Drawn(img.get()), ".....\n.###.\n.###.\n.....") << std::hex << k.fmt;
        EXPECT_EQ(img->GetPixelValue(2, 2), k.value) << std::hex << k.fmt;
    }
}

// Fills of whole surfaces (rows without gaps, filled as one run) and of
// inner rectangles, odd and even widths around the vector width: exactly
// their own pixels change.
TEST(RawCanvas, FillsOfEveryWidthCoverExactlyTheirPixels) {
    for (ZQXImage::PIXELFORMAT fmt : {ZQXImage::RGB565, ZQXImage::XRGB8888})
        for (int w = 1; w <= 41; w += 4)
            for (bool whole : {true, false}) {
                ImagePtr img = NewImage(w + 2, 5, fmt);
                CanvasPtr c = NewCanvas(img.get());
                c->SetDrawColor(0xFFFF0000);
                const uint32_t value = uint32_t(c->iDrawColor);
                // The image is two pixels wider than w, so an inner fill of w by 3 from (1, 1) has
                // a one-pixel border all round where an overrun would show.
                const int x0 = whole ? 0 : 1, y0 = whole ? 0 : 1, fw = whole ? w + 2 : w, fh = whole ? 5 : 3;
                c->FillRect(x0, y0, fw, fh);
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < w + 2; ++x) {
                        const bool in = x >= x0 && x < x0 + fw && y >= y0 && y < y0 + fh;
                        ASSERT_EQ(uint32_t(img->GetPixelValue(x, y)), in ? value : 0u)
                            << std::hex << fmt << std::dec << " w " << w << " at " << x << "," << y;
                    }
            }
}

TEST(RawCanvas, FillRectIsTrimmedToTheClip) {
    ImagePtr img = NewImage(6, 4, ZQXImage::GRAY256);
    CanvasPtr c = NewCanvas(img.get());
    c->SetDrawColor(0xFFFFFFFF);
    c->SetClip(Rect(1, 1, 4, 2));
    c->FillRect(-100, -100, 1000, 1000);
    EXPECT_EQ(Drawn(img.get()), "......\n.####.\n.####.\n......");
    // Clearing to zero wipes the whole image but keeps the clip at columns 1..4 and rows 1..2,
    // which the next fills must miss.
    c->Clear(0, 0);
    c->FillRect(5, 0, 3, 3); // starts right of the clip
    c->FillRect(0, 0, 1, 1); // ends at the clip's left edge
    c->FillRect(2, 2, 0, 5);
    EXPECT_EQ(Drawn(img.get()), "......\n......\n......\n......");
}

TEST(RawCanvas, FormatsWithoutAFillRuleAreLeftAlone) {
    for (ZQXImage::PIXELFORMAT fmt : {ZQXImage::RGBA4444, ZQXImage::RGB555, ZQXImage::PARGB8888}) {
        ImagePtr img = NewImage(3, 3, fmt);
        CanvasPtr c = NewCanvas(img.get());
        c->SetDrawColor(0xFFFFFFFF);
        // RGB555 takes colours written through the image, yet the canvas has no fill for it, and
        // the 0 returned does not reveal that.
        EXPECT_EQ(c->FillRect(0, 0, 3, 3), 0);
        EXPECT_EQ(c->Clear(0xFFFFFFFF, 0), 0);
        EXPECT_EQ(Drawn(img.get()), "...\n...\n...") << std::hex << fmt;
    }
}

TEST(RawCanvas, ClearToZeroIgnoresTheClipAndHandlesBottomUpRows) {
    ImagePtr img = NewImage(5, 3, ZQXImage::RGB565, 0x20);
    FillValue(img.get(), 0xFFFF);
    CanvasPtr c = NewCanvas(img.get());
    c->SetClip(Rect(1, 1, 1, 1));
    // Rows take 12 bytes and row 0 sits at offset 24 of the 36-byte buffer, so clearing 36 bytes
    // forward from row 0 would run past the end. The clear has to start at the lowest address,
    // where the last row lies.
    EXPECT_EQ(c->Clear(0, 0), 0);
    EXPECT_EQ(Drawn(img.get()), ".....\n.....\n.....");
}

TEST(RawCanvas, ClearWithAColourFillsTheClipAndKeepsTheDrawColour) {
    ImagePtr img = NewImage(12, 12, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(img.get());
    c->SetDrawColor(0xFF00FF00);
    c->SetClip(Rect(0, 0, 10, 10));
    // Opaque black is not zero, so this clear stays inside the clip, unlike Clear(0, 0): pixel (9,
    // 9) changes and (10, 9) does not.
    EXPECT_EQ(c->Clear(0xFF000000, 0), 0);
    EXPECT_EQ(img->GetPixelValue(9, 9), 0xFF000000u);
    EXPECT_EQ(img->GetPixelValue(10, 9), 0u);
    EXPECT_EQ(c->GetDrawColor(), 0xFF00FF00u);
    // A nonzero second argument is refused with -2.
    EXPECT_EQ(c->Clear(0, 1), -2);
}

TEST(RawCanvas, ShapesTheCanvasDoesNotDrawSucceedEmpty) {
    ImagePtr img = NewImage(6, 6, ZQXImage::GRAY256);
    CanvasPtr c = NewCanvas(img.get());
    c->SetDrawColor(0xFFFFFFFF);
    EXPECT_EQ(c->FillRoundRect(0, 0, 5, 5, 2), 0);
    EXPECT_EQ(Drawn(img.get()).find('#'), std::string::npos);
}

TEST(RawCanvas, FreeResetsTheStateAndDropsTheTarget) {
    ImagePtr img = NewImage(4, 4, ZQXImage::GRAY256);
    CanvasPtr c = NewCanvas(img.get());
    c->SetPenSize(5);
    c->SetGlobalAlpha(10);
    // Pen size and global alpha return to their defaults, but the draw colour becomes 0 and the
    // clip empty, so the canvas needs a target and a colour again before it can draw.
    c->Free();
    EXPECT_EQ(img->iRefCount, 1);
    EXPECT_EQ(c->GetPenSize(), 1);
    EXPECT_EQ(c->GetGlobalAlpha(), 65536);
    EXPECT_EQ(c->iDrawColor, 0u);
    ExpectClip(c.get(), 0, 0, 0, 0);
}

TEST(RawCanvas, ImageCanvasesAreNewEachTime) {
    ImagePtr img = NewImage(4, 4, ZQXImage::GRAY256);
    ZQXCanvas* a = img->GetCanvas();
    ZQXCanvas* b = img->GetCanvas();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->iRefCount, 1);
    // One reference is the test's own and each canvas holds another, so both canvases must go back
    // through FreeCanvas before the count returns to 1.
    EXPECT_EQ(img->iRefCount, 3);
    img->FreeCanvas(a);
    img->FreeCanvas(b);
    EXPECT_EQ(img->iRefCount, 1);
}

} // namespace raw_canvas_state_test
