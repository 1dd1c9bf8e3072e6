/*
 * Natives that place, align and style a UI item, collected in kPlaceFS, which the item setup adds
 * as its last table. They share the kGoOn policy, take their arguments from the call and hand the
 * work to the item or its page. Where a needed argument is missing or unusable, the item is left
 * unchanged. Of these natives, layout and applyCSS call Layout themselves; the alignment and
 * y-sort setters only pass on their value.
 */
#include <js/Conversions.h>

#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSUIItem.h"
#include "ZQXUIPage.h"

// Layout, page and URL completion, point conversion, cell alignment,
// y-sorting and style classes. None of these ends the script on a freed item.

namespace {

typedef ZQXUIItem Item;
constexpr ZQXJSFreed kGoOn = ZQXJSFreed::kNothing;

ZQXJS_METHOD_FREED(Item, layout, kGoOn) {
    self->Layout(nullptr, 1, 0);
}

ZQXJS_METHOD_FREED(Item, getPage, kGoOn) {
    ZQXJSUIItem::PutItem(args, self->GetPage());
}

ZQXJS_METHOD_FREED(Item, genPageURL, kGoOn) {
    ZQXString url;
    if (zqxJSArgStringIf(cx, args, 0, url)) zqxJSPutText(cx, args, self->GenPageURL(url));
}

// Completion against the application's entry page.
ZQXJS_METHOD_FREED(Item, genAppURL, kGoOn) {
    ZQXUIPage* root = self->lpEnv->GetRootPage();
    ZQXString url;
    if (root && zqxJSArgStringIf(cx, args, 0, url)) zqxJSPutText(cx, args, root->GenPageURL(url));
}

// Converts the point [x, y] of an array in place.
template <int (Item::*convert)(ZQXPoint&)> bool ConvertPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    // The conversion is a template argument, not a captured value, so the four table entries are
    // four separate plain functions, as a JSFunctionSpec needs.
    return zqxJSWith<Item, kGoOn>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Item* item) {
        JS::RootedObject arr(cx, zqxJSArgArray(cx, args, 0));
        if (!arr) return;
        // Both coordinates are read before the conversion, which works on the whole point.
        ZQXPoint p(zqxGetIntArrayItem(cx, arr, 0), zqxGetIntArrayItem(cx, arr, 1));
        (item->*convert)(p);
        // The result goes into the caller's own array, not into the return value. Element 1 is
        // still written when writing element 0 fails.
        JS::RootedValue v(cx, JS::Int32Value(p.x));
        if (!JS_SetElement(cx, arr, 0, v)) zqxJSReportPending(cx);
        v.setInt32(p.y);
        if (!JS_SetElement(cx, arr, 1, v)) zqxJSReportPending(cx);
    });
}

ZQXJS_METHOD_FREED(Item, getHCellAlign, kGoOn) {
    const int a = self->GetCellHAlign();
    // 1 and 2 have words of their own; any other number, 0 or 7 alike, reads as "left".
    zqxJSPutText(cx, args, ZQXString(a == 1 ? "center" : a == 2 ? "right" : "left"));
}

ZQXJS_METHOD_FREED(Item, getVCellAlign, kGoOn) {
    const int a = self->GetCellVAlign();
    zqxJSPutText(cx, args, ZQXString(a == 1 ? "middle" : a == 2 ? "bottom" : "top"));
}

// A text picks by its first letter (second and third letters given), any
// other text 0; a number is stored as its integer.
void SetCellAlign(JSContext* cx, const JS::CallArgs& args, Item* item, const char* one, const char* two,
                  int vertical) {
    int n = 0;
    ZQXString s;
    if (zqxJSArgStringIf(cx, args, 0, s)) {
        // For setVCellAlign("bottom") the text does not start with "m" but does with "b", so n is
        // 2, which getVCellAlign words as "bottom".
        n = s.StartWith(ZQXString(one)) ? 1 : s.StartWith(ZQXString(two)) ? 2 : 0;
    } else if (!zqxJSArgIntIf(cx, args, 0, n)) {
        // Neither a text nor an integer: the alignment stays as it is.
        return;
    }
    if (vertical)
        item->SetCellVAlign(n);
    else
        item->SetCellHAlign(n);
}

ZQXJS_METHOD_FREED(Item, setHCellAlign, kGoOn) {
    SetCellAlign(cx, args, self, "c", "r", 0);
}

ZQXJS_METHOD_FREED(Item, setVCellAlign, kGoOn) {
    SetCellAlign(cx, args, self, "m", "b", 1);
}

ZQXJS_METHOD_FREED(Item, getYSort, kGoOn) {
    args.rval().setBoolean((self->GetFlags() & ZQXUILayoutable::FLAG_YSORT) != 0);
}

ZQXJS_METHOD_FREED(Item, setYSort, kGoOn) {
    // Without this test a call with no argument would count as false and clear the flag.
    if (!zqxJSArgGiven(args, 0)) return;
    if (zqxJSArgTruth(args, 0))
        self->SetFlag(ZQXUILayoutable::FLAG_YSORT);
    else
        self->DesetFlag(ZQXUILayoutable::FLAG_YSORT);
}

ZQXJS_METHOD_FREED(Item, applyCSS, kGoOn) {
    JS::HandleValue css = zqxJSArgValue(args, 0);
    // Rooted, so that the style object survives a garbage collection during the calls below.
    JS::RootedObject style(cx);
    if (css.isString()) {
        // A text names a style of the item's page, so an item without a page cannot resolve it; an
        // object is used directly as the style.
        ZQXUIPage* page = self->GetPage();
        if (!page) return;
        style = page->GetCSSObject(zqxJSArgText(cx, args, 0));
    } else if (css.isObject()) {
        style = &css.toObject();
    }
    // Tested before Reset, so that a style name that finds nothing leaves the item's present style
    // alone.
    if (!style) return;
    if (zqxJSArgTruth(args, 1)) self->Reset();
    self->ApplyFrom(style);
    self->Layout(nullptr, 1, 0);
}

} // namespace

namespace zqxjsitem {

const JSFunctionSpec kPlaceFS[] = {
    ZQXJS_FN("layout", layout),
    ZQXJS_FN("getPage", getPage),
    ZQXJS_FN("genPageURL", genPageURL),
    ZQXJS_FN("genAppURL", genAppURL),
    ZQXJS_FN("client2Screen", ConvertPoint<&Item::Client2Screen>),
    ZQXJS_FN("screen2Client", ConvertPoint<&Item::Screen2Client>),
    ZQXJS_FN("local2Screen", ConvertPoint<&Item::Local2Screen>),
    ZQXJS_FN("screen2Local", ConvertPoint<&Item::Screen2Local>),
    ZQXJS_FN("getHCellAlign", getHCellAlign),
    ZQXJS_FN("setHCellAlign", setHCellAlign),
    ZQXJS_FN("getVCellAlign", getVCellAlign),
    ZQXJS_FN("setVCellAlign", setVCellAlign),
    ZQXJS_FN("getYSort", getYSort),
    ZQXJS_FN("setYSort", setYSort),
    ZQXJS_FN("applyCSS", applyCSS),
    JS_FS_END,
};

} // namespace zqxjsitem
