/*
 * Exposes divisions to scripts as a class built on top of the item class. Each native turns `this`
 * into a ZQXUIDiv, converts the script's arguments and passes them to one or two of its methods,
 * so the state lives in the division and not in the script object. Setup adds the item functions
 * first and the division's own after them, and Create wraps an existing division in an object of
 * this class.
 */
#include <js/Array.h>
#include <js/Conversions.h>

#include "ZQXGenUIEnv.h"
#include "ZQXJSCatchableRead.h"
#include "ZQXJSConvert.h"
#include "ZQXJSUIDiv.h"
#include "ZQXJSUIItem.h"
#include "ZQXJSUISprite.h"
#include "ZQXUIDiv.h"
#include "ZQXUISpriteDIV.h"

const JSClass ZQXJSUIDiv::kClass = ZQXJS_CLASS("ZQXJSUIDiv");

// Division methods never end the script: on a freed division, a foreign
// `this` or a wrong argument they do nothing (setInnerItems raises an error
// its description's getters threw, for the page's catch).
ZQXJS_TRAITS(ZQXUIDiv, ZQXJSDerivedTraits<ZQXUIDiv, ZQXUIItem, ZQXJSFreed::kNothing>);

namespace {

typedef ZQXUIDiv Div;

// An empty URL reaches the script as null, so having no picture can be tested for directly;
// setImageURL accepts the same null back.
void PutURL(JSContext* cx, const JS::CallArgs& args, const ZQXString& url) {
    if (url.Len())
        zqxJSPutText(cx, args, url);
    else
        args.rval().setNull();
}

// Colours read back as signed 32-bit integers (an opaque colour is negative).
ZQXJS_METHOD(Div, getBrdColor) {
    args.rval().setInt32(int32_t(uint32_t(self->GetBorderColor())));
}

ZQXJS_METHOD(Div, setBrdColor) {
    if (!zqxJSArgGiven(args, 0)) return;
    // The number is stored as given, without the opaque bits that setBackground adds, so the
    // script has to supply the top byte itself.
    self->SetBorderColor(zqxJSArgUint(cx, args, 0));
}

ZQXJS_METHOD(Div, getBrdSize) {
    args.rval().setInt32(self->GetBorderSize());
}

ZQXJS_METHOD(Div, setBrdSize) {
    int n = 0;
    // An argument that yields no integer leaves the present size in place.
    if (zqxJSArgIntIf(cx, args, 0, n)) self->SetBorderSize(n);
}

ZQXJS_METHOD(Div, getBackground) {
    args.rval().setInt32(int32_t(uint32_t(self->GetBackGroundColor())));
}

// A text clears the background (transparent, not drawn); a number makes it
// opaque.
ZQXJS_METHOD(Div, setBackground) {
    if (!zqxJSArgGiven(args, 0)) return;
    // Any text clears the background, even one that spells a colour. A number loses its own top
    // byte: 0x336699 is stored as 0xFF336699 and getBackground returns it as -13408615, so a
    // half-transparent background cannot be set here.
    self->SetBackGroundColor(zqxJSArgValue(args, 0).isString() ? 0
                                                               : (zqxJSArgUint(cx, args, 0) | 0xFF000000u));
}

ZQXJS_METHOD(Div, getImageURL) {
    PutURL(cx, args, self->GetImageURL());
}

ZQXJS_METHOD(Div, setImageURL) {
    // Both tests come before any change, so a missing or overlong URL leaves the current picture
    // in place.
    if (!zqxJSArgGiven(args, 0) || zqxJSArgURLTooLong(cx, args, 0, "setImageURL")) return;
    // null takes the picture away, as the empty URL does (not a file "null").
    self->SetImageURL(zqxJSArgValue(args, 0).isNull() ? ZQXString() : zqxJSArgText(cx, args, 0), static_cast<unsigned long>(zqxJSArgInt(cx, args, 1)),
                      zqxJSArgInt(cx, args, 2));
}

ZQXJS_METHOD(Div, getImageRpt) {
    // The position in the table is the repeat code, so the order must match the codes: 3 reads as
    // "both". Codes outside 0 to 4 read as "none".
    static const char* const kNames[] = {"none", "h", "v", "both", "scale"};
    const int r = self->GetImageRepeat();
    zqxJSPutText(cx, args, ZQXString(r >= 0 && r <= 4 ? kNames[r] : "none"));
}

ZQXJS_METHOD(Div, setImageRpt) {
    int n = 0;
    ZQXString word;
    // Text is tried first and goes to the overload that takes a word; only then is the argument
    // read as a number.
    if (zqxJSArgStringIf(cx, args, 0, word))
        self->SetImageRepeat(word);
    else if (zqxJSArgIntIf(cx, args, 0, n))
        self->SetImageRepeat(static_cast<unsigned long>(static_cast<uint32_t>(n)));
}

ZQXJS_METHOD(Div, getCorner) {
    args.rval().setInt32(self->GetConerSize());
}

ZQXJS_METHOD(Div, setCorner) {
    int n = 0;
    if (zqxJSArgIntIf(cx, args, 0, n)) self->SetCornerSize(n);
}

ZQXJS_METHOD(Div, getClip) {
    args.rval().setBoolean(self->IsClip() != 0);
}

ZQXJS_METHOD(Div, setClip) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetClip(zqxJSArgTruth(args, 0));
}

