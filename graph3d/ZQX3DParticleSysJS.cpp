// The "ZQX3DParticleSys" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DTypeTableJS.h"
#include "ZQXJSHelper.h"

const JSClass kParticleSysClass = ZQXJS_CLASS("ZQX3DParticleSys");
ZQXObject* ZQX3DParticleSys::LayerObjectOf(ZQX3DParticleSys* sys) {
    return sys->lpLayer ? sys->lpLayer->HostObject() : nullptr;
}

namespace {

using ParticleSysTable = ZQX3DTypeTableJS<ZQX3DParticleSys>;

ZQXJS_METHOD(ZQX3DParticleSys, ParticleSysAddTypes) {
    JS::RootedObject array(cx, zqxJSArgObject(args, 0));
    // Without an object nothing is added and the answer is the table's size, the same number
    // AddTypes gives when it adds nothing.
    args.rval().setInt32(array ? self->AddTypes(cx, array) : self->iTypes.Num());
}
ZQXJS_METHOD(ZQX3DParticleSys, ParticleSysClearTypes) {
    // Live particles go too, since they refer to the types by index.
    self->ClearTypes();
    args.rval().setInt32(0);
}
// The type index counts only as an int32 value (-1, no type, otherwise).
ZQXJS_METHOD(ZQX3DParticleSys, AddParticle) {
    // A missing rate becomes 0, which AddParticle_JS takes as the type's own speed.
    const int rate = args.length() > 4 ? zqxJSArgFixed(cx, args, 4) : 0;
    self->AddParticle_JS(zqxJSArgExactInt(cx, args, 0, -1), zqxJSArgPoint(cx, args, 1),
                         zqxJSArgPoint(cx, args, 2), zqxJSArgFixed(cx, args, 3), rate);
}
ZQXJS_METHOD(ZQX3DParticleSys, AddLineSeg) {
    // For 0x5A red is 0xA0, green 0x50 and blue 0xFF, giving 0xFF50A0: DrawLine takes red from the
    // lowest byte.
    const uint32_t c = uint32_t(zqxJSArgExactInt(cx, args, 0, 0));
    // Red from the low nibble, green from the high one, blue full, alpha 0.
    const uint32_t colour = ((c & 0xF0) << 8) | 0xFF0000 | ((c & 0x0F) << 4);
    const ZQXFXVECTOR head = zqxJSArgPoint(cx, args, 1), dir = zqxJSArgPoint(cx, args, 2);
    // Arguments 3, 4 and 5 are damping, length and frames; a frame count of 0 gives the segment no
    // time limit.
    self->AddLineSeg(colour, head, dir, zqxJSArgFixed(cx, args, 3), zqxJSArgFixed(cx, args, 4), 0,
                     zqxJSArgExactInt(cx, args, 5, 0));
    // Runs whether or not the pool had room for the segment.
    zqxJSFillVectorArg(cx, args, 1, head);
    zqxJSFillVectorArg(cx, args, 2, dir);
}

// ParticleSysTable supplies reset, addType and getType; JS_FS_END must stay last, as it ends the
// table.
const JSFunctionSpec kParticleSysFS[] = {
    ZQXJS_FN("reset", ParticleSysTable::Reset),
    ZQXJS_FN("addType", ParticleSysTable::AddType),
    ZQXJS_FN("addTypes", ParticleSysAddTypes),
    ZQXJS_FN("clearTypes", ParticleSysClearTypes),
    ZQXJS_FN("getType", ParticleSysTable::GetType),
    ZQXJS_FN("addParticle", AddParticle),
    ZQXJS_FN("addLineSeg", AddLineSeg),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DParticleSys, kParticleSysClass, kParticleSysFS)
ZQXJS_DEFINE_OF(ZQX3DParticleSys, ParticleSysOf, kParticleSysClass)
ZQXJS_DEFINE_CREATE(ZQX3DParticleSys, kParticleSysClass)
ZQXJS_BOUND_CLASS(ZQX3DParticleSys, kParticleSysClass);
