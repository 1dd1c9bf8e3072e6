#include <js/Conversions.h>

#include "ZQXGenUIEnv.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXUIPage.h"
#include "ZQXUIValue.h"

// Layout, page and URL completion, point conversion, cell alignment,
// y-sorting and style classes. None of these ends the script on a freed item.

namespace {

bool Layout(JSContext*, JS::CallArgs&, ZQXUIItem* item) {
    item->Layout(nullptr, 1, 0);
    return true;
}

bool GetPage(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    zqxSetItemResult(args, item->GetPage());
    return true;
}

bool GenPageURL(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (args.get(0).isString()) zqxSetTextResult(cx, args, item->GenPageURL(zqxUIText(cx, args[0])));
    return true;
}

// Completion against the application's entry page.
bool GenAppURL(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    ZQXUIPage* root = item->lpEnv->GetRootPage();
    if (root && args.get(0).isString()) zqxSetTextResult(cx, args, root->GenPageURL(zqxUIText(cx, args[0])));
    return true;
}

// Converts the point [x, y] of an array in place.
template <int (ZQXUIItem::*convert)(ZQXPoint&)> bool ConvertPoint(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    JS::RootedObject arr(cx);
    if (!zqxIsArray(cx, args.get(0), &arr)) return true;
    ZQXPoint p(zqxGetIntArrayItem(cx, arr, 0), zqxGetIntArrayItem(cx, arr, 1));
    (item->*convert)(p);
    JS::RootedValue v(cx, JS::Int32Value(p.x));
    if (!JS_SetElement(cx, arr, 0, v)) zqxJSReportPending(cx);
    v.setInt32(p.y);
    if (!JS_SetElement(cx, arr, 1, v)) zqxJSReportPending(cx);
    return true;
}

bool GetHCellAlign(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    const int a = item->GetCellHAlign();
    return zqxSetTextResult(cx, args, ZQXString(a == 1 ? "center" : a == 2 ? "right" : "left"));
}

bool GetVCellAlign(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    const int a = item->GetCellVAlign();
    return zqxSetTextResult(cx, args, ZQXString(a == 1 ? "middle" : a == 2 ? "bottom" : "top"));
}

// A text picks by its first letter (second and third letters given), any
// other text 0; a number is stored as its integer.
bool SetCellAlign(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item, const char* one, const char* two,
                  int vertical) {
    JS::HandleValue v = args.get(0);
    int n = 0;
    if (v.isString()) {
        const ZQXString s = zqxUIText(cx, v);
        n = s.StartWith(ZQXString(one)) ? 1 : s.StartWith(ZQXString(two)) ? 2 : 0;
    } else if (!zqxUIInt(cx, v, n)) {
        return true;
    }
    if (vertical)
        item->SetCellVAlign(n);
    else
        item->SetCellHAlign(n);
    return true;
}

bool SetHCellAlign(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    return SetCellAlign(cx, args, item, "c", "r", 0);
}

bool SetVCellAlign(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    return SetCellAlign(cx, args, item, "m", "b", 1);
}

bool GetYSort(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    args.rval().setBoolean((item->GetFlags() & ZQXUILayoutable::FLAG_YSORT) != 0);
    return true;
}

bool SetYSort(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    if (JS::ToBoolean(args.get(0)))
        item->SetFlag(ZQXUILayoutable::FLAG_YSORT);
    else
        item->DesetFlag(ZQXUILayoutable::FLAG_YSORT);
    return true;
}

bool ApplyCSS(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    JS::HandleValue css = args.get(0);
    JS::RootedObject style(cx);
    if (css.isString()) {
        ZQXUIPage* page = item->GetPage();
        if (!page) return true;
        style = page->GetCSSObject(zqxUIText(cx, css));
    } else if (css.isObject()) {
        style = &css.toObject();
    }
    if (!style) return true;
    if (args.length() > 1 && JS::ToBoolean(args[1])) item->Reset();
    item->ApplyFrom(style);
    item->Layout(nullptr, 1, 0);
    return true;
}

} // namespace

namespace zqxjsitem {

ZQX_ITEM_NATIVE(layout, Layout, false)
ZQX_ITEM_NATIVE(getPage, GetPage, false)
ZQX_ITEM_NATIVE(genPageURL, GenPageURL, false)
ZQX_ITEM_NATIVE(genAppURL, GenAppURL, false)
ZQX_ITEM_NATIVE(client2Screen, ConvertPoint<&ZQXUIItem::Client2Screen>, false)
ZQX_ITEM_NATIVE(screen2Client, ConvertPoint<&ZQXUIItem::Screen2Client>, false)
ZQX_ITEM_NATIVE(local2Screen, ConvertPoint<&ZQXUIItem::Local2Screen>, false)
ZQX_ITEM_NATIVE(screen2Local, ConvertPoint<&ZQXUIItem::Screen2Local>, false)
ZQX_ITEM_NATIVE(getHCellAlign, GetHCellAlign, false)
ZQX_ITEM_NATIVE(setHCellAlign, SetHCellAlign, false)
ZQX_ITEM_NATIVE(getVCellAlign, GetVCellAlign, false)
ZQX_ITEM_NATIVE(setVCellAlign, SetVCellAlign, false)
ZQX_ITEM_NATIVE(getYSort, GetYSort, false)
ZQX_ITEM_NATIVE(setYSort, SetYSort, false)
ZQX_ITEM_NATIVE(applyCSS, ApplyCSS, false)

} // namespace zqxjsitem
