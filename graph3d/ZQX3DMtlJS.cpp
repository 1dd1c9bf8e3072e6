// The "ZQX3DMtl" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DMtl.h"

const JSClass kMtlClass = ZQXJS_CLASS("ZQX3DMtl");

namespace {

// Without a texture index nothing changes: -1.
ZQXJS_METHOD(ZQX3DMtl, SetTexURL) {
    // Only the index is required; the call's own result, -1 for a layer other than 0, goes back to
    // the script.
    args.rval().setInt32(!zqxJSArgGiven(args, 0) ? -1 :
        self->SetTexURL(zqxJSArgInt(cx, args, 0), zqxJSArgText(cx, args, 1), zqxJSArgText(cx, args, 2)));
}
ZQXJS_METHOD(ZQX3DMtl, GetTexURL) {
    // If the string cannot be made, the return value is left unset.
    if (JSString* s = zqxJSNewString(cx, self->GetTexURL(zqxJSArgInt(cx, args, 0)))) args.rval().setString(s);
}

// Colour components: 16.16 numbers.
template <int (ZQX3DMtl::*Set)(int, int, int, int)>
bool MtlSetColour(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DMtl>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DMtl* self) {
        // Only the first component is tested: a call without arguments changes nothing, while one
        // with fewer than four still sets all four from whatever the conversion gives for the
        // rest.
        if (!zqxJSArgGiven(args, 0)) return;
        (self->*Set)(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgFixed(cx, args, 2),
                     zqxJSArgFixed(cx, args, 3));
    });
}

// Fills the script's array with the four components as numbers (16.16
// divided back).
template <int (ZQX3DMtl::*Get)(int*)> bool GetColour(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DMtl>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DMtl* self) {
        JSObject* obj = zqxJSArgObject(args, 0);
        if (!obj) return;
        int c[4];
        (self->*Get)(c);
        // Rooted because storing an element can run script or a garbage collection, which may move
        // the array.
        JS::RootedObject array(cx, obj);
        // A loaded alpha byte of 0x80 is held as 0x80FF, 33023, and reaches the script as about
        // 0.504.
        for (int k = 0; k < 4; ++k)
            if (!JS_SetElement(cx, array, k, zqxJSFixedNumber(c[k]))) {
                // A failed store ends the filling without an error in the script; elements already
                // written stay.
                JS_ClearPendingException(cx);
                break;
            }
    });
}

// These strings are the names scripts call, so "getDiffuset" must keep its spelling although its
// setter is "setDiffuse".
const JSFunctionSpec kMtlFS[] = {
    ZQXJS_FN("setTexURL", SetTexURL),
    ZQXJS_FN("getTexURL", GetTexURL),
    ZQXJS_GET("getDoubleFace", ZQX3DMtl, GetDoubleFace),
    ZQXJS_SET("setDoubleFace", ZQX3DMtl, SetDoubleFace),
    ZQXJS_GET("getBlend", ZQX3DMtl, GetBlend),
    ZQXJS_SET("setBlend", ZQX3DMtl, SetBlend),
    ZQXJS_GET("getLightOn", ZQX3DMtl, GetLightOn),
    ZQXJS_SET("setLightOn", ZQX3DMtl, SetLightOn),
    ZQXJS_FN("setAmbient", MtlSetColour<&ZQX3DMtl::SetAmbient>),
    ZQXJS_FN("setDiffuse", MtlSetColour<&ZQX3DMtl::SetDiffuse>),
    ZQXJS_FN("setSpecular", MtlSetColour<&ZQX3DMtl::SetSpecular>),
    ZQXJS_FN("getAmbient", GetColour<&ZQX3DMtl::GetAmbient>),
    ZQXJS_FN("getDiffuset", GetColour<&ZQX3DMtl::GetDiffuset>),
    ZQXJS_FN("getSpecular", GetColour<&ZQX3DMtl::GetSpecular>),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DMtl, kMtlClass, kMtlFS)
ZQXJS_DEFINE_OF(ZQX3DMtl, MtlOf, kMtlClass)
ZQXJS_DEFINE_CREATE(ZQX3DMtl, kMtlClass)
ZQXJS_DEFINE_GET(ZQX3DMtl, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DMtl, kMtlClass);
