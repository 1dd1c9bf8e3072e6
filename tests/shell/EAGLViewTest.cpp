#include "ShellFakes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "EAGLView.h"
#include "PlatformGL.h"
#include "PlatformImageWriter.h"
#include "PlatformWindow.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXEngineiPhone.h"
#include "ZQXMainThread.h"

namespace {

std::mutex gLogLock;
std::vector<std::string> gLines;

void Capture(void*, int, const char* text, size_t length) {
    std::lock_guard<std::mutex> hold(gLogLock);
    gLines.emplace_back(text, length);
}

bool Logged(const std::string& part) {
    std::lock_guard<std::mutex> hold(gLogLock);
    for (const std::string& line : gLines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The bundle's splash picture, w x h, opaque, each pixel's colour from paint.
bool EAGLViewWriteSplash(const TempDir& dir, int w, int h, const std::function<void(int, int, uint8_t*)>& paint) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            paint(x, y, &rgba[(size_t(y) * w + x) * 4]);
    return PlatformImageWriter::WritePng(dir / "bundle/Brevalt.png", w, h, rgba, nullptr) == 0;
}

class EAGLViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "1");
        ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
        ZQXAppiPhone::SetServiceFactory(&factory);
        ZQXDebug::SetCapture(&Capture, nullptr);
        PlatformWindowConfig config;
        config.width = 64;
        config.height = 96;
        config.headless = true;
        std::string error;
        window = PlatformWindow::Create(config, &error);
        ASSERT_NE(window, nullptr) << error;
    }
    void TearDown() override {
        ZQXMainThread::Static()->Discard();
        window.reset();
        ZQXDebug::SetCapture(nullptr, nullptr);
        ZQXAppiPhone::SetServiceFactory(nullptr);
    }
    TempDir dir;
    ShellLog log;
    ShellTestFactory factory{log};
    std::unique_ptr<PlatformWindow> window;
};

} // namespace

TEST_F(EAGLViewTest, ExitBeforeTheThreadStartedDoesNotWait) {
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(zqxGetEGLView(), view);
    view->onExit();
    view->onExit();
    EXPECT_FALSE(view->Finished());
    delete view;
    EXPECT_EQ(zqxGetEGLView(), nullptr);
    EXPECT_EQ(EAGLView::initWithWindow(nullptr, 64, 96), nullptr);
}

TEST_F(EAGLViewTest, FramesTimerTouchesPauseAndExit) {
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    view->layoutSubviews();
    view->layoutSubviews(); // a second layout starts nothing
    EXPECT_EQ(view->backingWidth, 64);
    EXPECT_EQ(view->backingHeight, 96);
    ASSERT_GE(view->WaitForFrameAfter(0, 10000), 1);
    EXPECT_NEAR(view->FramePeriodMs(), 1000.0 / 60.0, 1e-9);

    EAGLView::setUpdateSpeed(33);
    EXPECT_EQ(view->FramePeriodMs(), 33.0);
    view->zqxApp()->SetUpdateSpeed(50);
    EXPECT_EQ(view->FramePeriodMs(), 50.0);

    // Three touches in one event are numbered 0, 1, 2; positions are
    // truncated; the index is not passed on.
    view->touchesBegan({{10.9, 20.2}, {1.0, 2.0}, {3.5, 4.5}});
    view->touchesEnded({{10.9, 20.2}});
    view->touchesCancelled({{5.0, 5.0}});
    long seen = view->FramesDrawn();
    ASSERT_GT(view->WaitForFrameAfter(seen, 10000), seen);

    view->adPause();
    long paused = view->WaitForFrameAfter(view->FramesDrawn(), 200); // a frame under way may end
    EXPECT_EQ(view->WaitForFrameAfter(paused, 300), paused);
    view->adResume();
    EXPECT_GT(view->WaitForFrameAfter(paused, 10000), paused);

    view->onExit();
    EXPECT_TRUE(view->Finished());
    view->onExit();
    EAGLView::setUpdateSpeed(10); // after the engine thread ended: nothing changes
    EXPECT_EQ(view->FramePeriodMs(), 0.0);
    delete view;

    const std::vector<std::string> pens = {"down 0 10,20 1", "down 0 1,2 1", "down 0 3,4 1", "up 0 10,20 1"};
    std::vector<std::string> got;
    for (const std::string& c : log.iCalls)
        if (c.compare(0, 5, "down ") == 0 || c.compare(0, 3, "up ") == 0) got.push_back(c);
    EXPECT_EQ(got, pens);
    EXPECT_EQ(log.Count("ui.delete"), 1); // the engine thread freed the application
}

