#include <cmath>

#include "Dialogios.h"
#include "EAGLView.h"
#include "GameGLView.h"
#include "ZQXFont.h"
#include "ZQXFrameCost.h"
#include "PlatformGL.h"
#include "PlatformWindow.h"
#include "PlatformWindowSize.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"
#include "ZQX3DModelRead.h"
#include "ZQXJSOffThreadScript.h"
#include "ZQXPageTextRead.h"
#include "ZQXPictureDecoder.h"
#include "ZQXEGLCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shorter periods would only spin: a millisecond is the finest the frame
// timer runs at.
const double kMinPeriodMs = 1.0;

Clock::duration Period(double ms) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

} // namespace

void EAGLView::threadMain() {
    if (iSteppedClock) {
        // Whole multiples of 2^16 ms: blinking and frame animations read the
        // clock's low bits, which then start alike on every run.
        iClockStart = ZQXDate::NowTime() & ~int64_t(0xFFFF);
        iClockElapsed = 0.0;
        ZQXDate::SetFixedTime(iClockStart);
    }
    if (bFrameCost) lpFrameCost.reset(new ZQXFrameCost());
    context->MakeCurrent();
    // While a dialog keeps this thread waiting no frame is drawn: asked, the
    // last one is shown again (a window moved over the game's left its own
    // picture there).
    Dialogios::SetRepaint([this] {
        if (!bWindowSeen) return;
        lpFBO->BindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer);
        Present();
    });
    iApp.Init();
    iApp.RunZML(sEntryURL, backingWidth, backingHeight);
    {
        // A script that chose a speed while the entry page loaded keeps it:
        // there is only ever one frame timer.
        std::lock_guard<std::mutex> hold(iTimerLock);
        if (iTimerPeriodMs == 0.0) Schedule(kDefaultFrameMs);
        // A stepped clock reads one period later at the first frame however
        // long the wall clock waits: the first tick is due at once.
        if (iSteppedClock) iTimerDue = Clock::now();
    }

    for (;;) {
        std::unique_lock<std::mutex> hold(iTimerLock);
        if (!shouldKeepRunning.load() || iTimerPeriodMs == 0.0) break;
        if (iLastFrame > 0 && iFramesDrawn.load() >= iLastFrame) {
            iTimerWake.wait(hold); // until the exit
            continue;
        }
        if (iAdPaused.load()) {
            // A paused view draws nothing, so its timer would only wake the
            // thread: it sleeps until resumed or asked to quit. A due time
            // passed meanwhile draws the next frame at once and the pacing
            // starts again from there (no burst of frames to catch up).
            iTimerWake.wait(hold);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now < iTimerDue) {
            // Sleeps until the timer is due (at most one period); an exit or
            // a new timer wakes it early.
            iTimerWake.wait_until(hold, iTimerDue);
            continue;
        }
        if (iInputGate) {
            const long next = iFramesDrawn.load() + 1;
            iTimerWake.wait_for(hold, std::chrono::seconds(1),
                                [&] { return !shouldKeepRunning.load() || iInputDone >= next; });
            if (!shouldKeepRunning.load()) break;
        }
        // A late frame does not make the timer fire several times in a row.
        iTimerDue += Period(iTimerPeriodMs);
        if (iTimerDue <= now) iTimerDue = now + Period(iTimerPeriodMs);
        hold.unlock();
        // A stepped clock gives the same frames on every run: the pictures
        // being decoded, the models being read, the long pages being
        // decoded and the long scripts being compiled on their workers are
        // waited for (outside the frame and its engine thread CPU), so each
        // is answered from the frame after its file came however busy the
        // machine is.
        if (iSteppedClock)
            while (shouldKeepRunning.load() &&
                   !(ZQXPictureDecoder::Static()->WaitIdle(50) && ZQX3DModelRead::WaitIdle(50) &&
                     ZQXPageTextRead::WaitIdle(50) && ZQXJSOffThreadScript::WaitIdle(50))) {
            }
        drawView();
    }

    Invalidate();
    iQuit.store(1);
    if (lpFrameCost) lpFrameCost->Log();
    for (ZQXFont*& font : lpBoxFonts) { // before the canvas that drew with them
        if (font) font->Release();
        font = nullptr;
    }
    if (GameGLView* controller = GameGLView::GetGameViewControler()) controller->Banner().ReleaseTexture();
    iApp.Free();
    if (iSteppedClock) ZQXDate::RestoreClock();
    Dialogios::SetRepaint(nullptr);
    context->LeaveThread();
    {
        std::lock_guard<std::mutex> hold(quitconditon);
        iFinished = true;
    }
    iQuitSignal.notify_all();
    iFrameSignal.notify_all();
}

