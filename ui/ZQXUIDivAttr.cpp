/*
 * Turns a script's description object into a division's state and children. ApplyAttr is handed
 * one key at a time with a pass number: pass 0 stores layout and style settings, while pass 2
 * requests pictures, sets background and border, and fills the sprite pool. Children go another
 * way: ItemsOf finds their list, BuildItems runs the builder over it, and MakeChild settles one
 * element's type and appends it. Reset and SetInnerItems start from a whole object or array and
 * hold the division meanwhile, as script may run.
 */
#include <js/Array.h>
#include <js/Conversions.h>

#include "ZQXJSConvert.h"
#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXUIDiv.h"
#include "ZQXUIItemBuild.h"
#include "ZQXUIKeys.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIValue.h"

namespace {

// False covers both a value that is no array and a failed check, whose exception is reported here.
// out is set before the test, so after false it may hold a plain object: use it only on true.
bool IsArray(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject out) {
    if (!v.isObject()) return false;
    out.set(&v.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, out, &isArray)) {
        zqxJSReportPending(cx);
        return false;
    }
    return isArray;
}

// On false, out is left unfilled, so callers test the result before reading it and otherwise keep
// the setting they had.
bool ReadFour(JSContext* cx, JS::HandleValue v, int out[4]) {
    JS::RootedObject arr(cx);
    if (!IsArray(cx, v, &arr)) return false;
    for (int i = 0; i < 4; ++i)
        out[i] = zqxGetIntArrayItem(cx, arr, i);
    return true;
}

// A picture given as "url" or [url, type, flags]: false when neither.
bool ReadPicture(JSContext* cx, JS::HandleValue v, ZQXString& url, int& type, int& flags) {
    // A bare string means the same as [url, 4, 0].
    if (v.isString()) {
        url = zqxUIText(cx, v);
        type = 4;
        flags = 0;
        return true;
    }
    JS::RootedObject arr(cx);
    if (!IsArray(cx, v, &arr)) return false;
    JS::RootedValue first(cx);
    if (!JS_GetElement(cx, arr, 0, &first)) {
        zqxJSReportPending(cx);
        return false;
    }
    if (!first.isString()) return false;
    url = zqxUIText(cx, first);
    type = zqxGetIntArrayItem(cx, arr, 1);
    uint32_t n = 0;
    zqxJSListLength(cx, arr, n);
    // A pair carries no flags and gets 0: ["a.png", 4] gives type 4 and flags 0, ["a.png", 4, 1]
    // gives flags 1.
    flags = n == 2 ? 0 : zqxGetIntArrayItem(cx, arr, 2);
    return true;
}

} // namespace

bool ZQXUIDiv::ItemsOf(JSContext* cx, ZQXUIKeys& keys, JS::MutableHandleObject list) {
    JS::RootedValue items(cx, keys.Get("items"));
    return IsArray(cx, items, list);
}

// One read for the call: the items of the items share its count, its stop
// and its one line for depth.
void ZQXUIDiv::BuildItems(JSContext* cx, JS::HandleObject arr, int logEmptyType) {
    // Not used by name: what counts is its lifetime, which must span the Run below.
    ZQXNesting::Read read;
    ZQXUIItemBuild(cx, this, arr, logEmptyType).Run(nullptr);
}

// Null means no child: the value is no object, its keys could not be read, or it has no type.
// element comes back as the object ApplyCSS returned, which need not be the one in v.
ZQXUIItem* ZQXUIDiv::MakeChild(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject element, ZQXUIKeys& keys,
                               int logEmptyType, bool& more) {
    if (!v.isObject()) return nullptr;
    JS::RootedValue prop(cx);
    element.set(&v.toObject());
    // Styles first: a style may give the type. Every key is read once.
    element.set(ApplyCSS(cx, element));
    if (!keys.Read(element)) return nullptr;
    ZQXString type;
    prop = keys.Get("type");
    // Any string type wins over "text", even an empty one, which then ends at the check below.
    if (prop.isString()) {
        type = zqxUIText(cx, prop).ToLowerCase();
    } else {
        prop = keys.Get("text");
        if (prop.isString()) {
            type = ZQXString("text");
            // The description says so too, as a page may read it back.
            JS::RootedValue wrap(cx, JS::Int32Value(2));
            // The keys were read before this point, so setting the property on the object alone
            // would not reach code that looks in keys.
            keys.Put("wrap", wrap);
            if (!JS_SetProperty(cx, element, "wrap", wrap)) zqxJSReportPending(cx);
        }
    }
    if (!type.Len()) {
        if (logEmptyType) ZQX_DPF(5, "Can't find UIItem type: %s", type);
        return nullptr;
    }
    return AppendBuilt(cx, type, true, more);
}

