#include <js/Array.h>
#include <js/Conversions.h>

#include "ZQXGenUIEnv.h"
#include "ZQXJSUIDiv.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXJSUISprite.h"
#include "ZQXUIDiv.h"
#include "ZQXUISpriteDIV.h"
#include "ZQXUIValue.h"

const JSClass ZQXJSUIDiv::kClass = ZQXJS_CLASS("ZQXJSUIDiv");

// Division methods never end the script: on a freed division, a foreign
// `this` or a wrong argument they do nothing.

namespace {

typedef bool (*DivBody)(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div);

template <DivBody body> bool DivItemBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (!item->IsDiv()) return true;
    return body(cx, args, static_cast<ZQXUIDiv*>(item));
}

// An integer argument that old scripts passed as an integer value; other
// values are converted.
bool ScriptInt(JSContext* cx, JS::HandleValue v, int& out) {
    return zqxJSIsScriptInt(v, out) || zqxUIInt(cx, v, out);
}

bool SetURLResult(JSContext* cx, JS::CallArgs& args, const ZQXString& url) {
    if (!url.Len()) {
        args.rval().setNull();
        return true;
    }
    return zqxSetTextResult(cx, args, url);
}

bool GetBrdColor(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    args.rval().setInt32(int32_t(uint32_t(div->GetBorderColor())));
    return true;
}

bool SetBrdColor(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    div->SetBorderColor(zqxUIUint(cx, args.get(0)));
    return true;
}

bool GetBrdSize(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    args.rval().setInt32(div->GetBorderSize());
    return true;
}

bool SetBrdSize(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    int n = 0;
    if (ScriptInt(cx, args.get(0), n)) div->SetBorderSize(n);
    return true;
}

bool GetBackground(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    args.rval().setInt32(int32_t(uint32_t(div->GetBackGroundColor())));
    return true;
}

// A text clears the background (transparent, not drawn); a number makes it
// opaque.
bool SetBackground(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    JS::HandleValue v = args.get(0);
    div->SetBackGroundColor(v.isString() ? 0 : (zqxUIUint(cx, v) | 0xFF000000u));
    return true;
}

bool GetImageURL(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    return SetURLResult(cx, args, div->GetImageURL());
}

bool SetImageURL(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    div->SetImageURL(zqxUIText(cx, args.get(0)), static_cast<unsigned long>(zqxArgInt(cx, args, 1)),
                     zqxArgInt(cx, args, 2));
    return true;
}

bool GetImageRpt(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    static const char* const kNames[] = {"none", "h", "v", "both", "scale"};
    const int r = div->GetImageRepeat();
    return zqxSetTextResult(cx, args, ZQXString(r >= 0 && r <= 4 ? kNames[r] : "none"));
}

bool SetImageRpt(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    JS::HandleValue v = args.get(0);
    int n = 0;
    if (v.isString())
        div->SetImageRepeat(zqxUIText(cx, v));
    else if (zqxUIInt(cx, v, n))
        div->SetImageRepeat(static_cast<unsigned long>(static_cast<uint32_t>(n)));
    return true;
}

bool GetCorner(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    args.rval().setInt32(div->GetConerSize());
    return true;
}

bool SetCorner(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    int n = 0;
    if (ScriptInt(cx, args.get(0), n)) div->SetCornerSize(n);
    return true;
}

bool GetClip(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    args.rval().setBoolean(div->IsClip() != 0);
    return true;
}

bool SetClip(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    JS::HandleValue v = args.get(0);
    div->SetClip(v.isBoolean() ? v.toBoolean() : JS::ToBoolean(v));
    return true;
}

bool GetHAlign(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    const int a = div->GetHAlign();
    return zqxSetTextResult(cx, args, ZQXString(a == 1 ? "center" : a == 2 ? "right" : "left"));
}

bool SetHAlign(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    JS::HandleValue v = args.get(0);
    int n = 0;
    if (v.isString())
        div->SetHAlign(zqxUIText(cx, v));
    else if (zqxUIInt(cx, v, n))
        div->SetHAlign(n);
    return true;
}

bool GetVAlign(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    const int a = div->GetVAlign();
    return zqxSetTextResult(cx, args, ZQXString(a == 1 ? "middle" : a == 2 ? "bottom" : "top"));
}

bool SetVAlign(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    JS::HandleValue v = args.get(0);
    int n = 0;
    if (v.isString())
        div->SetVAlign(zqxUIText(cx, v));
    else if (zqxUIInt(cx, v, n))
        div->SetVAlign(n);
    return true;
}

bool SetInnerZML(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    div->SetInnerZML(zqxUIText(cx, args.get(0)));
    return true;
}

bool ApplyZML(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    div->ApplyZML(zqxUIText(cx, args.get(0)));
    return true;
}

bool GetElementById(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    zqxSetItemResult(args, div->GetItemById(zqxUIText(cx, args.get(0))));
    return true;
}

bool GetElementsByName(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    ZQXVector found;
    div->GetItemsByName(zqxUIText(cx, args.get(0)), found);
    JS::RootedObject arr(cx, JS::NewArrayObject(cx, 0));
    if (!arr) {
        zqxJSReportPending(cx);
        return true;
    }
    JS::RootedValue v(cx);
    for (int i = 0; i < found.Num(); ++i) {
        JSObject* obj = static_cast<ZQXUIItem*>(found[i])->GetJSObject(1);
        if (obj)
            v.setObject(*obj);
        else
            v.setNull();
        if (!JS_SetElement(cx, arr, uint32_t(i), v)) zqxJSReportPending(cx);
    }
    args.rval().setObject(*arr);
    return true;
}