ZQXJS_METHOD(Div, getHAlign) {
    const int a = self->GetHAlign();
    // Codes other than 1 and 2 read as "left", so the script gets one of three words whatever is
    // stored.
    zqxJSPutText(cx, args, ZQXString(a == 1 ? "center" : a == 2 ? "right" : "left"));
}

ZQXJS_METHOD(Div, setHAlign) {
    int n = 0;
    ZQXString word;
    if (zqxJSArgStringIf(cx, args, 0, word))
        self->SetHAlign(word);
    else if (zqxJSArgIntIf(cx, args, 0, n))
        self->SetHAlign(n);
}

ZQXJS_METHOD(Div, getVAlign) {
    const int a = self->GetVAlign();
    // Uses the same codes as the horizontal alignment with different words: 1 is "middle" here,
    // not "center".
    zqxJSPutText(cx, args, ZQXString(a == 1 ? "middle" : a == 2 ? "bottom" : "top"));
}

ZQXJS_METHOD(Div, setVAlign) {
    int n = 0;
    ZQXString word;
    if (zqxJSArgStringIf(cx, args, 0, word))
        self->SetVAlign(word);
    else if (zqxJSArgIntIf(cx, args, 0, n))
        self->SetVAlign(n);
}

ZQXJS_METHOD(Div, setInnerZML) {
    // There is no test for a missing argument, unlike in most setters here, so the call reaches
    // the division in any case.
    self->SetInnerZML(zqxJSArgText(cx, args, 0));
}

ZQXJS_METHOD(Div, applyZML) {
    self->ApplyZML(zqxJSArgText(cx, args, 0));
}

ZQXJS_METHOD(Div, getElementById) {
    ZQXJSUIItem::PutItem(args, self->GetItemById(zqxJSArgText(cx, args, 0)));
}

ZQXJS_METHOD(Div, getElementsByName) {
    ZQXVector found;
    // The list is filled before any script object is made, so the loop below works on a finished
    // result.
    self->GetItemsByName(zqxJSArgText(cx, args, 0), found);
    JS::RootedObject arr(cx, JS::NewArrayObject(cx, 0));
    if (!arr) {
        zqxJSReportPending(cx);
        return;
    }
    JS::RootedValue v(cx);
    for (int i = 0; i < found.Num(); ++i) {
        // The vector holds untyped pointers; the cast is right only as long as GetItemsByName puts
        // ZQXUIItem pointers in it.
        JSObject* obj = static_cast<ZQXUIItem*>(found[i])->GetJSObject(1);
        if (obj)
            v.setObject(*obj);
        else
            v.setNull();
        // An item without a script object still takes a place as null, so indexes match the native
        // list. A failed store is reported and the loop goes on with the next item.
        if (!JS_SetElement(cx, arr, uint32_t(i), v)) zqxJSReportPending(cx);
    }
    args.rval().setObject(*arr);
}

ZQXJS_METHOD(Div, addSprite) {
    // Set first so that each early return below answers null; PutItem replaces it at the end.
    args.rval().setNull();
    JS::RootedObject obj(cx, zqxJSArgObject(args, 0));
    if (!obj) return;
    if (!ZQXJSUISprite::IsSprite(cx, obj)) return;
    const unsigned n = args.length();
    // The position is taken only when both coordinates are given: with the sprite and 10 alone,
    // the 10 is ignored and the sprite goes to 0, 0.
    const int x = n >= 3 ? zqxJSArgInt(cx, args, 1) : 0;
    const int y = n >= 3 ? zqxJSArgInt(cx, args, 2) : 0;
    const int reorder = n >= 4 ? zqxJSArgInt(cx, args, 3) : 0;
    // The holders stay in scope until AddSprite has returned, so both arguments remain held during
    // the call.
    auto before = zqxJSNativeArg<ZQXUIItem>(args, 4);
    auto sprite = zqxJSNativeArg<ZQXUISprite>(args, 0);
    ZQXJSUIItem::PutItem(args, self->AddSprite(sprite, x, y, reorder, before));
}

ZQXJS_METHOD(Div, freeSprite) {
    auto item = zqxJSNativeArg<ZQXUIItem>(args, 0);
    // The argument may be any item. The cast gives null for a missing item or one of another kind,
    // and then nothing is freed.
    if (auto* sprite = dynamic_cast<ZQXUISpriteDIV*>(item.get())) self->FreeSprite(sprite);
}

ZQXJS_METHOD(Div, pauseSprite) {
    // Reduced to 0 or 1, so any truthy value pauses in the same way.
    self->iSpritePause = zqxJSArgTruth(args, 0) ? 1 : 0;
}

