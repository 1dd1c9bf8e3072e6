#pragma once
#include <cstdint>

#include "ZQX3DHudTexItem.h"

// A clock of minutes and seconds (optionally hours in front and hundredths
// behind) drawn from a strip of digit images: cells 0 to 9 the digits, 11
// the dot and 12 the colon (left halves). It counts up or down in
// milliseconds by the engine clock or by the layer's time per frame, and
// calls "onTimeUp"(0, 0, 0) when a count-up crosses its mark or a
// count-down reaches zero. A new clock stands at 0, paused. Factory type
// "time", script class "ZQXHudTime".
class ZQX3DHudTimeText : public ZQX3DHudTexItem {
public:
    static constexpr int kDot = 11, kColon = 12;

    uint32_t dwColor = 0;
    int iNumW = 0, iNumH = 0; // one digit cell on screen (16.16)
    int iTime = 0;            // ms
    int iPaused = 1;
    int iCountDown = 0;
    int iHour = 0;            // non-zero: hours shown (99 at most)
    int iMSec = 0;            // non-zero: hundredths shown
    uint32_t dwLastTick = 0;  // the engine clock at the last real-time step
    int iByFrame = 0;         // non-zero: steps by the layer's time per frame
    int iCallback = 0;        // kept for scripts
    int iTimeMark = 0;        // count-up mark for "onTimeUp"; 0 none

    static ZQX3DHudTimeText* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudTimeText(ZQXUI3DLayer* layer) : ZQX3DHudTexItem(layer) {}

    virtual int ResetTime(int ms) { return SetTime(ms); }
    virtual int IsCountDown() { return iCountDown; }
    virtual int SetCountDown(int on) { return Set(iCountDown, on); }
    virtual int HasMSec() { return iMSec; }
    virtual int SetShowMSec(int on) { return Set(iMSec, on); }
    virtual int HasHour() { return iHour; }
    virtual int SetShowHour(int on) { return Set(iHour, on); }
    virtual int GetTime() { return iTime; }
    virtual int SetTime(int ms) { return Set(iTime, ms); }
    virtual int IsPaused() { return iPaused; }
    virtual int SetPause(int on) { return Set(iPaused, on); }
    virtual int IsTimeByFrame() { return iByFrame; }
    virtual int SetTimeByFrame(int on) { return Set(iByFrame, on); }
    virtual int GetTimeMark() { return iTimeMark; }
    virtual int SetTimeMark(int ms) { return Set(iTimeMark, ms); }
    // "onTimeUp"(a, b, c). 0.
    using ZQX3DHudItem::JSCallback;
    virtual int JSCallback(int a, int b, int c);

    // The cells of the shown time, left to right; their count.
    int Glyphs(int* cells) const;

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override; // the children are not updated
    int Paint() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    static int Set(int& field, int value) {
        field = value;
        return 0;
    }
    // The milliseconds this frame moves the clock by.
    int Step();
    // Names a description that leaves the clock unseen or standing still.
    void NameSilentMistakes(JSContext* cx);
};
