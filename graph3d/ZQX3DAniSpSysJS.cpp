// The "ZQX3DAniSpSys" script class: the sprite animation types of the
// render environment, reached through a 3D layer's "getAniSpSys".
#include "ZQX3DAniSpSys.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DTypeTableJS.h"

const JSClass kAniSpSysClass = ZQXJS_CLASS("ZQX3DAniSpSys");
ZQXJS_TRAITS(ZQX3DAniSpSys,
             ZQXJSSlotTraits<ZQX3DAniSpSys, kAniSpSysClass,
                             ZQXJS_NO_HOLD(ZQX3DAniSpSys, "part of the 3D environment, which outlives every page")>);

namespace {

using Table = ZQX3DTypeTableJS<ZQX3DAniSpSys>;

// Anything but an array adds nothing: -1.
ZQXJS_METHOD(ZQX3DAniSpSys, AddTypes) {
    JS::RootedObject list(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(list ? self->AddTypes(cx, list) : -1);
}
ZQXJS_METHOD(ZQX3DAniSpSys, ClearTypes) {
    self->ClearTypes();
    args.rval().setInt32(0);
}

const JSFunctionSpec kAniSpSysFS[] = {
    ZQXJS_FN("addType", Table::AddType),
    ZQXJS_FN("addTypes", AddTypes),
    ZQXJS_FN("clearTypes", ClearTypes),
    ZQXJS_FN("getType", Table::GetType),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DAniSpSys, kAniSpSysClass, kAniSpSysFS)
ZQXJS_DEFINE_CREATE(ZQX3DAniSpSys, kAniSpSysClass)
ZQXJS_BOUND_CLASS(ZQX3DAniSpSys, kAniSpSysClass);
