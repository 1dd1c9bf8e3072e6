/*
 * Implements a container item with margins, alignment, border, background and image settings. The
 * client area is the item's size less its margins, and the coordinate conversions climb through
 * the fathers adding or removing each level's offset. Most setters only store their value, so they
 * start no layout themselves. Removing all children is the exception in weight: it works under the
 * UI tree lock so that the draw list is told once.
 */
#include "ZQXUIDiv.h"

#include "ZQXFxOps.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSUIDiv.h"
#include "ZQXMath.h"
#include "ZQXRef.h"

ZQXUIDiv* ZQXUIDiv::Create(ZQXGenUIEnv* env) {
    return new ZQXUIDiv(env);
}

ZQXUIDiv::ZQXUIDiv(ZQXGenUIEnv* env) : ZQXUIItem(env) {
    iClassID.dwLow = 1;
}

ZQXUIDiv::~ZQXUIDiv() {
    ZQXUIDiv::Free();
}

// Ends the image requests before the base class lets go of the rest. The destructor runs this too,
// so it has to cope with a div that was freed before.
void ZQXUIDiv::Free() {
    DropRequest(lpImageStub);
    DropRequest(lpFrameStub);
    sImageURL.Empty();
    sFrameURL.Empty();
    ZQXUIItem::Free();
    lpSpritePool = nullptr;
    iPoolMade = 0;
}

int ZQXUIDiv::FatherPausesSprites(ZQXUIItem* father) {
    // The cast is valid only after IsDiv; a missing father or one of another class pauses nothing.
    return father && father->IsDiv() ? static_cast<ZQXUIDiv*>(father)->iSpritePause : 0;
}

// With create at 0 this only looks the object up. A failed creation stores nothing, so a later
// call tries again.
JSObject* ZQXUIDiv::GetJSObject(int create) {
    if (!iJSObject.Get() && create) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return nullptr;
        JSObject* obj = ZQXJSUIDiv::Create(cx, this);
        if (obj) iJSObject.Set(cx, obj);
    }
    return iJSObject.Get();
}

void ZQXUIDiv::RemoveAllChildren() {
    // One draw list for all the children, not one per child.
    const int wasLocked = lpEnv->LockUITree();
    // LockUITree tells whether the tree was locked already. Only the call that took the lock
    // clears the children's draw indexes and tells the draw list; otherwise that is left to the
    // outer holder.
    const bool listed = !wasLocked && !iTreeMode && !iCurTreeMode;
    while (ZQXUIItem* c = lpFirstChild) {
        // Without this hold RemoveChild could drop the last reference, and c is still read
        // afterwards. The loop takes the first child afresh each time, so changes made by a
        // removal do no harm.
        ZQXRef<ZQXUIItem> hold = zqxProtect(c);
        RemoveChild(c);
        if (listed && !c->lpFather) c->ClearQDIndex();
    }
    lpSpritePool = nullptr;
    iPoolMade = 0;
    // Unlocking here would end the outer holder's lock too early.
    if (wasLocked) return;
    lpEnv->UnlockUITree();
    TellDrawList();
}

// Puts the look, margins and alignment back to their defaults; the item's position and size stay
// as they are.
int ZQXUIDiv::Reset() {
    RemoveAllChildren();
    DropRequest(lpImageStub);
    DropRequest(lpFrameStub);
    sImageURL.Empty();
    sFrameURL.Empty();
    iFrameSize = ZQXRect();
    dwBackGroundColor = dwBorderColor = 0;
    iBorderSize = iCornerSize = 0;
    iClip = iKeyBlock = 0;
    iMargins = ZQXRect();
    iHAlign = iVAlign = 0;
    iImageRepeat = REPEAT_NONE;
    return 0;
}

int ZQXUIDiv::GetClientSize(ZQXPoint& out) {
    // The margins are widened before the minus sign, since negating the lowest int would overflow.
    out = ZQXPoint(ZQXFx::Sum(iSize.w, -int64_t(iMargins.left), -int64_t(iMargins.right)),
                   ZQXFx::Sum(iSize.h, -int64_t(iMargins.top), -int64_t(iMargins.bottom)));
    return 0;
}

// The reverse of GetClientSize, but only for automatic axes: a client width of 180 with margins of
// 10 each asks for 200, while a fixed width stays as it is.
int ZQXUIDiv::SetClientSize(const ZQXPoint& c) {
    const int w = iAutoW ? ZQXFx::Sum(iMargins.left, c.x, iMargins.right) : iSize.w;
    const int h = iAutoH ? ZQXFx::Sum(iMargins.top, c.y, iMargins.bottom) : iSize.h;
    return SetSize(w, h);
}

// A fixed axis has no range, so this and GetMinClientW give the same width for it; an automatic
// one uses its limits.
int ZQXUIDiv::GetMaxClientW() {
    return ZQXFx::Sum(iAutoW ? iMaxSize.w : iSize.w, -int64_t(iMargins.left), -int64_t(iMargins.right));
}

int ZQXUIDiv::GetMaxClientH() {
    return ZQXFx::Sum(iAutoH ? iMaxSize.h : iSize.h, -int64_t(iMargins.top), -int64_t(iMargins.bottom));
}

int ZQXUIDiv::GetMinClientW() {
    return ZQXFx::Sum(iAutoW ? iMinSize.w : iSize.w, -int64_t(iMargins.left), -int64_t(iMargins.right));
}

