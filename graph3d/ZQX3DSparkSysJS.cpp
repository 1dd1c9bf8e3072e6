// The "ZQXSparks" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DSparkSys.h"
#include "ZQX3DTypeTableJS.h"

const JSClass kSparksClass = ZQXJS_CLASS("ZQXSparks");

// The system is the layer's part: the layer is held for the call.
ZQXObject* ZQX3DSparkSys::LayerObjectOf(ZQX3DSparkSys* sys) {
    // Null when the system has no layer.
    return sys->lpLayer ? sys->lpLayer->HostObject() : nullptr;
}

namespace {

using SparkSysTable = ZQX3DTypeTableJS<ZQX3DSparkSys>;

// A first argument that is no object adds nothing. The script gets 0 in either case, even when the
// table refuses some entries.
ZQXJS_METHOD(ZQX3DSparkSys, SparkSysAddTypes) {
    JS::RootedObject array(cx, zqxJSArgObject(args, 0));
    if (array) self->AddTypes(cx, array);
    args.rval().setInt32(0);
}

// reset, addType and getType come from the shared type table template, while addTypes is this
// class's own method.
const JSFunctionSpec kSparksFS[] = {
    ZQXJS_FN("reset", SparkSysTable::Reset),
    ZQXJS_FN("addType", SparkSysTable::AddType),
    ZQXJS_FN("addTypes", SparkSysAddTypes),
    ZQXJS_FN("getType", SparkSysTable::GetType),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DSparkSys, kSparksClass, kSparksFS)
ZQXJS_DEFINE_OF(ZQX3DSparkSys, SparksOf, kSparksClass)
ZQXJS_DEFINE_CREATE(ZQX3DSparkSys, kSparksClass)
ZQXJS_BOUND_CLASS(ZQX3DSparkSys, kSparksClass);
