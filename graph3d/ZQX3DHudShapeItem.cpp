/*
 * Holds the state of a HUD shape: its mode, size, line width, packed colours and a bounded list of
 * points. Values come from a description object through ApplyFrom or one by one through the
 * setters, and both routes write the same fields. The point methods that take an index check it
 * and answer -1 when it is out of range.
 */
#include "ZQX3DHudShapeItem.h"

#include <string>

#include "ZQX3DHudGeom.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"

namespace {

// The colour of the keys prefix_r, _g, _b, _a, each 0 when absent.
uint32_t ReadColour(JSContext* cx, JS::HandleObject obj, const char* prefix) {
    // The order must stay r, g, b, a: zqxHudPackARGB takes a bare array and can tell the channels
    // apart only by position.
    static const char* const kParts[] = {"_r", "_g", "_b", "_a"};
    int c[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        zqxGetInt32Property(cx, obj, ZQXString((std::string(prefix) + kParts[k]).c_str()), c[k]);
    return zqxHudPackARGB(c);
}

} // namespace

ZQX3DHudShapeItem* ZQX3DHudShapeItem::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudShapeItem(layer);
}

ZQX3DHudShapeItem::~ZQX3DHudShapeItem() {
    ZQX3DHudShapeItem::Free();
}

void ZQX3DHudShapeItem::Free() {
    iShapeMode = 0;
    iLineW = 1;
    iPoints.Free();
    ZQX3DHudItem::Free();
}

int ZQX3DHudShapeItem::SetMode(int mode) {
    iShapeMode = mode;
    return 0;
}

int ZQX3DHudShapeItem::SetSegNum(int n) {
    iSegNum = n;
    return 0;
}

int ZQX3DHudShapeItem::SetLineW(int w) {
    iLineW = w;
    return 0;
}

int ZQX3DHudShapeItem::SetW(int w) {
    iW = w;
    return 0;
}

int ZQX3DHudShapeItem::SetH(int h) {
    iH = h;
    return 0;
}

int ZQX3DHudShapeItem::SetFaceColor(const int* c) {
    dwFaceColor = zqxHudPackARGB(c);
    return 0;
}

int ZQX3DHudShapeItem::GetFaceColor(int* c) {
    zqxHudUnpackARGB(dwFaceColor, c);
    return 0;
}

int ZQX3DHudShapeItem::SetBorderColor(const int* c) {
    dwBorderColor = zqxHudPackARGB(c);
    return 0;
}

int ZQX3DHudShapeItem::GetBorderColor(int* c) {
    zqxHudUnpackARGB(dwBorderColor, c);
    return 0;
}

// ---- Points ----

int ZQX3DHudShapeItem::ClearPoints(int) {
    iPoints.Free();
    return 0;
}

int ZQX3DHudShapeItem::AddPoint(const ZQXFXVECTOR& p) {
    const int n = iPoints.Num();
    // A point that repeats the last one is refused, because AddBreak uses just such a repeat as
    // its mark.
    if (n && SamePoint(iPoints[n - 1], p)) return -1;
    if (!ZQXMemBudget::Room("hud shape points", n, kMaxPoints)) return -1;
    return iPoints.AddItem(p);
}

// Marks a break by storing the last point twice: A, B, break, C is kept as A, B, B, C. The copy
// counts towards kMaxPoints and in the indices, so C is point 3. With no points yet, or no room,
// nothing is added and the result is still 0.
int ZQX3DHudShapeItem::AddBreak() {
    const int n = iPoints.Num();
    if (n && ZQXMemBudget::Room("hud shape points", n, kMaxPoints)) iPoints.AddItem(iPoints[n - 1]);
    return 0;
}

int ZQX3DHudShapeItem::GetPoint(int i, ZQXFXVECTOR& p) {
    if (i < 0 || i >= iPoints.Num()) {
        // The script method getPoint copies p out even on failure, so it has to hold a defined
        // value.
        p = ZQXFXVECTOR{0, 0, 0};
        return -1;
    }
    p = iPoints[i];
    return 0;
}

int ZQX3DHudShapeItem::SetPoint(int i, const ZQXFXVECTOR& p) {
    if (i < 0 || i >= iPoints.Num()) return -1;
    iPoints[i] = p;
    return 0;
}

int ZQX3DHudShapeItem::DelPoint(int i) {
    if (i < 0 || i >= iPoints.Num()) return -1;
    // Later points move down by one: after deleting point 1 of three, the old point 2 is point 1.
    iPoints.Remove(i, 1);
    return 0;
}

// ---- Description ----

int ZQX3DHudShapeItem::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxHudReadMode(cx, obj, "bcrp", iShapeMode);
    zqxGetFixedProperty(cx, obj, ZQXString("w"), iW);
    zqxGetFixedProperty(cx, obj, ZQXString("h"), iH);
    zqxGetInt32Property(cx, obj, ZQXString("seg"), iSegNum);
    // Both colours are rebuilt on each call, so a missing key overwrites an earlier value with 0;
    // without face_a the face's alpha becomes 0.
    dwBorderColor = ReadColour(cx, obj, "border");
    dwFaceColor = ReadColour(cx, obj, "face");
    static const char* const kConsumed[] = {"face_a",   "face_b",   "face_g", "face_r", "border_a", "border_b",
                                            "border_g", "border_r", "seg",    "h",      "w"};
    // The keys are removed from the caller's own object, so this must follow the reads above.
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

int ZQX3DHudShapeItem::Update() {
    UpdateAni();
    return UpdateChildren();
}