// A view given a thread started earlier runs the engine on it, after the
// thread's own prologue; a view never laid out lets such a thread end.
TEST_F(EAGLViewTest, EngineRunsOnTheThreadStartedEarly) {
    std::thread::id prologueThread, engineThread;
    bool ended = false;
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    view->SetEngineThread(std::unique_ptr<ZQXHeadStartThread>(new ZQXHeadStartThread(
        [&] { prologueThread = std::this_thread::get_id(); }, [&] { ended = true; })));
    view->SetFrameObserver([&](long frame) {
        if (frame == 1) engineThread = std::this_thread::get_id();
    });
    view->layoutSubviews();
    ASSERT_GE(view->WaitForFrameAfter(0, 10000), 1);
    view->onExit(); // joins the thread
    EXPECT_TRUE(ended);
    EXPECT_NE(prologueThread, std::thread::id());
    EXPECT_EQ(engineThread, prologueThread);
    delete view;

    bool started = false;
    ended = false;
    view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    view->SetEngineThread(std::unique_ptr<ZQXHeadStartThread>(
        new ZQXHeadStartThread([&] { started = true; }, [&] { ended = true; })));
    delete view;
    EXPECT_TRUE(started);
    EXPECT_TRUE(ended);
    EXPECT_EQ(log.Count("ui.delete"), 1); // only the first view ran the application
}

// Told its last frame, the engine thread draws no more and waits for the
// exit. The main thread, waiting for work, is woken as each frame is
// counted (a wait with nothing to wake it would last 30 s here).
TEST_F(EAGLViewTest, NoFrameAfterTheLastAndEachCountedFrameWakesTheMainThread) {
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    view->SetLastFrame(2);
    view->layoutSubviews();
    const auto start = std::chrono::steady_clock::now();
    const auto waited = [&] { return std::chrono::steady_clock::now() - start; };
    while (view->FramesDrawn() < 2 && waited() < std::chrono::seconds(20))
        ZQXMainThread::Static()->RunPending(30000);
    EXPECT_LT(waited(), std::chrono::seconds(20));
    EXPECT_EQ(view->FramesDrawn(), 2);
    EXPECT_EQ(view->WaitForFrameAfter(2, 300), 2); // 18 frame periods, no frame
    view->onExit();
    EXPECT_TRUE(view->Finished());
    delete view;
}

// The splash goes up as a texture at the picture's own size (30 x 50 here)
// and is drawn over the whole backing, top row at the top.
TEST_F(EAGLViewTest, SplashCoversTheBackingTopDown) {
    const int w = 30, h = 50;
    ASSERT_TRUE(EAGLViewWriteSplash(dir, w, h, [&](int x, int y, uint8_t* p) {
        p[0] = y < h / 2 && x < w / 2 ? 255 : 0; // top left red
        p[1] = y < h / 2 && x >= w / 2 ? 255 : 0; // top right green
        p[2] = y >= h / 2 ? 255 : 0;              // bottom blue
    }));
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->createFramebuffer());
    std::vector<uint8_t> frame(64 * 96 * 4);
    glReadPixels(0, 0, 64, 96, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    // Read-back rows run bottom-up.
    auto at = [&](int x, int y) { return &frame[(size_t(95 - y) * 64 + x) * 4]; };
    const struct {
        int x, y, r, g, b;
    } spots[] = {{16, 24, 255, 0, 0}, {48, 24, 0, 255, 0}, {16, 72, 0, 0, 255}, {48, 72, 0, 0, 255}};
    for (const auto& s : spots) {
        const uint8_t* p = at(s.x, s.y);
        EXPECT_NEAR(p[0], s.r, 2) << s.x << "," << s.y;
        EXPECT_NEAR(p[1], s.g, 2) << s.x << "," << s.y;
        EXPECT_NEAR(p[2], s.b, 2) << s.x << "," << s.y;
    }
    view->onExit();
    delete view;
}

