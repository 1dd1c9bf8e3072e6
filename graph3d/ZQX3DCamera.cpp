/*
 * Holds a camera's eye, direction, up vector and lens in 16.16 fixed point and turns them into
 * view and projection matrices. A camera is either placed directly, which lets its nodes go, or
 * follows nodes, in which case the setters store goals, factors and limits and Update moves toward
 * them. The projection is rebuilt apart from the view, when the lens changes. The Space2
 * conversions use the matrices as last built, so they show the latest placement or Update.
 */
#include "ZQX3DCamera.h"

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DNode.h"
#include "ZQXMath.h"
#include "ZQXRef.h"

namespace {

// Callers form sums and differences in 64 bits and narrow them here, so the additions themselves
// cannot overflow an int.
int Wrap(int64_t v) {
    return ZQXMath::FxWrap(v);
}

// a + (b - a) * factor, per component.
ZQXFXVECTOR Ease(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b, int factor) {
    // From 0 toward 10.0 with factor 0.25 (16384), one call gives 2.5 and the next 4.375. A factor
    // of 0 would never move, so Update treats 0 as a jump.
    return {Wrap(int64_t(a.x) + ZQXMath::FxMul(Wrap(int64_t(b.x) - a.x), factor)),
            Wrap(int64_t(a.y) + ZQXMath::FxMul(Wrap(int64_t(b.y) - a.y), factor)),
            Wrap(int64_t(a.z) + ZQXMath::FxMul(Wrap(int64_t(b.z) - a.z), factor))};
}

ZQXFXVECTOR Add(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {Wrap(int64_t(a.x) + b.x), Wrap(int64_t(a.y) + b.y), Wrap(int64_t(a.z) + b.z)};
}

ZQXFXVECTOR Sub(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {Wrap(int64_t(a.x) - b.x), Wrap(int64_t(a.y) - b.y), Wrap(int64_t(a.z) - b.z)};
}

bool IsZero(const ZQXFXVECTOR& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// dst := v scaled to unit length; a vector too short to have a direction
// leaves dst as it was. True when dst changed.
bool NormalizeInto(ZQXFXVECTOR& dst, const ZQXFXVECTOR& v) {
    ZQXFXVECTOR n = v;
    ZQX3DMath::Normalize(n);
    if (IsZero(n)) return false;
    dst = n;
    return true;
}

// Each axis whose bit is set clamped into [min, max]; the minimum is tested
// first, so a box with min above max gives the minimum.
void Clamp(ZQXFXVECTOR& v, int flags, const ZQXFXVECTOR& min, const ZQXFXVECTOR& max) {
    int* c[3] = {&v.x, &v.y, &v.z};
    const int lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    for (int i = 0; i < 3; ++i) {
        // Bit 0 is x, bit 1 y, bit 2 z: flags 5 limits x and z and leaves y free.
        if (!(flags & (1 << i))) continue;
        if (*c[i] <= lo[i])
            *c[i] = lo[i];
        else if (*c[i] >= hi[i])
            *c[i] = hi[i];
    }
}

// The point a camera follows on node: its world position, or local placed
// by its world TM; then the world offset.
ZQXFXVECTOR FollowPoint(ZQX3DNode* node, const ZQXFXVECTOR& local, const ZQXFXVECTOR& world) {
    ZQXFXMATRIX tm;
    node->GetWorldTM(tm);
    // Row 3 of the world matrix is the node's position, so a zero offset needs no transform. The
    // local offset turns with the node; the world offset does not.
    ZQXFXVECTOR p = IsZero(local) ? ZQX3DObject::Row(tm, 3) : ZQX3DMath::TransformVector(local, tm);
    return Add(p, world);
}

} // namespace

ZQX3DCamera::ZQX3DCamera(ZQX3DEnv* env, ZQX3DLayerHost* layer)
    : lpUIEnv(env ? env->lpUIEnv : nullptr), lpEnv(env), lpLayer(layer) {}

ZQX3DCamera* ZQX3DCamera::Create(ZQX3DEnv* env, ZQX3DLayerHost* layer) {
    return new ZQX3DCamera(env, layer);
}

ZQX3DCamera::~ZQX3DCamera() {
    // A camera deleted without Free still lets its nodes go.
    zqxRefAssign<ZQX3DNode>(lpAttachNode, nullptr);
    zqxRefAssign<ZQX3DNode>(lpTargetNode, nullptr);
}

void ZQX3DCamera::Free() {
    zqxRefAssign<ZQX3DNode>(lpAttachNode, nullptr);
    zqxRefAssign<ZQX3DNode>(lpTargetNode, nullptr);
    iJSObj.Reset(); // the script object loses its native too
}

// Each early return keeps the previous projection matrix.
void ZQX3DCamera::RebuildProjection() {
    if (!lpLayer || iPrjMode != 0) return;
    int w = 0, h = 0;
    lpLayer->GetLayerSize(w, h);
    if (h <= 0) return; // mid-layout: no aspect ratio yet
    // A layer of 480 by 320 gives 1.5, or 98304 in 16.16.
    const float aspect = float(w) / float(h) * 65536.0f;
    // Converting a float outside the int range is undefined, so a ratio that does not fit 16.16
    // stops here.
    if (!(aspect > -2147483648.0f && aspect < 2147483648.0f)) return;
    // A perspective matrix divides by the sine of half the angle and by the depth between the
    // planes.
    if (ZQXMath::SinA(iViewAngle >> 1) == 0 || iFar == iNear) return;
    iPrjTM = ZQX3DMath::ProjectMatrixGL(iViewAngle, int(aspect), iNear, iFar);
}

int ZQX3DCamera::SetPerspective(int fov, int zNear, int zFar) {
    iPrjMode = 0;
    // Setting the goal too ends any easing under way; otherwise Update would pull the angle back
    // to the old goal.
    iViewAngle = iTgtViewAngle = fov;
    iNear = zNear;
    iFar = zFar;
    RebuildProjection();
    return 0;
}

int ZQX3DCamera::SetParallel(int scale, int zNear, int zFar) {
    iPrjMode = 1;
    iViewAngle = iTgtViewAngle = scale;
    iNear = zNear;
    iFar = zFar;
    return 0;
}

int ZQX3DCamera::SetViewAngle(int angle, int factor, int immediate) {
    // Without immediate this only sets the goal, and Update moves the angle there.
    iTgtViewAngle = angle;
    iViewAngleFactor = factor;
    if (immediate) {
        iViewAngle = angle;
        RebuildProjection();
    }
    return 0;
}

int ZQX3DCamera::SetViewScale(int scale, int factor, int immediate) {
    return SetViewAngle(scale, factor, immediate);
}

int ZQX3DCamera::AttachTo(ZQX3DNode* node, int factor, int immediate) {
    zqxRefAssign(lpAttachNode, node, "attachTo");
    iAttachFactor = factor;
    // This is a full Update: it also advances the view angle by one step and makes a followed
    // target jump to its point.
    if (node && immediate) Update(1);
    return 0;
}

int ZQX3DCamera::SetTargetNode(ZQX3DNode* node, int factor, int immediate) {
    zqxRefAssign(lpTargetNode, node, "setTargetNode");
    iTargetFactor = factor;
    if (node && immediate) Update(1);
    return 0;
}

void ZQX3DCamera::SetCamLockPos(int flags, const ZQXFXVECTOR& min, const ZQXFXVECTOR& max) {
    iCamLockFlag = flags;
    iCamLockMin = min;
    iCamLockMax = max;
}

void ZQX3DCamera::SetTgtLockPos(int flags, const ZQXFXVECTOR& min, const ZQXFXVECTOR& max) {
    iTgtLockFlag = flags;
    iTgtLockMin = min;
    iTgtLockMax = max;
}

int ZQX3DCamera::GetCamLockPos(ZQXFXVECTOR& min, ZQXFXVECTOR& max) {
    min = iCamLockMin;
    max = iCamLockMax;
    return iCamLockFlag;
}

int ZQX3DCamera::GetTgtLockPos(ZQXFXVECTOR& min, ZQXFXVECTOR& max) {
    min = iTgtLockMin;
    max = iTgtLockMax;
    return iTgtLockFlag;
}

int ZQX3DCamera::PlaceAtAndViewTo(const ZQXFXVECTOR& pos, const ZQXFXVECTOR& dir, const ZQXFXVECTOR& up) {
    // The nodes go first, or the next Update would overwrite this placement.
    zqxRefAssign<ZQX3DNode>(lpAttachNode, nullptr);
    zqxRefAssign<ZQX3DNode>(lpTargetNode, nullptr);
    iAttachFactor = iTargetFactor = 0;
    iPos = pos;
    const bool dirOk = NormalizeInto(iDit, dir);
    const bool upOk = NormalizeInto(iUp, up);
    // dir is added unscaled, so PlaceAtAndViewAt gets back the very point it was given, and later
    // easing toward a target starts there.
    iAt = Add(pos, dir);
    // Without a direction or an up vector the kept ones place the view.
    iViewTM = dirOk && upOk ? ZQX3DMath::ViewMatrixGL(pos, dir, up) : ZQX3DMath::ViewMatrixGL(pos, iDit, iUp);
    return 0;
}

int ZQX3DCamera::PlaceAtAndViewAt(const ZQXFXVECTOR& pos, const ZQXFXVECTOR& at, const ZQXFXVECTOR& up) {
    return PlaceAtAndViewTo(pos, Sub(at, pos), up);
}

// The order matters: the angle moves even for a camera without nodes, and the eye must be final
// before the direction to the target is taken. immediate skips the easing of eye and target but
// not that of the angle.
int ZQX3DCamera::Update(int immediate) {
    if (iViewAngle != iTgtViewAngle) {
        iViewAngle = iViewAngleFactor == 0
                         ? iTgtViewAngle
                         : Wrap(int64_t(iViewAngle) +
                                ZQXMath::FxMul(Wrap(int64_t(iTgtViewAngle) - iViewAngle), iViewAngleFactor));
        RebuildProjection();
    }
    // With nothing to follow, the view matrix from the last placement stays.
    if (!lpAttachNode && !lpTargetNode) return 0;

    if (lpAttachNode) {
        const ZQXFXVECTOR p = FollowPoint(lpAttachNode, iLocalAttachPos, iWorldAttachPos);
        iPos = iAttachFactor == 0 || immediate ? p : Ease(iPos, p, iAttachFactor);
        if (iLockUp)
            iUp = iLockUpVec;
        else
            lpAttachNode->GetWorldYAxis(iUp);
        // Limits apply after easing, so the next step starts from the limited position.
        Clamp(iPos, iCamLockFlag, iCamLockMin, iCamLockMax);
        // Without a target the camera looks along the attached node's X axis.
        if (!lpTargetNode) lpAttachNode->GetWorldXAxis(iDit);
    }
    if (lpTargetNode) {
        const ZQXFXVECTOR t = FollowPoint(lpTargetNode, iLocalTargetPos, iWorldTargetPos);
        iAt = immediate || iTargetFactor == 0 ? t : Ease(iAt, t, iTargetFactor);
        Clamp(iAt, iTgtLockFlag, iTgtLockMin, iTgtLockMax);
        NormalizeInto(iDit, Sub(iAt, iPos)); // eye on the target: the old direction stays
    }
    iViewTM = ZQX3DMath::ViewMatrixGL(iPos, iDit, iUp);
    return 0;
}

void ZQX3DCamera::Space2View(ZQXFXVECTOR& v) {
    v = ZQX3DMath::TransformVector(v, iViewTM);
}

// Returns the value TransformVectorEx gives for the projection, or 0 with v untouched when there
// is no layer or the point lies in the camera plane.
int ZQX3DCamera::Space2Screen(ZQXFXVECTOR& v) {
    if (!lpLayer) return 0;
    int w = 0, h = 0;
    lpLayer->GetLayerSize(w, h);
    ZQXFXVECTOR p = ZQX3DMath::TransformVector(v, iViewTM);
    const int r = ZQX3DMath::TransformVectorEx(p, iPrjTM, p);
    if (r == 0) return 0; // in the camera plane: nothing to divide by
    const int64_t hw = int64_t(w) * 32768, hh = int64_t(h) * 32768;
    // Width times 32768 is half the width in 16.16: for 320 pixels and p.x of 0.5 this gives 160 +
    // 80 = 240. Below, y is negated because screen rows count downward.
    v.x = Wrap(hw + ((hw * p.x) >> 16));
    v.y = Wrap(hh + ((hh * -int64_t(p.y)) >> 16));
    v.z = p.z >> 1;
    return r;
}
