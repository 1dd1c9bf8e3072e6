/*
 * Turns spark types, read from script descriptions, into sparks handed to launchers, plus an
 * optional sound. ApplyFrom and AddTypes fill the type table; BindSpark ties a node to a type
 * number through a stub, and the layer's update host then calls the stub's Update, which runs
 * ExecuteSpark. ExecuteSpark and PlaySound draw from one shared random seed. The system owns its
 * types and stubs and deletes them.
 */
#include "ZQX3DSparkSys.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DNode.h"
#include "ZQXFxOps.h"
#include "ZQXGenAudioDevice.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXMemBudget.h"

namespace {

// min + (r * 256 * range) >> 16 for a random byte r: [min, min + range * 255/256].
int Spread(int min, int range, int r) {
    // The product is formed in 64 bits because 255 * 256 * range can pass 32 bits. With min 65536,
    // range 32768 and r 128 the offset is 16384 and the result 81920. A negative range counts
    // downwards from min.
    return ZQXFx::Sum(min, (int64_t(r) * 256 * range) >> 16);
}

ZQXFXVECTOR Along(const ZQXFXVECTOR& base, const ZQXFXVECTOR& dir, int length) {
    return ZQXFx::VSum(base, {ZQXMath::FxMul(dir.x, length), ZQXMath::FxMul(dir.y, length),
                              ZQXMath::FxMul(dir.z, length)});
}

} // namespace

ZQX3DSparkSys::ZQX3DSparkSys(ZQX3DLayerHost* layer)
    : lpLayer(layer), lpEnv(layer ? layer->Get3DEnv() : nullptr) {}

ZQX3DSparkSys::~ZQX3DSparkSys() {
    iLaunchers.Free();
    ClearTypes();
    iTypes.Free();
    // Each UnbindSpark takes the head off the list, which is what ends this loop, and clears the
    // node's pointer to the stub.
    while (iStubs.lpHead)
        UnbindSpark(iStubs.lpHead);
    iJSObj.Reset();
}

int ZQX3DSparkSys::AddLauncher(ZQX3DSparkLauncher* launcher) {
    return iLaunchers.AddItem(launcher);
}

void ZQX3DSparkSys::RemoveLauncher(ZQX3DSparkLauncher* launcher) {
    for (int i = iLaunchers.Num() - 1; i >= 0; --i)
        if (iLaunchers[i] == launcher) iLaunchers.Remove(i, 1);
}

ZQX3DSparkLauncher* ZQX3DSparkSys::GetLauncher(int n) {
    return n >= 0 && n < iLaunchers.Num() ? iLaunchers[n] : nullptr;
}

int ZQX3DSparkSys::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    if (!cx || !obj) return -1;
    JS::RootedValue types(cx);
    if (!JS_GetProperty(cx, obj, "types", &types)) zqxJSReportPending(cx);
    if (!types.isObject()) return 0;
    JS::RootedObject array(cx, &types.toObject());
    AddTypes(cx, array);
    zqxGetInt32Property(cx, obj, ZQXString("audio_group"), iAudioGroup);
    return 0;
}

int ZQX3DSparkSys::AddType(JSContext* cx, JS::HandleObject obj) {
    if (!ZQXMemBudget::Room("sparks types", iTypes.Num(), kZQX3DMaxTypes)) return -1;
    // The type joins the table once its description is read: the page's
    // getters may reset the system meanwhile.
    auto* t = new ZQX3DSparkType();
    t->ApplyFrom(cx, obj, this);
    // Checked again because a getter may also have added types while the description was read.
    if (!ZQXMemBudget::Room("sparks types", iTypes.Num(), kZQX3DMaxTypes)) {
        delete t;
        return -1;
    }
    return iTypes.AddItem(t);
}

int ZQX3DSparkSys::AddTypes(JSContext* cx, JS::HandleObject array) {
    zqx3DForEachObject(cx, array, [&](JS::HandleObject desc) { AddType(cx, desc); }, "sparks types");
    return 0;
}

