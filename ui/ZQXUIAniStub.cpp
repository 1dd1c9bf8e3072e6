/*
 * Runs a single tween of a UI item and links it to a script object. InitStub binds the record to
 * the item, InitPosMove or InitSpeedMove gives it a motion, and Update then advances it by a
 * linear, curve or speed step. The exact position stays in iCurPos as 16.16 fixed point, while the
 * item receives whole pixels. Timed moves end in Finish, which lets the item go before it runs the
 * done callback; speed moves set no end and, with a collision mask, leave the placing to ZQXUIAni.
 * Free undoes the binding and may be called again.
 */
#include <js/CallAndConstruct.h>
#include <js/PropertyAndElement.h>

#include "ZQXGenUIEnv.h"
#include "ZQXMath.h"
#include "ZQXUIAni.h"
#include "ZQXUIDiv.h"
#include "ZQXUIItem.h"

namespace {

// 16.16 of a whole number, wrapping as the 32-bit shift does.
int32_t UIAniStubFx(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}

// Adds unsigned so that an overflow wraps instead of being undefined: 2147483647 plus 1 gives
// -2147483648.
int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The rounded whole pixel of a 16.16 position (halves upwards).
int32_t RoundFx(int32_t v) {
    // The shift rounds down, so adding half a pixel first gives the nearest one: 1.5 (98304)
    // becomes 2 and -1.5 becomes -1.
    return Add32(v, 32768) >> 16;
}

} // namespace

// Frees first because records are reused. The reference and the iHasAni count taken here are given
// back once, by ReleaseItem. A null item is allowed and leaves position and size at zero.
void ZQXUIAniStubItem::InitStub(ZQXGenUIEnv* env, ZQXUIItem* item) {
    Free();
    lpEnv = env;
    lpItem = item;
    ZQXPoint pos, size;
    if (item) {
        ++item->iRefCount;
        ++item->iHasAni;
        // ZQXUIAni::FreeAni finds an item's tweens through this chain alone, so a record with an
        // item must be in it.
        ZQXItemChain<ZQXUIAniStubItem>::Link(item->lpFirstAni, this);
        item->GetPos(pos);
        item->GetSize(size);
    }
    iCurPos = ZQXPoint(UIAniStubFx(pos.x), UIAniStubFx(pos.y));
    iFromPos = pos;
    iTime = 0;
    iSpeed = iTgtSpeed = iASpeed = ZQXPoint();
    iState = STATE_RUNNING;
    iColideMask = 0;
    iColideAction = ACTION_FLAGS;
    // The collision box starts as the whole item, in the item's local coordinates.
    iColideRect = ZQXRect(0, 0, size.w, size.h);
    lpColideTest = nullptr;
    JSContext* cx = env ? env->GetJSCX() : nullptr;
    if (!cx) return;
    if (JSObject* obj = zqxJSNewObject(cx, kClass, this)) iJSObject.Set(cx, obj);
}

// The callback and its this object live as properties of the tween's script object, so the garbage
// collector keeps them as long as that object. The this value is set first: if that fails, no
// callback is stored that would run without it.
void ZQXUIAniStubItem::BindCallbacks(const char* cbkName, const char* thisName, JS::HandleValue cbk,
                                     JS::HandleValue thisv) {
    JSContext* cx = lpEnv ? lpEnv->GetJSCX() : nullptr;
    if (!cx || !GetJSObject()) return;
    JS::RootedObject obj(cx, GetJSObject());
    if (!JS_SetProperty(cx, obj, thisName, thisv) || !JS_SetProperty(cx, obj, cbkName, cbk))
        zqxJSReportPending(cx);
}

void ZQXUIAniStubItem::CallCallback(const char* cbkName, const char* thisName, const JS::HandleValueArray& args) {
    JSContext* cx = lpEnv ? lpEnv->GetJSCX() : nullptr;
    if (!cx || !GetJSObject()) return;
    JS::RootedObject obj(cx, GetJSObject());
    JS::RootedValue cbk(cx), thisv(cx);
    if (!JS_GetProperty(cx, obj, cbkName, &cbk) || !JS_GetProperty(cx, obj, thisName, &thisv)) {
        zqxJSReportPending(cx);
        return;
    }
    // A tween without a callback holds some other value here, which is no error.
    if (!cbk.isObject() || !JS::IsCallable(&cbk.toObject())) return;
    JS::RootedObject self(cx, thisv.isObject() ? &thisv.toObject() : nullptr);
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, self, cbk, args, &ignored);
}

void ZQXUIAniStubItem::InitPosMove(int tgtX, int tgtY, int aniLong, int method, JS::HandleValue doneCbk,
                                   JS::HandleValue doneThis) {
    iMethod = method;
    ZQXPoint pos;
    // The motion starts where the item stands now, which may differ from the place InitStub saw.
    if (lpItem) lpItem->GetPos(pos);
    iCurPos = ZQXPoint(UIAniStubFx(pos.x), UIAniStubFx(pos.y));
    iFromPos = pos;
    iTgtPos = ZQXPoint(tgtX, tgtY);
    iAniLong = aniLong;
    iSpeed = iTgtSpeed = iASpeed = ZQXPoint();
    // A tween of no length finishes on its first step and never reads the rate.
    iRate = aniLong > 0 ? 16777216 / aniLong : 0;
    iState = STATE_RUNNING;
    BindCallbacks("__DoneCBK", "__DoneThis", doneCbk, doneThis);
}

