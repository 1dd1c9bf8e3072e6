/*
 * Turns one key and value of an item's description into fields and flags, in three numbered
 * passes. Pass 0 takes positions, spacing, bounds and modes, pass 1 the width and height, pass 2
 * the auto flags and display. Run in rising order, a later pass overrides an earlier one: maxw
 * turns automatic width on, a pixel width turns it off, and autow has the last word. A non-zero
 * return marks the key as taken; ApplyKeys copies the keys left untaken onto the item's script
 * object.
 */
#include <js/Array.h>
#include <js/Conversions.h>

#include "ZQXGenUIEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXUIItem.h"
#include "ZQXUIValue.h"

namespace {

// Fills four words from an array value; false (nothing written) otherwise.
bool UIItemApplyAttrReadFour(JSContext* cx, JS::HandleValue v, ZQXRect& out) {
    if (!v.isObject()) return false;
    JS::RootedObject arr(cx, &v.toObject());
    bool isArray = false;
    // A false return means the check itself threw, which is not the same as the value being no
    // array; the exception has to be cleared by reporting it.
    if (!JS::IsArrayObject(cx, arr, &isArray)) {
        zqxJSReportPending(cx);
        return false;
    }
    if (!isArray) return false;
    out = ZQXRect(zqxGetIntArrayItem(cx, arr, 0), zqxGetIntArrayItem(cx, arr, 1),
                  zqxGetIntArrayItem(cx, arr, 2), zqxGetIntArrayItem(cx, arr, 3));
    return true;
}

// Compares without converting, so the string "1" does not match the number 1.
bool IsNumber(JS::HandleValue v, double want) {
    return v.isNumber() && v.toNumber() == want;
}

} // namespace

// A position: "auto", a percentage of the father's client area, or pixels.
static void ApplyPosition(ZQXUIItem* item, JSContext* cx, JS::HandleValue v, int vertical) {
    // References to the chosen axis let one body serve both left and top.
    int32_t& pos = vertical ? item->iPos.y : item->iPos.x;
    int32_t& autoFlag = vertical ? item->iAutoY : item->iAutoX;
    if (v.isString()) {
        const ZQXString s = zqxUIText(cx, v);
        int n = 0;
        if (s == ZQXString("auto")) {
            autoFlag = 1;
            pos = 0;
            return;
        }
        if (zqxUIPercent(s, n)) {
            autoFlag = 0;
            // The percentage becomes pixels once, here: 25% of a 400 wide father, with 10 of space
            // on each side, gives 380 * 25 / 100 = 95. A later change of the father's size does
            // not reach this value by itself.
            pos = item->GetPercentSize(n, vertical);
            return;
        }
    }
    int n = 0;
    // Strings that are neither "auto" nor a percentage arrive here too. A value that gives no
    // integer leaves both the position and its auto flag as they were.
    if (!zqxUIInt(cx, v, n)) return;
    autoFlag = 0;
    pos = n;
}

// Sets one side through SetSize and passes the other side's present value along. The auto flag is
// written before that call, so SetSize runs with the new mode in place; an unreadable value
// returns before either is touched.
static void ApplyDimension(ZQXUIItem* item, JSContext* cx, JS::HandleValue v, int vertical) {
    int32_t& autoFlag = vertical ? item->iAutoH : item->iAutoW;
    int n = 0;
    const ZQXString s = v.isString() ? zqxUIText(cx, v) : ZQXString();
    if (v.isString() && s == ZQXString("auto")) {
        autoFlag = 1;
        // An automatic side starts from 0.
        n = 0;
    } else if (v.isString() && zqxUIPercent(s, n)) {
        autoFlag = 0;
        n = item->GetPercentSize(n, vertical);
    } else {
        if (!zqxUIInt(cx, v, n)) return;
        autoFlag = 0;
    }
    if (vertical)
        item->SetSize(item->iSize.w, n);
    else
        item->SetSize(n, item->iSize.h);
}

// A bound: percentage or pixels.
static bool BoundValue(ZQXUIItem* item, JSContext* cx, JS::HandleValue v, int vertical, int& out) {
    int n = 0;
    if (v.isString() && zqxUIPercent(zqxUIText(cx, v), n)) {
        out = item->GetPercentSize(n, vertical);
        return true;
    }
    // False tells the caller to leave the present bound alone.
    return zqxUIInt(cx, v, out);
}