// A splash nobody sees (a headless run writing no frames) is not drawn:
// the backing keeps no pixel of it.
TEST_F(EAGLViewTest, ASplashNobodySeesIsNotDrawn) {
    ASSERT_TRUE(EAGLViewWriteSplash(dir, 30, 50, [](int, int, uint8_t* p) { p[0] = 255, p[1] = p[2] = 0; }));
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    view->SetSplashSeen(false);
    ASSERT_TRUE(view->createFramebuffer());
    std::vector<uint8_t> frame(64 * 96 * 4);
    glReadPixels(0, 0, 64, 96, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    int red = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        red += frame[i] > 128 && frame[i + 1] < 64;
    EXPECT_EQ(red, 0);
    view->onExit();
    delete view;
}

// With a stepped clock the first frame does not wait a period of the wall
// clock after the entry page (a 10 s period here), yet the page's clock
// reads one period later; with the wall clock the first frame comes a
// period after the page.
TEST_F(EAGLViewTest, SteppedClockDrawsTheFirstFrameAtOnceOnePeriodLater) {
    for (const bool stepped : {true, false}) {
        EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
        ASSERT_NE(view, nullptr);
        view->SetSteppedClock(stepped);
        EAGLView::setUpdateSpeed(10000); // as a script would while the entry page loads
        std::atomic<int64_t> clockAtFirst{-1};
        view->SetFrameObserver([&](long frame) {
            if (frame == 1) clockAtFirst.store(ZQXDate::NowTime());
        });
        view->layoutSubviews();
        if (stepped) {
            EXPECT_GE(view->WaitForFrameAfter(0, 5000), 1);
            // The stepped clock starts on a whole multiple of 2^16 ms.
            EXPECT_EQ(clockAtFirst.load() & 0xFFFF, 10000);
        } else {
            EXPECT_EQ(view->WaitForFrameAfter(0, 500), 0);
        }
        view->onExit();
        EXPECT_TRUE(view->Finished());
        delete view;
    }
}

// A paused view's engine thread sleeps instead of waking at every period
// to skip a frame; a new speed, a resume and the exit still reach it, and
// the stepped clock moves one period a frame across the pause.
TEST_F(EAGLViewTest, APausedViewSleepsUntilResumedOrQuit) {
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    view->SetSteppedClock(true);
    std::atomic<long> engineTid{0};
    std::mutex clockLock;
    std::vector<int64_t> clock; // at each frame, from frame 1
    view->SetFrameObserver([&](long frame) {
        if (frame == 1) engineTid.store(long(syscall(SYS_gettid)));
        std::lock_guard<std::mutex> hold(clockLock);
        clock.push_back(ZQXDate::NowTime());
    });
    view->layoutSubviews();
    ASSERT_GE(view->WaitForFrameAfter(0, 10000), 1);

    view->adPause();
    const long paused = view->WaitForFrameAfter(view->FramesDrawn(), 200); // a frame under way may end
    const long before = VoluntarySwitches("/proc/self/task/" + std::to_string(engineTid.load()));
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // sixty periods of the timer
    // Once a period before; a few for what the pause itself started.
    EXPECT_LE(VoluntarySwitches("/proc/self/task/" + std::to_string(engineTid.load())) - before, 5);
    EAGLView::setUpdateSpeed(20);
    EXPECT_EQ(view->FramePeriodMs(), 20.0);
    EXPECT_EQ(view->WaitForFrameAfter(paused, 300), paused);

    view->adResume();
    ASSERT_GT(view->WaitForFrameAfter(paused + 1, 10000), paused + 1);
    {
        std::lock_guard<std::mutex> hold(clockLock);
        ASSERT_GE(clock.size(), size_t(paused + 2));
        // The first two frames after the pause: one new period each.
        EXPECT_EQ(clock[paused] - clock[paused - 1], 20);
        EXPECT_EQ(clock[paused + 1] - clock[paused], 20);
    }

    view->adPause(); // the exit still reaches a paused view
    view->onExit();
    EXPECT_TRUE(view->Finished());
    delete view;
}

// Presenting copies the backing to the window: at the backing's own size
// the window shows it pixel for pixel (the splash of smooth colours here).
TEST_F(EAGLViewTest, PresentedSplashIsTheBackingPixelForPixel) {
    ASSERT_TRUE(EAGLViewWriteSplash(dir, 30, 50, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 5), p[2] = uint8_t((x + y) * 3);
    }));
    EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(window->DrawableWidth(), 64);
    ASSERT_EQ(window->DrawableHeight(), 96);
    std::vector<uint8_t> backing(64 * 96 * 4), shown(64 * 96 * 4);
    // Frame 0, the splash, is seen on this thread right after presenting.
    view->SetFrameObserver([&](long frame) {
        if (frame != 0) return;
        PlatformGLFramebufferOES fbo;
        ASSERT_EQ(fbo.Load(), 0);
        glReadPixels(0, 0, 64, 96, GL_RGBA, GL_UNSIGNED_BYTE, backing.data());
        fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, window->PresentFramebuffer());
        glReadPixels(0, 0, 64, 96, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, view->viewFramebuffer);
    });
    view->layoutSubviews();
    int differing = 0, coloured = 0;
    for (size_t i = 0; i < backing.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            if (backing[i + c] != shown[i + c]) ++differing;
        if (backing[i] || backing[i + 1] || backing[i + 2]) ++coloured;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(coloured, 64 * 96 / 2); // the splash was there to compare
    view->onExit();
    delete view;
}