void ZQXUIAniStubItem::InitSpeedMove(int tgtSpeedX, int tgtSpeedY, int aSpeed, JS::HandleValue doneCbk,
                                     JS::HandleValue doneThis) {
    iMethod = SPEEDMOVE;
    ZQXPoint pos;
    if (lpItem) lpItem->GetPos(pos);
    iCurPos = ZQXPoint(UIAniStubFx(pos.x), UIAniStubFx(pos.y));
    iFromPos = pos;
    iTgtSpeed = ZQXPoint(tgtSpeedX, tgtSpeedY);
    iASpeed = ZQXPoint(aSpeed, aSpeed);
    // The move starts at rest, and StepSpeed works the speed up from zero.
    iSpeed = ZQXPoint();
    iState = STATE_RUNNING;
    BindCallbacks("__DoneCBK", "__DoneThis", doneCbk, doneThis);
}

void ZQXUIAniStubItem::SetColideCbk(JS::HandleValue cbk, JS::HandleValue thisv) {
    BindCallbacks("__CldCBK", "__CldThis", cbk, thisv);
}

void ZQXUIAniStubItem::PlaceItem(int x, int y) {
    if (lpItem) lpItem->SetPos(x, y);
}

int ZQXUIAniStubItem::Update(int elapsedMs) {
    if (iState == STATE_PAUSED) return 0;
    // Both pauses return before iTime is advanced, so a resumed tween goes on where it stopped
    // instead of jumping ahead.
    if (lpItem && ZQXUIDiv::FatherPausesSprites(lpItem->GetFather())) return 0;
    if (elapsedMs < 0) elapsedMs = 0;
    // From FRAMELINEAR upwards one update counts as 1, so the length of such a tween is a number
    // of updates whatever their real duration.
    iTime = Add32(iTime, iMethod >= FRAMELINEAR ? 1 : elapsedMs);
    switch (iMethod) {
    case TIMELINEAR:
    case FRAMELINEAR:
    case 6:
    case 16:
        StepLinear();
        break;
    case TIMECOS:
    case TIMECOS2:
    case FRAMECOS:
    case FRAMECOS2:
    case 7:
    case 8:
    case 17:
    case 18:
        StepCurve();
        break;
    case SPEEDMOVE:
    case FRAMESPEEDMOVE:
        StepSpeed();
        break;
    default:
        break; // unknown methods only count time
    }
    return 0;
}

// Methods 6 to 8 (16 to 18 per frame) tween X alone and leave the item.
static bool XOnly(int method) {
    const int m = method % 10;
    return m >= 6 && m <= 8;
}

void ZQXUIAniStubItem::StepLinear() {
    // A length of zero or less ends here on the first step.
    if (iTime >= iAniLong) {
        Finish();
        return;
    }
    // iRate is 2^24 divided by the length, so k is the progress scaled to 2^24 and the shift by 8
    // leaves 16.16. With length 100, iRate is 167772; at time 50 a way of 10 pixels gives dx
    // 327679, just under 5 pixels, so the item is put at 4. The 64-bit product is needed because a
    // way of 128 pixels can already reach 2^31.
    const int64_t k = static_cast<int64_t>(iRate) * iTime;
    const int32_t dx = static_cast<int32_t>(((static_cast<int64_t>(iTgtPos.x) - iFromPos.x) * k) >> 8);
    const int32_t dy = static_cast<int32_t>(((static_cast<int64_t>(iTgtPos.y) - iFromPos.y) * k) >> 8);
    iCurPos.x = Add32(UIAniStubFx(iFromPos.x), dx);
    if (XOnly(iMethod)) return;
    iCurPos.y = Add32(UIAniStubFx(iFromPos.y), dy);
    PlaceItem(iCurPos.x >> 16, iCurPos.y >> 16);
}

void ZQXUIAniStubItem::StepCurve() {
    if (iTime >= iAniLong) {
        Finish();
        return;
    }
    // iRate * iTime stays below 2^24 while iTime < iAniLong.
    const int p = (iRate * iTime) >> 8;
    // p is the progress in 16.16, from 0 to just under 65536. The last digit of the method picks
    // the curve for the timed and the per-frame form alike.
    const int m = iMethod % 10;
    const bool ease2 = m == 2 || m == 8;
    const int x = ease2 ? ZQXMath::GetInterValueCos2(iFromPos.x, iTgtPos.x, p)
                        : ZQXMath::GetInterValueCos(iFromPos.x, iTgtPos.x, p);
    iCurPos.x = UIAniStubFx(x);
    if (XOnly(iMethod)) return;
    const int y = ease2 ? ZQXMath::GetInterValueCos2(iFromPos.y, iTgtPos.y, p)
                        : ZQXMath::GetInterValueCos(iFromPos.y, iTgtPos.y, p);
    iCurPos.y = UIAniStubFx(y);
    PlaceItem(x, y);
}

