/*
 * Creates the game's view and its GL framebuffer, hands the GL context to an engine thread, and
 * converts positions between window and backing pixels. initWithWindow comes first, then
 * layoutSubviews, which builds the framebuffer and splash on the calling thread before threadMain
 * takes the context over. The destructor stops that thread before it deletes GL objects. Fit is
 * the shared geometry: Present draws into its box and the two mapping functions convert through
 * the same box, so touches match the picture shown.
 */
#include "EAGLView.h"

#include <algorithm>

#include "PlatformGL.h"
#include "PlatformWindow.h"
#include "ZQXBundleInfo.h"
#include "ZQXDebug.h"
#include "ZQXEGLCanvas.h"
#include "ZQX3DTex.h"
#include "ZQXStream.h"

namespace {

// Null until initWithWindow succeeds and again after that view is destroyed, so users must test it
// as setUpdateSpeed does. It does not own the view.
std::atomic<EAGLView*> theEGLView{nullptr};

const unsigned int kRGB565 = 0x10000202;

} // namespace

EAGLView* zqxGetEGLView() {
    return theEGLView.load();
}

EAGLView::EAGLView(PlatformWindow* window, int w, int h)
    : context(window), lpFBO(new PlatformGLFramebufferOES()), iLayerW(w), iLayerH(h),
      sEntryURL(ZQXAppiPhone::kEntryURL) {}

EAGLView* EAGLView::initWithWindow(PlatformWindow* window, int w, int h) {
    if (!window || w <= 0 || h <= 0) return nullptr;
    EAGLView* self = new EAGLView(window, w, h);
    // The order matters: the framebuffer functions are loaded only once a context is current. The
    // view is published after both succeed, so zqxGetEGLView does not return one that failed here.
    if (window->MakeCurrent() != 0 || self->lpFBO->Load() != 0) {
        ZQX_DPF(2, "no OpenGL ES 1.1 context with framebuffer objects on this thread");
        delete self;
        return nullptr;
    }
    theEGLView.store(self);
    return self;
}

EAGLView::~EAGLView() {
    // Must come first: it waits for threadMain to finish and joins it, as that thread uses lpFBO,
    // the framebuffer and the context until its end.
    onExit();
    // The engine thread has left the context: the GL objects go from here.
    if (iThreadStarted.load() == 0 || context->MakeCurrent() == 0) {
        destroyFramebuffer();
        if (iPresentTex) {
            GLuint name = iPresentTex;
            glDeleteTextures(1, &name);
        }
        context->ReleaseCurrent();
    }
    // Clears the pointer only while it still names this view, so deleting a view that failed in
    // initWithWindow leaves another published one in place. The exchange overwrites its first
    // argument on a mismatch, hence the local copy.
    EAGLView* self = this;
    theEGLView.compare_exchange_strong(self, nullptr);
    delete lpFBO;
}

void EAGLView::layoutSubviews() {
    // One layout: the engine thread starts once and owns the context after it.
    if (iThreadStarted.load()) return;
    context->MakeCurrent();
    destroyFramebuffer();
    createFramebuffer();
    // createFramebuffer leaves the depth renderbuffer bound, so the colour one is bound again
    // before presenting.
    lpFBO->BindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer);
    if (bSplashSeen && bWindowSeen) Present(); // shows the splash drawn by createFramebuffer
    // Frame 0 stands for the splash; drawView reports iFramesDrawn + 1.
    if (iSplashDrawn && iFrameObserver) iFrameObserver(0);
    // A context can be current on only one thread at a time, so it is given up before threadMain
    // asks for it.
    context->ReleaseCurrent();
    iThreadStarted.store(1);
    if (!lpThread) lpThread.reset(new ZQXHeadStartThread(nullptr, nullptr));
    lpThread->Run([this] { threadMain(); });
}

