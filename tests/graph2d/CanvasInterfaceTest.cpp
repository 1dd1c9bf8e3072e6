/*
 * Calls the base versions of the canvas and image methods through classes that override only Free
 * and Releasei, and pins what each returns: mostly -1 or null, with 0 or a neutral value for some.
 * Real images serve as arguments to the drawing calls and for two checks on the raw image class, a
 * failed file load and its separate ConvertTo.
 */
#include "Surfaces.h"
#include "ZQXFont.h"
#include "ZQXString.h"

#include <gtest/gtest.h>

// The defaults of the image and canvas interfaces: a canvas that overrides
// nothing draws nothing and says so.

namespace {

// Overrides just the two methods below, so the other calls reach the interface's own code. The
// test keeps its object on the stack; Releasei deletes the object and must not be called on it.
class BareCanvas : public ZQXCanvas {
public:
    void Free() override {}
    void Releasei() override { delete this; }
};

class BareImage : public ZQXImage {
public:
    void Free() override {}
    void Releasei() override { delete this; }
};

} // namespace

TEST(CanvasInterface, DefaultsDrawNothing) {
    BareCanvas c;
    ZQXRect r = ZQXRect();
    r.x = 1, r.y = 2, r.width = 3, r.height = 4;
    c.SetClip(r);
    ZQXRect out = r;
    c.GetClip(out);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.height, 4); // untouched
    // 65536 is full weight in the 16.16 scale, so a canvas that stores no alpha reports itself as
    // opaque.
    EXPECT_EQ(c.GetGlobalAlpha(), 65536);
    EXPECT_EQ(c.GetDrawColor(), 0u);
    EXPECT_EQ(c.GetPenSize(), 0);
    EXPECT_EQ(c.GetFont(), nullptr);
    EXPECT_EQ(c.CreateDeviceImage(), nullptr);
    // Clear reports 0 although nothing is cleared, unlike BeginDraw and EndDraw, which report -1.
    EXPECT_EQ(c.Clear(0xFFFFFFFF, 0), 0);
    EXPECT_EQ(c.BeginDraw(), -1);
    EXPECT_EQ(c.EndDraw(), -1);

    ImagePtr img = NewImage(2, 2, ZQXImage::RGB565);
    ZQXString text("abc");
    // The braces evaluate the calls in the order written, so the index printed on a failure
    // identifies the call: 5 is DrawString.
    const int all[] = {
        c.DrawImage(img.get(), 0, 0, 0ul),
        c.DrawImage(img.get(), 0, 0, 1, 1, 0, 0, 0ul),
        c.DrawImage(img.get(), 0, 0, 1, 1, 0, 0, 1, 1, 0ul),
        c.Draw3x3Image(img.get(), 0, 0, 1, 1, r),
        c.DrawImageRot(img.get(), 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0),
        c.DrawString(0, 0, text),
        c.DrawSubstring(0, 0, text, 0, 1),
        c.DrawLine(0, 0, 1, 1),
        c.DrawRect(0, 0, 1, 1),
        c.FillRect(0, 0, 1, 1),
        c.DrawRoundRect(0, 0, 1, 1, 1),
        c.FillRoundRect(0, 0, 1, 1, 1),
        c.DrawArc(0, 0, 1, 1, 0, 512),
        c.FillArc(0, 0, 1, 1, 0, 512),
    };
    for (size_t i = 0; i < sizeof(all) / sizeof(all[0]); ++i)
        EXPECT_EQ(all[i], -1) << i;
    EXPECT_EQ(img->GetPixelValue(0, 0), 0u);
}

TEST(CanvasInterface, ImageDefaultsRefuseEverything) {
    BareImage img;
    int pitch = 3;
    EXPECT_EQ(img.LockData(0, 0, &pitch), nullptr);
    EXPECT_EQ(img.UnlockData(), 0);
    EXPECT_EQ(img.Reset(4, 4, ZQXImage::RGB565, 0), -1);
    EXPECT_EQ(img.ConvertTo(ZQXImage::RGB565, ZQXImage::FLAG_NONE), nullptr);
    EXPECT_EQ(img.CreateSubImage(0, 0, 0), nullptr);
    EXPECT_EQ(img.SetSubImage(0, nullptr), -1);
    // ExecOp and UnlockData answer 0 where most of the other operations refuse with -1.
    EXPECT_EQ(img.ExecOp(0, 0, 0), 0);
    EXPECT_EQ(img.UpdateSubImages(), -1);
    EXPECT_EQ(img.GetCanvas(), nullptr);
    EXPECT_EQ(img.LoadFmStream(nullptr, ZQXImage::PIXELFORMAT_AUTO), -1);
    EXPECT_EQ(img.SaveToStream(nullptr, ZQXImage::FILEFORMAT_NONE), -1);
    EXPECT_EQ(img.GetFileFormat(), ZQXImage::FILEFORMAT_NONE);
    EXPECT_TRUE(img.ToString() == ZQXString("Image"));
    EXPECT_EQ(img.InstanceOf(ZQXString("ZQXImage")), 1);
    EXPECT_EQ(img.InstanceOf(ZQXString("ZQXRawImage")), 0);
}

TEST(CanvasInterface, LoadFmFileReportsAMissingFile) {
    ImagePtr img(ZQXRawImage::Create());
    EXPECT_EQ(img->LoadFmFile(ZQXString("/nonexistent/picture.png")), -1);
}

TEST(CanvasInterface, RawImageConversionIsTheAppendedOperation) {
    // Through the image interface the raw image keeps the default.
    ImagePtr img = NewImage(2, 2, ZQXImage::RGB565);
    // The pointer's static type picks the function: through ZQXImage the base ConvertTo runs and
    // returns null, while img below finds the raw class's own ConvertTo and gets a new image.
    ZQXImage* base = img.get();
    EXPECT_EQ(base->ConvertTo(ZQXImage::XRGB8888, ZQXImage::FLAG_NONE), nullptr);
    ImagePtr copy(img->ConvertTo(ZQXImage::XRGB8888, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->PixelFormat(), ZQXImage::XRGB8888);
}
