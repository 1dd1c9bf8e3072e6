#include "ZQX3DHudJS.h"
#include "ZQX3DHudShapeItem.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudShape": the HUD item's methods, then the shape's.

namespace {

const JSClass kShapeClass = ZQXJS_CLASS("ZQXHudShape");

ZQX3DHudShapeItem* ThisShape(JSContext* cx, const JS::CallArgs& args) {
    return static_cast<ZQX3DHudShapeItem*>(zqxJSThis<ZQX3DHudItem>(cx, args, kShapeClass));
}

#define ZQX_SHAPE_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudShapeItem, ThisShape, name)

ZQX_SHAPE_METHOD(setMode) {
    item->SetMode(zqx3DIntArg(cx, args, 0));
}
ZQX_SHAPE_METHOD(getMode) {
    args.rval().setInt32(item->GetMode());
}
ZQX_SHAPE_METHOD(setSegNum) {
    item->SetSegNum(zqx3DIntArg(cx, args, 0));
}
ZQX_SHAPE_METHOD(getSegNum) {
    args.rval().setInt32(item->GetSegNum());
}
ZQX_SHAPE_METHOD(setW) {
    item->SetW(zqx3DFixedArg(cx, args, 0));
}
ZQX_SHAPE_METHOD(setH) {
    item->SetH(zqx3DFixedArg(cx, args, 0));
}
ZQX_SHAPE_METHOD(setLineW) {
    item->SetLineW(zqx3DFixedArg(cx, args, 0));
}
ZQX_SHAPE_METHOD(getW) {
    args.rval().setNumber(zqxHudNumber(item->GetW()));
}
ZQX_SHAPE_METHOD(getH) {
    args.rval().setNumber(zqxHudNumber(item->GetH()));
}
ZQX_SHAPE_METHOD(getLineW) {
    args.rval().setNumber(zqxHudNumber(item->GetLineW()));
}

// Colour setters take [r, g, b, a]; getters fill such an array.
template <int (ZQX3DHudShapeItem::*Set)(const int*)>
void SetColour(JSContext* cx, const JS::CallArgs& args, ZQX3DHudShapeItem* item) {
    int c[4] = {0, 0, 0, 0};
    if (zqxHudIntsArg(cx, args, 0, c, 4)) (item->*Set)(c);
}
template <int (ZQX3DHudShapeItem::*Get)(int*)>
void GetColour(JSContext* cx, const JS::CallArgs& args, ZQX3DHudShapeItem* item) {
    int c[4];
    (item->*Get)(c);
    zqxHudFillInts(cx, args, 0, c, 4);
}

ZQX_SHAPE_METHOD(setFaceColor) {
    SetColour<&ZQX3DHudShapeItem::SetFaceColor>(cx, args, item);
}
ZQX_SHAPE_METHOD(setBorderColor) {
    SetColour<&ZQX3DHudShapeItem::SetBorderColor>(cx, args, item);
}
ZQX_SHAPE_METHOD(setLineColor) {
    SetColour<&ZQX3DHudShapeItem::SetLineColor>(cx, args, item);
}
ZQX_SHAPE_METHOD(getFaceColor) {
    GetColour<&ZQX3DHudShapeItem::GetFaceColor>(cx, args, item);
}
ZQX_SHAPE_METHOD(getBorderColor) {
    GetColour<&ZQX3DHudShapeItem::GetBorderColor>(cx, args, item);
}
ZQX_SHAPE_METHOD(getLineColor) {
    GetColour<&ZQX3DHudShapeItem::GetLineColor>(cx, args, item);
}
ZQX_SHAPE_METHOD(getPointNum) {
    args.rval().setInt32(item->GetPointNum());
}
ZQX_SHAPE_METHOD(clearPoints) {
    args.rval().setInt32(item->ClearPoints(0));
}
ZQX_SHAPE_METHOD(addPoint) {
    ZQXFXVECTOR p;
    if (zqx3DVectorArg(cx, args, 0, p)) args.rval().setInt32(item->AddPoint(p));
}
// Ends the current strip of lines (mode 3).
ZQX_SHAPE_METHOD(addBreak) {
    args.rval().setInt32(item->AddBreak());
}
ZQX_SHAPE_METHOD(setPoint) {
    ZQXFXVECTOR p;
    args.rval().setInt32(zqx3DVectorArg(cx, args, 1, p) ? item->SetPoint(zqx3DIntArg(cx, args, 0), p) : -1);
}
ZQX_SHAPE_METHOD(getPoint) {
    ZQXFXVECTOR p;
    const int r = item->GetPoint(zqx3DIntArg(cx, args, 0), p);
    zqxHudFillVector(cx, args, 1, p);
    args.rval().setInt32(r);
}
ZQX_SHAPE_METHOD(delPoint) {
    args.rval().setInt32(item->DelPoint(zqx3DIntArg(cx, args, 0)));
}

#undef ZQX_SHAPE_METHOD

const JSFunctionSpec kShapeFS[] = {
    JS_FN("setMode", setMode, 1, 0),           JS_FN("getMode", getMode, 0, 0),
    JS_FN("setSegNum", setSegNum, 1, 0),       JS_FN("getSegNum", getSegNum, 0, 0),
    JS_FN("setW", setW, 1, 0),                 JS_FN("setH", setH, 1, 0),
    JS_FN("setLineW", setLineW, 1, 0),         JS_FN("getW", getW, 0, 0),
    JS_FN("getH", getH, 0, 0),                 JS_FN("getLineW", getLineW, 0, 0),
    JS_FN("setFaceColor", setFaceColor, 1, 0), JS_FN("setBorderColor", setBorderColor, 1, 0),
    JS_FN("setLineColor", setLineColor, 1, 0), JS_FN("getFaceColor", getFaceColor, 1, 0),
    JS_FN("getBorderColor", getBorderColor, 1, 0), JS_FN("getLineColor", getLineColor, 1, 0),
    JS_FN("getPointNum", getPointNum, 0, 0),   JS_FN("clearPoints", clearPoints, 0, 0),
    JS_FN("addPoint", addPoint, 1, 0),         JS_FN("setPoint", setPoint, 2, 0),
    JS_FN("getPoint", getPoint, 2, 0),         JS_FN("delPoint", delPoint, 1, 0),
    JS_FN("addBreak", addBreak, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudShapeItem::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kShapeClass, &ZQX3DHudShapeItem::InitClass);
}

JSObject* ZQX3DHudShapeItem::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kShapeClass);
    return zqxJSInitDynaClass<ZQX3DHudShapeItem>(cx, global, kShapeClass);
}

int ZQX3DHudShapeItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kShapeFS);
}
