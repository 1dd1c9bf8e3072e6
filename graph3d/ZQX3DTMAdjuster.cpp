/*
 * Holds an adjuster's matrix, which Reset sets to identity and SetTM replaces, and hands out its
 * script object.
 */
#include "ZQX3DTMAdjuster.h"

#include "ZQX3DJSHandler.h"

int ZQX3DTMAdjusterBase::Reset() {
    ZQX3DMath::IdentityMatrix(iTM);
    return 0;
}

// The base class ignores create, since its CreateJSObject makes nothing; it returns just what
// iJSObj already holds.
JSObject* ZQX3DTMAdjusterBase::GetJSObject(int) {
    return iJSObj.Get();
}

JSObject* ZQX3DTMAdjusterBase::CreateJSObject(JSContext*) {
    return nullptr;
}

ZQX3DTMAdjuster* ZQX3DTMAdjuster::Create(ZQX3DEnv* env) {
    return new ZQX3DTMAdjuster(env);
}

ZQX3DTMAdjuster::~ZQX3DTMAdjuster() {
    iJSObj.Reset();
}

void ZQX3DTMAdjuster::SetTM(const ZQXFXMATRIX& m) {
    iTM = m;
}

JSContext* ZQX3DTMAdjuster::JSCX() const {
    return zqx3DJSCX(lpEnv);
}

JSObject* ZQX3DTMAdjuster::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr,
                             [this](JSContext* cx) { return CreateJSObject(cx); });
}
