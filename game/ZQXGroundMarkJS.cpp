// Script class "ZQXGroundMark". Numbers are 16.16 (a setter keeps its field
// when the value is missing or does not convert); integers are script
// integers, and a call whose integers are not all script integers changes
// nothing.
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXGameJSArgs.h"
#include "ZQXGroundMark.h"
#include "ZQXJSHelper.h"

namespace {
const JSClass kMarkClass = ZQXJS_CLASS("ZQXGroundMark");
}

namespace {

// Whether self is still the native of `this` once the arguments are read:
// a freed mark has cleared its script object's slot.
bool StillThis(const JS::CallArgs& args, ZQXGroundMark* self) {
    // Reading an argument can run script code, and that code may free this very mark; writing to
    // it afterwards would change a mark the script no longer holds.
    return zqxJSNativeOf<ZQXGroundMark>(args.thisv()).get() == self;
}

// One setter body serves several fields: the member pointer is a template argument, so each use in
// the table becomes a function of its own.
template <int ZQXGroundMark::*Field> bool SetFixed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGroundMark>(cx, argc, vp,
                                    [](JSContext* cx, const JS::CallArgs& args, ZQXGroundMark* self) {
                                        int v;
                                        // Conversion comes first and StillThis second; the other
                                        // way round, the check would not see what the conversion
                                        // did.
                                        if (zqxJSArgFixedIf(cx, args, 0, v) && StillThis(args, self))
                                            self->*Field = v;
                                    });
}

// Arguments 0 .. n-1 when all are script integers.
bool AllScriptInts(JSContext* cx, const JS::CallArgs& args, unsigned n, int* out) {
    // out may be partly filled when this returns false, so callers read it only on success.
    if (args.length() < n) return false;
    for (unsigned i = 0; i < n; ++i)
        if (!zqxJSArgScriptIntIf(cx, args, i, out[i])) return false;
    return true;
}

ZQXJS_METHOD(ZQXGroundMark, free) {
    // Free also resets iJSObj, which is why later calls through the same script object no longer
    // reach the mark.
    self->Free();
}
ZQXJS_METHOD(ZQXGroundMark, setLife) {
    int v[2];
    // Starts the life again from time 0 and takes the fade step from the present alpha.
    if (AllScriptInts(cx, args, 2, v)) self->SetLife(v[0], v[1]);
}
ZQXJS_METHOD(ZQXGroundMark, setPos) {
    ZQXFXVECTOR v;
    // With a node attached the value lasts only until the next Update, which copies the node's
    // position over it.
    if (zqxJSArgVector(cx, args, 0, v) && StillThis(args, self)) self->iPos = v;
}
ZQXJS_METHOD(ZQXGroundMark, getPos) {
    // Fills the array the script passes in, so nothing is returned.
    zqxJSFillVectorArg(cx, args, 0, self->iPos);
}
ZQXJS_METHOD(ZQXGroundMark, setSpeed) {
    ZQXFXVECTOR v;
    // The speed is added once for each Update: 0.5 moves the mark by 32768 in 16.16, whatever time
    // has passed.
    if (zqxJSArgVector(cx, args, 0, v) && StillThis(args, self)) self->iSpeed = v;
}
ZQXJS_METHOD(ZQXGroundMark, getSpeed) {
    zqxJSFillVectorArg(cx, args, 0, self->iSpeed);
}
ZQXJS_METHOD(ZQXGroundMark, setSize) {
    int v;
    // The target follows the size, so an approach still in force has no distance left to cover and
    // the new size holds.
    if (zqxJSArgFixedIf(cx, args, 0, v) && StillThis(args, self)) self->iSize = self->iTgtSize = v;
}
ZQXJS_METHOD(ZQXGroundMark, setTgtSize) {
    int target, approach;
    // Both numbers are read before either field is written, so a call that fails halfway leaves
    // the old pair together. From size 1, setTgtSize(2, 0.25) gives 1.25 and then 1.4375 on the
    // next two updates, provided that shrink is 0.
    if (args.length() < 2 || !zqxJSArgFixedIf(cx, args, 0, target) ||
        !zqxJSArgFixedIf(cx, args, 1, approach) || !StillThis(args, self))
        return;
    self->iTgtSize = target;
    self->iApproach = approach;
}
ZQXJS_METHOD(ZQXGroundMark, setColor) {
    int c[4];
    // While a fade is running, the next Update replaces the alpha given here.
    if (AllScriptInts(cx, args, 4, c)) self->SetColor(c[0], c[1], c[2], c[3]);
}