ZQXJS_METHOD(Div, getFrameURL) {
    PutURL(cx, args, self->GetFrame3x3URL());
}

ZQXJS_METHOD(Div, getFrameSize) {
    ZQXRect r;
    self->GetFrame3x3Size(r);
    ZQXJSUIItem::PutRect(cx, args, r);
}

ZQXJS_METHOD(Div, setFrame) {
    const ZQXString url = zqxJSArgText(cx, args, 0);
    ZQXRect size;
    // Argument 1 selects the form. With a rectangle, the two numbers are arguments 2 and 3;
    // without one they move up to 1 and 2, and the frame is set from the URL alone.
    if (ZQXJSUIItem::ArgRect(cx, args, 1, size))
        self->SetFrame(url, size, static_cast<unsigned long>(zqxJSArgInt(cx, args, 2)), zqxJSArgInt(cx, args, 3));
    else
        self->SetFrameURL(url, static_cast<unsigned long>(zqxJSArgInt(cx, args, 1)), zqxJSArgInt(cx, args, 2));
}

ZQXJS_METHOD(Div, getKeyBlock) {
    args.rval().setBoolean(self->IsKeyBlock() != 0);
}

ZQXJS_METHOD(Div, setKeyBlock) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetKeyBlock(zqxJSArgTruth(args, 0) ? 1 : 0);
}

// An error a description's getter throws is raised once the items are built.
bool setInnerItems(JSContext* cx, unsigned argc, JS::Value* vp) {
    // Written out instead of using ZQXJS_METHOD because the result matters here: the value of
    // Raise becomes the native's own, which is how an error gets to the page.
    return zqxJSWith<Div>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Div* self) {
        // Has to exist before SetInnerItems runs, since the description's getters are called
        // during it.
        ZQXJSCatchableRead catchable(cx);
        JS::RootedObject arr(cx, zqxJSArgObject(args, 0));
        if (arr) self->SetInnerItems(arr, zqxJSArgTruth(args, 1) ? 1 : 0);
        return catchable.Raise();
    });
}

ZQXJS_METHOD(Div, getMargins) {
    ZQXRect r;
    self->GetMargins(r);
    ZQXJSUIItem::PutRect(cx, args, r);
}

ZQXJS_METHOD(Div, setMargins) {
    ZQXRect r;
    // Margins are replaced as a whole rectangle or not at all.
    if (ZQXJSUIItem::ArgRect(cx, args, 0, r)) self->SetMargins(r);
}

const JSFunctionSpec kDivFS[] = {
    ZQXJS_FN("getBrdColor", getBrdColor),
    ZQXJS_FN("setBrdColor", setBrdColor),
    ZQXJS_FN("getBrdSize", getBrdSize),
    ZQXJS_FN("setBrdSize", setBrdSize),
    ZQXJS_FN("getBackground", getBackground),
    ZQXJS_FN("setBackground", setBackground),
    ZQXJS_FN("getImageURL", getImageURL),
    ZQXJS_FN("setImageURL", setImageURL),
    ZQXJS_FN("getImageRpt", getImageRpt),
    ZQXJS_FN("setImageRpt", setImageRpt),
    ZQXJS_FN("getCorner", getCorner),
    ZQXJS_FN("setCorner", setCorner),
    ZQXJS_FN("getClip", getClip),
    ZQXJS_FN("setClip", setClip),
    ZQXJS_FN("getHAlign", getHAlign),
    ZQXJS_FN("setHAlign", setHAlign),
    ZQXJS_FN("getVAlign", getVAlign),
    ZQXJS_FN("setVAlign", setVAlign),
    ZQXJS_FN("setInnerZML", setInnerZML),
    ZQXJS_FN("applyZML", applyZML),
    ZQXJS_FN("getElementById", getElementById),
    ZQXJS_FN("getElementsByName", getElementsByName),
    ZQXJS_FN("addSprite", addSprite),
    ZQXJS_FN("freeSprite", freeSprite),
    ZQXJS_FN("pauseSprite", pauseSprite),
    ZQXJS_FN("getFrameURL", getFrameURL),
    ZQXJS_FN("getFrameSize", getFrameSize),
    ZQXJS_FN("setFrame", setFrame),
    ZQXJS_FN("getKeyBlock", getKeyBlock),
    ZQXJS_FN("setKeyBlock", setKeyBlock),
    ZQXJS_FN("setInnerItems", setInnerItems),
    ZQXJS_FN("getMargins", getMargins),
    ZQXJS_FN("setMargins", setMargins),
    JS_FS_END,
};

} // namespace

int ZQXJSUIDiv::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The item functions are added first, so a division offers everything an item does. Only the
    // result of adding the division's own table is returned.
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kDivFS);
}

// Also registers this class with the item binding, alongside setting up the class itself.
ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXJSUIDiv, kClass, ZQXJSUIItem::RegisterClass(&kClass))

JSObject* ZQXJSUIDiv::Create(JSContext* cx, ZQXUIDiv* div) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, div);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSUIDiv, ZQXUIDiv, ZQXJSUIDiv::kClass);
