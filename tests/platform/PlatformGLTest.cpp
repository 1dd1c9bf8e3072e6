/*
 * Opens windows without a display, draws with OpenGL ES 1.1 and compares the pixels read back with
 * values worked out by hand. HeadlessGL gives each of its tests a fresh 64 x 48 window; ReadBack
 * fetches the picture and Near judges one pixel. DrawFixedTriangle and ExpectFixedTriangle belong
 * together: the second repeats the geometry and colours of the first, so a change to one needs the
 * same change in the other. The PlatformWindowChoice tests set environment variables for the whole
 * process to see when a headless window is chosen.
 */
#include "PlatformGL.h"
#include "HeadlessWindow.h"
#include "PlatformWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// 1.0 in 16.16 fixed point, so kOne / 2 is 32768 and stands for 0.5.
constexpr GLfixed kOne = 65536;

struct Rgba {
    int r, g, b, a;
};

// Pixels as glReadPixels gives them: row 0 is the bottom of the picture.
std::vector<uint8_t> ReadBack(int w, int h) {
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // Rows are packed without padding, which the callers' index (y * w + x) * 4 relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL keeps an error until it is asked for, so this also catches one raised by the drawing
    // before. It is an EXPECT because ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return px;
}

::testing::AssertionResult Near(const uint8_t* p, Rgba want, int x, int y) {
    // Allows a difference of 1 per channel, since GL may round either way: 0.5 * 255 is 127.5, so
    // 127 and 128 both pass for 128.
    int got[4] = {p[0], p[1], p[2], p[3]};
    int exp[4] = {want.r, want.g, want.b, want.a};
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - exp[i]) > 1)
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got[0] << ","
                                                 << got[1] << "," << got[2] << "," << got[3] << ", expected "
                                                 << exp[0] << "," << exp[1] << "," << exp[2] << "," << exp[3];
    return ::testing::AssertionSuccess();
}

// Twice the signed area of (a, b, p): which side of edge a->b p lies on.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
    // Positive when p lies to the left of a->b. For a = (0, 0), b = (4, 0) and p = (1, 2) it is 4
    // * 2 - 0 * 1 = 8; a p exactly on the line gives 0.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Draws, in 16.16 fixed point throughout, the right triangle (-0.5, -0.5),
// (0.5, -0.5), (-0.5, 0.5) moved right by 0.25 through the modelview matrix,
// in (0, 1, 0.5, 1) over a clear of (1, 0, 0, 1).
void DrawFixedTriangle() {
    glDisable(GL_DEPTH_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfixed identity[16] = {kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne};
    // GL matrices are stored by columns, so the move along x is element 12, here 16384 or 0.25.
    GLfixed moved[16] = {kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, kOne / 4, 0, 0, kOne};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixx(identity);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixx(moved);
    const GLfixed vertices[] = {-kOne / 2, -kOne / 2, kOne / 2, -kOne / 2, -kOne / 2, kOne / 2};
    glColor4x(0, kOne, kOne / 2, kOne);
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps only the pointer, so the array must live until glDrawArrays has read it.
    glVertexPointer(2, GL_FIXED, 0, vertices);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
}

// Every pixel of a w x h read-back of DrawFixedTriangle: pixel centres
// inside the triangle (in window coordinates) are green, outside red;
// centres exactly on an edge are left to GL's tie rule and skipped.
void ExpectFixedTriangle(const std::vector<uint8_t>& px, int w, int h) {
    // Maps -1..1 to 0..w in window coordinates. With w = 64 and h = 48 the corners are (24, 12),
    // (56, 12) and (24, 36).
    auto wx = [w](double ndc) { return (ndc + 1) * w / 2; };
    auto wy = [h](double ndc) { return (ndc + 1) * h / 2; };
    double ax = wx(-0.25), ay = wy(-0.5), bx = wx(0.75), by = wy(-0.5), cx = wx(-0.25), cy = wy(0.5);
    int inside = 0, failures = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double px_ = x + 0.5, py_ = y + 0.5;
            // The corners run counter-clockwise, so a point inside is to the left of all three
            // edges and every value is positive.
            double e0 = Edge(ax, ay, bx, by, px_, py_), e1 = Edge(bx, by, cx, cy, px_, py_),
                   e2 = Edge(cx, cy, ax, ay, px_, py_);
            if (e0 == 0 || e1 == 0 || e2 == 0) continue;
            bool in = e0 > 0 && e1 > 0 && e2 > 0;
            inside += in;
            Rgba want = in ? Rgba{0, 255, 128, 255} : Rgba{255, 0, 0, 255};
            auto r = Near(&px[(static_cast<size_t>(y) * w + x) * 4], want, x, y);
            // Each bad pixel is counted, but only the first five are printed, so a wholly wrong
            // picture does not flood the log.
            if (!r && ++failures <= 5) ADD_FAILURE() << r.message();
        }
    }
    EXPECT_EQ(failures, 0);
    // At 64 x 48 the triangle covers 32 * 24 / 2 = 384 pixels, above the limit of 307. Without
    // this, a triangle computed too small would let a plain red picture pass.
    EXPECT_GT(inside, w * h / 10); // the triangle really is there
}