// A window nobody looks at (a headless run) is presented nothing: neither
// the splash nor a frame reaches it, while the frame observer still sees
// each picture in the view's own framebuffer. A window that is seen gets
// every frame. Frame 1 is painted green by its observer, before presenting.
TEST_F(EAGLViewTest, OnlyAWindowSomebodySeesIsPresented) {
    ASSERT_TRUE(EAGLViewWriteSplash(dir, 8, 8, [](int, int, uint8_t* p) { p[0] = 255, p[1] = p[2] = 0; }));
    // The window unseen first: the seen run leaves its frame on it.
    for (const bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "seen" : "not seen");
        // A new window's pixels are whatever its memory held before (an
        // earlier window's red splash, on a busy machine): blue marks them.
        {
            ASSERT_EQ(window->MakeCurrent(), 0);
            PlatformGLFramebufferOES fbo;
            ASSERT_EQ(fbo.Load(), 0);
            fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, window->PresentFramebuffer());
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            ASSERT_EQ(window->ReleaseCurrent(), 0);
        }
        EAGLView* view = EAGLView::initWithWindow(window.get(), 64, 96);
        ASSERT_NE(view, nullptr);
        view->SetWindowSeen(seen);
        view->SetLastFrame(2);
        std::mutex lock;
        uint8_t backingAtSplash[4] = {}, shownAtSplash[4] = {}, shownAtFrame2[4] = {};
        auto readShown = [&](uint8_t* rgba) {
            PlatformGLFramebufferOES fbo;
            ASSERT_EQ(fbo.Load(), 0);
            fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, window->PresentFramebuffer());
            glReadPixels(32, 48, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            fbo.BindFramebuffer(GL_FRAMEBUFFER_OES, view->viewFramebuffer);
        };
        view->SetFrameObserver([&](long frame) {
            std::lock_guard<std::mutex> hold(lock);
            if (frame == 0) {
                glReadPixels(32, 48, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, backingAtSplash);
                readShown(shownAtSplash);
            } else if (frame == 1) {
                glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            } else if (frame == 2) {
                readShown(shownAtFrame2);
            }
        });
        view->layoutSubviews();
        ASSERT_EQ(view->WaitForFrameAfter(1, 10000), 2);
        view->onExit();
        delete view;
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(backingAtSplash[0], 255); // the splash was drawn either way
        EXPECT_EQ(shownAtSplash[0] == 255, seen);
        EXPECT_EQ(shownAtFrame2[1] == 255 && shownAtFrame2[0] == 0, seen); // frame 1's green
    }
}