int ZQX3DSparkSys::GetType(const ZQXString& name) {
    // With duplicate names the first one wins. The -1 for an unknown name is turned away by
    // ExecuteSpark.
    for (int i = 0; i < iTypes.Num(); ++i)
        if (iTypes[i]->sName == name) return i;
    return -1;
}

// Stubs keep a type number and no pointer, so after a clear ExecuteSpark refuses their number
// until the table is long enough again.
void ZQX3DSparkSys::ClearTypes() {
    for (int i = 0; i < iTypes.Num(); ++i)
        delete iTypes[i];
    iTypes.Remove(0, iTypes.Num());
}

int ZQX3DSparkSys::Reset_JS(JSContext* cx, JS::HandleObject obj) {
    ClearTypes();
    ApplyFrom(cx, obj);
    return 0;
}

int ZQX3DSparkSys::ExecuteSpark(int type, ZQX3DSparkOwner* owner) {
    if (type < 0 || type >= iTypes.Num() || !owner) return -1;
    ZQX3DSparkType* t = iTypes[type];
    // A launcher number that names no launcher drops the sparks.
    ZQX3DSparkLauncher* launcher = GetLauncher(t->iLauncher);
    int count = 1;
    // iDensity has 8 fraction bits. Below 256 it is a chance: 64 fires when the random byte is 0
    // to 64. From 256 up it is a count with the fraction dropped, so 640 gives 2 sparks.
    if (t->iDensity < 256) {
        if (t->iDensity < (ZQXMath::Rand(iRandSeed) & 255)) return 0;
    } else {
        count = t->iDensity >> 8;
    }
    ZQXFXVECTOR velocity = {0, 0, 0};
    if (t->iSpdFactor) owner->ApplySparkSpeed(velocity, t->iSpdFactor);
    ZQXFXVECTOR origin = {0, 0, 0};
    owner->GetSparkPos(origin);
    int xs = t->iAngxStart, xe = t->iAngxEnd, zs = t->iAngzStart, ze = t->iAngzEnd;
    if (t->iAngzEven) zs = ze = ZQXMath::Rand(iRandSeed) & 512;
    for (int i = 0; i < count; ++i) {
        ZQXFXVECTOR dir = {0, 0, 0};
        owner->GetSparkDit(xs, xe, zs, ze, dir, iRandSeed);
        // Distance, speed, size and life rate each draw their own random byte and so vary
        // independently; position and speed share the one direction.
        ZQXFXVECTOR pos = Along(origin, dir, Spread(t->iRMin, t->iRRange, ZQXMath::Rand(iRandSeed) & 255));
        ZQXFXVECTOR speed =
            Along(velocity, dir, Spread(t->iSpdMin, t->iSpdRange, ZQXMath::Rand(iRandSeed) & 255));
        const int size = Spread(t->iSizeMin, t->iSizeRange, ZQXMath::Rand(iRandSeed) & 255);
        const int rate = Spread(t->iLifeRate, t->iLifeRange, ZQXMath::Rand(iRandSeed) & 255);
        if (launcher) launcher->AddSpark(t->iType, pos, speed, size, rate);
        if (t->iAngzEven) {
            zs += t->iAngzEven;
            ze = zs;
        }
    }
    // Reached even without a launcher, so the sound does not depend on sparks being added.
    PlaySound(t, origin);
    return 0;
}

void ZQX3DSparkSys::PlaySound(ZQX3DSparkType* t, const ZQXFXVECTOR& origin) {
    ZQXAudioItem* item = t->Sound();
    if (!item) return;
    if (t->iAudioDensity < 256 && (ZQXMath::Rand(iRandSeed) & 255) > t->iAudioDensity) return;
    ZQXFXVECTOR eye = {0, 0, 0};
    if (!lpLayer || lpLayer->GetCameraPos(eye) != 0) return;
    const int64_t dx = int64_t(eye.x) - origin.x, dy = int64_t(eye.y) - origin.y,
                  dz = int64_t(eye.z) - origin.z;
    const int64_t d2 = (dx * dx + dy * dy + dz * dz) >> 16;
    const int64_t range2 = lpLayer->GetAudioRange2();
    // A range of 0 also ends here, so the division below has a positive divisor.
    if (d2 >= range2) return;
    ZQXEngine* engine = lpEnv ? lpEnv->GetEngine() : nullptr;
    auto* device = engine ? dynamic_cast<ZQXGenAudioDevice*>(engine->GetAudioDevice()) : nullptr;
    if (!device) return;
    // The group is a setting of the device itself, so it is put back after the sound starts.
    const int old = device->GetGroup();
    device->SetGroup(iAudioGroup);
    // Volume falls with the squared distance: at half the range d2 / range2 is 1/4, which takes
    // off 64 and leaves 192. It stays within 1 to 256.
    device->PlayItem(item, 256 - int((d2 * 65536 / range2) >> 8));
    device->SetGroup(old);
}

