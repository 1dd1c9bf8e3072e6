#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ZQXAppiPhone.h"
#include "ZQXHeadStartThread.h"

class PlatformWindow;
class ZQXEGLCanvas;
class ZQXFont;
class ZQXFrameCost;
struct PlatformGLFramebufferOES;

// One touch of a touch event, in view points (origin top-left).
struct UITouch {
    double x = 0.0;
    double y = 0.0;
};

// The OpenGL ES view: owns the GL context's framebuffer (colour and 16-bit
// depth renderbuffers at the backing size), embeds the application object
// and runs the engine thread, on which the application starts, runs every
// frame and is freed. The main thread creates the view, lays it out once
// (framebuffer, splash, engine thread), forwards touches and lifecycle
// events and waits for the engine thread at exit.
class EAGLView {
public:
    static constexpr double kDefaultFrameMs = 1000.0 / 60.0;

    // The view over the window's context with a backing store of w x h
    // pixels; null when the context cannot be made current on this thread or
    // has no framebuffer objects. The context stays current here until the
    // first layout hands it to the engine thread.
    static EAGLView* initWithWindow(PlatformWindow* window, int w, int h);
    ~EAGLView(); // dealloc: onExit, then the view goes

    void layoutSubviews();
    bool createFramebuffer();
    void destroyFramebuffer();

    void threadMain();
    void drawView();
    static void setUpdateSpeed(double ms);
    void _setUpdateSpeed(double ms);
    // The frame timer's period in ms; 0 when no timer is scheduled.
    double FramePeriodMs();

    void touchesBegan(const std::vector<UITouch>& touches);
    void touchesMoved(const std::vector<UITouch>& touches);
    void touchesEnded(const std::vector<UITouch>& touches);
    void touchesCancelled(const std::vector<UITouch>&) {}

    void adPause();
    void adResume();
    bool adPaused() const { return iAdPaused.load() != 0; }
    void onExit();
    ZQXAppiPhone* zqxApp() { return &iApp; }

    // Shell hooks. The entry page (default "dod://res/Trelk/ui_login.zml");
    // a function run on the engine thread after each frame is drawn, before
    // it is presented, with the frame's number (from 1) while the view's
    // framebuffer is bound; a function run on the main thread's queue when
    // the orientation the window must show changes.
    void SetEntryURL(const ZQXString& url) { sEntryURL = url; }
    // Frame 0 is the splash, passed on the main thread at layout (only when
    // a splash was drawn).
    void SetFrameObserver(std::function<void(long)> observer) { iFrameObserver = std::move(observer); }
    // Before the first layout: whether anybody sees the splash (a window, or
    // frame files). One nobody sees is neither drawn nor presented: the
    // first frame is then the first picture the view draws.
    void SetSplashSeen(bool seen) { bSplashSeen = seen; }
    // Before the first layout: whether anybody looks at the window. A
    // window nobody sees (headless: frame files come from the view's own
    // framebuffer) is presented nothing, neither the splash nor any frame.
    void SetWindowSeen(bool seen) { bWindowSeen = seen; }
    // Before the first layout: the engine clock stands still and moves by
    // exactly one frame period at the start of every frame, so timers,
    // tweens and scripted input give the same frames on every run.
    void SetSteppedClock(bool on) { iSteppedClock = on; }
    // Before the first layout: frame n waits (up to a second) until the
    // shell has handed over the scripted events stamped for it
    // (InputDelivered, main thread), so a slow turn of the main thread never
    // moves an event to a later frame.
    void SetInputGate(bool on) { iInputGate = on; }
    // Before the first layout: the thread to run the engine on, started
    // earlier (it may have made its script context while the window was
    // made). Without one, layout starts a new thread.
    void SetEngineThread(std::unique_ptr<ZQXHeadStartThread> thread) { lpThread = std::move(thread); }
    void InputDelivered(long frame);
    // Before the first layout: the engine thread draws no frame after this
    // one (0: no limit) and waits for the exit instead, so a run that ends
    // after n frames never starts frame n + 1 while the shell stops it.
    void SetLastFrame(long frame) { iLastFrame = frame; }
    // Before the first layout: what each frame cost the engine thread is
    // measured, and the largest logged as the thread ends (ZQXFrameCost).
    void SetFrameCost(bool on) { bFrameCost = on; }
    // Frames drawn so far; waits up to timeoutMs for the count to pass seen.
    long FramesDrawn() const { return iFramesDrawn.load(); }
    long WaitForFrameAfter(long seen, int timeoutMs);
    bool Finished();
    // Which orientation the presented picture shows (1 portrait, 2 landscape).
    int PresentedMode() const { return iPresentedMode.load(); }
    // Where the picture shows in a window of any size: as large as fits
    // with its own aspect, centred, the rest black (x, y from the top left,
    // in the units of the size given).
    struct PictureBox {
        int x = 0, y = 0, w = 0, h = 0;
        bool Has(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    };
    static PictureBox Fit(int mode, int drawableW, int drawableH, int bw, int bh);
    // Maps a point of the window's drawable (pixels) back to view points;
    // a point beside the picture stays at its edge.
    UITouch FromWindow(int x, int y, int drawableW, int drawableH) const;
    // The same for a picture shown in mode (2: turned to landscape) over a
    // backing of bw x bh.
    static UITouch MapFromWindow(int mode, int x, int y, int drawableW, int drawableH, int bw, int bh);
    // The other way: a view point to the window's drawable.
    static UITouch MapToWindow(int mode, double x, double y, int drawableW, int drawableH, int bw, int bh);

