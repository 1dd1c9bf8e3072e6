// The program's window on a private X server: what the engine draws for the
// window reaches the screen the right way up, frame after frame, and at the
// window's new size once it is resized. With Mesa's software renderer on a
// local server the frames go through X shared memory, which the test asks
// for. The window is made in this process, where SDL waits for its map
// without a deadline, so the server runs bare: a window manager that missed
// the map request as it started would hang the test. Under openbox the
// sample's windowed tests check the same frames, in a zqx of their own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "PlatformGL.h"
#include "PlatformWindow.h"
#include "TempDir.h"
#include "VirtualDisplay.h"
#include "XDesktop.h"

namespace {

const uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kWhite = 0xffffff;

class PlatformWindowPresent : public ::testing::Test {
protected:
    void SetUp() override {
        display.reset(new VirtualDisplay(dir / "xvfb.log", 640, 480));
        if (!display->Ready()) {
            const char* need = std::getenv("ZQX_WINDOW_TESTS");
            if (need && std::string(need) == "required") FAIL() << "no virtual X server: " << display->Why();
            GTEST_SKIP() << "no virtual X server for the windowed tests: " << display->Why();
        }
        const char* before = std::getenv("DISPLAY");
        if (before) savedDisplay = before, hadDisplay = true;
        setenv("DISPLAY", display->Name().c_str(), 1);
        desk.reset(new XDesktop(display->Name()));
        ASSERT_TRUE(desk->Connected());
        PlatformWindowConfig config;
        config.title = "ZQX present";
        config.width = 64;
        config.height = 96;
        std::string error;
        window = PlatformWindow::Create(config, &error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(fbo.Load() == 0);
    }
    void TearDown() override {
        window.reset();
        desk.reset();
        display.reset();
        if (hadDisplay) setenv("DISPLAY", savedDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
    }

    // One frame for the window: the upper half in `top`, the lower half in
    // `bottom` (GL's rows run bottom-up), then shown.
    void Show(uint32_t top, uint32_t bottom) {
        fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, window->PresentFramebuffer());
        const int w = window->DrawableWidth(), h = window->DrawableHeight();
        glViewport(0, 0, w, h);
        glEnable(GL_SCISSOR_TEST);
        for (int half = 0; half < 2; ++half) {
            const uint32_t c = half ? top : bottom;
            glScissor(0, half ? h / 2 : 0, w, half ? h - h / 2 : h / 2);
            glClearColor(float(c >> 16 & 0xff) / 255.0f, float(c >> 8 & 0xff) / 255.0f, float(c & 0xff) / 255.0f,
                         1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        window->Present();
    }

    // Shows frames until the screen has the two halves over the window's
    // whole area (a window manager may show the window after a while).
    ::testing::AssertionResult ShowsHalves(uint32_t top, uint32_t bottom) {
        XScreenShot shot;
        for (int waited = 0; waited < 20000; waited += 20) {
            Show(top, bottom);
            const std::vector<XWindowBox> found = desk->Windows("ZQX present");
            if (!found.empty()) {
                const XWindowBox& box = found.front();
                shot = desk->Grab(box);
                const int w = window->DrawableWidth(), h = window->DrawableHeight();
                if (shot.w == w && shot.h == h && shot.Unlike(0, 0, w, h / 2, top) == 0 &&
                    shot.Unlike(0, h / 2 + 1, w, h, bottom) == 0)
                    return ::testing::AssertionSuccess();
            }
            SDL_PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure()
               << "the window (" << shot.w << "x" << shot.h << ") shows "
               << (shot.w ? XScreenShot::Hex(shot.At(0, 0)) + " at its top left, " +
                                XScreenShot::Hex(shot.At(shot.w - 1, shot.h - 1)) + " at its bottom right"
                          : std::string("nothing"))
               << "; expected " << XScreenShot::Hex(top) << " over " << XScreenShot::Hex(bottom);
    }

    TempDir dir;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XDesktop> desk;
    std::unique_ptr<PlatformWindow> window;
    PlatformGLFramebufferOES fbo;
    std::string savedDisplay;
    bool hadDisplay = false;
};

TEST_F(PlatformWindowPresent, FramesReachTheScreenUprightThroughSharedMemoryAndFollowAResize) {
    EXPECT_TRUE(window->SharedMemoryPresent()) << PlatformGL::Describe();
    EXPECT_TRUE(ShowsHalves(kRed, kBlue));
    // Every frame is shown, not only the first.
    EXPECT_TRUE(ShowsHalves(kGreen, kWhite));
    SDL_SetWindowSize(window->Handle(), 120, 50);
    for (int waited = 0; waited < 20000 && window->DrawableWidth() != 120; waited += 20) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(window->DrawableWidth(), 120);
    ASSERT_EQ(window->DrawableHeight(), 50);
    EXPECT_TRUE(ShowsHalves(kBlue, kRed));
    EXPECT_TRUE(window->SharedMemoryPresent());
}

} // namespace
