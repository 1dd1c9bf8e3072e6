/*
 * Exposes the shape item to scripts: each wrapper converts the script's arguments, calls one
 * method of the native item and hands back its result. Colours and points travel through objects
 * passed in by the script, which the getters fill in place. Plain numeric properties need no
 * wrapper and are bound straight from the function table, which SetupDynaPSandFS adds after the
 * base item's functions.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudShapeItem.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudShape": the HUD item's methods, then the shape's.

ZQXJS_TRAITS(ZQX3DHudShapeItem, ZQXJSDerivedTraits<ZQX3DHudShapeItem, ZQX3DHudItem>);

namespace {

const JSClass kShapeClass = ZQXJS_CLASS("ZQXHudShape");

// Colour setters take [r, g, b, a]; getters fill such an array.
template <int (ZQX3DHudShapeItem::*Set)(const int*)>
void SetColour(JSContext* cx, const JS::CallArgs& args, ZQX3DHudShapeItem* item) {
    // The setter runs only when zqxHudIntsArg accepts the argument; otherwise the item keeps its
    // colour.
    int c[4] = {0, 0, 0, 0};
    if (zqxHudIntsArg(cx, args, 0, c, 4)) (item->*Set)(c);
}
// The native getter is a template argument, so one body serves all the colours and each instance
// still has the plain signature the wrappers call. The getter must write all four entries, since
// the array starts uninitialised.
template <int (ZQX3DHudShapeItem::*Get)(int*)>
void GetColour(JSContext* cx, const JS::CallArgs& args, ZQX3DHudShapeItem* item) {
    int c[4];
    (item->*Get)(c);
    zqxHudFillInts(cx, args, 0, c, 4);
}

ZQXJS_METHOD(ZQX3DHudShapeItem, setFaceColor) {
    SetColour<&ZQX3DHudShapeItem::SetFaceColor>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudShapeItem, setBorderColor) {
    SetColour<&ZQX3DHudShapeItem::SetBorderColor>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudShapeItem, setLineColor) {
    SetColour<&ZQX3DHudShapeItem::SetLineColor>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudShapeItem, getFaceColor) {
    GetColour<&ZQX3DHudShapeItem::GetFaceColor>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudShapeItem, getBorderColor) {
    GetColour<&ZQX3DHudShapeItem::GetBorderColor>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudShapeItem, getLineColor) {
    GetColour<&ZQX3DHudShapeItem::GetLineColor>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudShapeItem, clearPoints) {
    args.rval().setInt32(self->ClearPoints(0));
}
ZQXJS_METHOD(ZQX3DHudShapeItem, addPoint) {
    ZQXFXVECTOR p;
    // A result is set only when argument 0 could be read as a vector; then -1 means that the point
    // repeats the last one or that the list is full.
    if (zqxJSArgVector(cx, args, 0, p)) args.rval().setInt32(self->AddPoint(p));
}
// Ends the current strip of lines (mode 3).
ZQXJS_METHOD(ZQX3DHudShapeItem, setPoint) {
    ZQXFXVECTOR p;
    // The index is argument 0 and the vector argument 1. An unreadable vector gives -1 without
    // touching the list, the same answer as an index out of range.
    args.rval().setInt32(zqxJSArgVector(cx, args, 1, p) ? self->SetPoint(zqxJSArgInt(cx, args, 0), p) : -1);
}
ZQXJS_METHOD(ZQX3DHudShapeItem, getPoint) {
    ZQXFXVECTOR p;
    // The result is kept until the vector has been written back. For a bad index the script
    // therefore gets both -1 and a vector of zeros, not its old contents.
    const int r = self->GetPoint(zqxJSArgInt(cx, args, 0), p);
    zqxJSFillVectorArg(cx, args, 1, p);
    args.rval().setInt32(r);
}

// Sizes and line width pass through the fixed-point converters, while mode, segment number and
// point count are plain integers. A new entry must go before JS_FS_END, which ends the table.
const JSFunctionSpec kShapeFS[] = {
    ZQXJS_SET("setMode", ZQX3DHudShapeItem, SetMode),
    ZQXJS_GET("getMode", ZQX3DHudShapeItem, GetMode),
    ZQXJS_SET("setSegNum", ZQX3DHudShapeItem, SetSegNum),
    ZQXJS_GET("getSegNum", ZQX3DHudShapeItem, GetSegNum),
    ZQXJS_SET("setW", ZQX3DHudShapeItem, SetW, ZQXJSFixed),
    ZQXJS_SET("setH", ZQX3DHudShapeItem, SetH, ZQXJSFixed),
    ZQXJS_SET("setLineW", ZQX3DHudShapeItem, SetLineW, ZQXJSFixed),
    ZQXJS_GET("getW", ZQX3DHudShapeItem, GetW, ZQXJSHudFixed),
    ZQXJS_GET("getH", ZQX3DHudShapeItem, GetH, ZQXJSHudFixed),
    ZQXJS_GET("getLineW", ZQX3DHudShapeItem, GetLineW, ZQXJSHudFixed),
    ZQXJS_FN("setFaceColor", setFaceColor),
    ZQXJS_FN("setBorderColor", setBorderColor),
    ZQXJS_FN("setLineColor", setLineColor),
    ZQXJS_FN("getFaceColor", getFaceColor),
    ZQXJS_FN("getBorderColor", getBorderColor),
    ZQXJS_FN("getLineColor", getLineColor),
    ZQXJS_GET("getPointNum", ZQX3DHudShapeItem, GetPointNum),
    ZQXJS_FN("clearPoints", clearPoints),
    ZQXJS_FN("addPoint", addPoint),
    ZQXJS_FN("setPoint", setPoint),
    ZQXJS_FN("getPoint", getPoint),
    ZQXJS_CALL("delPoint", ZQX3DHudShapeItem, DelPoint),
    ZQXJS_CALL("addBreak", ZQX3DHudShapeItem, AddBreak),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudShapeItem, kShapeClass);

int ZQX3DHudShapeItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kShapeFS);
}