    int backingWidth = 0;
    int backingHeight = 0;
    unsigned int viewRenderbuffer = 0;
    unsigned int viewFramebuffer = 0;
    unsigned int depthRenderbuffer = 0;

private:
    EAGLView(PlatformWindow* window, int w, int h);
    void Touches(int kind, const std::vector<UITouch>& touches);
    bool DrawSplash(); // false when there is no splash picture to draw
    void StepClock();
    void Present();
    void DrawInputBox(ZQXEGLCanvas* canvas);
    void DrawBanner();
    void Schedule(double ms); // replaces the frame timer (caller holds iTimerLock)
    void Invalidate();

    PlatformWindow* context;
    PlatformGLFramebufferOES* lpFBO;
    int iLayerW;
    int iLayerH;
    ZQXAppiPhone iApp;
    ZQXString sEntryURL;

    std::unique_ptr<ZQXHeadStartThread> lpThread;
    std::atomic<int> iQuit{0};
    std::atomic<int> iThreadStarted{0};
    std::atomic<int> iAdPaused{0}; // cleared under iTimerLock: the engine thread sleeps while set
    std::atomic<bool> shouldKeepRunning{true};

    // The exit handshake: the engine thread sets the finished mark and
    // broadcasts under this lock; onExit waits while the mark is not set.
    std::mutex quitconditon;
    std::condition_variable iQuitSignal;
    bool iFinished = false;

    // The frame timer of the engine thread's loop.
    std::mutex iTimerLock;
    std::condition_variable iTimerWake;
    double iTimerPeriodMs = 0.0; // 0: no timer
    std::chrono::steady_clock::time_point iTimerDue;

    std::function<void(long)> iFrameObserver;
    bool iSplashDrawn = false;
    bool bSplashSeen = true;
    bool bWindowSeen = true;
    bool iSteppedClock = false;
    bool iInputGate = false;
    long iInputDone = 0; // the last frame whose events were handed over (iTimerLock)
    long iLastFrame = 0;
    bool bFrameCost = false;
    std::unique_ptr<ZQXFrameCost> lpFrameCost; // engine thread
    int64_t iClockStart = 0;   // the stepped clock's time at start-up
    double iClockElapsed = 0.0; // frame periods added since then, in ms
    std::atomic<long> iFramesDrawn{0};
    std::mutex iFrameLock;
    std::condition_variable iFrameSignal;
    std::atomic<int> iPresentedMode{1};

    // The input box's fonts by pixel size, made when first drawn with
    // (engine thread).
    static const int kBoxFontSizes = 17; // 0 to GameGLView::kBoxFontPx
    ZQXFont* lpBoxFonts[kBoxFontSizes] = {};
    bool iBannerDrawn = false;    // the last frame showed the ad banner (engine thread)

    // Presenting copies the framebuffer into this texture and draws it on
    // the window, turned upright for landscape.
    unsigned int iPresentTex = 0;
    int iPresentTexW = 0;
    int iPresentTexH = 0;
};

// The live view, or null.
EAGLView* zqxGetEGLView();
