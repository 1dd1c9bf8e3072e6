/*
 * Builds the script methods for sizes, position, limits, automatic sizes, rotation and opacity.
 * The coordinate methods are all instances of GetCoord and SetCoord, which take the point and the
 * axis as template arguments and reach the item through Read and Write. Automatic sizes, rotation
 * and opacity are single values, so they have natives of their own. The two tables at the end are
 * picked up by the item setup.
 */
#include <js/Conversions.h>

#include "ZQXJSConvert.h"
#include "ZQXJSFail.h"
#include "ZQXJSUIItem.h"
#include "ZQXUIPage.h"

// Geometry: each getter reads one point of the item and answers one
// coordinate; each setter reads the point, replaces that coordinate and
// writes it back. Nothing is laid out again ("layout" does that). On a
// freed item the sizes, places and automatic sizes raise an error; rotation
// and opacity go on.

namespace {

typedef ZQXUIItem Item;

// kClient has no case of its own in Read and Write but is their default. A new point added here
// without a case in both would therefore act on the client size.
enum Point { kSize, kPos, kMin, kMax, kClient };

void Read(Point which, Item* item, ZQXPoint& p) {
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

void Write(Point which, Item* item, const ZQXPoint& p) {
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

// The getter and setter of coordinate y (0: x) of point which.
template <Point which, int y> bool GetCoord(JSContext* cx, unsigned argc, JS::Value* vp) {
    // No freed policy is named here, so the default of zqxJSWith applies; the natives further down
    // that let the script go on have to name theirs.
    return zqxJSWith<Item>(cx, argc, vp, [](JSContext*, const JS::CallArgs& args, Item* item) {
        ZQXPoint p;
        Read(which, item, p);
        // getH is GetCoord<kSize, 1>: for an item of 100 by 40 it answers 40, and getW, with y as
        // 0, answers 100.
        args.rval().setInt32(y ? p.y : p.x);
    });
}

template <Point which, int y> bool SetCoord(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Item>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Item* item) {
        int v = 0;
        // An argument that gives no integer ends the call before the item is touched.
        if (!zqxJSArgIntIf(cx, args, 0, v)) return;
        ZQXPoint p;
        // The item takes both coordinates at once, so the other one has to be read first: on an
        // item of 100 by 40, setW(60) writes 60 by 40.
        Read(which, item, p);
        (y ? p.y : p.x) = v;
        Write(which, item, p);
        // A page scrolls to a new y.
        if (which == kPos && y && item->IsPage()) static_cast<ZQXUIPage*>(item)->SetTgtPos(p);
    });
}

ZQXJS_METHOD(Item, getAutoW) {
    args.rval().setInt32(self->GetAutoW());
}

// Without an argument the call fails.
bool setAutoW(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<Item>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Item* item) {
        // zqxJSFail leaves an exception pending and returns false, which is how a native tells the
        // engine that the call failed.
        if (args.length() < 1) return zqxJSFail(cx, "setAutoW", "wants a value (true, false or \"fill\")");
        // Cleared in every case, so that a plain true or false after an earlier "fill" also ends
        // the filling.
        item->DesetFlag(ZQXUILayoutable::FLAG_FILL_W);
        // A value that is not a text falls back to the empty text here, fails the comparison and
        // is judged by its truth below, as is any word other than "fill".
        if (zqxJSArgStringOr(cx, args, 0, ZQXString()) == ZQXString("fill")) {
            item->SetAutoW(1);
            item->SetFlag(ZQXUILayoutable::FLAG_FILL_W);
        } else {
            item->SetAutoW(zqxJSArgTruth(args, 0) ? 1 : 0);
        }
        return true;
    });
}

ZQXJS_METHOD(Item, getAutoH) {
    args.rval().setInt32(self->GetAutoH());
}

