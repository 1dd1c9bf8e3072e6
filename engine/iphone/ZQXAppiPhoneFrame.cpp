/*
 * Runs the app's per-frame work and turns touches, keys and finished input boxes into engine
 * events and script calls. Pen and key handlers queue events under iEngineLock, and
 * ZQXEngineiPhone::HandleOSEvent later unpacks them. Update advances the engine first, then
 * delivers iIMHook and the answer of a finished box. The mode kept by SetOrientationMode decides
 * how pen positions are packed, so touches are dropped while it is neither 1 nor 2.
 */
#include <jsapi.h>

#include "EAGLView.h"
#include "ZQXAppiPhone.h"
#include "ZQXAudioDevice.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXEngineiPhone.h"
#include "ZQXHttpHub.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXEGLCanvas.h"
#include "ZQXUIEnv.h"

namespace {

// Limits v to what 16 bits can hold: -5 gives 0 and 70000 gives 65535.
uint32_t Half(int v) {
    return static_cast<uint32_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

} // namespace

int ZQXAppiPhone::Update() {
    ZQXEngineiPhone* engine = Engine();
    if (!engine) return 0;
    engine->Update();
    iIMHook.Deliver();
    FinishAsyncBox();
    if (ZQXHttpHub* hub = engine->GetHttpHub()) {
        int busy = hub->IsBusy();
        // Compared with the last value seen, so a steady state adds nothing to the log on later
        // frames.
        if (busy != iNetworkBusy) {
            iNetworkBusy = busy;
            // No activity indicator on a desktop: the change is logged.
            ZQX_DPF(2, "network %s", busy ? "busy" : "idle");
        }
    }
    return 0;
}

void ZQXAppiPhone::OnDraw() {
    if (!lpCanvas) return;
    lpCanvas->BeginDraw();
    if (lpUIEnv) lpUIEnv->Draw(lpCanvas);
}

bool ZQXAppiPhone::PackPen(int mode, int screenH, int x, int y, uint32_t& p2) {
    // Each half is clamped: a position off the screen (a landscape touch
    // below the backing height) must not spill into the other coordinate.
    if (mode == 1) {
        p2 = Half(x) | (Half(y) << 16);
        return true;
    }
    // Mode 2 turns the touch a quarter: with screenH 480, a touch at x 100, y 80 packs 400 low and
    // 100 high, which HandleOSEvent reads as x 400, y 100.
    if (mode == 2) {
        p2 = Half(screenH - y) | (Half(x) << 16);
        return true;
    }
    return false;
}

void ZQXAppiPhone::QueuePen(uint32_t type, int x, int y) {
    // Held from the load through AddOSEvent, so code that takes the same lock cannot change the
    // engine pointer in between.
    std::lock_guard<std::mutex> hold(iEngineLock);
    ZQXEngineiPhone* engine = lpEngine.load();
    uint32_t p2 = 0;
    if (!engine || !PackPen(iLandScape.load(), iScreenSize.h, x, y, p2)) return;
    engine->AddOSEvent(type, 0, p2);
}

void ZQXAppiPhone::OnPenDown(int, int x, int y) {
    QueuePen(ZQXOSEVENT_PENDOWN, x, y);
}

void ZQXAppiPhone::OnPenMove(int, int x, int y) {
    QueuePen(ZQXOSEVENT_PENMOVE, x, y);
}

void ZQXAppiPhone::OnPenUp(int, int x, int y) {
    QueuePen(ZQXOSEVENT_PENUP, x, y);
}

void ZQXAppiPhone::OnKey(uint32_t type, int key, unsigned ageMs) {
    // The key's age is taken off the current time to get the moment it went down, cut to 32 bits.
    uint32_t wentDown = type == ZQXOSEVENT_KEYDOWN ? uint32_t(ZQXDate::NowTime() - ageMs) : 0;
    if (type == ZQXOSEVENT_KEYDOWN && wentDown == 0) wentDown = 1; // 0 stands for a moment not known
    std::lock_guard<std::mutex> hold(iEngineLock);
    if (ZQXEngineiPhone* engine = lpEngine.load())
        engine->AddOSEvent(type, static_cast<uint32_t>(key), wentDown);
}

int ZQXAppiPhone::SetOrientationMode(int mode) {
    if (mode == 0) return 0;
    iLandScape.store(mode);
    if (lpCanvas) lpCanvas->SetOrientationMode(mode);
    if (lpUIEnv) {
        if (mode == 1) lpUIEnv->SetScreenSize(ZQXPoint(iScreenSize.w, iScreenSize.h));
        // The sides are swapped to match the swapped axes in PackPen: 320 by 480 becomes 480 by
        // 320.
        if (mode == 2) lpUIEnv->SetScreenSize(ZQXPoint(iScreenSize.h, iScreenSize.w));
    }
    return 0;
}

void ZQXAppiPhone::SetUpdateSpeed(int ms) {
    ZQX_DPF(4, "frame period %d ms (0: the view's own)", ms);
    EAGLView::setUpdateSpeed(ms > 0 ? static_cast<double>(ms) : EAGLView::kDefaultFrameMs);
}

int ZQXAppiPhone::PauseAudio() {
    ZQXEngineiPhone* engine = Engine();
    if (engine && engine->GetAudioDevice()) engine->GetAudioDevice()->PauseDevice();
    return 0;
}

int ZQXAppiPhone::ResumeAudio() {
    ZQXEngineiPhone* engine = Engine();
    if (engine && engine->GetAudioDevice()) engine->GetAudioDevice()->ResumeDevice();
    return 0;
}

void ZQXAppiPhone::FinishAsyncBox() {
    if (!iAsyncBox.Done()) return;
    ZQXEngineiPhone* engine = Engine();
    JSContext* cx = engine ? engine->GetJSCX() : nullptr;
    // Cleared before the callback runs, so a box opened inside it can report its own end without
    // that being wiped here.
    iAsyncBox.iDlgBoxDone.store(0, std::memory_order_relaxed);
    if (!cx || !jvInputBoxCallback) {
        ReleaseInputCallback();
        return;
    }
    // Taken into call-long roots: the callback may open the next box, which
    // replaces the stored ones.
    JS::RootedValue callback(cx, jvInputBoxCallback->get());
    JS::RootedObject thisObj(cx, lpInputBoxCallbackObj ? lpInputBoxCallbackObj->get() : nullptr);
    // Must come before the call: the callback may store new roots in these fields, and a later
    // release would delete those instead.
    ReleaseInputCallback();
    JS::RootedValueArray<2> argv(cx);
    argv[0].setInt32(iAsyncBox.iDlgBoxDoneCode.load(std::memory_order_relaxed));
    JSString* text = zqxJSNewString(cx, iAsyncBox.sInputBoxText);
    if (!text) {
        zqxJSReportPending(cx);
        return;
    }
    argv[1].setString(text);
    // argv already holds both answers, so the shared fields are emptied before the script can open
    // another box that fills them.
    iAsyncBox.iDlgBoxDoneCode.store(0, std::memory_order_relaxed);
    iAsyncBox.sInputBoxText = ZQXString();
    // Without a stored object, the script's "this" is the global object.
    if (!thisObj) thisObj = engine->GetJSGlobalObj();
    JS::RootedValue rval(cx);
    zqxJSCall(cx, thisObj, callback, argv, &rval);
}
