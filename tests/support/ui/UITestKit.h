#pragma once
// Test doubles and fixtures shared by the UI toolkit's tests:
//  - RecordingCanvas: a canvas that records every drawing call, for
//    painting-order tests without pixels;
//  - FakeFont: fixed advance per character and a known line height, for
//    layout and line-breaking tables;
//  - FakeResLib: a resource library whose requests the test completes or
//    fails by hand (delivered from the library's Update, as the real one);
//  - TestItem and TestPage: the smallest concrete item and page;
//  - UIHarness (UIHarness.h): a headless engine with the UI environment.
// The clock is the engine's own hook: ZQXScopedClock / ZQXDate::AdvanceTime.
#include <string>
#include <vector>

#include "ZQXCanvas.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXResLib.h"
#include "ZQXFont.h"
#include "ZQXUIPage.h"

// UTF-8 of an engine text.
std::string Utf8(const ZQXString& s);

// One recorded canvas call: its name and integer arguments (colours as
// unsigned values, images by pointer).
struct CanvasCall {
    std::string op;
    std::vector<long long> args;
    ZQXImage* image = nullptr;
    std::string Text() const; // "op a b c"
};

class RecordingCanvas : public ZQXCanvas {
public:
    std::vector<CanvasCall> calls;
    ZQXRect clip{0, 0, 4096, 4096};
    unsigned long color = 0;
    int pen = 1;
    // Calls named op, in order, as text.
    std::vector<std::string> Of(const std::string& op) const;
    std::vector<std::string> All() const;

    void Free() override {}
    void Releasei() override { delete this; }
    using ZQXCanvas::SetClip;
    using ZQXCanvas::SetClipIn;
    void SetClip(const ZQXRect& r) override;
    void SetClipIn(const ZQXRect& r) override;
    void GetClip(ZQXRect& out) override { out = clip; }
    void SetDrawColor(unsigned long argb) override;
    unsigned long GetDrawColor() override { return color; }
    int GetPenSize() override { return pen; }
    void SetPenSize(int size) override;
    int Clear(unsigned long argb, unsigned long extra) override;
    int DrawImage(ZQXImage* img, int x, int y, unsigned long flags) override;
    int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long trans) override;
    int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  unsigned long trans) override;
    int Draw3x3Image(ZQXImage* img, int x, int y, int w, int h, const ZQXRect& margins) override;
    int DrawImageRot(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int cx, int cy,
                     int angle) override;
    int FillRect(int x, int y, int w, int h) override;
    int FillRoundRect(int x, int y, int w, int h, int radius) override;
    int DrawRoundRect(int x, int y, int w, int h, int radius) override;
    int DrawString(int x, int y, const ZQXString& text) override;
    // Recorded as the DrawString of the piece, which it draws.
    int DrawSubstring(int x, int y, const ZQXString& text, int start, int count) override {
        return DrawString(x, y, text.Mid(start, count));
    }
    int FillGradientV(int x, int y, int w, int h, unsigned long argbTop, unsigned long argbBottom, int fy0,
                      int fy1) override;
    void SetClipRoundRect(int fx, int fy, int fw, int fh, int fradius) override;
    int StrokeRoundRectF(int fx, int fy, int fw, int fh, int fradius, int fwidth, int part) override;
    int StrokeLineF(int fx0, int fy0, int fx1, int fy1, int fwidth) override;

private:
    void Add(const std::string& op, std::vector<long long> args, ZQXImage* image = nullptr);
};

class FakeFont : public ZQXFont {
public:
    int iAdvance;
    int iLineHeight;
    FakeFont(int advance, int lineHeight) : iAdvance(advance), iLineHeight(lineHeight) {}
    void Free() override {}
    void Releasei() override { delete this; }
    int GetLineHeight() override { return iLineHeight; }
    int DrawString(ZQXCanvas*, int, int, const ZQXString&) override { return 0; }
    int GetStringExtent(const ZQXString& text, ZQXPoint* out) override;
    int GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out) override;
    int GetCharSize(int ch, ZQXPoint* out) override;
};

class FakeResStub : public ZQXResStub {
public:
    struct Waiter {
        ZQXResListener* listener;
        unsigned long param;
    };
    std::vector<Waiter> waiters;
    int locks = 0;
    int pendingReport = 0; // 1 loaded, -1 failed: told at the next Update

    ~FakeResStub() override;
    void Free() override;
    void Releasei() override { delete this; }
    int Cancel(ZQXResListener* listener, unsigned long param) override;
};

class FakeResLib : public ZQXResLib {
public:
    struct Request {
        std::string url;
        unsigned long flags;
        unsigned long pixelFormat;
        int priority;
        unsigned long param;
    };
    std::vector<Request> requests;
    std::vector<FakeResStub*> stubs; // one reference each
    int clearScripts = 0;

    ~FakeResLib() override;
    int Update() override;
    int Clear() override;
    ZQXResStub* FindRes(const ZQXString& name) override;
    ZQXResStub* LoadRes(const ZQXString& name, ZQXResListener* listener, unsigned long flags,
                        unsigned long pixelFormat, int priority, unsigned long param) override;
    int LockRes(ZQXResStub* res) override;
    int UnlockRes(ZQXResStub* res) override;
    ZQXResStub* AddRes(const ZQXString& name, ZQXObject* object) override;
    int Cancel(ZQXResListener* listener, unsigned long param) override;
    int ClearScripts() override {
        ++clearScripts;
        return 0;
    }

    FakeResStub* Find(const std::string& url);
    // The request of url ends with res (a reference is taken) or fails; its
    // listeners hear of it at the next Update.
    void Complete(const std::string& url, ZQXObject* res, int kind = ZQXResStub::KIND_IMAGE);
    void Fail(const std::string& url);
};

// The smallest concrete item: paints nothing, records that it painted.
class TestItem : public ZQXUIItem {
public:
    static std::vector<std::string>* log; // "name x,y" per Paint, when set
    static int alive;
    std::string name;

    TestItem(ZQXGenUIEnv* env, const std::string& n = "") : ZQXUIItem(env), name(n) { ++alive; }
    ~TestItem() override { --alive; }
    void Releasei() override { delete this; }
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
};

// A page over the division binding: its mode, style classes and base URL
// are the test's; the top-page and scroll calls it gets are recorded.
class TestPage : public ZQXUIPage {
public:
    int mode = MODE_UI;
    std::vector<int> topCalls;
    std::vector<ZQXPoint> scrollTargets;
    ZQXUIItem* oldHotItem = nullptr; // not referenced
    ZQXString base;                  // URLs complete against this
    ZQXJSRoot css;                   // name -> style object
    std::vector<std::string>* log = nullptr;
    std::string name;

    explicit TestPage(ZQXGenUIEnv* env) : ZQXUIPage(env) {}
    void Free() override;
    void Releasei() override { delete this; }
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int GetPageMode() override { return mode; }
    int OnTopUI(int on) override {
        topCalls.push_back(on);
        return 0;
    }
    JSObject* GetCSSObject(const ZQXString& name) override;
    ZQXString GenURL(const ZQXString& url) override;
    int SetTgtPos(const ZQXPoint& p) override {
        scrollTargets.push_back(p);
        return 0;
    }
    int SetOldHotItem(ZQXUIItem* item) override {
        oldHotItem = item;
        return 0;
    }
};
