#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <jsapi.h>

#include "ZQXAppContext.h"
#include "ZQXArrays.h"
#include "ZQXClickItems.h"
#include "ZQXDownloadItem.h"
#include "ZQXEvHandlers.h"
#include "ZQXJSTimeouts.h"
#include "ZQXNesting.h"
#include "ZQXString.h"
#include "ZQXUIEnv.h"
#include "ZQXUIItem.h"
#include "ZQXVector.h"

class ZQXEngine;
class ZQXFont;
class ZQXImage;
class ZQXRawImage;
class ZQXResStub;
class ZQXUIDiv;
class ZQXUIPage;
class ZQXUIAni;
class ZQXUI3DHook;
class ZQX3DEnv;

// One timed effect on a picture of the resource library.
struct ZQXFadeImageItem {
    enum : unsigned long { FADE_ALPHA = 1, FADE_SHRINK = 2, FADE_GROW = 4 };
    ZQXImage* lpImage = nullptr;   // one reference; shared with the library
    ZQXRawImage* lpCopy = nullptr; // one reference; the picture as it was, for scaling
    // Texture pictures only: the faded frame, built in memory from lpCopy
    // each update and uploaded into the picture's textures.
    ZQXRawImage* lpFrame = nullptr;
    unsigned long dwFlags = 0;
    unsigned long dwDuration = 0; // milliseconds; 0: no end
    int64_t iStartTime = 0;
    int32_t iAlpha = 255;

    // Takes picture (adding a reference) with its effect; a scaling effect
    // keeps a 32-bit copy of a memory picture to draw from. A texture
    // picture is read back into the copy whatever the effect.
    void Set(ZQXImage* picture, unsigned long flags, unsigned long durationMs);
    // Drops the pictures.
    void Clear();
};

// The animated download mark: square frames side by side in one picture.
struct ZQXSimpleAni {
    ZQXImage* lpImage = nullptr; // one reference
    int32_t iFrameSize = 0;      // the picture's height
    int32_t iFrameNum = 0;       // width / height; 0 when nothing loaded

    int LoadFmFile(const ZQXString& path);
    void Clear();
};

// The UI environment of one engine: the running application's root page and
// history, the draw list, click items and focus, timers, fonts, fade
// effects and the download mark. Engine thread only.
class ZQXGenUIEnv : public ZQXUIEnv {
public:
    static constexpr int kFontSlots = 72;
    static constexpr int kCustomFonts = 5;
    // A flow layout that keeps changing its owner's size stops after this
    // many sweeps (logged).
    static constexpr int kMaxLayoutSweeps = 32;
    // Layouts nested deeper than this (fills and fathers re-laid out by
    // their children, round and round) are refused (logged).
    static constexpr int kMaxLayoutNesting = 256;
    // A y-sorted item with more children than this sorts them by a stable
    // n log n sort (ties keep their list order) rather than by its exchange
    // or shell sort, whose steps can grow with the square of the count.
    static constexpr size_t kMostPlainSort = 1024;
    // Style chains ("css" naming further styles) stop at this depth (logged).
    static constexpr int kMaxStyleDepth = 16;
    // Item trees hold at most this many items from the root down (the root
    // and ZQXNesting's levels below it): deeper items are not built or
    // attached (logged), so page data cannot exhaust the stack of the
    // recursive tree walks.
    static constexpr int kMaxItemDepth = ZQXNesting::kMostLevels + 1;