ZQX3DSparkStub* ZQX3DSparkSys::BindSpark(ZQX3DNode* node, int type) {
    if (!node) return nullptr;
    // A node fires one bound spark: a stub it had before goes first, so no
    // stub is left pointing at the node.
    if (ZQX3DSparkStub* old = node->lpSparkStub) old->lpSys->UnbindSpark(old);
    auto* stub = new ZQX3DSparkStub();
    stub->lpNode = node;
    stub->lpSys = this;
    stub->iType = type;
    stub->lpUpdateHost = lpLayer ? lpLayer->GetUpdateHost() : nullptr;
    iStubs.Append(stub);
    node->lpSparkStub = stub;
    // Comes last because Resume reads the node and update host set above; without a layer the stub
    // is bound but does not run.
    stub->Resume();
    return stub;
}

// Stubs of another system are refused, so a caller must go through the stub's own lpSys, as
// BindSpark does.
void ZQX3DSparkSys::UnbindSpark(ZQX3DSparkStub* stub) {
    if (!stub || stub->lpSys != this) return;
    if (stub->lpNode && stub->lpNode->lpSparkStub == stub) stub->lpNode->lpSparkStub = nullptr;
    iStubs.Unlink(stub);
    delete stub;
}

void ZQX3DSparkSys::StopAll() {
    for (ZQX3DSparkStub* s = iStubs.First(); s; s = iStubs.Next())
        s->Stop();
}

ZQXResLib* ZQX3DSparkSys::EngineResLib() const {
    ZQXEngine* engine = lpEnv ? lpEnv->GetEngine() : nullptr;
    return engine ? engine->GetResLib() : nullptr;
}

JSObject* ZQX3DSparkSys::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr,
                             [this](JSContext* cx) { return CreateJSObject(cx); });
}

// ---- Stubs ----

ZQX3DSparkStubCore::~ZQX3DSparkStubCore() {
    Stop();
}

void ZQX3DSparkStubCore::Stop() {
    if (!iRunning) return;
    if (lpUpdateHost && lpUpdateLink) lpUpdateHost->RemoveUpdate(lpUpdateLink);
    lpUpdateLink = nullptr;
    iRunning = 0;
}

void ZQX3DSparkStubCore::Resume() {
    // A running stub is not registered again, so it has at most one update link.
    if (iRunning || !lpUpdateHost) return;
    lpUpdateLink = lpUpdateHost->AddUpdate(this);
    iLastPos = {0, 0, 0};
    if (lpNode) lpNode->GetSparkPos(iLastPos);
    iRunning = 1;
}

int ZQX3DSparkStubCore::Update() {
    if (!lpSys || !lpNode) return 0;
    lpSys->ExecuteSpark(iType, lpNode);
    // Written after firing, so during ExecuteSpark it still holds the position from the previous
    // step.
    iLastPos = {0, 0, 0};
    lpNode->GetSparkPos(iLastPos);
    return 0;
}

void ZQX3DSparkStubCore::OnLayerDetached(ZQX3DUpdateHost* layer) {
    if (layer != lpUpdateHost) return;
    // Cleared without RemoveUpdate; with iRunning at 0 the destructor's Stop returns at once, and
    // without a host Resume does nothing.
    lpUpdateLink = nullptr;
    lpUpdateHost = nullptr;
    iRunning = 0;
}