bool EAGLView::createFramebuffer() {
    GLuint fb = 0, color = 0, depth = 0;
    lpFBO->GenFramebuffers(1, &fb);
    lpFBO->GenRenderbuffers(1, &color);
    viewFramebuffer = fb;
    viewRenderbuffer = color;
    lpFBO->BindFramebuffer(GL_FRAMEBUFFER_OES, fb);
    lpFBO->BindRenderbuffer(GL_RENDERBUFFER_OES, color);
    lpFBO->RenderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, iLayerW, iLayerH);
    lpFBO->FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, color);
    // The size is read back from the colour buffer because the depth buffer must match it; the
    // viewport, splash, Present and touch mapping then use the same numbers.
    GLint w = 0, h = 0;
    lpFBO->GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    lpFBO->GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
    backingWidth = w;
    backingHeight = h;

    lpFBO->GenRenderbuffers(1, &depth);
    depthRenderbuffer = depth;
    lpFBO->BindRenderbuffer(GL_RENDERBUFFER_OES, depth);
    lpFBO->RenderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, backingWidth, backingHeight);
    lpFBO->FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);

    GLenum status = lpFBO->CheckFramebufferStatus(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        ZQX_DPF(2, "failed to make complete framebuffer object %x", static_cast<unsigned>(status));
        return false;
    }
    glViewport(0, 0, backingWidth, backingHeight);
    iSplashDrawn = bSplashSeen && DrawSplash();
    return true;
}

// Needs the context current. Each name is zeroed once deleted, so a repeated call does nothing.
void EAGLView::destroyFramebuffer() {
    if (viewFramebuffer) {
        GLuint fb = viewFramebuffer;
        lpFBO->DeleteFramebuffers(1, &fb);
        viewFramebuffer = 0;
    }
    if (viewRenderbuffer) {
        GLuint rb = viewRenderbuffer;
        lpFBO->DeleteRenderbuffers(1, &rb);
        viewRenderbuffer = 0;
    }
    if (depthRenderbuffer) {
        GLuint rb = depthRenderbuffer;
        lpFBO->DeleteRenderbuffers(1, &rb);
        depthRenderbuffer = 0;
    }
}

bool EAGLView::DrawSplash() {
    ZQXStream* stream = ZQXStream::Create(ZQXBundleInfo::BundlePath() + ZQX_T("/Brevalt.png"), 0);
    if (!stream) return false; // no splash: the first frame is only presented
    ZQX3DTex* tex = ZQX3DTex::Create();
    tex->LoadFmStream(stream, kRGB565);
    stream->Close();
    if (!tex->iTexID) {
        ZQX_DPF(2, "the splash picture cannot be read");
        tex->Release();
        return false;
    }
    tex->SetFilter(GL_LINEAR);

    // GL fixed point has 16 fraction bits: a width of 320 becomes 20971520. Sides must stay below
    // 32768 to fit.
    const GLfixed w = backingWidth << 16, h = backingHeight << 16, one = 1 << 16;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthox(0, w, h, 0, -one, one); // y grows downwards

    glColor4x(one, one, one, one);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, tex->iTexID);
    // Strip order is top-left, top-right, bottom-left, bottom-right, the same in both arrays. GL
    // keeps only the pointers, so the arrays must live until glDrawArrays.
    const GLfixed vertices[] = {0, 0, w, 0, 0, h, w, h};
    const GLfixed texCoords[] = {0, 0, one, 0, 0, one, one, one};
    glVertexPointer(2, GL_FIXED, 0, vertices);
    glTexCoordPointer(2, GL_FIXED, 0, texCoords);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    tex->Release();
    return true;
}

void EAGLView::touchesBegan(const std::vector<UITouch>& touches) {
    Touches(0, touches);
}

void EAGLView::touchesMoved(const std::vector<UITouch>& touches) {
    Touches(1, touches);
}

void EAGLView::touchesEnded(const std::vector<UITouch>& touches) {
    Touches(2, touches);
}

// The index is the touch's place in this call's list, counted from 0 each time.
void EAGLView::Touches(int kind, const std::vector<UITouch>& touches) {
    int index = 0;
    for (const UITouch& t : touches) {
        // Truncated towards zero, as points become pixels on the device.
        const int x = static_cast<int>(t.x);
        const int y = static_cast<int>(t.y);
        if (kind == 0) iApp.OnPenDown(index, x, y);
        if (kind == 1) iApp.OnPenMove(index, x, y);
        if (kind == 2) iApp.OnPenUp(index, x, y);
        ++index;
    }
}

