// The screen canvas's stored state and its GL state caches.
#include "GLSurface.h"
#include "ZQXFont.h"

namespace {

// Checks what a canvas stores about size, clip, colour, pen and font, and when it skips GL calls.
// The EGLCanvasState and EGLCanvasSize tests open no surface, so the calls they make must work
// without a frame. The EGLCanvasCache tests open one and change GL state directly, behind the
// canvas, so that a skipped call can be told from a repeated one. There an EndDraw and BeginDraw
// pair starts a new frame and drops what the canvas remembered.
TEST(EGLCanvasState, StartsPortraitEmptyWithPenOneAndOpaqueAlpha) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    EXPECT_EQ(canvas->iOrientation, 1);
    EXPECT_EQ(canvas->Width(), 0);
    EXPECT_EQ(canvas->GetPenSize(), 1);
    EXPECT_EQ(canvas->GetGlobalAlpha(), 65536);
    EXPECT_EQ(canvas->GetDrawColor(), 0ul);
    EXPECT_EQ(canvas->GetFont(), nullptr);
    EXPECT_EQ(canvas->iCurMode, 0);
    EXPECT_EQ(canvas->iBoundTex, 0xFFFFFFFFu);
}

// Mode 1 keeps the device's sides, mode 2 swaps them, and mode 3 stands for an unknown mode, which
// leaves the logical size at 0 x 0.
struct SizeCase {
    int mode;
    int width, height; // logical size after Reset(320, 480)
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "mode " << c.mode;
}

class EGLCanvasSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EGLCanvasSize, ResetSizesTheLogicalSurfaceForTheOrientation) {
    const SizeCase& c = GetParam();
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    // Set before Reset, so the checks below can tell the kept origin (3, 4) from the replaced size
    // 5 x 6.
    canvas->SetClip(ZQXRect(3, 4, 5, 6));
    canvas->SetOrientationMode(c.mode);
    EXPECT_EQ(canvas->Reset(320, 480), 0);
    // The device size is stored as given; only the logical size follows the mode.
    EXPECT_EQ(canvas->iDeviceWidth, 320);
    EXPECT_EQ(canvas->iDeviceHeight, 480);
    EXPECT_EQ(canvas->Width(), c.width);
    EXPECT_EQ(canvas->Height(), c.height);
    ZQXRect clip;
    canvas->GetClip(clip);
    // The clip keeps its origin and takes the size (unless the mode is unknown).
    EXPECT_EQ(clip.x, 3);
    EXPECT_EQ(clip.y, 4);
    EXPECT_EQ(clip.width, c.mode == 3 ? 5 : c.width);
    EXPECT_EQ(clip.height, c.mode == 3 ? 6 : c.height);
}

INSTANTIATE_TEST_SUITE_P(Modes, EGLCanvasSize,
                         ::testing::Values(SizeCase{1, 320, 480}, SizeCase{2, 480, 320}, SizeCase{3, 0, 0}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) { return "Mode" + std::to_string(i.param.mode); });

// After Reset a mode change takes effect at once, worked out from the stored device size: 320 x
// 480 becomes 480 wide in mode 2 and 320 again in mode 1.
TEST(EGLCanvasState, OrientationChangesResizeAndModeZeroIsIgnored) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    canvas->Reset(320, 480);
    canvas->SetOrientationMode(2);
    EXPECT_EQ(canvas->Width(), 480);
    canvas->SetOrientationMode(0);
    EXPECT_EQ(canvas->iOrientation, 2);
    EXPECT_EQ(canvas->Width(), 480);
    canvas->SetOrientationMode(1);
    EXPECT_EQ(canvas->Width(), 320);
    EXPECT_EQ(canvas->Height(), 480);
}

TEST(EGLCanvasState, SetClipInStoresDisjointIntersectionsAsComputed) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    canvas->SetClip(ZQXRect(10, 10, 20, 20));
    // Left is max(10, 15) = 15 and right is min(30, 115) = 30, so the width is 15. Top is 10 and
    // bottom is min(30, 18) = 18, so the height is 8.
    canvas->SetClipIn(ZQXRect(15, 0, 100, 18));
    ZQXRect clip;
    canvas->GetClip(clip);
    EXPECT_EQ(Describe(clip), "(15, 10, 15, 8)");
    // Nothing overlaps here: right 30 minus left 40 gives -10, and bottom 18 minus top 30 gives
    // -12. Code that reads the clip has to expect negative sizes.
    canvas->SetClipIn(ZQXRect(40, 30, 5, 5));
    canvas->GetClip(clip);
    EXPECT_EQ(Describe(clip), "(40, 30, -10, -12)");
}

TEST(EGLCanvasState, SettersOutsideAFrameOnlyStore) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    canvas->SetDrawColor(0x80FF4000);
    canvas->SetPenSize(7);
    canvas->SetGlobalAlpha(100);
    EXPECT_EQ(canvas->GetDrawColor(), 0x80FF4000ul);
    EXPECT_EQ(canvas->GetPenSize(), 7);
    EXPECT_EQ(canvas->GetGlobalAlpha(), 100);
}