// Each key is compared only within its own pass, so in the other passes it returns 0. The return
// value says whether to keep the key off the script object, not whether it had an effect: some
// keys below act and still return 0.
int ZQXUIItem::ApplyAttr(const ZQXString& key, JS::HandleValue v, int pass) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return 0;
    int n = 0;
    if (pass == 0) {
        // Taken without effect, which keeps them off the script object; ZQXUIItemBuild reads
        // onLoad from the keys itself and calls it once the item is built.
        if (zqxUIKeyIs(key, "css") || zqxUIKeyIs(key, "type") || zqxUIKeyIs(key, "onload")) return 1;
        if (zqxUIKeyIs(key, "tree_mode")) {
            if (zqxUIInt(cx, v, n)) iTreeMode = n;
            return 0;
        }
        if (zqxUIKeyIs(key, "left") || zqxUIKeyIs(key, "x")) {
            ApplyPosition(this, cx, v, 0);
            return 1;
        }
        if (zqxUIKeyIs(key, "top") || zqxUIKeyIs(key, "y")) {
            ApplyPosition(this, cx, v, 1);
            return 1;
        }
        ZQXRect r;
        if (zqxUIKeyIs(key, "spaces")) {
            if (UIItemApplyAttrReadFour(cx, v, r)) iSpaces = r;
            return 1;
        }
        if (zqxUIKeyIs(key, "exborder_size")) {
            if (UIItemApplyAttrReadFour(cx, v, r)) iExBorder = r;
            return 1;
        }
        if (zqxUIKeyIs(key, "outter")) {
            if (UIItemApplyAttrReadFour(cx, v, r)) iOutter = r;
            return 1;
        }
        if (zqxUIKeyIs(key, "select")) {
            // Script truth decides: 0 and the empty string are off, while any other string, even
            // "0", is on.
            SetCanSelect(JS::ToBoolean(v) ? 1 : 0);
            return 1;
        }
        if (zqxUIKeyIs(key, "onclick")) {
            // Only the fact that a handler exists is noted here. The 0 lets the handler be copied
            // onto the script object.
            SetHasOnClick(1);
            return 0;
        }
        if (zqxUIKeyIs(key, "id")) {
            sId = zqxUIText(cx, v);
            return 1;
        }
        if (zqxUIKeyIs(key, "name")) {
            sName = zqxUIText(cx, v);
            return 1;
        }
        if (zqxUIKeyIs(key, "line_break") || zqxUIKeyIs(key, "line_end")) {
            // line_break governs the break before the item and line_end the one after it. Both
            // read their value alike: 1 sets the hard flag, 2 or "auto" in any case clears it and
            // sets the soft one.
            const bool before = zqxUIKeyIs(key, "line_break");
            const unsigned long hard = before ? FLAG_BREAK_BEFORE : FLAG_BREAK_AFTER;
            const unsigned long soft = before ? FLAG_BREAK_IF_FULL : FLAG_END_IF_FULL;
            if (IsNumber(v, 1)) {
                SetFlag(hard);
            } else if (IsNumber(v, 2) || (v.isString() && zqxUIText(cx, v).ToLowerCase() == ZQXString("auto"))) {
                DesetFlag(hard);
                SetFlag(soft);
            } else {
                DesetFlag(hard);
            }
            return 1;
        }
        if (zqxUIKeyIs(key, "ysort")) {
            if (JS::ToBoolean(v))
                SetFlag(FLAG_YSORT);
            else
                DesetFlag(FLAG_YSORT);
            return 1;
        }
        if (zqxUIKeyIs(key, "ch_align")) {
            const ZQXString s = zqxUIText(cx, v);
            // Only the start of the word counts: "left" gives 0, "center" 1, "right" 2, and
            // anything else -1, the value Reset gives.
            iCellHAlign = s.StartWith(ZQX_T("l"))   ? 0
                          : s.StartWith(ZQX_T("r")) ? 2
                          : s.StartWith(ZQX_T("c")) ? 1
                                                    : -1;
            return 1;
        }
        if (zqxUIKeyIs(key, "cv_align")) {
            const ZQXString s = zqxUIText(cx, v);
            // The middle is asked for with "m" here, so "center" gives -1. Reset's default is 2,
            // the same as "bottom".
            iCellVAlign = s.StartWith(ZQX_T("t"))   ? 0
                          : s.StartWith(ZQX_T("b")) ? 2
                          : s.StartWith(ZQX_T("m")) ? 1
                                                    : -1;
            return 1;
        }
        if (zqxUIKeyIs(key, "maxw") || zqxUIKeyIs(key, "minw")) {
            // GetMaxClientW and GetMinClientW heed the bounds only while the width is automatic,
            // so giving a bound switches that on, even when its value cannot be read.
            iAutoW = 1;
            if (BoundValue(this, cx, v, 0, n)) {
                if (zqxUIKeyIs(key, "maxw"))
                    SetMaxSize(n, iMaxSize.h);
                else
                    SetMinSize(n, iMinSize.h);
            }
            return 1;
        }
        if (zqxUIKeyIs(key, "maxh") || zqxUIKeyIs(key, "minh")) {
            iAutoH = 1;
            if (BoundValue(this, cx, v, 1, n)) {
                if (zqxUIKeyIs(key, "maxh"))
                    SetMaxSize(iMaxSize.w, n);
                else
                    SetMinSize(iMinSize.w, n);
            }
            return 1;
        }
        if (zqxUIKeyIs(key, "layout")) {
            const ZQXString s = v.isString() ? zqxUIText(cx, v) : ZQXString();
            // Words are matched by their first letter; other values are tried as an integer, which
            // is stored without a range check. If that fails too, the mode stays.
            if (v.isString() && s.StartWith(ZQX_T("o")))
                iLayoutMode = 1;
            else if (v.isString() && s.StartWith(ZQX_T("a")))
                iLayoutMode = 0;
            else if (v.isString() && s.StartWith(ZQX_T("n")))
                iLayoutMode = 2;
            else if (zqxUIInt(cx, v, n))
                iLayoutMode = n;
            return 1;
        }
        if (zqxUIKeyIs(key, "focus_mode")) {
            const ZQXString s = v.isString() ? zqxUIText(cx, v) : ZQXString();
            if (v.isString() && s.StartWith(ZQX_T("d")))
                iFocusMode = 0;
            else if (v.isString() && s.StartWith(ZQX_T("n")))
                iFocusMode = 1;
            else if (zqxUIInt(cx, v, n))
                iFocusMode = n;
            return 1;
        }
        return 0;
    }
    if (pass == 1) {
        // Sizes wait for this pass because a percentage subtracts iSpaces, which pass 0 sets,
        // whatever order the page wrote the keys in.
        if (zqxUIKeyIs(key, "width") || zqxUIKeyIs(key, "w")) {
            ApplyDimension(this, cx, v, 0);
            return 1;
        }
        if (zqxUIKeyIs(key, "height") || zqxUIKeyIs(key, "h")) {
            ApplyDimension(this, cx, v, 1);
            return 1;
        }
        return 0;
    }
    if (pass == 2) {
        const bool fill = v.isString() && zqxUIText(cx, v) == ZQXString("fill");
        if (zqxUIKeyIs(key, "autow")) {
            // Cleared first, so that a fill set earlier does not outlast a plain value.
            DesetFlag(FLAG_FILL_W);
            if (fill) {
                // Fill is a kind of automatic width: iAutoW stays on and the flag tells the two
                // apart.
                iAutoW = 1;
                SetFlag(FLAG_FILL_W);
            } else {
                iAutoW = JS::ToBoolean(v) ? 1 : 0;
            }
            return 1;
        }
        if (zqxUIKeyIs(key, "autoh")) {
            if (fill) {
                iAutoH = 1;
                SetFlag(FLAG_FILL_H);
            } else {
                iAutoH = JS::ToBoolean(v) ? 1 : 0;
            }
            return 1;
        }
        if (zqxUIKeyIs(key, "autox")) {
            iAutoX = JS::ToBoolean(v) ? 1 : 0;
            return 1;
        }
        if (zqxUIKeyIs(key, "autoy")) {
            iAutoY = JS::ToBoolean(v) ? 1 : 0;
            return 1;
        }
        // By this pass the position and size are set, and SetDisplay uses them to decide whether
        // the father needs a new layout. The 0 leaves the key to be copied onto the script object
        // as well.
        if (zqxUIKeyIs(key, "display")) {
            if (v.isString())
                SetDisplay(zqxUIText(cx, v));
            else if (zqxUIInt(cx, v, n))
                SetDisplay(n);
            return 0;
        }
    }
    return 0;
}