void EAGLView::adPause() {
    // A frame already past drawView's own check still completes; the engine loop sees the flag on
    // its next pass and sleeps.
    iAdPaused.store(1);
    iApp.PauseAudio();
}

void EAGLView::adResume() {
    {
        // Under the timer's lock: the engine thread, asleep while paused,
        // cannot miss the wake between its look at the flag and its wait.
        std::lock_guard<std::mutex> hold(iTimerLock);
        iAdPaused.store(0);
    }
    iTimerWake.notify_all();
    iApp.ResumeAudio();
}

UITouch EAGLView::FromWindow(int x, int y, int drawableW, int drawableH) const {
    // Uses the mode Present draws with, so a tap is read against the picture on screen.
    return MapFromWindow(PresentedMode(), x, y, drawableW, drawableH, backingWidth, backingHeight);
}

// Largest centred box with the picture's aspect, y counted from the top. For a 320x480 backing in
// mode 2 on a 1000x700 window the picture is 480x320: 320000 <= 336000, so the width decides,
// giving 1000x667 at (0, 16).
EAGLView::PictureBox EAGLView::Fit(int mode, int drawableW, int drawableH, int bw, int bh) {
    PictureBox box;
    const int pw = mode == 2 ? bh : bw, ph = mode == 2 ? bw : bh; // the picture as shown
    if (drawableW <= 0 || drawableH <= 0 || pw <= 0 || ph <= 0) return box;
    // The narrower fit decides; the other side is rounded to whole pixels.
    if (int64_t(drawableW) * ph <= int64_t(drawableH) * pw) {
        box.w = drawableW;
        // Adding half the divisor rounds to nearest, 64 bits keep the products from overflowing,
        // and the minimum of 1 keeps the mapping from dividing by zero.
        box.h = std::max(1, int((int64_t(drawableW) * ph * 2 + pw) / (2 * pw)));
    } else {
        box.h = drawableH;
        box.w = std::max(1, int((int64_t(drawableH) * pw * 2 + ph) / (2 * ph)));
    }
    box.x = (drawableW - box.w) / 2;
    box.y = (drawableH - box.h) / 2;
    return box;
}

UITouch EAGLView::MapFromWindow(int mode, int x, int y, int drawableW, int drawableH, int bw, int bh) {
    UITouch t;
    const PictureBox box = Fit(mode, drawableW, drawableH, bw, bh);
    if (box.w <= 0 || box.h <= 0) return t;
    // A tap on the black bars counts as one on the nearest edge of the picture.
    const int px = std::max(0, std::min(x - box.x, box.w - 1));
    const int py = std::max(0, std::min(y - box.y, box.h - 1));
    if (mode == 2) {
        // The window shows the portrait backing turned: its x runs along the
        // backing's height from the bottom, its y along the width.
        const double ux = double(px) * bh / box.w;
        const double uy = double(py) * bw / box.h;
        // In Fit's example, window point (500, 349) gives px 500 and py 333, so ux is 240, uy
        // about 159.8, and the touch is (159.8, 240).
        t.x = uy;
        t.y = bh - ux;
    } else {
        t.x = double(px) * bw / box.w;
        t.y = double(py) * bh / box.h;
    }
    return t;
}

// The inverse of MapFromWindow, but without clamping: a point outside the backing lands outside
// the box. In Fit's example (160, 240) maps to (500, 349.5).
UITouch EAGLView::MapToWindow(int mode, double x, double y, int drawableW, int drawableH, int bw, int bh) {
    UITouch t;
    const PictureBox box = Fit(mode, drawableW, drawableH, bw, bh);
    if (box.w <= 0 || box.h <= 0) return t;
    if (mode == 2) {
        t.x = box.x + (bh - y) * box.w / bh;
        t.y = box.y + x * box.h / bw;
    } else {
        t.x = box.x + x * box.w / bw;
        t.y = box.y + y * box.h / bh;
    }
    return t;
}
