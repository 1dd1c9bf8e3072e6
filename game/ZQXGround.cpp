/*
 * Gives every ground query a neutral answer: height 0, an upright normal, no attributes and no
 * marks. SurfaceColideTest is built on GetZ and GetN, so a ground that supplies its own surface
 * gets the collision test with it.
 */
#include "ZQXGround.h"

#include <cstdint>

#include "ZQColideChecker.h"
#include "ZQXFxOps.h"

namespace {

// The 32-bit difference a - b - c, taken by its sign as the queries do.
int32_t Diff(int a, int b, int c) {
    // Unsigned, so that extreme heights wrap instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b) -
                                static_cast<uint32_t>(c));
}

} // namespace

JSObject* ZQXGround::GetJSObject(int) {
    return nullptr;
}

int ZQXGround::ApplyFrom(JSContext*, JS::HandleObject) {
    return -1;
}

int ZQXGround::GetZ(const ZQXFXVECTOR&) {
    return 0;
}

void ZQXGround::GetN(const ZQXFXVECTOR&, ZQXFXVECTOR& n) {
    n = {0, 0, 65536};
}

int ZQXGround::GetAttrib(const ZQXFXVECTOR&, int) {
    return 0;
}

int ZQXGround::GetGroundSize() {
    return 0;
}

int ZQXGround::SetHotPos(const ZQXFXVECTOR&) {
    return 0;
}

int ZQXGround::PostRender(void*) {
    return 0;
}

int ZQXGround::BeginScene() {
    return 0;
}

int ZQXGround::EndScene() {
    return 0;
}

int ZQXGround::AddMark(const ZQXFXVECTOR&, int) {
    return 0;
}

int ZQXGround::AddMark(ZQX3DNode*, int) {
    return 0;
}

int ZQXGround::RemoveMark(ZQXGroundMark*) {
    return 0;
}

JSObject* ZQXGround::GetColideResultJSObj() {
    return GetJSObject(1);
}

int ZQXGround::SurfaceColideTest(ZQColideChecker* chk) {
    if (!chk) return 0;
    const uint32_t k = chk->dwKind;
    if ((k >> ZQColideChecker::CLASS_SHIFT) == ZQColideChecker::CLASS_NOT_GROUND) return 0;
    if (!(k & ZQColideChecker::TEST_GROUND)) return 0;
    // The radius raises the surface. With ground at 1.5 and radius 1.0, a single point at 2.0
    // hits, as 2.0 - 1.5 - 1.0 is below zero; one at 2.5 just touches and does not.
    const int r = (k & ZQColideChecker::USE_RADIUS) ? chk->iRadius : 0;
    const int z1 = GetZ(chk->iPos1);
    if (k & ZQColideChecker::TWO_POINTS) {
        // From above the surface at the start to under it at the end.
        if (Diff(chk->iPos1.z, z1, r) < 0) return 0;
        if (Diff(chk->iPos2.z, GetZ(chk->iPos2), r) >= 0) return 0;
    } else if (Diff(chk->iPos1.z, z1, r) >= 0) {
        return 0;
    }
    chk->lpResult = this;
    // A caller that asks for any hit gets lpResult alone: no normal, reflection or resolver call.
    if (k & ZQColideChecker::ANY_HIT) return 1;
    if (k & ZQColideChecker::WANT_NORMAL) GetN(chk->iPos1, chk->iNormal);
    if ((k & ZQColideChecker::TWO_POINTS) && (k & ZQColideChecker::WANT_REFLECT)) {
        // Without WANT_NORMAL this uses the normal already in chk.
        const ZQXFXVECTOR& nv = chk->iNormal;
        const ZQXFXVECTOR& v = chk->iDir;
        chk->iFactor = 32768;
        const int64_t dot = ZQXFx::WideMul(nv.x, v.x) + ZQXFx::WideMul(nv.y, v.y) + ZQXFx::WideMul(nv.z, v.z);
        chk->iReflect = static_cast<int>(static_cast<uint32_t>(dot) * 2u);
    }
    // Called last, so that the resolver finds the result, normal and reflection filled in.
    if (chk->lpResolver) chk->lpResolver->OnColideResolve(chk);
    return 1;
}