bool AddSprite(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    args.rval().setNull();
    if (!args.get(0).isObject()) return true;
    JS::RootedObject obj(cx, &args[0].toObject());
    if (!ZQXJSUISprite::IsSprite(cx, obj)) return true;
    const unsigned n = args.length();
    const int x = n >= 3 ? zqxArgInt(cx, args, 1) : 0;
    const int y = n >= 3 ? zqxArgInt(cx, args, 2) : 0;
    const int reorder = n >= 4 ? zqxArgInt(cx, args, 3) : 0;
    ZQXUIItem* before = n >= 5 && args[4].isObject() ? ZQXJSUIItem::ItemOf(args[4]) : nullptr;
    ZQXUISpriteDIV* sd = div->AddSprite(ZQXJSUISprite::SpriteOf(obj), x, y, reorder, before);
    zqxSetItemResult(args, sd);
    return true;
}

bool FreeSprite(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    ZQXUIItem* item = args.get(0).isObject() ? ZQXJSUIItem::ItemOf(args[0]) : nullptr;
    if (item && (item->iClassID.dwLow & 0xFFFF) == 3) div->FreeSprite(static_cast<ZQXUISpriteDIV*>(item));
    return true;
}

bool PauseSprite(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    div->iSpritePause = JS::ToBoolean(args.get(0)) ? 1 : 0;
    return true;
}

bool GetFrameURL(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    return SetURLResult(cx, args, div->GetFrame3x3URL());
}

bool GetFrameSize(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    ZQXRect r;
    div->GetFrame3x3Size(r);
    return zqxSetRectResult(cx, args, r);
}

bool SetFrame(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    const ZQXString url = zqxUIText(cx, args.get(0));
    ZQXRect size;
    if (zqxReadFourInts(cx, args.get(1), size))
        div->SetFrame(url, size, static_cast<unsigned long>(zqxArgInt(cx, args, 2)), zqxArgInt(cx, args, 3));
    else
        div->SetFrameURL(url, static_cast<unsigned long>(zqxArgInt(cx, args, 1)), zqxArgInt(cx, args, 2));
    return true;
}

bool GetKeyBlock(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    args.rval().setBoolean(div->IsKeyBlock() != 0);
    return true;
}

bool SetKeyBlock(JSContext*, JS::CallArgs& args, ZQXUIDiv* div) {
    div->SetKeyBlock(JS::ToBoolean(args.get(0)) ? 1 : 0);
    return true;
}

bool SetInnerItems(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    if (!args.get(0).isObject()) return true;
    JS::RootedObject arr(cx, &args[0].toObject());
    div->SetInnerItems(arr, JS::ToBoolean(args.get(1)) ? 1 : 0);
    return true;
}

bool GetMargins(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    ZQXRect r;
    div->GetMargins(r);
    return zqxSetRectResult(cx, args, r);
}

bool SetMargins(JSContext* cx, JS::CallArgs& args, ZQXUIDiv* div) {
    ZQXRect r;
    if (zqxReadFourInts(cx, args.get(0), r)) div->SetMargins(r);
    return true;
}

#define ZQX_DIV_METHODS(X)                                                                                   \
    X(getBrdColor, GetBrdColor) X(setBrdColor, SetBrdColor) X(getBrdSize, GetBrdSize)                        \
    X(setBrdSize, SetBrdSize) X(getBackground, GetBackground) X(setBackground, SetBackground)                \
    X(getImageURL, GetImageURL) X(setImageURL, SetImageURL) X(getImageRpt, GetImageRpt)                      \
    X(setImageRpt, SetImageRpt) X(getCorner, GetCorner) X(setCorner, SetCorner) X(getClip, GetClip)          \
    X(setClip, SetClip) X(getHAlign, GetHAlign) X(setHAlign, SetHAlign) X(getVAlign, GetVAlign)              \
    X(setVAlign, SetVAlign) X(setInnerZML, SetInnerZML) X(applyZML, ApplyZML)                                \
    X(getElementById, GetElementById) X(getElementsByName, GetElementsByName) X(addSprite, AddSprite)        \
    X(freeSprite, FreeSprite) X(pauseSprite, PauseSprite) X(getFrameURL, GetFrameURL)                        \
    X(getFrameSize, GetFrameSize) X(setFrame, SetFrame) X(getKeyBlock, GetKeyBlock)                          \
    X(setKeyBlock, SetKeyBlock) X(setInnerItems, SetInnerItems) X(getMargins, GetMargins)                    \
    X(setMargins, SetMargins)

#define ZQX_DIV_NATIVE(name, body) ZQX_ITEM_NATIVE(name, DivItemBody<body>, false)
ZQX_DIV_METHODS(ZQX_DIV_NATIVE)
#undef ZQX_DIV_NATIVE

} // namespace

int ZQXJSUIDiv::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    static const JSFunctionSpec kFS[] = {
#define ZQX_DIV_FS(name, body) JS_FN(#name, name, 0, 0),
        ZQX_DIV_METHODS(ZQX_DIV_FS)
#undef ZQX_DIV_FS
            JS_FS_END,
    };
    return instance.AddFS(kFS);
}

JSObject* ZQXJSUIDiv::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kClass);
    return zqxJSInitDynaClass<ZQXJSUIDiv>(cx, global, kClass);
}

JSObject* ZQXJSUIDiv::Create(JSContext* cx, ZQXUIDiv* div) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, div);
}