// The base class sees each key first, and its answer is returned for keys not handled here. A key
// handled here answers 1 even when its value has the wrong shape and changes nothing.
int ZQXUIDiv::ApplyAttr(const ZQXString& key, JS::HandleValue v, int pass) {
    const int base = ZQXUIItem::ApplyAttr(key, v, pass);
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return base;
    int four[4];
    int n = 0;
    if (pass == 0) {
        // Claimed but not applied: the list is fetched through ItemsOf.
        if (zqxUIKeyIs(key, "items")) return 1;
        if (zqxUIKeyIs(key, "clip")) {
            iClip = JS::ToBoolean(v) ? 1 : 0;
            return 1;
        }
        if (zqxUIKeyIs(key, "align_h")) {
            if (v.isString()) SetHAlign(zqxUIText(cx, v));
            return 1;
        }
        if (zqxUIKeyIs(key, "align_v")) {
            if (v.isString()) SetVAlign(zqxUIText(cx, v));
            return 1;
        }
        if (zqxUIKeyIs(key, "margins")) {
            if (ReadFour(cx, v, four)) iMargins = ZQXRect(four[0], four[1], four[2], four[3]);
            return 1;
        }
        if (zqxUIKeyIs(key, "img_repeat")) {
            if (v.isString()) SetImageRepeat(zqxUIText(cx, v).ToLowerCase());
            return 1;
        }
        if (zqxUIKeyIs(key, "frame_size")) {
            if (ReadFour(cx, v, four)) iFrameSize = ZQXRect(four[0], four[1], four[2], four[3]);
            return 1;
        }
        if (zqxUIKeyIs(key, "exborder_color")) {
            // The order is left, top, right, bottom, as PaintExBorder indexes them. The top byte
            // is forced on, so 0x112233 is kept as 0xFF112233.
            if (ReadFour(cx, v, four))
                for (int i = 0; i < 4; ++i)
                    dwExBorderColors[i] = (static_cast<uint32_t>(four[i]) | 0xFF000000u);
            return 1;
        }
        if (zqxUIKeyIs(key, "exborder_style")) {
            // Same side order as the colours. Numbers are stored unchecked; StyledRun draws
            // nothing for a style it does not know.
            if (ReadFour(cx, v, four))
                for (int i = 0; i < 4; ++i)
                    iExBorderStyles[i] = four[i];
            return 1;
        }
        if (zqxUIKeyIs(key, "key_block")) {
            iKeyBlock = JS::ToBoolean(v) ? 1 : 0;
            return 1;
        }
        return base;
    }
    if (pass == 2) {
        ZQXString url;
        int type = 0, flags = 0;
        // A picture that cannot be loaded is named at the line showing its URL.
        if (zqxUIKeyIs(key, "image")) {
            if (!ReadPicture(cx, v, url, type, flags)) return 1;
            ZQXScriptPlace::ValueScope place(url);
            SetImageURL(url, static_cast<unsigned long>(type), flags);
            return 1;
        }
        if (zqxUIKeyIs(key, "frame_image")) {
            if (!ReadPicture(cx, v, url, type, flags)) return 1;
            ZQXScriptPlace::ValueScope place(url);
            // The size comes from "frame_size", stored in pass 0, so that pass has to come before
            // this one for a new size to be used.
            SetFrame(url, iFrameSize, static_cast<unsigned long>(type), flags);
            return 1;
        }
        if (zqxUIKeyIs(key, "background")) {
            // Paint skips a background whose top byte is 0. Forcing that byte on means even 0
            // paints, as opaque black, so this key cannot switch the fill off.
            if (zqxUIInt(cx, v, n)) dwBackGroundColor = static_cast<uint32_t>(n) | 0xFF000000u;
            return 1;
        }
        if (zqxUIKeyIs(key, "bordercolor")) {
            if (zqxUIInt(cx, v, n)) dwBorderColor = static_cast<uint32_t>(n) | 0xFF000000u;
            return 1;
        }
        if (zqxUIKeyIs(key, "bordersize")) {
            if (zqxUIInt(cx, v, n)) iBorderSize = n;
            return 1;
        }
        if (zqxUIKeyIs(key, "corner")) {
            if (zqxUIInt(cx, v, n)) iCornerSize = n;
            return 1;
        }
        if (zqxUIKeyIs(key, "sprite_buf")) {
            // The count is how many to add, not a total to reach: FillPool makes that many more,
            // cut to the room left in the pool.
            if (zqxUIInt(cx, v, n)) PreAddSprites(ZQXMemBudget::Clamp("sprite_buf", n, 0, kMaxPoolSprites));
            return 1;
        }
    }
    return base;
}

int ZQXUIDiv::Reset(JS::HandleObject obj) {
    if (!obj) return -1;
    ZQXRef<ZQXUIDiv> hold = zqxProtect(this); // attribute effects may run script that drops the division
    // Old state goes before the new description is applied, and the layout comes last so that it
    // works from the new values.
    Reset();
    ApplyFrom(obj);
    Layout(nullptr, 1, 0);
    return 0;
}

int ZQXUIDiv::SetInnerItems(JS::HandleObject arr, int noLayout) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !arr) return -1;
    bool isArray = false;
    if (!JS::IsArrayObject(cx, arr, &isArray)) {
        zqxJSReportPending(cx);
        return -1;
    }
    // All refusals come before RemoveAllChildren, so a bad argument leaves the present children in
    // place.
    if (!isArray) return -1;
    ZQXRef<ZQXUIDiv> hold = zqxProtect(this); // the new items' script may drop the division
    RemoveAllChildren();
    BuildItems(cx, arr, 1);
    // With noLayout set, the caller has to lay the division out itself.
    if (!noLayout) Layout(nullptr, 1, 0);
    return 0;
}