    ZQXClickItems iClickItems;
    // Raised wherever an item's draw index may grow, so a bound on the draw
    // indices of some items (the handler lists') knows when to look again.
    uint64_t iQDStamp = 0;
    ZQXUIItem* lpHoldItem = nullptr;   // one reference
    ZQXEngine* lpEngine;
    ZQXUIPage* lpRootPage = nullptr;   // one reference
    ZQXUIPage* lpTopPage = nullptr;    // one reference
    ZQXUIDiv* lpKeyBlockDiv = nullptr; // one reference
    ZQXUIItem* lpFocusItem = nullptr;  // no reference
    int32_t iTreeLocked = 0;
    ZQXString sPendingURL;
    int32_t iPendingArg = 0;
    int32_t iPendingOrientation = 0;
    // The script call that asked for the pending application and for the
    // running one ("switchApp in res://a.zml line 4"; empty for the entry
    // page), for the line of a page that fails to load.
    std::string sPendingAsker;
    std::string sAppAsker;
    ZQXStrings iHistory; // oldest first
    ZQXPoint iScreenPos;
    ZQXPoint iScreenSize;
    ZQXJSTimeouts iTimeouts;
    ZQXQDList iQDList;
    int32_t iQDDirty = 0;
    ZQXTArray<ZQXUIItem*> iReleaseItems; // one reference each
    ZQXTArray<ZQXUIPage*> iLoadingPages; // pages whose load goes on over frames, one reference each
    ZQXSimpleAni iDownloadAni;
    ZQXTCArray<ZQXFadeImageItem> iFadeImages;
    std::unique_ptr<ZQXAppContext> lpOwnSettings; // an engine without applications' contexts
    int32_t iFrameCount = 0;
    ZQXFont* lpFonts[kFontSlots] = {};
    // 1 while Draw walks the list: rebuilds wait until the walk is over.
    int32_t iDrawing = 0;
    int32_t iLayoutDepth = 0; // Layout calls in progress
    ZQXEvHandlers iEvHandlers;         // "key", "mouse", "joystick"
    ZQXUIItem* lpPressItem = nullptr;  // no reference; set while the finger is inside the press area
    int32_t iPressX = 0;
    int32_t iPressY = 0;
    ZQXGenDownloadSystem iDownloads;
    ZQXUIAni* lpAni = nullptr; // owned: tweens and collision participants
    ZQXUI3DHook* lp3DHook = nullptr; // not owned; null: no 3D items
    ZQX3DEnv* lp3DEnv = nullptr;     // owned through the hook; made on first use

    explicit ZQXGenUIEnv(ZQXEngine* engine);
    ~ZQXGenUIEnv() override;
    ZQXGenUIEnv(const ZQXGenUIEnv&) = delete;
    ZQXGenUIEnv& operator=(const ZQXGenUIEnv&) = delete;
    // The environment of the engine that runs cx, and its animations; null
    // when there is none.
    static ZQXGenUIEnv* Of(JSContext* cx);
    static ZQXUIAni* AniOf(JSContext* cx);

    // ---- The engine's interface ----
    // Frees the running application, starts a fresh script runtime with the
    // UI classes and globals, and records url in the history.
    int LoadApp(const ZQXString& url, int loadArg1, int loadArg2, int orientation) override;
    void ForgetPublicLogIn();
    int FreeApp() override;
    // Frame counter, timers, animations, draw-list rebuild, releases,
    // pending switch, 3D resources, fades: in that order.
    int Update() override;
    int Draw(ZQXCanvas* canvas) override;
    int OnMouseDown(int pointer, int x, int y, int flag) override;
    int OnMouseMove(int pointer, int x, int y, int flag) override;
    int OnMouseUp(int pointer, int x, int y, int flag) override;
    int OnKeyDown(int key, int flag) override;
    int OnKeyRepeat(int key, int flag) override;
    int OnKeyUp(int key, int flag) override;
    void SetPressTime(uint32_t ms) override { iPressTime = ms; }
    void SetScreenPos(const ZQXPoint& pos) override { iScreenPos = pos; }
    void SetScreenSize(const ZQXPoint& size) override { iScreenSize = size; }
    int GetScreenWidth() override { return iScreenSize.w; }
    // The mirror is the running application's (ZQXAppContext).
    void SetMirror(int mirror) override { ZQXAppContext::Of(lpEngine, lpOwnSettings).SetMirror(mirror); }
    int GetMirror() override { return ZQXAppContext::Of(lpEngine, lpOwnSettings).GetMirror(); }
    void SetDownloadAni(const ZQXString& path) override;
    JSContext* GetJSCX() override;
    int GetFrameCount() override { return iFrameCount; }
    ZQXString SnapShotItem(ZQXUIItem*) override { return ZQXString(); }
    void FadeImage(const ZQXString& url, unsigned long flags, unsigned long durationMs) override;
    // -1 for a slot outside 0..4 or a name that would leave the font folder.
    int LoadCutomFont(int slot, const ZQXString& name, int firstChar, unsigned long face,
                      unsigned long style, int size) override;
    ZQXString* GetCutomFont(int slot) override;
    ZQXDownloadSystem* GetDownloadSystem() override { return &iDownloads; }

