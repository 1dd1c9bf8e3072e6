#include "ZQX3DHudJS.h"
#include "ZQX3DHudTextItem.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudTextItem": the HUD item's methods, then the text's.

namespace {

const JSClass kTextClass = ZQXJS_CLASS("ZQXHudTextItem");

ZQX3DHudTextItem* ThisText(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudTextItem*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

ZQXString TextArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString text;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], text);
    return text;
}

void SetText(JSContext* cx, const JS::CallArgs& args, const ZQXString& text) {
    if (JSString* s = zqxJSNewString(cx, text)) args.rval().setString(s);
}

#define ZQX_TEXT_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudTextItem, ThisText, name)

ZQX_TEXT_METHOD(setText) {
    args.rval().setInt32(item->SetText(TextArg(cx, args, 0)));
}
ZQX_TEXT_METHOD(setTextEx) {
    args.rval().setInt32(item->SetTextEx(args.length() > 0 && args[0].isObject() ? &args[0].toObject() : nullptr));
}
ZQX_TEXT_METHOD(isJSONText) {
    args.rval().setInt32(item->IsJSONText());
}
ZQX_TEXT_METHOD(getText) {
    SetText(cx, args, item->GetText());
}
ZQX_TEXT_METHOD(setShadow) {
    args.rval().setInt32(item->SetShadow(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1), zqx3DIntArg(cx, args, 2)));
}
ZQX_TEXT_METHOD(getW) {
    args.rval().setNumber(zqxHudNumber(item->GetW()));
}
ZQX_TEXT_METHOD(setW) {
    item->SetW(zqx3DFixedArg(cx, args, 0));
}
ZQX_TEXT_METHOD(getH) {
    args.rval().setNumber(zqxHudNumber(item->GetH()));
}
ZQX_TEXT_METHOD(setH) {
    item->SetH(zqx3DFixedArg(cx, args, 0));
}
ZQX_TEXT_METHOD(setColor) {
    args.rval().setInt32(item->SetColor(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1), zqx3DIntArg(cx, args, 2),
                                        zqx3DIntArg(cx, args, 3)));
}
ZQX_TEXT_METHOD(getColor) {
    int c[4];
    item->GetColor(c);
    zqxHudFillInts(cx, args, 0, c, 4);
}
ZQX_TEXT_METHOD(setFace) {
    args.rval().setInt32(item->SetFace(TextArg(cx, args, 0)));
}
ZQX_TEXT_METHOD(getFace) {
    SetText(cx, args, item->GetFace());
}
ZQX_TEXT_METHOD(setStyle) {
    args.rval().setInt32(item->SetStyle(TextArg(cx, args, 0)));
}
ZQX_TEXT_METHOD(getStyle) {
    SetText(cx, args, item->GetStyle());
}
ZQX_TEXT_METHOD(setFontSize) {
    item->SetFontSize(zqx3DIntArg(cx, args, 0));
}
ZQX_TEXT_METHOD(getFontSize) {
    args.rval().setInt32(item->GetFontSize());
}
ZQX_TEXT_METHOD(setWrap) {
    item->SetWrap(zqx3DIntArg(cx, args, 0));
}
ZQX_TEXT_METHOD(isWrap) {
    args.rval().setInt32(item->IsWrap());
}
ZQX_TEXT_METHOD(setAlignV) {
    item->SetAlignV(zqx3DIntArg(cx, args, 0));
}
ZQX_TEXT_METHOD(getAlignV) {
    args.rval().setInt32(item->GetAlignV());
}
ZQX_TEXT_METHOD(setAlignH) {
    item->SetAlignH(zqx3DIntArg(cx, args, 0));
}
ZQX_TEXT_METHOD(getAlignH) {
    args.rval().setInt32(item->GetAlignH());
}
ZQX_TEXT_METHOD(startRead) {
    item->StartRead();
}
ZQX_TEXT_METHOD(isReading) {
    args.rval().setInt32(item->IsReading());
}
ZQX_TEXT_METHOD(readOut) {
    item->ReadOut();
}
ZQX_TEXT_METHOD(getReadSpeed) {
    args.rval().setNumber(zqxHudNumber(item->GetReadSpeed()));
}
ZQX_TEXT_METHOD(setReadSpeed) {
    item->SetReadSpeed(zqx3DFixedArg(cx, args, 0));
}
ZQX_TEXT_METHOD(getTextW) {
    args.rval().setInt32(item->GetTextW());
}
ZQX_TEXT_METHOD(getTextH) {
    args.rval().setInt32(item->GetTextH());
}

#undef ZQX_TEXT_METHOD

const JSFunctionSpec kTextFS[] = {
    JS_FN("setText", setText, 0, 0),           JS_FN("setTextEx", setTextEx, 0, 0),
    JS_FN("isJSONText", isJSONText, 0, 0),     JS_FN("getText", getText, 0, 0),
    JS_FN("setShadow", setShadow, 0, 0),       JS_FN("getW", getW, 0, 0),
    JS_FN("setW", setW, 0, 0),                 JS_FN("getH", getH, 0, 0),
    JS_FN("setH", setH, 0, 0),                 JS_FN("setColor", setColor, 0, 0),
    JS_FN("getColor", getColor, 0, 0),         JS_FN("setFace", setFace, 0, 0),
    JS_FN("getFace", getFace, 0, 0),           JS_FN("setStyle", setStyle, 0, 0),
    JS_FN("getStyle", getStyle, 0, 0),         JS_FN("setFontSize", setFontSize, 0, 0),
    JS_FN("getFontSize", getFontSize, 0, 0),   JS_FN("setWrap", setWrap, 0, 0),
    JS_FN("isWrap", isWrap, 0, 0),             JS_FN("setAlignV", setAlignV, 0, 0),
    JS_FN("getAlignV", getAlignV, 0, 0),       JS_FN("setAlignH", setAlignH, 0, 0),
    JS_FN("getAlignH", getAlignH, 0, 0),       JS_FN("startRead", startRead, 0, 0),
    JS_FN("isReading", isReading, 0, 0),       JS_FN("readOut", readOut, 0, 0),
    JS_FN("getReadSpeed", getReadSpeed, 0, 0), JS_FN("setReadSpeed", setReadSpeed, 0, 0),
    JS_FN("getTextW", getTextW, 0, 0),         JS_FN("getTextH", getTextH, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudTextItem::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kTextClass, &ZQX3DHudTextItem::InitClass);
}

JSObject* ZQX3DHudTextItem::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kTextClass);
    return zqxJSInitDynaClass<ZQX3DHudTextItem>(cx, global, kTextClass);
}

int ZQX3DHudTextItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTextFS);
}