// One byte of the colour word; "getColorR" answers bits 16-23, the third
// argument of "setColor", as scripts have always read it.
template <int Shift> bool GetColorByte(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGroundMark>(cx, argc, vp,
                                    [](JSContext*, const JS::CallArgs& args, ZQXGroundMark* self) {
                                        // After setColor(1, 2, 3, 4) the word is 0x04030201: shift
                                        // 16 reads 3, shift 8 reads 2, shift 0 reads 1 and shift
                                        // 24 reads 4.
                                        args.rval().setInt32(int((self->dwColor >> Shift) & 0xFF));
                                    });
}

ZQXJS_METHOD(ZQXGroundMark, getPosNode) {
    // A mark with no node answers null.
    args.rval().setObjectOrNull(self->lpPosNode ? self->lpPosNode->GetJSObject(1) : nullptr);
}
// Only a "ZQX3DNode" object gives a node; anything else detaches.
ZQXJS_METHOD(ZQXGroundMark, setPosNode) {
    // Attaching moves the mark to the node at once; detaching leaves it where it last was.
    self->SetPosNode(zqxJSNativeArg<ZQX3DNode>(args, 0));
}
ZQXJS_METHOD(ZQXGroundMark, setFlash) {
    int period, size, alpha;
    // The period must be a script integer, while size and alpha are converted to 16.16. That
    // conversion is why StillThis is needed before the four fields are written.
    if (args.length() < 3 || !zqxJSArgScriptIntIf(cx, args, 0, period) || !zqxJSArgFixedIf(cx, args, 1, size) ||
        !zqxJSArgFixedIf(cx, args, 2, alpha) || !StillThis(args, self))
        return;
    // Update adds 1 to this count each time, so a new flash starts from its beginning.
    self->iFlashCount = 0;
    self->iFlashPeriod = period;
    self->iFlashSize = size;
    self->iFlashAlpha = alpha;
}

// Getters marked ZQXJSHudFixed give 16.16 fields as numbers, so a field of 32768 reads as 0.5;
// life and time are plain integers and go out unchanged. A new fixed field needs a SetFixed entry
// and a getter of the first kind, both placed before JS_FS_END.
const JSFunctionSpec kMarkFS[] = {ZQXJS_FN("free", free),
                                  ZQXJS_FN("setDit", SetFixed<&ZQXGroundMark::iDit>),
                                  ZQXJS_GET("getDit", ZQXGroundMark, iDit, ZQXJSHudFixed),
                                  ZQXJS_FN("setDitSpeed", SetFixed<&ZQXGroundMark::iDitSpeed>),
                                  ZQXJS_GET("getDitSpeed", ZQXGroundMark, iDitSpeed, ZQXJSHudFixed),
                                  ZQXJS_FN("setLife", setLife),
                                  ZQXJS_GET("getLife", ZQXGroundMark, iLife),
                                  ZQXJS_GET("getTime", ZQXGroundMark, iTime),
                                  ZQXJS_FN("setPos", setPos),
                                  ZQXJS_FN("getPos", getPos),
                                  ZQXJS_FN("setSpeed", setSpeed),
                                  ZQXJS_FN("getSpeed", getSpeed),
                                  ZQXJS_FN("setSize", setSize),
                                  ZQXJS_GET("getSize", ZQXGroundMark, iSize, ZQXJSHudFixed),
                                  ZQXJS_FN("setTgtSize", setTgtSize),
                                  ZQXJS_GET("getTgtSize", ZQXGroundMark, iTgtSize, ZQXJSHudFixed),
                                  ZQXJS_FN("setShrink", SetFixed<&ZQXGroundMark::iShrink>),
                                  ZQXJS_GET("getShrink", ZQXGroundMark, iShrink, ZQXJSHudFixed),
                                  ZQXJS_FN("setColor", setColor),
                                  ZQXJS_FN("getColorR", GetColorByte<16>),
                                  ZQXJS_FN("getColorG", GetColorByte<8>),
                                  ZQXJS_FN("getColorB", GetColorByte<0>),
                                  ZQXJS_FN("getColorA", GetColorByte<24>),
                                  ZQXJS_FN("getPosNode", getPosNode),
                                  ZQXJS_FN("setPosNode", setPosNode),
                                  ZQXJS_FN("setFlash", setFlash),
                                  JS_FS_END};

} // namespace

int ZQXGroundMark::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    // The functions belong to instances only; the second set is left as it is.
    return instance.AddFS(kMarkFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXGroundMark, kMarkClass)
ZQXJS_DEFINE_OF(ZQXGroundMark, MarkOf, kMarkClass)
ZQXJS_DEFINE_CREATE(ZQXGroundMark, kMarkClass)
ZQXJS_DEFINE_GET(ZQXGroundMark, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQXGroundMark, kMarkClass);
