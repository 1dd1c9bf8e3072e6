#pragma once
#include "ZQXApp.h"
#include "ZQXIMHook.h"
#include "ZQXGenEngine.h"

// The application object of a run without a screen (the zqx-js runner,
// tests): no window, no dialogs (each answers as if cancelled), no input
// method. Opening a URL only logs it; the update speed and an exit request
// are recorded for the caller to read.
class ZQXHeadlessApp : public ZQXApp {
public:
    int iUpdateSpeed = 16; // milliseconds per frame
    int iExitRequested = 0;
    // The input method's calls and the open edit; whoever drives the frames
    // delivers posted texts with iIMHook.Deliver().
    ZQXIMHook iIMHook;

    void* GetWindow() override { return nullptr; }
    ZQXString GetString(unsigned long) override { return ZQXString(); }
    int GetOrientationMode() override { return iOrientation; }
    int SetOrientationMode(int mode) override;
    void Exit() override { iExitRequested = 1; }
    void ShellExec(const ZQXString& url) override;
    void SetUpdateSpeed(int ms) override { iUpdateSpeed = ms; }

    // No platform input method: the calls answer -1; iIMHook remembers them.
    int StartIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, const ZQXString& text,
                int rows, unsigned long a, unsigned long b) override {
        return iIMHook.StartIM(observer, pos, size, text, rows, a, b);
    }
    int StopIM(ZQXIMObserver* observer) override { return iIMHook.StopIM(observer); }
    int SetTextIM(ZQXIMObserver* observer, const ZQXString& text) override {
        return iIMHook.SetTextIM(observer, text);
    }
    int SetPosSizeIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, int rows) override {
        return iIMHook.SetPosSizeIM(observer, pos, size, rows);
    }
    int CaretIM(ZQXIMObserver* observer) override { return iIMHook.Caret(observer); }
    bool CaretShownIM(ZQXIMObserver*) override { return iIMHook.CaretShown(); }

    void Alert(const ZQXString& text) override;
    int Prompt(const ZQXString&) override { return 0; }
    int GetText(const ZQXString&, int, unsigned long, ZQXString&) override { return -1; }
    int GetSelect(const ZQXString&, const ZQXStrings&, int, ZQXTCArray<int>&) override { return -1; }
    int GetPassword(const ZQXString&, int, ZQXString&) override { return -1; }
    int TakePhoto(const ZQXString&) override { return -1; }
    int OpenFile(const ZQXString&, const ZQXStrings&, ZQXString&) override { return -1; }
    int Progress(const ZQXString&, int) override { return 0; }
    int SendSMS(const ZQXString&, const ZQXString&) override { return -1; }
    int Async_LineInput(const ZQXString&, const ZQXString&, const ZQXString&, long, JSObject*) override {
        return -1;
    }
    int Async_MemoInput(const ZQXString&, const ZQXString&, const ZQXString&, long, JSObject*) override {
        return -1;
    }
    int DismissAsyncBox() override { return 0; }

private:
    int iOrientation = 1;
};

// An engine over a headless application object, with the script host.
class ZQXHeadlessEngine : public ZQXGenEngine {
public:
    explicit ZQXHeadlessEngine(ZQXServiceFactory* factory, ZQXHeadlessApp* app)
        : ZQXGenEngine(factory), lpApp(app) {}
    ZQXApp* GetApp() override { return lpApp; }

private:
    ZQXHeadlessApp* lpApp;
};