    // ---- Application lifecycle ----
    JSObject* GetJSGlobalObj();
    ZQXEngine* GetEngine() const { return lpEngine; }
    // Each returns the previous value of the tree-locked flag.
    virtual int LockUITree();
    virtual int UnlockUITree();
    // Stored now, performed by the next Update; -1 (reported) when the
    // running application may not open the page (ZQXFileLoader::PageRefusal),
    // which then keeps running.
    virtual int SwitchApp(const ZQXString& url, int loadArg, int orientation);
    // page starts loading new contents: they hear nothing of the keys still
    // down that were pressed on what it showed before (the press whose
    // handler opened them included), except the handlers that took a press,
    // which still hear its end.
    void ForgetPageKeys(ZQXUIPage* page);
    // A page's load ended: when it is the root or top page, it came now (a
    // key that went down while it loaded went down on what came before).
    void PageLoaded(ZQXUIPage* page);
    // The page's load goes on over the next frames (a long file decoded,
    // a long body compiled or built): Update steps it until it is done.
    void AddLoadingPage(ZQXUIPage* page);
    virtual int AppBack();
    // 1, after one report naming door, url and the reason, when the running
    // application may not open url as a page of its own; else 0.
    int RefusePage(const ZQXString& url, const char* door);
    static std::string Asker(const char* call);
    virtual int AppExit() { return 0; }
    // Lets the 3D layer library in (see ZQXUI3DHook); set once, before the
    // first application loads.
    void Set3DHook(ZQXUI3DHook* hook) { lp3DHook = hook; }
    // The render environment every 3D layer shares, made on the first call
    // after each FreeApp; null without a 3D hook.
    virtual ZQX3DEnv* Get3DEnv();
    // A new item of the named kind (exact name) with one reference, or null.
    ZQXUIItem* CreateItemByType(const ZQXString& type);
    // The same for an item a page names: an unknown kind is logged, once
    // per kind name, and gives null.
    ZQXUIItem* CreatePageItem(const ZQXString& type);
    // Makes page (taking over the caller's reference) the root of the
    // running application, releasing the previous one, and defines the
    // global "UIBody" as its script object.
    int SetRootPage(ZQXUIPage* page);
    ZQXUIPage* GetRootPage() const { return lpRootPage; }
    bool IsRootPage(JSObject* page) override;
    const std::string& AppAsker() const { return sAppAsker; }
    // Holds item (one reference) until the next Update releases it.
    int AddReleaseItem(ZQXUIItem* item);

    // ---- Draw list ----
    void BuildQDList() { iQDDirty = 1; }
    virtual int CheckAndBuildQDList();
    int SeekTopUI();
    int DrawQDList(ZQXCanvas* canvas, ZQXPoint& origin);
    int DrawQDListSort(ZQXUIItem* parent, ZQXCanvas* canvas, ZQXPoint& origin);
    ZQXUIPage* GetTopPage() const { return lpTopPage; }
    ZQXUIDiv* GetKeyBlockDiv() const { return lpKeyBlockDiv; }

    // ---- Click items and focus ----
    virtual int AddClickItem(ZQXUIItem* item);
    virtual int RemoveClickItem(ZQXUIItem* item);
    int FocusItem(ZQXUIItem* item);
    int UnfocusItem(ZQXUIItem* old, ZQXUIItem* next);
    ZQXUIItem* GetFocusItem() const { return lpFocusItem; }

    // ---- Fonts, fades and frame painting ----
    // The cached font (no reference for the caller), or null.
    ZQXFont* GetFont(unsigned long face, unsigned long style, int size);
    virtual int UpdateFadeImage();
    int DrawDownloadMark(ZQXCanvas* canvas, int x, int y, int w, int h);
    int DrawFrame(ZQXCanvas* canvas, ZQXResStub* stub, const ZQXRect& margins, int x, int y, int w, int h);
    int _DrawFrame(ZQXCanvas* canvas, ZQXImage* image, const ZQXRect& margins, int x, int y, int w, int h);
    int DrawErrorMark(ZQXCanvas*, int, int, int, int) { return 0; }

