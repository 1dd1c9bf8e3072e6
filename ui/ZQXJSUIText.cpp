#include "ZQXJSUIText.h"

#include <js/Conversions.h>

#include "ZQXJSConvert.h"
#include "ZQXJSUIItem.h"
#include "ZQXUIText.h"

const JSClass ZQXJSUIText::kClass = ZQXJS_CLASS("ZQXJSUIText");

// Text methods never end the script: on a freed item, a foreign `this` or
// an item that is not a text they do nothing.
ZQXJS_TRAITS(ZQXUIText, ZQXJSDerivedTraits<ZQXUIText, ZQXUIItem, ZQXJSFreed::kNothing>);

namespace {

typedef ZQXUIText Text;

// The 32-bit fields are meant to be given integers; any other number is
// taken modulo 2^32 (colours above 0x7fffffff arrive as doubles). Without
// an argument nothing changes.
template <class F, F Text::*field> bool SetWord(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Text>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Text* t) {
        if (zqxJSArgGiven(args, 0)) t->*field = static_cast<F>(zqxJSArgUint(cx, args, 0));
    });
}

ZQXJS_METHOD(Text, getFontFace) {
    zqxJSPutText(cx, args, self->GetFontFace());
}

ZQXJS_METHOD(Text, getFontSize) {
    zqxJSPutText(cx, args, self->GetFontSize());
}

ZQXJS_METHOD(Text, getFontStyle) {
    zqxJSPutText(cx, args, self->GetFontStyle());
}

// Argument i when it is a string of exactly one character, else "s"; a
// value given that is not one ("huge", 12) is logged.
ZQXString Letter(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    const ZQXString s = zqxJSArgStringOr(cx, args, i, ZQXString());
    if (s.Len() == 1) return s;
    zqxJSReportArgValue(cx, zqxJSArgValue(args, i), "one letter", "\"s\" used");
    return ZQXString("s");
}

// setFont(face, style, size): face and size letters, the style letters in
// between (" " when none).
ZQXJS_METHOD(Text, setFont) {
    ZQXString word = Letter(cx, args, 0);
    const ZQXString style = zqxJSArgStringOr(cx, args, 1, ZQXString());
    word += style.Len() ? style : ZQXString(" ");
    word += Letter(cx, args, 2);
    self->SetFont(word);
}

ZQXJS_METHOD(Text, getText) {
    zqxJSPutText(cx, args, self->GetText());
}

ZQXJS_METHOD(Text, setText) {
    self->SetText(zqxJSArgStringOr(cx, args, 0, ZQXString()));
    self->Layout(nullptr, 1, 2);
}

ZQXJS_METHOD(Text, setWrap) {
    int n = 0;
    if (zqxJSArgIntIf(cx, args, 0, n)) self->SetWrap(n);
}

ZQXJS_METHOD(Text, setPSpace) {
    int n = 0;
    if (zqxJSArgIntIf(cx, args, 0, n)) self->SetPSpace(n);
}

ZQXJS_METHOD(Text, getShadow) {
    args.rval().setBoolean(self->iShadow != 0);
}

ZQXJS_METHOD(Text, setShadow) {
    bool on = false;
    if (zqxJSArgBoolIf(cx, args, 0, on)) self->iShadow = on ? 1 : 0;
}

const JSFunctionSpec kTextFS[] = {
    ZQXJS_GET("getColor", Text, iColor),
    ZQXJS_FN("setColor", (SetWord<decltype(Text::iColor), &Text::iColor>)),
    ZQXJS_GET("getFlash", Text, iFlash),
    ZQXJS_FN("setFlash", (SetWord<decltype(Text::iFlash), &Text::iFlash>)),
    ZQXJS_GET("getFlashColor", Text, iFlashColor),
    ZQXJS_FN("setFlashColor", (SetWord<decltype(Text::iFlashColor), &Text::iFlashColor>)),
    ZQXJS_GET("getEdge", Text, iEdge),
    ZQXJS_FN("setEdge", (SetWord<decltype(Text::iEdge), &Text::iEdge>)),
    ZQXJS_GET("getEdgeColor", Text, iEdgeColor),
    ZQXJS_FN("setEdgeColor", (SetWord<decltype(Text::iEdgeColor), &Text::iEdgeColor>)),
    ZQXJS_FN("getFontFace", getFontFace),
    ZQXJS_FN("getFontSize", getFontSize),
    ZQXJS_FN("getFontStyle", getFontStyle),
    ZQXJS_FN("setFont", setFont),
    ZQXJS_FN("getText", getText),
    ZQXJS_FN("setText", setText),
    ZQXJS_GET("getWrap", Text, GetWrap),
    ZQXJS_FN("setWrap", setWrap),
    ZQXJS_GET("getPSpace", Text, GetPSpace),
    ZQXJS_FN("setPSpace", setPSpace),
    ZQXJS_FN("getShadow", getShadow),
    ZQXJS_FN("setShadow", setShadow),
    ZQXJS_GET("getShadowX", Text, iShadowX),
    ZQXJS_FN("setShadowX", (SetWord<decltype(Text::iShadowX), &Text::iShadowX>)),
    ZQXJS_GET("getShadowY", Text, iShadowY),
    ZQXJS_FN("setShadowY", (SetWord<decltype(Text::iShadowY), &Text::iShadowY>)),
    ZQXJS_GET("getShadowColor", Text, iShadowColor),
    ZQXJS_FN("setShadowColor", (SetWord<decltype(Text::iShadowColor), &Text::iShadowColor>)),
    ZQXJS_GET("getLineHeight", Text, GetLineHeight),
    JS_FS_END,
};


} // namespace

int ZQXJSUIText::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTextFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXJSUIText, kClass, ZQXJSUIItem::RegisterClass(&kClass))

JSObject* ZQXJSUIText::Create(JSContext* cx, ZQXUIText* text) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, text);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSUIText, ZQXUIText, ZQXJSUIText::kClass);
