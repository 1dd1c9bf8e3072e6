#pragma once
#include <atomic>
#include <js/TypeDecls.h>
#include <mutex>

#include "ZQXApp.h"
#include "ZQXIMHook.h"
#include "ZQXAsyncBox.h"
#include "ZQXString.h"

class Dialogios;
class ZQXEngine;
class ZQXEngineiPhone;
class ZQXServiceFactory;
class ZQXEGLCanvas;
class ZQXUIEnv;

// The application object of this platform: it creates and owns the engine,
// fixes the folders, copies the bundle's data on a new version, sets the
// engine properties and first cookies, and loads the entry page; each frame
// it runs the engine and draws; it turns touches into pen events and hands
// dialogs to the modal dialog service and the input box to the root view
// controller.
//
// The GL view calls Init, RunZML, the frame calls and Free on the engine
// thread; the pen calls come from the main thread.
class ZQXAppiPhone : public ZQXApp {
public:
    static const char* const kEntryURL; // "dod://res/Trelk/ui_login.zml"

    // The services of the application's engine (null: the shell's own,
    // ZQXShellServiceFactory). Must outlive the engine.
    static void SetServiceFactory(ZQXServiceFactory* factory);
    static ZQXServiceFactory* ServiceFactory();

    ZQXAppiPhone();
    ~ZQXAppiPhone() override;
    ZQXAppiPhone(const ZQXAppiPhone&) = delete;
    ZQXAppiPhone& operator=(const ZQXAppiPhone&) = delete;

    // Start-up and teardown (engine thread).
    int Init();
    void RunZML(const ZQXString& url, int w, int h);
    // The engine properties every run sets after InitEngine (device, bundle
    // and engine versions, "EntryURL"); scripts read them with
    // "System.getProperty". zqx-js sets the same.
    static void SetEngineProperties(ZQXEngine* engine, const ZQXString& imei, const ZQXString& entryURL);
    int CopyCache();
    void Set1stCookies();
    void Free();

    // Frame (engine thread).
    int Update();
    void OnDraw();

    // Pen input (main thread).
    void OnPenDown(int index, int x, int y);
    void OnPenMove(int index, int x, int y);
    void OnPenUp(int index, int x, int y);
    // p2 of a pen event for a view point: x low and y high in portrait,
    // H - y low and x high in landscape, each half clamped to 0..65535.
    // False for an orientation with no packing.
    static bool PackPen(int mode, int screenH, int x, int y, uint32_t& p2);

    // A key of the keyboard (engine key code) as a key event (main thread):
    // type 4 down, 5 repeat, 6 up.
    // A key event; a press carries the moment its key went down, ageMs
    // before now.
    void OnKey(uint32_t type, int key, unsigned ageMs = 0);

    int PauseAudio();
    int ResumeAudio();

    // ZQXApp
    void* GetWindow() override { return nullptr; }
    ZQXString GetString(unsigned long id) override;
    int GetOrientationMode() override { return iLandScape.load(); }
    int SetOrientationMode(int mode) override;
    // The phone never quits its applications; here a window can close, so
    // both end the run: the shell's loop sees the request, and the engine
    // thread stops and frees the application before the process ends.
    void Exit() override { RequestExit(1); }
    void ExitAfterError() override { RequestExit(2); }
    // 0 while no exit was asked for; 1 after Exit, 2 after ExitAfterError.
    int ExitRequested() const { return iExit.load(); }
    void ShellExec(const ZQXString& url) override;
    void SetUpdateSpeed(int ms) override;
    // The input method: iIMHook keeps the open edit, which the window's
    // typing (or scripted text) changes; each answers 0.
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
    int Prompt(const ZQXString& text) override;
    int GetText(const ZQXString& prompt, int, unsigned long, ZQXString& text) override;
    int GetSelect(const ZQXString&, const ZQXStrings&, int, ZQXTCArray<int>&) override { return 0; }
    int GetPassword(const ZQXString& prompt, int, ZQXString& text) override;
    int TakePhoto(const ZQXString& path) override;
    int OpenFile(const ZQXString& title, const ZQXStrings& filters, ZQXString& path) override;
    int Progress(const ZQXString&, int) override { return 0; }
    int SendSMS(const ZQXString&, const ZQXString&) override { return 0; }
    // callback carries a script value's bits (JS::Value::asRawBits), valid
    // for the call; the box keeps it rooted while it waits.
    int Async_LineInput(const ZQXString& text, const ZQXString& button1, const ZQXString& button2,
                        long callback, JSObject* thisObj) override;
    int Async_MemoInput(const ZQXString& text, const ZQXString& button1, const ZQXString& button2,
                        long callback, JSObject* thisObj) override;
    int DismissAsyncBox() override;

    ZQXEngineiPhone* Engine() const { return lpEngine.load(); }
    ZQXEGLCanvas* Canvas() const { return lpCanvas; }
    const ZQXPoint& ScreenSize() const { return iScreenSize; }
    const ZQXString& IMEI() const { return sIMEI; }

    // The asynchronous input box's result (root view controller).
    ZQXAsyncBoxResult iAsyncBox;
    // The input method's calls and the open edit: what is typed, posted to
    // it from any thread, reaches the edit in the next Update.
    ZQXIMHook iIMHook;

private:
    void StoreInputCallback(long callback, JSObject* thisObj);
    void ReleaseInputCallback();
    void FinishAsyncBox();
    void QueuePen(uint32_t type, int x, int y);
    void RequestExit(int how);

    ZQXEGLCanvas* lpCanvas = nullptr;
    JS::PersistentRooted<JSObject*>* lpInputBoxCallbackObj = nullptr;
    JS::PersistentRooted<JS::Value>* jvInputBoxCallback = nullptr;
    std::atomic<ZQXEngineiPhone*> lpEngine{nullptr};
    std::mutex iEngineLock; // pen calls against the engine going away
    ZQXUIEnv* lpUIEnv = nullptr;
    Dialogios* lpDialog = nullptr;
    ZQXPoint iScreenSize;
    std::atomic<int> iLandScape{1};
    std::atomic<int> iExit{0};
    ZQXString sIMEI;
    ZQXString sAppPath;
    ZQXString sRootPath;
    int iNetworkBusy = 0;
};