    // ---- Input dispatch ----
    // 0 when added; -1 for an unknown type or an item already in that list.
    virtual int AddEventHandler(const ZQXString& type, ZQXUIItem* item, JS::HandleValue callback,
                                JS::HandleObject thisObj);
    virtual int RemoveEventHandler(const ZQXString& type, ZQXUIItem* item);
    virtual int ClearEventHandlers();
    virtual int ReorderEventHandlers() { return 0; }
    virtual int OnJoystick(int a, int b, int c);
    // The topmost click item under the screen point above the depth floor.
    ZQXUIItem* GetOnSelectItem(int x, int y, int ignored);
    int SetCurHoldItem(ZQXUIItem* item);

    // ---- Animations and collisions of an item being torn down ----
    ZQXUIAni* GetAni() const { return lpAni; }
    virtual int FreeAni(ZQXUIItem* item);
    virtual int FreeColide(ZQXUIItem* item);

protected:
    // The steps of Update, in order (tests watch them).
    virtual int RunTimers();
    virtual int UpdateAnimations();
    virtual int ReleaseAwaitingItems();
    virtual int LoadPendingApp();
    // One step of each page's load that goes on over frames.
    void StepLoadingPages();
    // Drops the loads going on over frames (the application ends).
    void DropLoadingPages();
    virtual int Update3DResLib();
    // The top 3D layer's touch handling (passes 0, then 1); non-zero when
    // it took the touch.
    virtual int On3DTouch(int phase, int x, int y, int extra);
    int PenFloor(int withHold);
    int PenSweep(int pass, int phase, int pointer, int x, int y, int extra, int floor);
    int KeyEvent(int phase, int key, int extra);
    int CallTouch(ZQXUIItem* item, int state);
    int CallClick(ZQXUIItem* item);

    int DrawRange(ZQXCanvas* canvas, ZQXPoint& origin, int first, int last);
    int DrawRecordItem(ZQXCanvas* canvas, ZQXPoint& origin, ZQXUIItem* item);
    int DefineGlobals(JSContext* cx, JS::HandleObject global);
    void ReleaseQDList();
    void DrainReleaseItems();
    void ReleaseFonts();
    void Delete3DEnv();

private:
    // Where a key's press stopped: its repeats and release go no further,
    // so nothing after that point ever sees half a press. A press made in
    // an application that has since gone reaches nothing at all.
    enum KeyReach { kKeyHandlersFirst, kKeyPage, kKeyEverywhere, kKeyNowhere };
    static const int kKeysHeld = 16;
    struct KeyHeld {
        int key;
        KeyReach reach;
        unsigned topPage; // iTopSerial of the top page (none on top: the root page) at the press
    };
    KeyHeld HeldKey(int key, bool released);
    void HoldKey(int key, KeyReach reach, unsigned topPage);
    unsigned TopSerial() const;

    ZQXStrings iUnknownTypes; // item kinds already logged as unknown
    KeyHeld iKeysHeld[kKeysHeld] = {}; // the keys down, each with its press's reach
    int iKeysHeldCount = 0;
    // Numbers the pages as each first becomes the top page: a key's repeats
    // and release reach the page only while the page it went down on is the
    // top again (a page that came meanwhile hears none of them; a hover page
    // shown and hidden meanwhile leaves the release to the page).
    unsigned iTopSerials = 0;
    // The number a page had before it loaded new contents: a press made on
    // it that is still being handled is held as reaching nothing.
    unsigned iReloadedSerial = 0;
    // When the page on top (or, with none, the root page) came, and when
    // the key of the next press went down (0: not known): a press made
    // before the page came reaches nothing of it, however late it is read.
    uint32_t iTopSince = 0;
    uint32_t iPressTime = 0;
    void TopCame();
    // Containers the draw walks entered, innermost last; each (nested) walk
    // leaves what it entered. Kept from frame to frame.
    std::vector<ZQXUIItem*> iEntered;
};
