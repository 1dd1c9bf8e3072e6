/*
 * Runs an adjuster whose matrix follows an animated value. StartAni sets the mode, and each step
 * calls UpdateValue, either from Update when the mover is registered with a layer or from Render
 * when it is not. SetUpdate switches between the two and keeps iUpdate and lpUpdateLink in step.
 * When an animation ends by itself, CheckJSCallback tells the script; Stop ends it silently.
 */
#include "ZQX3DTMAdjuster.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQXDate.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXUIEnv.h"

ZQX3DTMMover::ZQX3DTMMover(ZQX3DEnv* env, int kind) : ZQX3DTMAdjuster(env), iKind(kind) {
    // A scale at rest is 1.0 (65536) on each axis, not 0.
    if (kind == kScale) iCurValue = {65536, 65536, 65536};
}

ZQX3DTMMover* ZQX3DTMMover::Create(ZQX3DEnv* env, int kind) {
    return new ZQX3DTMMover(env, kind);
}

void ZQX3DTMMover::Free() {
    // Unregisters while the layer pointer is still there; clearing lpLayer first would leave the
    // link on the layer.
    if (lpLayer && lpUpdateLink) SetUpdate(0, nullptr);
    lpLayer = nullptr;
}

ZQX3DTMMover::~ZQX3DTMMover() {
    if (lpLayer && lpUpdateLink) SetUpdate(0, nullptr);
    lpLayer = nullptr;
}

int ZQX3DTMMover::UIFrame() const {
    return lpEnv && lpEnv->lpUIEnv ? lpEnv->lpUIEnv->GetFrameCount() : 0;
}

// "onAniDone" may remove this mover from its owner and drop the last
// reference: each step holds one until it has written its results.
int ZQX3DTMMover::Update() {
    if (!iUpdate || !iMode) return 0;
    ZQXRef<ZQX3DTMMover> hold = zqxProtect(this);
    UpdateValue();
    ++iVersion;
    return 1;
}

int ZQX3DTMMover::Render() {
    const int frame = UIFrame();
    // Several draws in one UI frame make one step, so the speed does not depend on the number of
    // draws.
    if (iUpdate || !iMode || frame == iLastUIFrame) return 0;
    ZQXRef<ZQX3DTMMover> hold = zqxProtect(this); // "onAniDone" may drop the last reference
    UpdateValue();
    iLastUIFrame = frame;
    return 1;
}

int ZQX3DTMMover::Reset() {
    iCurValue = iTgtValue = iStartValue = {0, 0, 0};
    return ZQX3DTMAdjuster::Reset();
}

int ZQX3DTMMover::StartAni(int mode, const ZQXFXVECTOR& target, int n) {
    iMode = mode;
    iStepNum = n;
    iTgtValue = target;
    iStepCount = 0;
    // Mode 3 interpolates from this saved start; mode 2 instead adds iTgtValue as the increment of
    // each step.
    iStartValue = iCurValue;
    if (iRandSeed == 0 && (mode == 4 || mode == 5)) iRandSeed = static_cast<int>(ZQXDate::Timer());
    return 0;
}

int ZQX3DTMMover::Stop() {
    iMode = 0;
    return 0;
}

int ZQX3DTMMover::GetCurValue(ZQXFXVECTOR& v) {
    v = iCurValue;
    return 0;
}

int ZQX3DTMMover::GetTgtValue(ZQXFXVECTOR& v) {
    v = iTgtValue;
    return 0;
}

int ZQX3DTMMover::SetCurValue(const ZQXFXVECTOR& v) {
    iCurValue = v;
    UpdateTM();
    ++iVersion;
    return 0;
}

int ZQX3DTMMover::SetFilter(int filter) {
    iFilter = filter;
    return 0;
}

int ZQX3DTMMover::GetFactor(int i) {
    // The cast turns a negative index into a large number, so one comparison covers both ends.
    return static_cast<unsigned>(i) < kFactorNum ? iFactors[i] : 0;
}

int ZQX3DTMMover::SetFactor(int i, int v) {
    if (static_cast<unsigned>(i) < kFactorNum) iFactors[i] = v;
    return 0;
}

int ZQX3DTMMover::GetMaxLimit(ZQXFXVECTOR& v) {
    v = iMaxLimit;
    return iMaxLimitFlag;
}

int ZQX3DTMMover::SetMaxLimit(int flag, const ZQXFXVECTOR& v) {
    iMaxLimitFlag = flag;
    iMaxLimit = v;
    return 0;
}

int ZQX3DTMMover::GetMinLimit(ZQXFXVECTOR& v) {
    v = iMinLimit;
    return iMinLimitFlag;
}

int ZQX3DTMMover::SetMinLimit(int flag, const ZQXFXVECTOR& v) {
    iMinLimitFlag = flag;
    iMinLimit = v;
    return 0;
}

// The flag counts as on or off: registering twice would leave a second link
// on the layer's list that nothing ever takes out.
int ZQX3DTMMover::SetUpdate(int flag, ZQX3DUpdateHost* layer) {
    flag = flag ? 1 : 0;
    if (flag == iUpdate) return 0;
    if (!lpLayer && !layer) return -1;
    // A layer already held stays in use; another one passed here is ignored until Free or
    // OnLayerDetached clears lpLayer.
    if (!lpLayer) lpLayer = layer;
    iUpdate = flag;
    if (flag) {
        lpUpdateLink = lpLayer->AddUpdate(this);
    } else {
        lpLayer->RemoveUpdate(lpUpdateLink);
        lpUpdateLink = nullptr;
    }
    return 0;
}

// The layer is going away and has already dropped its links.
void ZQX3DTMMover::OnLayerDetached(ZQX3DUpdateHost* layer) {
    if (layer != lpLayer) return;
    lpUpdateLink = nullptr;
    lpLayer = nullptr;
    iUpdate = 0;
}

int ZQX3DTMMover::CheckJSCallback() {
    // Without a script object there is no handler to find, so none is created just for the call.
    JSContext* cx = iJSObj.Get() ? JSCX() : nullptr;
    if (!cx) return 0;
    JS::RootedObject obj(cx, iJSObj.Get());
    JS::RootedValue one(cx, JS::Int32Value(1));
    zqx3DCallHandler(cx, obj, "onAniDone", JS::HandleValueArray(one));
    return 0;
}