void EAGLView::drawView() {
    if (iAdPaused.load()) return;
    if (lpFrameCost) lpFrameCost->Begin();
    context->MakeCurrent();
    lpFBO->BindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer);
    glViewport(0, 0, backingWidth, backingHeight);
    StepClock();
    iApp.Update();
    iApp.OnDraw();
    DrawBanner();
    if (ZQXEGLCanvas* canvas = iApp.Canvas()) {
        DrawInputBox(canvas);
        canvas->EndDraw();
    }

    const long frame = iFramesDrawn.load() + 1;
    if (iFrameObserver) iFrameObserver(frame);

    const int mode = iApp.GetOrientationMode();
    if ((mode == 1 || mode == 2) && mode != iPresentedMode.load()) {
        iPresentedMode.store(mode);
        // The window turns with the picture; windows belong to the main thread.
        const int w = mode == 2 ? backingHeight : backingWidth;
        const int h = mode == 2 ? backingWidth : backingHeight;
        PlatformWindow* window = context;
        ZQXMainThread::Static()->Post([window, w, h] { PlatformWindowResize(*window, w, h); });
    }
    if (bWindowSeen) {
        lpFBO->BindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer);
        Present();
    } else {
        // Nobody sees the window: the frame still goes to the renderer at
        // its end, as presenting would send it.
        glFlush();
    }
    {
        std::lock_guard<std::mutex> hold(iFrameLock);
        iFramesDrawn.store(frame);
    }
    if (lpFrameCost) lpFrameCost->End(frame);
    iFrameSignal.notify_all();
    // The main thread paces itself on the count (headless loops, the end of
    // a run of n frames): woken once the frame is counted, not before.
    ZQXMainThread::Static()->Wake();
}

void EAGLView::StepClock() {
    if (!iSteppedClock) return;
    {
        std::lock_guard<std::mutex> hold(iTimerLock);
        iClockElapsed += iTimerPeriodMs;
    }
    // Rounded from the sum, so 60 frames of 16.67 ms make exactly 1000 ms.
    ZQXDate::SetFixedTime(iClockStart + std::llround(iClockElapsed));
}

void EAGLView::InputDelivered(long frame) {
    {
        std::lock_guard<std::mutex> hold(iTimerLock);
        if (frame > iInputDone) iInputDone = frame;
    }
    iTimerWake.notify_all();
}

// The root view controller's input box, over the frame, in the screen's
// orientation.
void EAGLView::DrawInputBox(ZQXEGLCanvas* canvas) {
    GameGLView* controller = GameGLView::GetGameViewControler();
    if (!controller || !controller->Picture().shown) return;
    static_assert(kBoxFontSizes == GameGLView::kBoxFontPx + 1, "a font for every size of the box");
    auto fontOf = [this](int px) -> ZQXFont* {
        if (px < 1 || px > GameGLView::kBoxFontPx) return nullptr;
        if (!lpBoxFonts[px]) lpBoxFonts[px] = ZQXFont::CreateFont(0, 0, px);
        return lpBoxFonts[px];
    };
    const ZQXPoint& screen = iApp.ScreenSize();
    controller->DrawInputBox(canvas, fontOf, iApp.GetOrientationMode() == 2 ? screen.h : screen.w);
}

// The root view controller's ad banner, over the page's frame (under the
// input box) at its placement on the screen.
void EAGLView::DrawBanner() {
    GameGLView* controller = GameGLView::GetGameViewControler();
    const bool drawn =
        controller && controller->Banner().Draw(iApp.GetOrientationMode(), backingWidth, backingHeight);
    if (drawn && !iBannerDrawn) ZQX_DPF(4, "<AdNet> banner drawn from frame %ld", iFramesDrawn.load() + 1);
    iBannerDrawn = drawn;
}

void EAGLView::setUpdateSpeed(double ms) {
    if (EAGLView* view = zqxGetEGLView()) view->_setUpdateSpeed(ms);
}

void EAGLView::_setUpdateSpeed(double ms) {
    if (iQuit.load()) return;
    if (!(ms >= kMinPeriodMs)) ms = std::isnan(ms) ? kDefaultFrameMs : kMinPeriodMs;
    {
        std::lock_guard<std::mutex> hold(iTimerLock);
        Schedule(ms);
    }
    iTimerWake.notify_all();
}

double EAGLView::FramePeriodMs() {
    std::lock_guard<std::mutex> hold(iTimerLock);
    return iTimerPeriodMs;
}

void EAGLView::Schedule(double ms) {
    iTimerPeriodMs = ms;
    iTimerDue = Clock::now() + Period(ms);
}

void EAGLView::Invalidate() {
    std::lock_guard<std::mutex> hold(iTimerLock);
    iTimerPeriodMs = 0.0;
}

void EAGLView::onExit() {
    if (!shouldKeepRunning.exchange(false)) return; // the second call does nothing
    if (iThreadStarted.load()) {
        std::unique_lock<std::mutex> hold(quitconditon);
        // Releases an engine thread that waits inside a modal dialog.
        Dialogios::onAppExit();
        { std::lock_guard<std::mutex> timer(iTimerLock); }
        iTimerWake.notify_all();
        iQuitSignal.wait(hold, [this] { return iFinished; });
    }
    lpThread.reset(); // joins
}

bool EAGLView::Finished() {
    std::lock_guard<std::mutex> hold(quitconditon);
    return iFinished;
}

long EAGLView::WaitForFrameAfter(long seen, int timeoutMs) {
    std::unique_lock<std::mutex> hold(iFrameLock);
    iFrameSignal.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                          [this, seen] { return iFramesDrawn.load() > seen; });
    return iFramesDrawn.load();
}
