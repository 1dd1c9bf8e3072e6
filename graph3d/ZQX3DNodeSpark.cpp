// The node as a spark owner: where sparks start, which way they fly, and the
// speed the node gives them.
#include "ZQX3DNode.h"
#include "ZQX3DSparkSys.h"
#include "ZQXMath.h"

int ZQX3DNode::BindSpark(ZQX3DSparkSys* sys, int n) {
    if (!lpSparkStub) return sys && sys->BindSpark(this, n) ? 0 : -1;
    lpSparkStub->iType = n;
    lpSparkStub->Resume();
    return 0;
}

int ZQX3DNode::UnbindSpark() {
    if (lpSparkStub) lpSparkStub->Stop();
    return 0;
}

void ZQX3DNode::DropSpark() {
    if (ZQX3DSparkStub* stub = lpSparkStub) {
        lpSparkStub = nullptr;
        stub->lpSys->UnbindSpark(stub);
    }
}

int ZQX3DNode::GetSparkPos(ZQXFXVECTOR& v) {
    v.x += iWorldTM.m[12];
    v.y += iWorldTM.m[13];
    v.z += iWorldTM.m[14];
    return 0;
}

int ZQX3DNode::GetSparkDit(int xStart, int xEnd, int zStart, int zEnd, ZQXFXVECTOR& dir, int& seed) {
    // The z range only decides whether the second angle is random: then it
    // spans a whole turn from zStart.
    const int b = zEnd != zStart ? zStart + (ZQXMath::Rand(seed) & 511) : zStart;
    const int a = xEnd != xStart ? xStart + (((xEnd - xStart) * (ZQXMath::Rand(seed) & 255)) >> 8) : xStart;
    const ZQXFXVECTOR local = {ZQXMath::QCos(a), ZQXMath::FxMul(ZQXMath::QSin(a), ZQXMath::QSin(b)),
                               ZQXMath::FxMul(ZQXMath::QSin(a), ZQXMath::QCos(b))};
    dir = ZQX3DMath::TransNormal(local, iWorldTM);
    return 0;
}

int ZQX3DNode::ApplySparkSpeed(ZQXFXVECTOR& v, int factor) {
    if (!lpSparkStub) return 0;
    v.x = ZQXMath::FxMul(iWorldTM.m[12] - lpSparkStub->iLastPos.x, factor);
    v.y = ZQXMath::FxMul(iWorldTM.m[13] - lpSparkStub->iLastPos.y, factor);
    v.z = ZQXMath::FxMul(iWorldTM.m[14] - lpSparkStub->iLastPos.z, factor);
    return 0;
}