int ZQXUIDiv::GetMinClientH() {
    return ZQXFx::Sum(iAutoH ? iMinSize.h : iSize.h, -int64_t(iMargins.top), -int64_t(iMargins.bottom));
}

// Wrapping sums, as the item's (ZQXUIItemCoords.cpp).
int ZQXUIDiv::Client2Screen(ZQXPoint& p) {
    // Each level adds its own position and margin. With a father div at 100 with margin 5 and this
    // div at 20 with margin 2, client x 3 becomes 130.
    if (lpFather) lpFather->Client2Screen(p);
    p.x = ZQXMath::FxWrap(int64_t(p.x) + iPos.x + iMargins.left);
    p.y = ZQXMath::FxWrap(int64_t(p.y) + iPos.y + iMargins.top);
    return 0;
}

// Takes off what Client2Screen adds, level by level, so 130 in that example comes back as 3.
int ZQXUIDiv::Screen2Client(ZQXPoint& p) {
    if (lpFather) lpFather->Screen2Client(p);
    p.x = ZQXMath::FxWrap(int64_t(p.x) - iPos.x - iMargins.left);
    p.y = ZQXMath::FxWrap(int64_t(p.y) - iPos.y - iMargins.top);
    return 0;
}

int ZQXUIDiv::GetFrame3x3Size(ZQXRect& out) {
    out = iFrameSize;
    return 0;
}

static int Clamp02(int v) {
    return v < 0 ? 0 : v > 2 ? 2 : v;
}

ZQXString ZQXUIDiv::GetHAlignStr() {
    return ZQXString(iHAlign == 1 ? "center" : iHAlign == 2 ? "right" : "left");
}

int ZQXUIDiv::SetHAlign(int v) {
    iHAlign = Clamp02(v);
    return 0;
}

// The first letter decides, and a text with none of the three leaves the alignment unchanged.
int ZQXUIDiv::SetHAlign(const ZQXString& s) {
    if (s.StartWith(ZQX_T("l")))
        iHAlign = 0;
    else if (s.StartWith(ZQX_T("c")))
        iHAlign = 1;
    else if (s.StartWith(ZQX_T("r")))
        iHAlign = 2;
    return 0;
}

ZQXString ZQXUIDiv::GetVAlignStr() {
    return ZQXString(iVAlign == 1 ? "middle" : iVAlign == 2 ? "bottom" : "top");
}

int ZQXUIDiv::SetVAlign(int v) {
    iVAlign = Clamp02(v);
    return 0;
}

int ZQXUIDiv::SetVAlign(const ZQXString& s) {
    if (s.StartWith(ZQX_T("t")))
        iVAlign = 0;
    else if (s.StartWith(ZQX_T("m")))
        iVAlign = 1;
    else if (s.StartWith(ZQX_T("b")))
        iVAlign = 2;
    return 0;
}

ZQXString ZQXUIDiv::GetImageRepeatStr() {
    static const char* const kNames[] = {"none", "h", "v", "hv", "scale"};
    return iImageRepeat >= 0 && iImageRepeat <= 4 ? ZQXString(kNames[iImageRepeat]) : ZQXString();
}

int ZQXUIDiv::SetImageRepeat(unsigned long v) {
    // Values above 4 become 4, the last entry of the name table; a negative number passed as
    // unsigned is huge and ends there too.
    iImageRepeat = static_cast<int>(v < 4 ? v : 4);
    return 0;
}

int ZQXUIDiv::SetImageRepeat(const ZQXString& s) {
    if (s.StartWith(ZQX_T("s"))) {
        iImageRepeat = REPEAT_SCALE;
    } else if (s.StartWith(ZQX_T("b"))) {
        iImageRepeat = REPEAT_BOTH;
    } else {
        iImageRepeat = REPEAT_NONE;
        // Looks anywhere in the text, horizontal first: "repeat-x" gives REPEAT_H and "repeat-y"
        // REPEAT_V. Unlike the alignments, an unknown text resets the value to REPEAT_NONE.
        if (s.IndexOf(ZQX_T("h")) >= 0 || s.IndexOf(ZQX_T("x")) >= 0)
            iImageRepeat = REPEAT_H;
        else if (s.IndexOf(ZQX_T("v")) >= 0 || s.IndexOf(ZQX_T("y")) >= 0)
            iImageRepeat = REPEAT_V;
    }
    return 0;
}

int ZQXUIDiv::SetBackGroundColor(unsigned long argb) {
    // Keeps the 32 colour bits, as unsigned long is wider on some platforms.
    dwBackGroundColor = argb & 0xFFFFFFFFul;
    return 0;
}

int ZQXUIDiv::SetBorderSize(int v) {
    iBorderSize = v;
    return 0;
}

int ZQXUIDiv::SetBorderColor(unsigned long argb) {
    dwBorderColor = argb & 0xFFFFFFFFul;
    return 0;
}

int ZQXUIDiv::SetCornerSize(int v) {
    iCornerSize = v;
    return 0;
}

int ZQXUIDiv::SetClip(int v) {
    iClip = v;
    return 0;
}

int ZQXUIDiv::SetKeyBlock(int v) {
    iKeyBlock = v;
    // Comes after the store, so that the search for the top UI sees the new value.
    lpEnv->SeekTopUI();
    return 0;
}

// The size is kept, so the client area changes at once: a div 200 wide with margins of 10 each has
// 180 left.
int ZQXUIDiv::SetMargins(const ZQXRect& r) {
    iMargins = r;
    return 0;
}

int ZQXUIDiv::GetMargins(ZQXRect& out) {
    out = iMargins;
    return 0;
}
