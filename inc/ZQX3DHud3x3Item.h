#pragma once
#include "ZQX3DHudIconItem.h"

// A nine-patch panel: an icon whose texture rectangle is cut into a 3 x 3
// grid by four texture borders and stretched over its size cut by four
// screen borders, so corners keep their size, edges stretch one way and the
// centre both. Borders wider than the panel are not clamped against each
// other: the middle cells then overlap, drawn reversed. Factory type
// "div3x3", script class "ZQXHud3x3".
class ZQX3DHud3x3Item : public ZQX3DHudIconItem {
public:
    static constexpr int kIndices = 54; // nine cells of two triangles

    int iSize3x3[4] = {0, 0, 0, 0}; // screen borders: left, top, right, bottom (16.16)
    int iUV3x3[4] = {0, 0, 0, 0};   // texture borders, in the same order (16.16)

    static ZQX3DHud3x3Item* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHud3x3Item(ZQXUI3DLayer* layer) : ZQX3DHudIconItem(layer) {}

    virtual int Set3x3Size(const int* four);
    virtual int Get3x3Size(int* four);

    // The icon's keys; then "size3x3" (four numbers; all 0 without the key,
    // which is deleted) and "uv3x3" (four numbers; the raw values 0, 1, 2, 3
    // without it; the key stays).
    int ApplyFrom(JS::HandleObject description) override;
    // Sixteen vertices in a 4 x 4 grid drawn as 18 triangles.
    int Paint() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
};