ZQXJS_METHOD(Item, setAutoH) {
    // Unlike setAutoW, a call without an argument is ignored and raises no error.
    if (!zqxJSArgGiven(args, 0)) return;
    // The fill flag goes first here too. A word other than "fill" does no more than this: the
    // automatic height keeps its setting, where setAutoW would go by the word's truth.
    self->DesetFlag(ZQXUILayoutable::FLAG_FILL_H);
    ZQXString word;
    if (zqxJSArgStringIf(cx, args, 0, word)) {
        if (word == ZQXString("fill")) {
            self->SetAutoH(1);
            self->SetFlag(ZQXUILayoutable::FLAG_FILL_H);
        }
    } else {
        self->SetAutoH(zqxJSArgTruth(args, 0) ? 1 : 0);
    }
}

ZQXJS_METHOD_FREED(Item, getRotate, ZQXJSFreed::kNothing) {
    args.rval().setNumber(double(self->GetRotate() / 65536));
}

ZQXJS_METHOD_FREED(Item, setRotate, ZQXJSFreed::kNothing) {
    // 16.16 in double precision; a conversion that throws changes nothing.
    double d = 0;
    // The scaling happens before the cut to an integer, so fractions survive: 1.5 becomes 98304.
    if (zqxJSArgNumberIf(cx, args, 0, d, "0 used")) self->SetRotate(zqxJSTruncInt32(d * 65536.0));
}

ZQXJS_METHOD_FREED(Item, getOpacity, ZQXJSFreed::kNothing) {
    args.rval().setInt32(self->GetOpacity());
}

ZQXJS_METHOD_FREED(Item, setOpacity, ZQXJSFreed::kNothing) {
    int v = 0;
    if (args.length() > 0 && zqxJSArgIntIf(cx, args, 0, v)) self->SetOpacity(v);
}

} // namespace

namespace zqxjsitem {

// The inner parentheses keep the comma between the template arguments from splitting the macro's
// own arguments.
const JSFunctionSpec kSizeFS[] = {
    ZQXJS_FN("getW", (GetCoord<kSize, 0>)),    ZQXJS_FN("setW", (SetCoord<kSize, 0>)),
    ZQXJS_FN("getH", (GetCoord<kSize, 1>)),    ZQXJS_FN("setH", (SetCoord<kSize, 1>)),
    ZQXJS_FN("getAutoW", getAutoW),            ZQXJS_FN("setAutoW", setAutoW),
    ZQXJS_FN("getAutoH", getAutoH),            ZQXJS_FN("setAutoH", setAutoH),
    ZQXJS_FN("getMaxW", (GetCoord<kMax, 0>)),  ZQXJS_FN("setMaxW", (SetCoord<kMax, 0>)),
    ZQXJS_FN("getMinW", (GetCoord<kMin, 0>)),  ZQXJS_FN("setMinW", (SetCoord<kMin, 0>)),
    ZQXJS_FN("getMaxH", (GetCoord<kMax, 1>)),  ZQXJS_FN("setMaxH", (SetCoord<kMax, 1>)),
    ZQXJS_FN("getMinH", (GetCoord<kMin, 1>)),  ZQXJS_FN("setMinH", (SetCoord<kMin, 1>)),
    ZQXJS_FN("getX", (GetCoord<kPos, 0>)),     ZQXJS_FN("setX", (SetCoord<kPos, 0>)),
    ZQXJS_FN("getY", (GetCoord<kPos, 1>)),     ZQXJS_FN("setY", (SetCoord<kPos, 1>)),
    JS_FS_END,
};

const JSFunctionSpec kClientFS[] = {
    ZQXJS_FN("getClientW", (GetCoord<kClient, 0>)), ZQXJS_FN("setClientW", (SetCoord<kClient, 0>)),
    ZQXJS_FN("getClientH", (GetCoord<kClient, 1>)), ZQXJS_FN("setClientH", (SetCoord<kClient, 1>)),
    ZQXJS_FN("getRotate", getRotate),               ZQXJS_FN("setRotate", setRotate),
    ZQXJS_FN("getOpacity", getOpacity),             ZQXJS_FN("setOpacity", setOpacity),
    JS_FS_END,
};

} // namespace zqxjsitem