// The speed is per update, not per millisecond, so elapsed time plays no part. Without a collision
// mask the item is simply moved; otherwise ZQXUIAni decides where it comes to stand.
void ZQXUIAniStubItem::StepSpeed() {
    iSpeed.x = ZQXMath::GetASpeedValue(iSpeed.x, iTgtSpeed.x, iASpeed.x);
    iSpeed.y = ZQXMath::GetASpeedValue(iSpeed.y, iTgtSpeed.y, iASpeed.y);
    const ZQXPoint next(Add32(iCurPos.x, iSpeed.x), Add32(iCurPos.y, iSpeed.y));
    const ZQXPoint pixel(RoundFx(next.x), RoundFx(next.y));
    if (iColideMask == 0 || !lpItem || !lpEnv || !lpEnv->GetAni()) {
        iCurPos = next;
        PlaceItem(pixel.x, pixel.y);
        return;
    }
    ZQXPoint cur;
    lpItem->GetPos(cur);
    // Measured from where the item really stands, so the box sweeps the whole way to the new pixel
    // even if something else moved the item meanwhile.
    const ZQXPoint d(pixel.x - cur.x, pixel.y - cur.y);
    // The item has not moved yet, so the new box is its local box shifted by d and then converted
    // to the screen; taking d off again gives the old box.
    ZQXPoint box(iColideRect.x + d.x, iColideRect.y + d.y);
    lpItem->Local2Screen(box);
    ZQXColideTest t;
    t.lpMover = this;
    t.iItemNewPos = pixel;
    t.iItemPos = t.iItemPos2 = cur;
    t.iNewBox = box;
    t.iOldBox = ZQXPoint(box.x - d.x, box.y - d.y);
    t.iBoxSize = ZQXPoint(iColideRect.width, iColideRect.height);
    lpColideTest = &t;
    // Must come before CheckColideMove, which reads this position and replaces it on contact.
    iCurPos = next;
    ZQXUIAni* ani = lpEnv->GetAni();
    // The move comes first because it clips iTo, the place where the event check then looks for
    // overlaps.
    ani->CheckColideMove(&t);
    ani->CheckColideEvent(&t);
    // The test record lives on this stack frame, so the pointer must not outlast the step.
    lpColideTest = nullptr;
}

// Sets the exact target, so that the rounding in iRate leaves no trace. The item is let go before
// the callback, which may then start another tween or free the item's tweens without meeting this
// one in its chain.
void ZQXUIAniStubItem::Finish() {
    if (XOnly(iMethod)) {
        iCurPos.x = UIAniStubFx(iTgtPos.x);
    } else {
        iCurPos = ZQXPoint(UIAniStubFx(iTgtPos.x), UIAniStubFx(iTgtPos.y));
        PlaceItem(iTgtPos.x, iTgtPos.y);
    }
    iState = STATE_FINISHED;
    ReleaseItem();
    JSContext* cx = lpEnv ? lpEnv->GetJSCX() : nullptr;
    if (!cx || !GetJSObject()) return;
    JS::RootedValue self(cx, JS::ObjectValue(*GetJSObject()));
    CallCallback("__DoneCBK", "__DoneThis", JS::HandleValueArray(self));
    // The callback may have let go of the record already.
    if (JSObject* obj = GetJSObject()) zqxJSSetNative(obj, nullptr);
}

// The script receives the tween, the event, the participant hit or null, and the cell's x and y,
// in that order.
void ZQXUIAniStubItem::CallColideCbk(ZQXColideTest* t) {
    JSContext* cx = lpEnv ? lpEnv->GetJSCX() : nullptr;
    if (!cx || !GetJSObject() || !t) return;
    JS::RootedValueArray<5> argv(cx);
    argv[0].setObject(*GetJSObject());
    argv[1].setInt32(t->iHitEvent);
    JSObject* hit = t->lpHit ? t->lpHit->GetJSObject() : nullptr;
    argv[2].set(hit ? JS::ObjectValue(*hit) : JS::NullValue());
    argv[3].setInt32(t->iCellX);
    argv[4].setInt32(t->iCellY);
    CallCallback("__CldCBK", "__CldThis", argv);
}

void ZQXUIAniStubItem::ReleaseItem() {
    ZQXUIItem* item = lpItem;
    if (!item) return;
    // Cleared before Release, which may destroy the item and run script that comes back here; the
    // second call then finds nothing to release.
    lpItem = nullptr;
    ZQXItemChain<ZQXUIAniStubItem>::Unlink(item->lpFirstAni, this);
    if (item->iHasAni > 0) --item->iHasAni;
    item->Release();
}

// A null lpEnv also marks the record as given back: ZQXUIAni::Update tests it after a step before
// freeing a finished tween.
void ZQXUIAniStubItem::Free() {
    if (lpEnv) {
        iJSObject.Reset();
        lpEnv = nullptr;
    }
    ReleaseItem();
}
