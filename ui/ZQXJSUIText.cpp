#include "ZQXJSUIText.h"

#include <js/Conversions.h>

#include "ZQXJSUIItemNative.h"
#include "ZQXUIText.h"
#include "ZQXUIValue.h"

const JSClass ZQXJSUIText::kClass = ZQXJS_CLASS("ZQXJSUIText");

// Text methods never end the script: on a freed item, a foreign `this` or
// an item that is not a text they do nothing.

namespace {

typedef bool (*TextBody)(JSContext* cx, JS::CallArgs& args, ZQXUIText* text);

template <TextBody body> bool TextItemBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    ZQXUIText* text = dynamic_cast<ZQXUIText*>(item);
    return text ? body(cx, args, text) : true;
}

// Integer arguments are meant to be integers; anything else given is taken
// modulo 2^32 (colours above 0x7fffffff arrive as doubles).
bool IntArg(JSContext* cx, const JS::CallArgs& args, int32_t& out) {
    if (args.length() < 1) return false;
    if (args[0].isInt32()) {
        out = args[0].toInt32();
        return true;
    }
    out = static_cast<int32_t>(zqxUIUint(cx, args[0]));
    return true;
}

#define ZQX_TEXT_INT_FIELD(Get, Set, field, type)                                                            \
    bool Get(JSContext*, JS::CallArgs& args, ZQXUIText* t) {                                                 \
        args.rval().setInt32(static_cast<int32_t>(t->field));                                               \
        return true;                                                                                         \
    }                                                                                                        \
    bool Set(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {                                              \
        int32_t v = 0;                                                                                       \
        if (IntArg(cx, args, v)) t->field = static_cast<type>(v);                                            \
        return true;                                                                                         \
    }

ZQX_TEXT_INT_FIELD(GetColor, SetColor, iColor, uint32_t)
ZQX_TEXT_INT_FIELD(GetFlash, SetFlash, iFlash, int32_t)
ZQX_TEXT_INT_FIELD(GetFlashColor, SetFlashColor, iFlashColor, uint32_t)
ZQX_TEXT_INT_FIELD(GetEdge, SetEdge, iEdge, int32_t)
ZQX_TEXT_INT_FIELD(GetEdgeColor, SetEdgeColor, iEdgeColor, uint32_t)
ZQX_TEXT_INT_FIELD(GetShadowX, SetShadowX, iShadowX, int32_t)
ZQX_TEXT_INT_FIELD(GetShadowY, SetShadowY, iShadowY, int32_t)
ZQX_TEXT_INT_FIELD(GetShadowColor, SetShadowColor, iShadowColor, uint32_t)
#undef ZQX_TEXT_INT_FIELD

bool GetFontFace(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    return zqxSetTextResult(cx, args, t->GetFontFace());
}

bool GetFontSize(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    return zqxSetTextResult(cx, args, t->GetFontSize());
}

bool GetFontStyle(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    return zqxSetTextResult(cx, args, t->GetFontStyle());
}

// A string argument of exactly one character, or def.
ZQXString Letter(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* def) {
    if (args.length() > i && args[i].isString()) {
        ZQXString s = zqxUIText(cx, args[i]);
        if (s.Len() == 1) return s;
    }
    return ZQXString(def);
}

// setFont(face, style, size): face and size letters, the style letters in
// between (" " when none).
bool SetFont(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    ZQXString word = Letter(cx, args, 0, "s");
    ZQXString style;
    if (args.length() > 1 && args[1].isString()) style = zqxUIText(cx, args[1]);
    word += style.Len() ? style : ZQXString(" ");
    word += Letter(cx, args, 2, "s");
    t->SetFont(word);
    return true;
}

bool GetText(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    return zqxSetTextResult(cx, args, t->GetText());
}

bool SetText(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    t->SetText(args.get(0).isString() ? zqxUIText(cx, args[0]) : ZQXString());
    t->Layout(nullptr, 1, 2);
    return true;
}

bool GetWrap(JSContext*, JS::CallArgs& args, ZQXUIText* t) {
    args.rval().setInt32(t->GetWrap());
    return true;
}

bool SetWrap(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    int n = 0;
    if (zqxUIInt(cx, args.get(0), n)) t->SetWrap(n);
    return true;
}

bool GetPSpace(JSContext*, JS::CallArgs& args, ZQXUIText* t) {
    args.rval().setInt32(t->GetPSpace());
    return true;
}

bool SetPSpace(JSContext* cx, JS::CallArgs& args, ZQXUIText* t) {
    int n = 0;
    if (zqxUIInt(cx, args.get(0), n)) t->SetPSpace(n);
    return true;
}

bool GetShadow(JSContext*, JS::CallArgs& args, ZQXUIText* t) {
    args.rval().setBoolean(t->iShadow != 0);
    return true;
}

bool SetShadow(JSContext*, JS::CallArgs& args, ZQXUIText* t) {
    if (args.get(0).isBoolean()) t->iShadow = args[0].toBoolean() ? 1 : 0;
    return true;
}

bool GetLineHeight(JSContext*, JS::CallArgs& args, ZQXUIText* t) {
    args.rval().setInt32(t->GetLineHeight());
    return true;
}

#define ZQX_TEXT_METHODS(X)                                                                                  \
    X(getColor, GetColor) X(setColor, SetColor) X(getFlash, GetFlash) X(setFlash, SetFlash)                  \
    X(getFlashColor, GetFlashColor) X(setFlashColor, SetFlashColor) X(getEdge, GetEdge) X(setEdge, SetEdge)  \
    X(getEdgeColor, GetEdgeColor) X(setEdgeColor, SetEdgeColor) X(getFontFace, GetFontFace)                  \
    X(getFontSize, GetFontSize) X(getFontStyle, GetFontStyle) X(setFont, SetFont) X(getText, GetText)        \
    X(setText, SetText) X(getWrap, GetWrap) X(setWrap, SetWrap) X(getPSpace, GetPSpace)                      \
    X(setPSpace, SetPSpace) X(getShadow, GetShadow) X(setShadow, SetShadow) X(getShadowX, GetShadowX)        \
    X(setShadowX, SetShadowX) X(getShadowY, GetShadowY) X(setShadowY, SetShadowY)                            \
    X(getShadowColor, GetShadowColor) X(setShadowColor, SetShadowColor) X(getLineHeight, GetLineHeight)

#define ZQX_TEXT_NATIVE(name, body) ZQX_ITEM_NATIVE(name, TextItemBody<body>, false)
ZQX_TEXT_METHODS(ZQX_TEXT_NATIVE)
#undef ZQX_TEXT_NATIVE

} // namespace

int ZQXJSUIText::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    static const JSFunctionSpec kFS[] = {
#define ZQX_TEXT_FS(name, body) JS_FN(#name, name, 0, 0),
        ZQX_TEXT_METHODS(ZQX_TEXT_FS)
#undef ZQX_TEXT_FS
            JS_FS_END,
    };
    return instance.AddFS(kFS);
}

JSObject* ZQXJSUIText::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kClass);
    return zqxJSInitDynaClass<ZQXJSUIText>(cx, global, kClass);
}

JSObject* ZQXJSUIText::Create(JSContext* cx, ZQXUIText* text) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, text);
}
