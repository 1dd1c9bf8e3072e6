/*
 * Exposes the HUD text item to scripts, turning arguments into the integers, 16.16 values and
 * strings that the native methods take. Most setters return at once when their first argument is
 * missing, so a bare call changes nothing. What a setter triggers differs: some lay the text out
 * again, others only store a value that is used later.
 */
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
    if (!zqxJSArgGiven(args, 0)) return;
    args.rval().setInt32(self->SetText(zqxJSCappedArg(cx, args, 0, "setText")));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setTextEx) {
    // No check for a missing argument is needed here: SetTextEx itself answers -1 for a null
    // object and keeps the old text.
    args.rval().setInt32(
        self->SetTextEx(zqxJSArgObject(args, 0)));
}
ZQXJS_METHOD(ZQX3DHudTextItem, getText) {
    zqxJSPutText(cx, args, self->GetText());
}
ZQXJS_METHOD(ZQX3DHudTextItem, setW) {
    if (!zqxJSArgGiven(args, 0)) return;
    // The width decides where lines wrap, so SetW lays the text out again; SetH only stores the
    // height, which Paint uses to place the block.
    self->SetW(zqxJSArgFixed(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setH) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetH(zqxJSArgFixed(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, hudTextItemSetColor) {
    if (!zqxJSArgGiven(args, 0)) return;
    // Channels are clamped to 0..255. Of the text's segments only the first is recoloured: after
    // setTextEx with three segments, the other two keep their own colours.
    args.rval().setInt32(self->SetColor(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1),
                                        zqxJSArgInt(cx, args, 2), zqxJSArgInt(cx, args, 3)));
}
ZQXJS_METHOD(ZQX3DHudTextItem, hudTextItemGetColor) {
    int c[4];
    // The order is r, g, b, a: a stored 0x80FF0000 comes out as 255, 0, 0, 128.
    self->GetColor(c);
    zqxHudFillInts(cx, args, 0, c, 4);
}
ZQXJS_METHOD(ZQX3DHudTextItem, setFace) {
    if (!zqxJSArgGiven(args, 0)) return;
    args.rval().setInt32(self->SetFace(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudTextItem, getFace) {
    // The answer is "monospace" for face 2 and "system" for any other value.
    zqxJSPutText(cx, args, self->GetFace());
}
ZQXJS_METHOD(ZQX3DHudTextItem, setStyle) {
    if (!zqxJSArgGiven(args, 0)) return;
    args.rval().setInt32(self->SetStyle(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudTextItem, getStyle) {
    zqxJSPutText(cx, args, self->GetStyle());
}
ZQXJS_METHOD(ZQX3DHudTextItem, setFontSize) {
    if (!zqxJSArgGiven(args, 0)) return;
    // Segments carry their own size, copied when they are made, so this one is taken up by the
    // next setText.
    self->SetFontSize(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setWrap) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetWrap(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setAlignV) {
    if (!zqxJSArgGiven(args, 0)) return;
    // Clamped to 0..2, so 5 becomes 2, the far end; a description's align_v of 5 is kept raw and
    // aligns as 0. With 60 pixels free, 1 shifts the block by 30 and 2 by 60.
    self->SetAlignV(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, setAlignH) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetAlignH(zqxJSArgInt(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudTextItem, startRead) {
    // Starts again from position 0, where the first glyph already shows.
    self->StartRead();
}
ZQXJS_METHOD(ZQX3DHudTextItem, readOut) {
    // Shows the whole text at once, without the onReadDone call that a finished reading makes.
    self->ReadOut();
}
ZQXJS_METHOD(ZQX3DHudTextItem, setReadSpeed) {
    if (!zqxJSArgGiven(args, 0)) return;
    // The speed is in characters per Update as 16.16: 0.5 is stored as 32768 and reveals one more
    // character every second Update.
    self->SetReadSpeed(zqxJSArgFixed(cx, args, 0));
}

const JSFunctionSpec kTextFS[] = {
    ZQXJS_FN("setText", setText),
    ZQXJS_FN("setTextEx", setTextEx),
    ZQXJS_GET("isJSONText", ZQX3DHudTextItem, IsJSONText),
    ZQXJS_FN("getText", getText),
    ZQXJS_CALL_SET("setShadow", ZQX3DHudTextItem, SetShadow),
    ZQXJS_GET("getW", ZQX3DHudTextItem, GetW, ZQXJSHudFixed),
    ZQXJS_FN("setW", setW),
    ZQXJS_GET("getH", ZQX3DHudTextItem, GetH, ZQXJSHudFixed),
    ZQXJS_FN("setH", setH),
    ZQXJS_FN("setColor", hudTextItemSetColor),
    ZQXJS_FN("getColor", hudTextItemGetColor),
    ZQXJS_FN("setFace", setFace),
    ZQXJS_FN("getFace", getFace),
    ZQXJS_FN("setStyle", setStyle),
    ZQXJS_FN("getStyle", getStyle),
    ZQXJS_FN("setFontSize", setFontSize),
    ZQXJS_GET("getFontSize", ZQX3DHudTextItem, GetFontSize),
    ZQXJS_FN("setWrap", setWrap),
    ZQXJS_GET("isWrap", ZQX3DHudTextItem, IsWrap),
    ZQXJS_FN("setAlignV", setAlignV),
    ZQXJS_GET("getAlignV", ZQX3DHudTextItem, GetAlignV),
    ZQXJS_FN("setAlignH", setAlignH),
    ZQXJS_GET("getAlignH", ZQX3DHudTextItem, GetAlignH),
    ZQXJS_FN("startRead", startRead),
    ZQXJS_GET("isReading", ZQX3DHudTextItem, IsReading),
    ZQXJS_FN("readOut", readOut),
    ZQXJS_GET("getReadSpeed", ZQX3DHudTextItem, GetReadSpeed, ZQXJSHudFixed),
    ZQXJS_FN("setReadSpeed", setReadSpeed),
    ZQXJS_GET("getTextW", ZQX3DHudTextItem, GetTextW),
    ZQXJS_GET("getTextH", ZQX3DHudTextItem, GetTextH),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudTextItem, kTextClass);

int ZQX3DHudTextItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base item's functions go in first, then the text's own.
    ZQX3DHudItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTextFS);
}
