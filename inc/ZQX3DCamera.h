#pragma once
#include "ZQX3DMath.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"

class ZQX3DEnv;
class ZQX3DLayerHost;
class ZQX3DNode;
class ZQXUIEnv;

// The camera of a 3D layer: the view matrix and the projection matrix the
// layer loads before it draws, world-to-view and world-to-screen mapping,
// and following of scene nodes. The eye may follow one node and the look-at
// point another, each eased by a factor, offset in the node's frame and in
// world space, and clamped into an axis-aligned lock box. All numbers are
// 16.16. Engine thread only.
//
// Degenerate input keeps what was there: a layer without height, a view
// angle whose half has sine 0 or near equal to far leave the projection
// matrix as it was; a zero direction or up vector keeps the previous one; a
// point the projection cannot divide gives Space2Screen's answer 0.
class ZQX3DCamera : public ZQXObject {
public:
    ZQXUIEnv* lpUIEnv;
    ZQX3DEnv* lpEnv;
    ZQX3DLayerHost* lpLayer; // the owning layer, or null; not held
    int iPrjMode = 0;        // 0 perspective, 1 parallel
    int iCamMode = 0;        // reported to scripts only
    ZQXFXMATRIX iViewTM = ZQX3DMath::IdentityMatrix();
    ZQXFXMATRIX iPrjTM = ZQX3DMath::IdentityMatrix();
    int iViewAngle = 61734; // radians (perspective) or scale (parallel)
    int iTgtViewAngle = 61734;
    int iViewAngleFactor = 0; // easing per update; 0 jumps
    int iNear = 6553;
    int iFar = 6553600;
    int iAttachFactor = 0;
    ZQX3DNode* lpAttachNode = nullptr; // held
    int iTargetFactor = 0;
    ZQX3DNode* lpTargetNode = nullptr; // held
    ZQXFXVECTOR iPos = {0, 0, 0};
    ZQXFXVECTOR iUp = {0, 65536, 0};
    ZQXFXVECTOR iDit = {0, 0, 65536};
    ZQXFXVECTOR iAt = {0, 0, 0};
    int iLockUp = 0;
    ZQXFXVECTOR iLockUpVec = {0, 0, 0};
    ZQXFXVECTOR iLocalAttachPos = {0, 0, 0};
    ZQXFXVECTOR iLocalTargetPos = {0, 0, 0};
    ZQXFXVECTOR iWorldAttachPos = {0, 0, 0};
    ZQXFXVECTOR iWorldTargetPos = {0, 0, 0};
    int iTgtLockFlag = 0; // bits 0, 1, 2: clamp x, y, z
    ZQXFXVECTOR iTgtLockMin = {0, 0, 0};
    ZQXFXVECTOR iTgtLockMax = {0, 0, 0};
    int iCamLockFlag = 0;
    ZQXFXVECTOR iCamLockMin = {0, 0, 0};
    ZQXFXVECTOR iCamLockMax = {0, 0, 0};
    ZQXJSRoot iJSObj; // made on demand, let go by Free

    static ZQX3DCamera* Create(ZQX3DEnv* env, ZQX3DLayerHost* layer);

    // Lets both nodes and the script object go.
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQX3DCamera() override;

    // Perspective: view angle (16.16 radians, horizontal), near and far;
    // the projection is rebuilt when the camera has a layer. 0.
    int SetPerspective(int fov, int zNear, int zFar);
    // Parallel: only the values are stored. 0.
    int SetParallel(int scale, int zNear, int zFar);
    // The angle (or scale) eased toward by factor per update; immediate
    // jumps at once. 0.
    virtual int SetViewAngle(int angle, int factor, int immediate);
    virtual int SetViewScale(int scale, int factor, int immediate);
    // The node the eye follows / the camera looks at (null for none), with
    // its easing factor; a node with immediate non-zero moves the camera at
    // once. The new node is held before the old one is let go. 0.
    int AttachTo(ZQX3DNode* node, int factor, int immediate);
    int SetTargetNode(ZQX3DNode* node, int factor, int immediate);
    void SetLocalAttachNodePos(const ZQXFXVECTOR& v) { iLocalAttachPos = v; }
    void SetLocalTargetNodePos(const ZQXFXVECTOR& v) { iLocalTargetPos = v; }
    void SetWorldAttachNodePos(const ZQXFXVECTOR& v) { iWorldAttachPos = v; }
    void SetWorldTargetNodePos(const ZQXFXVECTOR& v) { iWorldTargetPos = v; }
    void SetCamLockPos(int flags, const ZQXFXVECTOR& min, const ZQXFXVECTOR& max);
    void SetTgtLockPos(int flags, const ZQXFXVECTOR& min, const ZQXFXVECTOR& max);
    // The box into min and max; the flags.
    int GetCamLockPos(ZQXFXVECTOR& min, ZQXFXVECTOR& max);
    int GetTgtLockPos(ZQXFXVECTOR& min, ZQXFXVECTOR& max);
    // Lets both nodes go and places the eye at pos looking along dir (at
    // pos + at). 0.
    int PlaceAtAndViewTo(const ZQXFXVECTOR& pos, const ZQXFXVECTOR& dir, const ZQXFXVECTOR& up);
    int PlaceAtAndViewAt(const ZQXFXVECTOR& pos, const ZQXFXVECTOR& at, const ZQXFXVECTOR& up);
    // One step: the view angle eases; the eye and the look-at point follow
    // their nodes (eased unless immediate). 0.
    int Update(int immediate);
    // In place: world point to view space (z negative in front).
    void Space2View(ZQXFXVECTOR& v);
    // In place: world point to the layer's pixels (16.16, from the top-left
    // corner, y down) and z / 2 of the projected depth. Answers the
    // reciprocal of the clip-space w in 16.16, or 0 (v unchanged) when the
    // point cannot be projected: w is 0 or the camera has no layer.
    int Space2Screen(ZQXFXVECTOR& v);
    // Configuration from a description object: "fov" (degrees) or "scale",
    // "near" (1.0 when absent), "far" (50.0), "pos" and "up" with "at" or
    // "dit". The keys stay on the object.
    void ApplyFrom(JSContext* cx, JS::HandleObject obj);

    // ---- Script object ("ZQX3DCamera") ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

private:
    // The camera behind obj when it is a "ZQX3DCamera" object, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DCamera* CameraOf(JSObject* obj);

protected:
    ZQX3DCamera(ZQX3DEnv* env, ZQX3DLayerHost* layer);
    ZQX3DCamera(const ZQX3DCamera&) = delete;
    ZQX3DCamera& operator=(const ZQX3DCamera&) = delete;

    // Rebuilds iPrjTM from the view angle and the layer's size, in
    // perspective mode with a layer; degenerate values keep the old one.
    void RebuildProjection();
};
ZQXJS_TRAITS(ZQX3DCamera, ZQXJSOfTraits<ZQX3DCamera, &ZQX3DCamera::CameraOf, ZQXRef<ZQX3DCamera>>);