TEST(EGLCanvasState, SettingTheHeldFontAgainKeepsIt) {
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    ZQXFont* font = ZQXFont::CreateFont(0, 0, 12);
    canvas->SetFont(font);
    // One reference belongs to this test from CreateFont, the other to the canvas.
    EXPECT_EQ(font->iRefCount, 2);
    font->Release(); // the canvas holds the only reference now
    // If SetFont released the held font before checking or adding a reference, the count would
    // reach zero here and the font would be gone.
    canvas->SetFont(font);
    EXPECT_EQ(font->iRefCount, 1);
    EXPECT_EQ(canvas->GetFont(), font);
    // The canvas held the last reference, so font is not touched after this.
    canvas->SetFont(nullptr);
    EXPECT_EQ(canvas->GetFont(), nullptr);
}

TEST(EGLCanvasState, TheCanvasDropsItsFontWhenItEnds) {
    ZQXFont* font = ZQXFont::CreateFont(0, 0, 12);
    {
        // The inner scope ends the canvas before the count is read.
        Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
        canvas->SetFont(font);
    }
    EXPECT_EQ(font->iRefCount, 1);
    font->Release();
}

class EGLCanvasCache : public GLCanvasTest {
protected:
    void SetUp() override { Open(16, 16); }
};

// The mode cache skips GL calls when the mode is set already; BeginDraw
// forgets it, since others draw between frames.
TEST_F(EGLCanvasCache, SwitchModeIssuesNothingForTheCurrentMode) {
    canvas_->SwitchMode(ZQXEGLCanvas::MODE_IMAGE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // If the next SwitchMode made its GL calls, texturing would come back on; staying off shows
    // that they were skipped.
    glDisable(GL_TEXTURE_2D); // behind the canvas's back
    canvas_->SwitchMode(ZQXEGLCanvas::MODE_IMAGE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "a repeated mode made GL calls";
    canvas_->SwitchMode(9); // unknown: nothing, and the mode stays
    EXPECT_EQ(canvas_->iCurMode, ZQXEGLCanvas::MODE_IMAGE);

    canvas_->EndDraw();
    canvas_->BeginDraw();
    // -1 equals no mode, so even the mode that was set before the frame ended is issued in full
    // again.
    EXPECT_EQ(canvas_->iCurMode, -1);
    canvas_->SwitchMode(ZQXEGLCanvas::MODE_IMAGE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    canvas_->SwitchMode(ZQXEGLCanvas::MODE_FLAT);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    canvas_->SwitchMode(ZQXEGLCanvas::MODE_GLYPH);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Image mode has texturing on as well, so the blend source is checked too.
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
}

TEST_F(EGLCanvasCache, ActiveTexBindsOnlyANewName) {
    GLuint names[2];
    glGenTextures(2, names);
    canvas_->ActiveTex(names[0]);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[0]);
    // Binding the second name directly leaves the canvas's record pointing at the first, so the
    // ActiveTex call below has nothing to do.
    glBindTexture(GL_TEXTURE_2D, names[1]);
    canvas_->ActiveTex(names[0]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[1]) << "a repeated name was bound again";
    // A new frame forgets the record, and the same name is bound for real.
    canvas_->EndDraw();
    canvas_->BeginDraw();
    canvas_->ActiveTex(names[0]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[0]);
    glDeleteTextures(2, names);
}

// Each channel v goes to GL as (v << 8) | 255 in 16.16; image mode stays
// white whatever the colour.
TEST_F(EGLCanvasCache, DrawColourReachesGLOutsideImageMode) {
    canvas_->SwitchMode(ZQXEGLCanvas::MODE_FLAT);
    canvas_->SetDrawColor(0x80FF4000);
    GLfixed colour[4];
    glGetFixedv(GL_CURRENT_COLOR, colour);
    // For 0x80FF4000 red is (0xFF << 8) | 255 = 65535, green 0x40FF, blue 0x00FF and alpha 0x80FF.
    // The array is in GL's order, red first and alpha last.
    const double expect[4] = {65535, 0x40FF, 0x00FF, 0x80FF};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(colour[i], expect[i], 2) << i;
    canvas_->SwitchMode(ZQXEGLCanvas::MODE_IMAGE);
    // Black would tint a textured draw to nothing, so in image mode the current GL colour has to
    // stay at 65536.
    canvas_->SetDrawColor(0xFF000000);
    glGetFixedv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[0], 65536, 2);
    EXPECT_NEAR(colour[1], 65536, 2);
}

TEST_F(EGLCanvasCache, BeginAndEndDrawBracketTheMatrices) {
    GLint depth = 0;
    // The fixture leaves a frame open; it is ended first so that the stack depth is measured
    // outside a frame.
    canvas_->EndDraw();
    EXPECT_EQ(canvas_->iDrawing, 0);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    const GLint before = depth;
    EXPECT_EQ(canvas_->BeginDraw(), 0);
    EXPECT_EQ(canvas_->iDrawing, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // BeginDraw pushes one modelview matrix and EndDraw must pop it, or the stack would grow with
    // each frame.
    EXPECT_EQ(depth, before + 1);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    ZQXRect clip;
    canvas_->GetClip(clip);
    EXPECT_EQ(Describe(clip), "(0, 0, 16, 16)");
    EXPECT_EQ(canvas_->EndDraw(), 0);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, before);
    // Leaves a frame open again, as the test found it.
    canvas_->BeginDraw();
}

} // namespace
