#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudTextItem.h"
#include "ZQXJSHelper.h"
#include "ZQXJSTextCap.h"

// Script class "ZQXHudTextItem": the HUD item's methods, then the text's.

ZQXJS_TRAITS(ZQX3DHudTextItem, ZQXJSDerivedTraits<ZQX3DHudTextItem, ZQX3DHudItem>);

namespace {

const JSClass kTextClass = ZQXJS_CLASS("ZQXHudTextItem");

ZQXJS_METHOD(ZQX3DHudTextItem, setText) {
    args.rval().setInt32(self->SetText(zqxJSCappedArg(cx, args, 0, "setText")));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setTextEx) {
    args.rval().setInt32(
        self->SetTextEx(args.length() > 0 && args[0].isObject() ? &args[0].toObject() : nullptr));
}
ZQXJS_METHOD(ZQX3DHudTextItem, getText) {
    zqxJSPutText(cx, args, self->GetText());
}
ZQXJS_METHOD(ZQX3DHudTextItem, setW) {
    self->SetW(zqxJSArgFixed(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setH) {
    self->SetH(zqxJSArgFixed(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, hudTextItemSetColor) {
    args.rval().setInt32(self->SetColor(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1),
                                        zqxJSArgInt(cx, args, 2), zqxJSArgInt(cx, args, 3)));
}
ZQXJS_METHOD(ZQX3DHudTextItem, hudTextItemGetColor) {
    int c[4];
    self->GetColor(c);
    zqxHudFillInts(cx, args, 0, c, 4);
}
ZQXJS_METHOD(ZQX3DHudTextItem, setFace) {
    args.rval().setInt32(self->SetFace(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudTextItem, getFace) {
    zqxJSPutText(cx, args, self->GetFace());
}
ZQXJS_METHOD(ZQX3DHudTextItem, setStyle) {
    args.rval().setInt32(self->SetStyle(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudTextItem, getStyle) {
    zqxJSPutText(cx, args, self->GetStyle());
}
ZQXJS_METHOD(ZQX3DHudTextItem, setFontSize) {
    self->SetFontSize(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setWrap) {
    self->SetWrap(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setAlignV) {
    self->SetAlignV(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setAlignH) {
    self->SetAlignH(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, startRead) {
    self->StartRead();
}
ZQXJS_METHOD(ZQX3DHudTextItem, readOut) {
    self->ReadOut();
}
ZQXJS_METHOD(ZQX3DHudTextItem, setReadSpeed) {
    self->SetReadSpeed(zqxJSArgFixed(cx, args, 0));
}

const JSFunctionSpec kTextFS[] = {
    JS_FN("setText", setText, 0, 0),
    JS_FN("setTextEx", setTextEx, 0, 0),
    ZQXJS_GET("isJSONText", ZQX3DHudTextItem, IsJSONText),
    JS_FN("getText", getText, 0, 0),
    ZQXJS_CALL("setShadow", ZQX3DHudTextItem, SetShadow),
    ZQXJS_GET("getW", ZQX3DHudTextItem, GetW, ZQXJSHudFixed),
    JS_FN("setW", setW, 0, 0),
    ZQXJS_GET("getH", ZQX3DHudTextItem, GetH, ZQXJSHudFixed),
    JS_FN("setH", setH, 0, 0),
    JS_FN("setColor", hudTextItemSetColor, 0, 0),
    JS_FN("getColor", hudTextItemGetColor, 0, 0),
    JS_FN("setFace", setFace, 0, 0),
    JS_FN("getFace", getFace, 0, 0),
    JS_FN("setStyle", setStyle, 0, 0),
    JS_FN("getStyle", getStyle, 0, 0),
    JS_FN("setFontSize", setFontSize, 0, 0),
    ZQXJS_GET("getFontSize", ZQX3DHudTextItem, GetFontSize),
    JS_FN("setWrap", setWrap, 0, 0),
    ZQXJS_GET("isWrap", ZQX3DHudTextItem, IsWrap),
    JS_FN("setAlignV", setAlignV, 0, 0),
    ZQXJS_GET("getAlignV", ZQX3DHudTextItem, GetAlignV),
    JS_FN("setAlignH", setAlignH, 0, 0),
    ZQXJS_GET("getAlignH", ZQX3DHudTextItem, GetAlignH),
    JS_FN("startRead", startRead, 0, 0),
    ZQXJS_GET("isReading", ZQX3DHudTextItem, IsReading),
    JS_FN("readOut", readOut, 0, 0),
    ZQXJS_GET("getReadSpeed", ZQX3DHudTextItem, GetReadSpeed, ZQXJSHudFixed),
    JS_FN("setReadSpeed", setReadSpeed, 0, 0),
    ZQXJS_GET("getTextW", ZQX3DHudTextItem, GetTextW),
    ZQXJS_GET("getTextH", ZQX3DHudTextItem, GetTextH),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudTextItem, kTextClass);

int ZQX3DHudTextItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTextFS);
}
