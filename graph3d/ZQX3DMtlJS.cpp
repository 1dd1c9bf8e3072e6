// The "ZQX3DMtl" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DMtl.h"
#include "ZQXJSConvert.h"

namespace {

const JSClass kMtlClass = ZQXJS_CLASS("ZQX3DMtl");

ZQX3DMtl* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DMtl>(cx, args, kMtlClass);
}

int IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int v = 0;
    if (i < args.length()) zqxJSToInt32(cx, args[i], v);
    return v;
}

ZQXString TextArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString s;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], s);
    return s;
}

// Colour components: numbers times 65536 in single precision, truncated.
int ColourArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    double d = 0;
    if (i >= args.length() || zqxJSToNumber(cx, args[i], d) != 0) return 0;
    const float f = float(d) * 65536.0f;
    return f >= 2147483520.0f ? 0x7FFFFFFF : f <= -2147483648.0f ? int(0x80000000u) : int(f);
}

bool SetTexURL(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMtl* m = This(cx, args))
        args.rval().setInt32(m->SetTexURL(IntArg(cx, args, 0), TextArg(cx, args, 1), TextArg(cx, args, 2)));
    return true;
}

bool GetTexURL(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMtl* m = This(cx, args);
    if (!m) return true;
    JSString* s = zqxJSNewString(cx, m->GetTexURL(IntArg(cx, args, 0)));
    if (s) args.rval().setString(s);
    return true;
}

template <int (ZQX3DMtl::*Get)()> bool GetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMtl* m = This(cx, args)) args.rval().setInt32((m->*Get)());
    return true;
}

template <int (ZQX3DMtl::*Set)(int)> bool SetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMtl* m = This(cx, args)) (m->*Set)(IntArg(cx, args, 0));
    return true;
}

template <int (ZQX3DMtl::*Set)(int, int, int, int)> bool SetColour(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMtl* m = This(cx, args))
        (m->*Set)(ColourArg(cx, args, 0), ColourArg(cx, args, 1), ColourArg(cx, args, 2), ColourArg(cx, args, 3));
    return true;
}

// Fills the script's array with the four components as numbers (16.16
// divided back).
template <int (ZQX3DMtl::*Get)(int*)> bool GetColour(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMtl* m = This(cx, args);
    if (!m || args.length() < 1 || !args[0].isObject()) return true;
    int c[4];
    (m->*Get)(c);
    JS::RootedObject array(cx, &args[0].toObject());
    for (int k = 0; k < 4; ++k)
        if (!JS_SetElement(cx, array, k, double(c[k]) / 65536.0)) {
            JS_ClearPendingException(cx);
            break;
        }
    return true;
}

const JSFunctionSpec kMtlFS[] = {
    JS_FN("setTexURL", SetTexURL, 3, 0),
    JS_FN("getTexURL", GetTexURL, 1, 0),
    JS_FN("getDoubleFace", GetInt<&ZQX3DMtl::GetDoubleFace>, 0, 0),
    JS_FN("setDoubleFace", SetInt<&ZQX3DMtl::SetDoubleFace>, 1, 0),
    JS_FN("getBlend", GetInt<&ZQX3DMtl::GetBlend>, 0, 0),
    JS_FN("setBlend", SetInt<&ZQX3DMtl::SetBlend>, 1, 0),
    JS_FN("getLightOn", GetInt<&ZQX3DMtl::GetLightOn>, 0, 0),
    JS_FN("setLightOn", SetInt<&ZQX3DMtl::SetLightOn>, 1, 0),
    JS_FN("setAmbient", SetColour<&ZQX3DMtl::SetAmbient>, 4, 0),
    JS_FN("setDiffuse", SetColour<&ZQX3DMtl::SetDiffuse>, 4, 0),
    JS_FN("setSpecular", SetColour<&ZQX3DMtl::SetSpecular>, 4, 0),
    JS_FN("getAmbient", GetColour<&ZQX3DMtl::GetAmbient>, 1, 0),
    JS_FN("getDiffuset", GetColour<&ZQX3DMtl::GetDiffuset>, 1, 0),
    JS_FN("getSpecular", GetColour<&ZQX3DMtl::GetSpecular>, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DMtl::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kMtlClass, nullptr, kMtlFS);
}

ZQX3DMtl* ZQX3DMtl::MtlOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DMtl>(obj, kMtlClass) : nullptr;
}

JSObject* ZQX3DMtl::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kMtlClass, this, &ZQX3DMtl::InitClass);
}

JSObject* ZQX3DMtl::GetJSObject(int create) {
    return zqx3DCachedJSObject(lpEnv, iJSObj, create, [this](JSContext* cx) { return CreateJSObject(cx); });
}
