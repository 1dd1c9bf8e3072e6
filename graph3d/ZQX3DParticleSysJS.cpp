// The "ZQX3DParticleSys" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DTypeTableJS.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

const JSClass kParticleSysClass = ZQXJS_CLASS("ZQX3DParticleSys");

ZQX3DParticleSys* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DParticleSys>(cx, args, kParticleSysClass);
}

using Table = ZQX3DTypeTableJS<ZQX3DParticleSys, &This>;

// An integer argument: only int32 values count; anything else gives def.
int IntArg(const JS::CallArgs& args, unsigned i, int def) {
    return i < args.length() && args[i].isInt32() ? args[i].toInt32() : def;
}

// A number as 16.16: narrowed to single precision, times 65536, truncated.
int FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    double d = 0;
    if (i >= args.length() || zqxJSToNumber(cx, args[i], d) != 0) return 0;
    const float f = float(d) * 65536.0f;
    if (f != f) return 0; // NaN
    return f >= 2147483520.0f ? 0x7FFFFFFF : f <= -2147483648.0f ? int(0x80000000u) : int(f);
}

// A vector argument: elements 0 to 2 of an array as 16.16; zero otherwise.
ZQXFXVECTOR VectorArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int v[3] = {0, 0, 0};
    if (JSObject* obj = zqx3DObjectArg(args, i)) {
        JS::RootedObject array(cx, obj);
        zqxGetFixedArrayItems(cx, array, 0, 3, v);
    }
    return {v[0], v[1], v[2]};
}

void WriteBack(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v) {
    JSObject* obj = zqx3DObjectArg(args, i);
    if (!obj) return;
    JS::RootedObject array(cx, obj);
    const int c[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
        if (!JS_SetElement(cx, array, k, double(c[k]) / 65536.0)) {
            zqxJSReportPending(cx);
            return;
        }
}

bool AddTypes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DParticleSys* sys = This(cx, args);
    if (!sys) return true;
    JS::RootedObject array(cx, zqx3DObjectArg(args, 0));
    args.rval().setInt32(array ? sys->AddTypes(cx, array) : sys->iTypes.Num());
    return true;
}

bool ClearTypes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DParticleSys* sys = This(cx, args);
    if (!sys) return true;
    sys->ClearTypes();
    args.rval().setInt32(0);
    return true;
}

bool AddParticle(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DParticleSys* sys = This(cx, args);
    if (!sys) return true;
    const int rate = args.length() > 4 ? FixedArg(cx, args, 4) : 0;
    sys->AddParticle_JS(IntArg(args, 0, -1), VectorArg(cx, args, 1), VectorArg(cx, args, 2),
                        FixedArg(cx, args, 3), rate);
    return true;
}

bool AddLineSeg(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DParticleSys* sys = This(cx, args);
    if (!sys) return true;
    const uint32_t c = uint32_t(IntArg(args, 0, 0));
    // Red from the low nibble, green from the high one, blue full, alpha 0.
    const uint32_t colour = ((c & 0xF0) << 8) | 0xFF0000 | ((c & 0x0F) << 4);
    const ZQXFXVECTOR head = VectorArg(cx, args, 1), dir = VectorArg(cx, args, 2);
    sys->AddLineSeg(colour, head, dir, FixedArg(cx, args, 3), FixedArg(cx, args, 4), 0, IntArg(args, 5, 0));
    WriteBack(cx, args, 1, head);
    WriteBack(cx, args, 2, dir);
    return true;
}

const JSFunctionSpec kParticleSysFS[] = {
    JS_FN("reset", Table::Reset, 0, 0),     JS_FN("addType", Table::AddType, 0, 0),
    JS_FN("addTypes", AddTypes, 0, 0),      JS_FN("clearTypes", ClearTypes, 0, 0),
    JS_FN("getType", Table::GetType, 0, 0), JS_FN("addParticle", AddParticle, 0, 0),
    JS_FN("addLineSeg", AddLineSeg, 0, 0),  JS_FS_END,
};

} // namespace

JSObject* ZQX3DParticleSys::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kParticleSysClass, nullptr, kParticleSysFS);
}

ZQX3DParticleSys* ZQX3DParticleSys::ParticleSysOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DParticleSys>(obj, kParticleSysClass) : nullptr;
}

JSObject* ZQX3DParticleSys::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kParticleSysClass, this, &ZQX3DParticleSys::InitClass);
}