class HeadlessGL : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = OpenHeadlessWindow(64, 48, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use window_
        // without checking it.
        ASSERT_TRUE(window_) << error;
    }
    std::unique_ptr<PlatformWindow> window_;
};

} // namespace

TEST(PlatformWindowChoice, HeadlessWhenAskedOrWithoutADisplay) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(PlatformWindow::ChooseHeadless(false));
    setenv("DISPLAY", "", 1);
    EXPECT_TRUE(PlatformWindow::ChooseHeadless(false)) << "an empty DISPLAY names no display";
    setenv("DISPLAY", ":7", 1);
    EXPECT_FALSE(PlatformWindow::ChooseHeadless(false));
    // An explicit request wins even though DISPLAY still names a display.
    EXPECT_TRUE(PlatformWindow::ChooseHeadless(true));
    unsetenv("DISPLAY");
    // DISPLAY is unset by now, so WAYLAND_DISPLAY alone must be enough for a visible window.
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_FALSE(PlatformWindow::ChooseHeadless(false));
}

TEST(PlatformWindowChoice, HeadlessIgnoresAUsersVideoDriver) {
    // Stands for a user's own setting, which would need an X server; a headless window must
    // override it.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    PlatformWindowConfig config;
    config.headless = true;
    std::string error;
    auto window = PlatformWindow::Create(config, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
}

TEST(PlatformWindowChoice, RefusesAnEmptySize) {
    PlatformWindowConfig config;
    config.headless = true;
    config.width = 0;
    std::string error;
    EXPECT_FALSE(PlatformWindow::Create(config, &error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

TEST_F(HeadlessGL, IsAnOpenGLES11ContextWithTheAskedSizeAndADepthBuffer) {
    EXPECT_NE(PlatformGL::Describe().find("OpenGL ES-CM 1.1"), std::string::npos) << PlatformGL::Describe();
    EXPECT_EQ(window_->DrawableWidth(), 64);
    EXPECT_EQ(window_->DrawableHeight(), 48);
    EXPECT_TRUE(window_->Headless());
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    // GL may give more depth bits than asked for, so only the minimum is checked.
    EXPECT_GE(depth, 16);
}

TEST_F(HeadlessGL, ClearsEveryPixelToTheClearColour) {
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> px = ReadBack(64, 48);
    int failures = 0;
    for (int i = 0; i < 64 * 48; ++i) {
        // The colours are the clear values times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives
        // 153. i % 64 is the column and i / 64 the row.
        auto r = Near(&px[static_cast<size_t>(i) * 4], {51, 102, 153, 255}, i % 64, i / 64);
        if (!r && ++failures <= 5) ADD_FAILURE() << r.message();
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(HeadlessGL, DrawsATriangleThroughTheFixedPointEntryPoints) {
    DrawFixedTriangle();
    ExpectFixedTriangle(ReadBack(64, 48), 64, 48);
}

TEST_F(HeadlessGL, ContextMovesToAnotherThreadAndDrawsThere) {
    // A context can be current on one thread at a time, so it must be released here before the
    // other thread can take it.
    ASSERT_EQ(window_->ReleaseCurrent(), 0) << window_->LastError();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);

    std::vector<uint8_t> drawnThere;
    bool noContextAtFirst = false;
    int made = -1, released = -1;
    // The thread only fills variables captured by reference. They are read after join, so no lock
    // is needed and the checks stay on the test's own thread.
    std::thread engine([&] {
        noContextAtFirst = SDL_GL_GetCurrentContext() == nullptr;
        made = window_->MakeCurrent();
        // released stays -1 on this path, and the assertion on made below reports the cause.
        if (made != 0) return;
        DrawFixedTriangle();
        drawnThere = ReadBack(64, 48);
        released = window_->ReleaseCurrent();
        window_->LeaveThread();
    });
    engine.join();
    EXPECT_TRUE(noContextAtFirst);
    ASSERT_EQ(made, 0) << window_->LastError();
    EXPECT_EQ(released, 0) << window_->LastError();
    ExpectFixedTriangle(drawnThere, 64, 48);

    // Back on this thread the picture drawn there is still in the buffer.
    ASSERT_EQ(window_->MakeCurrent(), 0) << window_->LastError();
    EXPECT_EQ(ReadBack(64, 48), drawnThere);
}

TEST_F(HeadlessGL, ExtensionNamesMatchWhole) {
    EXPECT_TRUE(PlatformGL::HasExtension("GL_OES_framebuffer_object"));
    EXPECT_FALSE(PlatformGL::HasExtension("GL_OES_framebuffer")) << "a prefix is not the name";
    EXPECT_FALSE(PlatformGL::HasExtension("framebuffer_object"));
    EXPECT_FALSE(PlatformGL::HasExtension(""));
    EXPECT_FALSE(PlatformGL::HasExtension("GL_ZQX_no_such_thing"));
}

// The engine draws into its own framebuffer object with a colour and a
// 16-bit depth renderbuffer; both must work on this GL.
TEST_F(HeadlessGL, FramebufferObjectWithColourAndDepthRenderbuffers) {
    PlatformGLFramebufferOES fbo;
    // A failed Load ends the test before any of the entry points is used.
    ASSERT_EQ(fbo.Load(), 0);
    // Differs from the 64 x 48 window, so a size taken from the window by mistake would show.
    const int w = 40, h = 30;
    GLuint frame = 0, colour = 0, depth = 0;
    fbo.GenFramebuffers(1, &frame);
    fbo.GenRenderbuffers(1, &colour);
    fbo.GenRenderbuffers(1, &depth);
    fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, frame);
    fbo.BindRenderbuffer(GL_RENDERBUFFER_OES, colour);
    fbo.RenderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, w, h);
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colour);
    GLint gotW = 0, gotH = 0;
    // The query reads the renderbuffer bound at the moment, so it has to come before depth is
    // bound.
    fbo.GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &gotW);
    fbo.GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &gotH);
    EXPECT_EQ(gotW, w);
    EXPECT_EQ(gotH, h);
    fbo.BindRenderbuffer(GL_RENDERBUFFER_OES, depth);
    fbo.RenderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, w, h);
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
    ASSERT_EQ(fbo.CheckFramebufferStatus(GL_FRAMEBUFFER_OES),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));

    // A near square over the left half drawn first, then a far square over
    // everything: with the depth test the near one stays in front.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClearDepthx(kOne);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // With identity matrices z = -0.5 becomes depth 0.25 and z = 0.5 becomes 0.75. On the left
    // 0.75 is not less than 0.25, so the far square is rejected; on the right it beats the cleared
    // 1.0.
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    // Four corners of a strip, from x = -1 to 0 over the full height, which are the columns 0 to
    // 19 of 40.
    const GLfixed nearLeft[] = {-kOne, -kOne, -kOne / 2, 0, -kOne, -kOne / 2,
                                -kOne, kOne,  -kOne / 2, 0, kOne,  -kOne / 2};
    const GLfixed farAll[] = {-kOne, -kOne, kOne / 2, kOne, -kOne, kOne / 2,
                              -kOne, kOne,  kOne / 2, kOne, kOne,  kOne / 2};
    glColor4x(0, 0, kOne, kOne);
    glVertexPointer(3, GL_FIXED, 0, nearLeft);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glColor4x(kOne, kOne, 0, kOne);
    glVertexPointer(3, GL_FIXED, 0, farAll);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);

    std::vector<uint8_t> px = ReadBack(w, h);
    int failures = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The squares meet at x = 20, between the pixel centres 19.5 and 20.5, so no pixel
            // lies on the edge and none needs skipping.
            Rgba want = x < w / 2 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255};
            auto r = Near(&px[(static_cast<size_t>(y) * w + x) * 4], want, x, y);
            if (!r && ++failures <= 5) ADD_FAILURE() << r.message();
        }
    EXPECT_EQ(failures, 0);

    // Unbinds the object before it and its renderbuffers are deleted.
    fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    fbo.DeleteRenderbuffers(1, &depth);
    fbo.DeleteRenderbuffers(1, &colour);
    fbo.DeleteFramebuffers(1, &frame);
}