TEST_F(EAGLViewTest, IncompleteFramebufferIsLoggedAndTheThreadStillStarts) {
    // Larger than any renderbuffer the driver can make.
    EAGLView* view = EAGLView::initWithWindow(window.get(), 100000, 100000);
    ASSERT_NE(view, nullptr);
    view->layoutSubviews();
    EXPECT_TRUE(Logged("failed to make complete framebuffer object"));
    view->onExit();
    EXPECT_TRUE(view->Finished());
    delete view;
}

TEST(EAGLViewMapping, WindowPointsBackToViewPoints) {
    struct Case {
        int mode, x, y, dw, dh;
        double vx, vy;
    };
    const Case cases[] = {
        {1, 10, 20, 320, 480, 10, 20},
        {1, 10, 20, 640, 960, 5, 10}, // a window at twice the size
        {2, 10, 20, 480, 320, 20, 470},
        {2, 0, 0, 480, 320, 0, 480},
        // Windows of another shape show the picture letterboxed: the black
        // beside it keeps the touch at the picture's edge.
        {1, 170, 20, 640, 480, 10, 20},
        {1, 100, 20, 640, 480, 0, 20},
        {1, 900, 700, 640, 480, 319, 479},
        {1, 10, 180, 320, 800, 10, 20},
        {1, 200, 40, 1000, 960, 10, 20},
        {2, 10, 180, 480, 640, 20, 470},
    };
    for (const Case& c : cases) {
        UITouch t = EAGLView::MapFromWindow(c.mode, c.x, c.y, c.dw, c.dh, 320, 480);
        EXPECT_DOUBLE_EQ(t.x, c.vx) << c.mode << " " << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(t.y, c.vy) << c.mode << " " << c.x << "," << c.y;
        // And back: a view point lands where the picture shows it.
        const EAGLView::PictureBox box = EAGLView::Fit(c.mode, c.dw, c.dh, 320, 480);
        if (box.Has(c.x, c.y)) {
            const UITouch w = EAGLView::MapToWindow(c.mode, t.x, t.y, c.dw, c.dh, 320, 480);
            EXPECT_NEAR(w.x, c.x, 1e-9) << c.mode << " " << c.x << "," << c.y;
            EXPECT_NEAR(w.y, c.y, 1e-9) << c.mode << " " << c.x << "," << c.y;
        }
        // Landscape pen packing gives the UI the window's own point back.
        uint32_t p2 = 0;
        if (c.mode == 2 && c.dw == 480 && c.dh == 320 &&
            ZQXAppiPhone::PackPen(2, 480, static_cast<int>(t.x), static_cast<int>(t.y), p2)) {
            EXPECT_EQ(p2 & 0xFFFF, uint32_t(c.x));
            EXPECT_EQ(p2 >> 16, uint32_t(c.y));
        }
    }
}
