/*
 * Holds a sprite's frame size, position values, frame list and offsets, read from a script
 * description, together with the image they go with. ApplyFrom hands the keys to ApplyAttr, whose
 * image key leads to SetImageURL; that asks the resource library for the image and keeps it locked
 * and referenced in lpResStub. The library answers through OnResLoad or OnResError, and
 * DropResource gives the lock and the reference back.
 */
#include "ZQXUISprite.h"

#include <js/Array.h>

#include <vector>

#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXImage.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIKeys.h"
#include "ZQXUIPage.h"
#include "ZQXUIValue.h"

ZQXUISprite* ZQXUISprite::Create(ZQXGenUIEnv* env, JSObject* owner) {
    return new ZQXUISprite(env, owner);
}

ZQXUISprite::ZQXUISprite(ZQXGenUIEnv* env, JSObject* owner) : lpUIEnv(env), lpJSObject(owner) {}

ZQXUISprite::~ZQXUISprite() {
    ZQXUISprite::Free();
}

int ZQXUISprite::InstanceOf(const ZQXString& name) const {
    return name == ZQXString("ZQXUISprite") || ZQXObject::InstanceOf(name);
}

// Empties the image and both lists; the frame size and the x and y values stay as they are.
void ZQXUISprite::Free() {
    sImageURL.Empty();
    DropResource(1);
    iProgram.Remove(0, iProgram.Num());
    iOffsets.Remove(0, iOffsets.Num());
    dwLoadFlags = 0;
}

void ZQXUISprite::DropResource(int cancel) {
    if (!lpResStub) return;
    ZQXResStub* s = lpResStub;
    // Cleared before the calls below, so that a callback reaching this sprite finds no resource to
    // give back twice.
    lpResStub = nullptr;
    // Callers pass 1 when the sprite abandons the request and 0 when the library has already
    // reported its outcome.
    if (cancel) s->Cancel(this, 0);
    if (ZQXResLib* lib = lpUIEnv->GetEngine()->GetResLib()) lib->UnlockRes(s);
    // Comes last because it may free the stub, which the unlocking still needs.
    s->Release();
}

namespace {

bool ArrayOf(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject out, uint32_t& length) {
    if (!v.isObject()) return false;
    out.set(&v.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, out, &isArray)) {
        zqxJSReportPending(cx);
        return false;
    }
    return isArray && zqxJSListLength(cx, out, length);
}

// The elements of a list that fit beside held entries of a list holding at
// most most (per is the elements one entry takes).
uint32_t Room(int held, int most, uint32_t per) {
    // With 10 entries held, a limit of 16 and 2 elements per entry, 12 elements fit. The test
    // keeps a full list from giving a negative number that would turn into a huge unsigned one.
    return held < most ? uint32_t(most - held) * per : 0;
}

int IntOf(JSContext* cx, JS::HandleValue v) {
    int n = 0;
    return zqxUIInt(cx, v, n) ? n : 0;
}

// A list's number: its integer conversion, 0 when it has none.
int ItemInt(JSContext* cx, JS::HandleValue v) {
    int n = 0;
    return zqxJSToInt32(cx, v, n) == 0 ? n : 0;
}

} // namespace

int ZQXUISprite::ApplyFrom(JS::HandleObject description) {
    JSContext* cx = lpUIEnv->GetJSCX();
    if (!cx || !description) return 0;
    ZQXRef<ZQXUISprite> hold = zqxProtect(this); // a conversion may run script
    ZQXNesting::Read read; // the watchdog's stop reaches the reads below
    ZQXUIKeys keys(cx);
    if (!keys.Read(description)) return 0;
    keys.Apply(1, [this](const ZQXString& key, JS::HandleValue v, int) { return ApplyAttr(key, v) != 0; });
    JS::RootedObject self(cx, GetJSObject(0));
    // Keys that ApplyAttr answered with 0 are copied to the sprite's script object, where script
    // can still read them.
    if (self) keys.CopyUntaken(self);
    // Done after the keys, since frames and offsets may come in either order. With 5 frames and 2
    // offsets, 3 more are added; a sprite without offsets is left without.
    if (iOffsets.Num() && iOffsets.Num() < iProgram.Num()) iOffsets.Add(iProgram.Num() - iOffsets.Num());
    return 0;
}

