#include <cmath>

#include <js/Conversions.h>

#include "ZQXJSUIItemNative.h"
#include "ZQXUIPage.h"
#include "ZQXUIValue.h"

// Geometry: each getter reads one point of the item and answers one
// coordinate; each setter reads the point, replaces that coordinate and
// writes it back. Nothing is laid out again ("layout" does that).

namespace {

enum Point { kSize, kPos, kMin, kMax, kClient };

void Read(int which, ZQXUIItem* item, ZQXPoint& p) {
    switch (which) {
    case kSize:
        item->GetSize(p);
        break;
    case kPos:
        item->GetPos(p);
        break;
    case kMin:
        item->GetMinSize(p);
        break;
    case kMax:
        item->GetMaxSize(p);
        break;
    default:
        item->GetClientSize(p);
        break;
    }
}

void Write(int which, ZQXUIItem* item, const ZQXPoint& p) {
    switch (which) {
    case kSize:
        item->SetSize(p);
        break;
    case kPos:
        item->SetPos(p);
        break;
    case kMin:
        item->SetMinSize(p);
        break;
    case kMax:
        item->SetMaxSize(p);
        break;
    default:
        item->SetClientSize(p);
        break;
    }
}

template <int which, int y> bool GetBody(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    ZQXPoint p;
    Read(which, item, p);
    args.rval().setInt32(y ? p.y : p.x);
    return true;
}

template <int which, int y> bool SetBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    int v = 0;
    if (!zqxUIInt(cx, args.get(0), v)) return true;
    ZQXPoint p;
    Read(which, item, p);
    (y ? p.y : p.x) = v;
    Write(which, item, p);
    // A page scrolls to a new y.
    if (which == kPos && y && item->IsPage()) static_cast<ZQXUIPage*>(item)->SetTgtPos(p);
    return true;
}

bool GetAutoW(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    args.rval().setInt32(item->GetAutoW());
    return true;
}

bool SetAutoW(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (args.length() < 1) return zqxJSFail(cx, "setAutoW", "wants a value (true, false or \"fill\")");
    item->DesetFlag(ZQXUILayoutable::FLAG_FILL_W);
    if (args[0].isString() && zqxUIText(cx, args[0]) == ZQXString("fill")) {
        item->SetAutoW(1);
        item->SetFlag(ZQXUILayoutable::FLAG_FILL_W);
    } else {
        item->SetAutoW(JS::ToBoolean(args[0]) ? 1 : 0);
    }
    return true;
}

bool GetAutoH(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    args.rval().setInt32(item->GetAutoH());
    return true;
}

bool SetAutoH(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    item->DesetFlag(ZQXUILayoutable::FLAG_FILL_H);
    JS::HandleValue v = args.get(0);
    if (v.isString()) {
        if (zqxUIText(cx, v) == ZQXString("fill")) {
            item->SetAutoH(1);
            item->SetFlag(ZQXUILayoutable::FLAG_FILL_H);
        }
    } else {
        item->SetAutoH(JS::ToBoolean(v) ? 1 : 0);
    }
    return true;
}

bool GetRotate(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    args.rval().setNumber(double(item->GetRotate() / 65536));
    return true;
}

bool SetRotate(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (args.length() < 1) return true;
    double d = 0;
    if (!JS::ToNumber(cx, args[0], &d)) {
        zqxJSReportPending(cx);
        return true;
    }
    d = std::trunc(d * 65536.0);
    if (std::isnan(d)) d = 0;
    if (d > 2147483647.0) d = 2147483647.0;
    if (d < -2147483648.0) d = -2147483648.0;
    item->SetRotate(int(d));
    return true;
}

bool GetOpacity(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    args.rval().setInt32(item->GetOpacity());
    return true;
}

bool SetOpacity(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    int v = 0;
    if (args.length() > 0 && zqxUIInt(cx, args[0], v)) item->SetOpacity(v);
    return true;
}

} // namespace

namespace zqxjsitem {

ZQX_ITEM_NATIVE(getW, (GetBody<kSize, 0>), true)
ZQX_ITEM_NATIVE(setW, (SetBody<kSize, 0>), true)
ZQX_ITEM_NATIVE(getH, (GetBody<kSize, 1>), true)
ZQX_ITEM_NATIVE(setH, (SetBody<kSize, 1>), true)
ZQX_ITEM_NATIVE(getAutoW, GetAutoW, true)
ZQX_ITEM_NATIVE(setAutoW, SetAutoW, true)
ZQX_ITEM_NATIVE(getAutoH, GetAutoH, true)
ZQX_ITEM_NATIVE(setAutoH, SetAutoH, true)
ZQX_ITEM_NATIVE(getMaxW, (GetBody<kMax, 0>), true)
ZQX_ITEM_NATIVE(setMaxW, (SetBody<kMax, 0>), true)
ZQX_ITEM_NATIVE(getMinW, (GetBody<kMin, 0>), true)
ZQX_ITEM_NATIVE(setMinW, (SetBody<kMin, 0>), true)
ZQX_ITEM_NATIVE(getMaxH, (GetBody<kMax, 1>), true)
ZQX_ITEM_NATIVE(setMaxH, (SetBody<kMax, 1>), true)
ZQX_ITEM_NATIVE(getMinH, (GetBody<kMin, 1>), true)
ZQX_ITEM_NATIVE(setMinH, (SetBody<kMin, 1>), true)
ZQX_ITEM_NATIVE(getX, (GetBody<kPos, 0>), true)
ZQX_ITEM_NATIVE(setX, (SetBody<kPos, 0>), true)
ZQX_ITEM_NATIVE(getY, (GetBody<kPos, 1>), true)
ZQX_ITEM_NATIVE(setY, (SetBody<kPos, 1>), true)
ZQX_ITEM_NATIVE(getClientW, (GetBody<kClient, 0>), true)
ZQX_ITEM_NATIVE(setClientW, (SetBody<kClient, 0>), true)
ZQX_ITEM_NATIVE(getClientH, (GetBody<kClient, 1>), true)
ZQX_ITEM_NATIVE(setClientH, (SetBody<kClient, 1>), true)
ZQX_ITEM_NATIVE(getRotate, GetRotate, false)
ZQX_ITEM_NATIVE(setRotate, SetRotate, false)
ZQX_ITEM_NATIVE(getOpacity, GetOpacity, false)
ZQX_ITEM_NATIVE(setOpacity, SetOpacity, false)

} // namespace zqxjsitem
