#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXGameJSArgs.h"
#include "ZQXGroundMark.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

const JSClass kMarkClass = ZQXJS_CLASS("ZQXGroundMark");

// Runs body(mark) when `this` is a mark that is still attached.
template <class Body> bool WithMark(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGroundMark* mark = zqxJSThis<ZQXGroundMark>(nullptr, args, kMarkClass)) body(*mark, args);
    return true;
}

// Setter of one 16.16 field from a number argument; a value that does not
// convert leaves the field.
#define MARK_FIXED_SETTER(fn, field)                                                                         \
    bool fn(JSContext* cx, unsigned argc, JS::Value* vp) {                                                   \
        return WithMark(argc, vp, [cx](ZQXGroundMark& m, JS::CallArgs& args) {                               \
            int v;                                                                                           \
            if (args.length() > 0 && zqxJSToFixed(cx, args[0], v) == 0) m.field = v;                         \
        });                                                                                                  \
    }
#define MARK_FIXED_GETTER(fn, field)                                                                         \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                      \
        return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) {                                 \
            args.rval().set(zqxGameFixedValue(m.field));                                                     \
        });                                                                                                  \
    }

MARK_FIXED_SETTER(SetDit, iDit)
MARK_FIXED_GETTER(GetDit, iDit)
MARK_FIXED_SETTER(SetDitSpeed, iDitSpeed)
MARK_FIXED_GETTER(GetDitSpeed, iDitSpeed)
MARK_FIXED_GETTER(GetSize, iSize)
MARK_FIXED_GETTER(GetTgtSize, iTgtSize)
MARK_FIXED_SETTER(SetShrink, iShrink)
MARK_FIXED_GETTER(GetShrink, iShrink)

// Script integers only (whole numbers within 30 bits), as marks always took
// them; 1 when all n are.
int ScriptInts(const JS::CallArgs& args, int n, int* out) {
    if (int(args.length()) < n) return 0;
    for (int i = 0; i < n; ++i)
        if (!zqxJSIsScriptInt(args[i], out[i])) return 0;
    return 1;
}

bool Free(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs&) { m.Free(); });
}

bool SetLife(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) {
        int v[2];
        if (ScriptInts(args, 2, v)) m.SetLife(v[0], v[1]);
    });
}

bool GetLife(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) { args.rval().setInt32(m.iLife); });
}

bool GetTime(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) { args.rval().setInt32(m.iTime); });
}

bool SetPos(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp,
                    [cx](ZQXGroundMark& m, JS::CallArgs& args) { zqxGameReadVector(cx, args, 0, m.iPos); });
}

bool GetPos(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp,
                    [cx](ZQXGroundMark& m, JS::CallArgs& args) { zqxGameWriteVector(cx, args, 0, m.iPos); });
}

bool SetSpeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp,
                    [cx](ZQXGroundMark& m, JS::CallArgs& args) { zqxGameReadVector(cx, args, 0, m.iSpeed); });
}

bool GetSpeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMark(
        argc, vp, [cx](ZQXGroundMark& m, JS::CallArgs& args) { zqxGameWriteVector(cx, args, 0, m.iSpeed); });
}

bool SetSize(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [cx](ZQXGroundMark& m, JS::CallArgs& args) {
        int v;
        if (args.length() > 0 && zqxJSToFixed(cx, args[0], v) == 0) m.iSize = m.iTgtSize = v;
    });
}

bool SetTgtSize(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [cx](ZQXGroundMark& m, JS::CallArgs& args) {
        int target, approach;
        if (args.length() > 1 && zqxJSToFixed(cx, args[0], target) == 0 &&
            zqxJSToFixed(cx, args[1], approach) == 0) {
            m.iTgtSize = target;
            m.iApproach = approach;
        }
    });
}

bool SetColor(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) {
        int c[4];
        if (ScriptInts(args, 4, c)) m.SetColor(c[0], c[1], c[2], c[3]);
    });
}

// One byte of the colour word; "getColorR" answers bits 16-23, the third
// argument of "setColor", as scripts have always read it.
template <int Shift> bool GetColorByte(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) {
        args.rval().setInt32(int((m.dwColor >> Shift) & 0xFF));
    });
}

bool GetPosNode(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) {
        args.rval().setObjectOrNull(m.lpPosNode ? m.lpPosNode->GetJSObject(1) : nullptr);
    });
}

// Only a "ZQX3DNode" object gives a node; anything else detaches.
bool SetPosNode(JSContext*, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [](ZQXGroundMark& m, JS::CallArgs& args) {
        m.SetPosNode(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr);
    });
}

bool SetFlash(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMark(argc, vp, [cx](ZQXGroundMark& m, JS::CallArgs& args) {
        int period, size, alpha;
        if (args.length() < 3 || !zqxJSIsScriptInt(args[0], period) || zqxJSToFixed(cx, args[1], size) != 0 ||
            zqxJSToFixed(cx, args[2], alpha) != 0)
            return;
        m.iFlashCount = 0;
        m.iFlashPeriod = period;
        m.iFlashSize = size;
        m.iFlashAlpha = alpha;
    });
}

const JSFunctionSpec kMarkFS[] = {JS_FN("free", Free, 0, 0),
                                  JS_FN("setDit", SetDit, 1, 0),
                                  JS_FN("getDit", GetDit, 0, 0),
                                  JS_FN("setDitSpeed", SetDitSpeed, 1, 0),
                                  JS_FN("getDitSpeed", GetDitSpeed, 0, 0),
                                  JS_FN("setLife", SetLife, 2, 0),
                                  JS_FN("getLife", GetLife, 0, 0),
                                  JS_FN("getTime", GetTime, 0, 0),
                                  JS_FN("setPos", SetPos, 1, 0),
                                  JS_FN("getPos", GetPos, 1, 0),
                                  JS_FN("setSpeed", SetSpeed, 1, 0),
                                  JS_FN("getSpeed", GetSpeed, 1, 0),
                                  JS_FN("setSize", SetSize, 1, 0),
                                  JS_FN("getSize", GetSize, 0, 0),
                                  JS_FN("setTgtSize", SetTgtSize, 2, 0),
                                  JS_FN("getTgtSize", GetTgtSize, 0, 0),
                                  JS_FN("setShrink", SetShrink, 1, 0),
                                  JS_FN("getShrink", GetShrink, 0, 0),
                                  JS_FN("setColor", SetColor, 4, 0),
                                  JS_FN("getColorR", GetColorByte<16>, 0, 0),
                                  JS_FN("getColorG", GetColorByte<8>, 0, 0),
                                  JS_FN("getColorB", GetColorByte<0>, 0, 0),
                                  JS_FN("getColorA", GetColorByte<24>, 0, 0),
                                  JS_FN("getPosNode", GetPosNode, 0, 0),
                                  JS_FN("setPosNode", SetPosNode, 1, 0),
                                  JS_FN("setFlash", SetFlash, 3, 0),
                                  JS_FS_END};

} // namespace

int ZQXGroundMark::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kMarkFS);
}

JSObject* ZQXGroundMark::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXGroundMark>(cx, global, kMarkClass);
}

ZQXGroundMark* ZQXGroundMark::MarkOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQXGroundMark>(obj, kMarkClass) : nullptr;
}

JSObject* ZQXGroundMark::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kMarkClass, this, &ZQXGroundMark::InitClass);
}

JSObject* ZQXGroundMark::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}
