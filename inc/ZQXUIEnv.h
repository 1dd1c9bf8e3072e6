#pragma once
#include <cstdint>

#include "ZQXObject.h"
#include "ZQXString.h"

struct JSContext;
class JSObject;
class ZQXCanvas;
class ZQXDownloadItem;
class ZQXStrings;
class ZQXUIItem;

// Starts downloads for pages and scripts.
class ZQXDownloadSystem {
public:
    // Makes, lists and starts a download of urls into targets; the callback
    // (a script value) is called on thisObj as it progresses.
    virtual ZQXDownloadItem* NewDownload(ZQXStrings& urls, ZQXStrings& targets, long callback,
                                         JSObject* thisObj) = 0;

protected:
    ~ZQXDownloadSystem() = default;
};

// The UI environment: pages, the item tree, their timers and input. The
// engine builds it last in InitEngine; it registers itself with the engine
// (ZQXEngine::SetUIEnv) when it is made. FreeEngine calls FreeApp and then
// deletes it.
class ZQXUIEnv {
public:
    virtual ~ZQXUIEnv() = default;

    // Frees the running application, sets its orientation, restarts the
    // script runtime (the engine's InitJSEngine) and loads the page at url.
    virtual int LoadApp(const ZQXString& url, int a, int b, int orientation) = 0;
    // Tears the running application down before the script runtime goes.
    virtual int FreeApp() = 0;
    // Per-frame UI step (timers, animations, pending switches).
    virtual int Update() = 0;
    virtual int Draw(ZQXCanvas* canvas) = 0;

    // Input in screen pixels.
    virtual int OnMouseDown(int pointer, int x, int y, int flag) = 0;
    virtual int OnMouseMove(int pointer, int x, int y, int flag) = 0;
    virtual int OnMouseUp(int pointer, int x, int y, int flag) = 0;
    virtual int OnKeyDown(int key, int flag) = 0;
    virtual int OnKeyRepeat(int key, int flag) = 0;
    virtual int OnKeyUp(int key, int flag) = 0;
    // The moment (the engine clock's milliseconds, low 32 bits) the key of
    // the OnKeyDown that follows went down, where the platform knows it: a
    // page that came after that moment hears nothing of the key.
    virtual void SetPressTime(uint32_t) {}

    virtual void SetScreenPos(const ZQXPoint& pos) = 0;
    virtual void SetScreenSize(const ZQXPoint& size) = 0;
    virtual int GetScreenWidth() = 0;
    // Non-zero mirrors the UI horizontally; 0 when made.
    virtual void SetMirror(int mirror) = 0;
    virtual int GetMirror() = 0;

    virtual void SetDownloadAni(const ZQXString& path) = 0;
    virtual JSContext* GetJSCX() = 0;
    // The UI frame number: raised by one at the start of every Update (0
    // before the first). Environments that run no frames stay at 0.
    virtual int GetFrameCount() { return 0; }
    virtual ZQXString SnapShotItem(ZQXUIItem* item) = 0;
    virtual void FadeImage(const ZQXString& url, unsigned long flags, unsigned long durationMs) = 0;
    // Bitmap fonts in slots 0 to 4, serving faces 16 to 20.
    virtual int LoadCutomFont(int slot, const ZQXString& name, int firstChar, unsigned long face,
                              unsigned long style, int size) = 0;
    virtual ZQXString* GetCutomFont(int slot) = 0;
    virtual ZQXDownloadSystem* GetDownloadSystem() = 0;
    // Whether page is the script object of the running application's root
    // page (a load there starts an application; elsewhere it joins this one).
    virtual bool IsRootPage(JSObject* page) = 0;
};
