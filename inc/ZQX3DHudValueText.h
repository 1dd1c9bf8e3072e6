#pragma once
#include <cstdint>

#include "ZQX3DHudTexItem.h"

// A 16.16 number (ammunition, speed, a score) printed with digit images of
// one texture strip: the texture rectangle is the first of twelve equal
// cells, the digits 0 to 9, the minus sign (10) and the decimal point (11,
// left half). Optionally bound to a game value. Factory type "num", script
// class "ZQXHudValue".
class ZQX3DHudValueText : public ZQX3DHudTexItem {
public:
    // The digit buffers' size: more integer or fraction digits are clamped.
    static constexpr int kMaxDigits = 10;

    int iNeedSource = 0;  // non-zero: hidden while unbound
    uint32_t dwColor = 0;
    int iNumW = 0, iNumH = 0; // one cell on screen (16.16)
    int iIntMinLen = 2;   // leading zeros pad the integer part to this many digits
    int iFrcMaxLen = 2;   // digits after the point; 0 draws no point
    ZQXGameValueSource* lpSource = nullptr; // not counted; the source unbinds
    int iValue = 0;       // 16.16
    int iValueIndex = 0;
    int iNumPad = 0;      // subtracted from each cell's advance (16.16)

    static ZQX3DHudValueText* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudValueText(ZQXUI3DLayer* layer) : ZQX3DHudTexItem(layer) {}

    virtual int SetValue(int v);
    virtual int GetValue() { return iValue; }
    // Stores the source (null unbinds) and reads its value at once. 0.
    int BindToGameValue(ZQXGameValueSource* source, int index) override;
    ZQXGameValueSource* GetGameValueSource() override { return lpSource; }

    // The cells drawn for the value, left to right, and the alignment width
    // (the minus sign not counted); count is the number of cells.
    int Cells(int* cells, int& width) const;

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override; // the children are not updated
    int Paint() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
};
