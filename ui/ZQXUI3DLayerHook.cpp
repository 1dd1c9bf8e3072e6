/*
 * Gives the UI environment its way into 3D through one hook object. The hook makes items by type
 * name, sets up the script classes, and creates, updates and deletes the render environment. It
 * keeps no state: calls that work on a render environment are handed it, and an environment from
 * CreateEnv goes back through DeleteEnv.
 */
#include "ZQX3DAniSpSys.h"
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DNode.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DResLib.h"
#include "ZQX3DSpMesh.h"
#include "ZQXGenUIEnv.h"
#include "ZQXUI3DDiv.h"
#include "ZQXUI3DHook.h"
#include "ZQXUI3DLayer.h"

namespace {

// The UI environment's road to the 3D items and the render environment.
class LayerHook : public ZQXUI3DHook {
public:
    ZQXUIItem* CreateItem(ZQXGenUIEnv* env, const ZQXString& type) override {
        if (type == ZQXString("3ddiv")) return ZQXUI3DDiv::Create(env);
        if (type == ZQXString("3dlayer")) return ZQXUI3DLayer::Create(env);
        return nullptr;
    }
    void InitClasses(JSContext* cx, JS::HandleObject global) override {
        ZQXUI3DLayer::InitClass(cx, global);
        ZQX3DMatrix::InitClass(cx, global);
        ZQX3DCamera::InitClass(cx, global);
        ZQX3DNode::InitClass(cx, global);
        ZQX3DParticleSys::InitClass(cx, global);
        ZQX3DAniSpSys::InitClass(cx, global);
        ZQX3DSpMesh::InitClass(cx, global);
    }
    ZQX3DEnv* CreateEnv(ZQXGenUIEnv* env) override { return new ZQX3DEnv(env); }
    void DeleteEnv(ZQX3DEnv* env) override { delete env; }
    int UpdateResLib(ZQX3DEnv* env) override { return env->lpResLib ? env->lpResLib->Update() : 0; }
    int OnTouch(ZQX3DEnv* env, int phase, int x, int y, int extra, int order) override {
        return env->OnTouchEvent(phase, x, y, extra, order);
    }
};

} // namespace

ZQXUI3DHook* ZQXUI3DLayer::Hook() {
    // Built on the first call and shared by later ones, so callers must not delete the pointer
    // they get.
    static LayerHook hook;
    return &hook;
}