// Returns 1 for a key it knows, even if the value is unusable, and 0 for others.
int ZQXUISprite::ApplyAttr(const ZQXString& key, JS::HandleValue v) {
    JSContext* cx = lpUIEnv->GetJSCX();
    if (!cx) return 0;
    if (key == ZQXString("w")) {
        iFrameW = IntOf(cx, v);
        return 1;
    }
    if (key == ZQXString("h")) {
        iFrameH = IntOf(cx, v);
        return 1;
    }
    if (key == ZQXString("x")) {
        iHotX = IntOf(cx, v);
        return 1;
    }
    if (key == ZQXString("y")) {
        iHotY = IntOf(cx, v);
        return 1;
    }
    JS::RootedObject arr(cx);
    uint32_t n = 0;
    if (key == ZQXString("image")) {
        if (v.isString()) {
            // A plain string loads with flags 4 and priority 0. An array gives the URL, the flags
            // and optionally the priority, in that order.
            SetImageURL(zqxUIText(cx, v), 4, 0);
        } else if (ArrayOf(cx, v, &arr, n) && !zqxJSReadStopped(cx)) {
            JS::RootedValue first(cx);
            if (!JS_GetElement(cx, arr, 0, &first)) zqxJSReportPending(cx);
            if (!first.isString() || zqxJSReadStopped(cx)) return 1;
            const ZQXString url = zqxUIText(cx, first);
            const int flags = zqxGetIntArrayItem(cx, arr, 1);
            const int priority = n > 2 && !zqxJSReadStopped(cx) ? zqxGetIntArrayItem(cx, arr, 2) : 0;
            ZQXScriptPlace::ValueScope place(url); // a failure is named at the line showing it
            if (!zqxJSReadStopped(cx)) SetImageURL(url, static_cast<unsigned long>(flags), priority);
        }
        return 1;
    }
    // A list that cannot be kept for want of memory adds nothing.
    if (key == ZQXString("frames")) {
        // New frames are added to those already held, so on failure the list is cut back to this
        // length and the earlier ones survive.
        const int had = iProgram.Num();
        if (ArrayOf(cx, v, &arr, n))
            zqxJSEachElement(cx, arr, {"frames", Room(had, kMaxProgram, 1)},
                             [&](uint32_t i, JS::HandleValue e) {
                                 if (iProgram.TryAddItem(ItemInt(cx, e)) >= 0) return true;
                                 iProgram.Remove(had, iProgram.Num() - had);
                                 return zqxJSListRefused("frames", i);
                             });
        return 1;
    }
    if (key == ZQXString("offsets")) {
        // Pairs: x, then y.
        int x = 0;
        const int had = iOffsets.Num();
        if (ArrayOf(cx, v, &arr, n))
            zqxJSEachElement(cx, arr, {"offsets", Room(had, kMaxProgram, 2)},
                             [&](uint32_t i, JS::HandleValue e) {
                                 // The x waits for its partner, so a list of 3, 4, 7 gives the
                                 // single point (3, 4) and the last number is dropped.
                                 if (i % 2 == 0)
                                     x = ItemInt(cx, e);
                                 else if (iOffsets.TryAddItem(ZQXPoint(x, ItemInt(cx, e))) < 0) {
                                     iOffsets.Remove(had, iOffsets.Num() - had);
                                     return zqxJSListRefused("offsets", i);
                                 }
                                 return true;
                             });
        return 1;
    }
    return 0;
}

int ZQXUISprite::SetImageURL(const ZQXString& url, unsigned long flags, int priority) {
    if (url == sImageURL) return 0;
    // The old image is given up before the new URL is looked at, so an empty URL simply removes
    // the image.
    DropResource(1);
    sImageURL = url;
    dwLoadFlags = flags;
    if (!url.Len()) return 0;
    ZQXUIPage* root = lpUIEnv->GetRootPage();
    // Without a root page there is nothing to resolve the URL against; it is emptied and nothing
    // is loaded.
    sImageURL = root ? root->GenPageURL(url) : ZQXString();
    if (!sImageURL.Len()) return 0;
    ZQXResLib* lib = lpUIEnv->GetEngine()->GetResLib();
    if (!lib) return 0;
    ZQXResStub* s = lib->LoadRes(sImageURL, this, flags, 0, priority, 0);
    if (s) {
        // The lock and the reference taken here are the pair that DropResource returns.
        lib->LockRes(s);
        zqxRefAssign(lpResStub, s);
    }
    return 0;
}

int ZQXUISprite::OnResLoad(ZQXResStub* stub, unsigned long) {
    // A late answer for an image that has since been replaced must not drop the current one.
    if (stub != lpResStub) return 0;
    // The resource arrived but holds no image, so it is not kept.
    if (!zqxResImage(stub)) DropResource(0);
    return 0;
}

int ZQXUISprite::OnResError(ZQXResStub* stub, unsigned long) {
    if (stub == lpResStub) DropResource(0);
    return 0;
}
