#include "ZQX3DAniSpSys.h"

#include <js/Array.h>

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DResLib.h"
#include "ZQX3DSpMesh.h"
#include "ZQX3DTex.h"
#include "ZQXDebug.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"

namespace {

const int kHalf = 32768;

// Frame numbers one sprite type holds, all actions together: a sparse
// array shared by every action would otherwise cost the page nothing and
// the engine gigabytes.
const uint32_t kMaxFrameEntries = 65536;

// One action per element of frames; an element that is no array gives an
// empty action. False when the actions could not be kept for want of
// memory (one line).
bool AppendActions(JSContext* cx, JS::HandleObject frames, ZQXTCArray<ZQXTArray<int>>& actions) {
    uint32_t room = kMaxFrameEntries;
    const ZQXString key("frames");
    JS::RootedObject list(cx);
    bool kept = true;
    bool holeTold = false;
    zqxJSEachElement(cx, frames, {"sprite frames"}, [&](uint32_t i, JS::HandleValue element) {
        const int at = actions.TryAdd(1);
        if (at < 0) return kept = zqxJSListRefused("sprite frames", i);
        ZQXTArray<int>& action = actions[at];
        if (!element.isObject()) return true;
        list = &element.toObject();
        // Every action's frames together: at most kMaxFrameEntries.
        if (room == 0) {
            if (ZQXNesting::FirstLine("sprite frames room"))
                ZQX_DPF(ZQXMemBudget::kLogChannel, "sprite frames: more than %u in one type: the rest dropped%s",
                        kMaxFrameEntries, ZQXScriptPlace::Suffix("").c_str());
            return false;
        }
        const bool whole =
            zqxJSEachElement(cx, list, {"sprite frames", room}, [&](uint32_t j, JS::HandleValue frame) {
                int n = 0;
                // A sparse list's holes are frame 0. The first is warned
                // of; a warning made for each of 65,536 ran a loaded
                // sanitizer run past the script time limit.
                if (!(frame.isUndefined() && holeTold) && zqxGetIntValue(cx, key, frame, n) != 0) n = 0;
                holeTold = holeTold || frame.isUndefined();
                if (action.TryAddItem(n) < 0) return kept = zqxJSListRefused("sprite frames", j);
                --room;
                return true;
            });
        return whole && kept;
    });
    return kept;
}

} // namespace

// ---- ZQX3DAniSpType ----

int ZQX3DAniSpType::ApplyFrom(ZQX3DEnv* env, JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return -1;
    zqxApplyCSS(cx, desc);
    zqxGetStringProperty(cx, desc, ZQXString("name"), sName);
    // The "tex_" names are read second, so they win over the short ones.
    const char* const cellKeys[2][4] = {{"u", "v", "w", "h"}, {"tex_u", "tex_v", "tex_w", "tex_h"}};
    int* const cell[4] = {&iU, &iV, &iW, &iH};
    for (const auto& keys : cellKeys)
        for (int k = 0; k < 4; ++k)
            zqxGetFixedProperty(cx, desc, ZQXString(keys[k]), *cell[k]);
    iAnchorX = iAnchorY = kHalf;
    zqxGetFixedProperty(cx, desc, ZQXString("du"), iAnchorX);
    zqxGetFixedProperty(cx, desc, ZQXString("dv"), iAnchorY);
    zqxGetInt32Property(cx, desc, ZQXString("strip"), iStrip);
    // The strip divides a cell number: below 1 it counts as 1.
    if (iStrip < 1) iStrip = 1;
    zqxGetInt32Property(cx, desc, ZQXString("blend"), iBlend);

    ZQXString tex;
    if (zqxGetStringProperty(cx, desc, ZQXString("tex"), tex) == 0) {
        // A texture named again replaces the first, which is let go.
        Clear(env);
        ZQXScriptPlace::KeyScope key("tex");
        ZQXResStub* stub = env && env->lpResLib ? env->lpResLib->LoadRes(tex, this, 4, 0, 0, 0) : nullptr;
        if (stub) {
            env->lpResLib->LockRes(stub);
            zqxRefAssign(lpTexStub, stub);
        }
    }

    JS::RootedObject frames(cx);
    if (zqxGetArrayProperty(cx, desc, ZQXString("frames"), &frames) == 0 &&
        !AppendActions(cx, frames, iActions))
        return -1;
    return 0;
}

int ZQX3DAniSpType::OnResLoad(ZQXResStub* stub, unsigned long) {
    // Only a texture is taken: a stub shared by URL may hold a model.
    if (stub == lpTexStub)
        if (ZQX3DTex* tex = ZQX3DResStub::TexOf(stub)) iTexture = tex->iTexID;
    return 0;
}

ZQX3DTex* ZQX3DAniSpType::GetTex() const {
    return lpTexStub ? ZQX3DResStub::TexOf(lpTexStub) : nullptr;
}

int ZQX3DAniSpType::Clear(ZQX3DEnv* env) {
    iTexture = 0;
    zqxDropResRequest(lpTexStub, this, env ? env->lpResLib : nullptr);
    return 0;
}

// ---- ZQX3DAniSpSys ----

ZQX3DAniSpSys::ZQX3DAniSpSys(ZQX3DEnv* env) : lpEnv(env) {}

ZQX3DAniSpSys::~ZQX3DAniSpSys() {
    iJSObj.Reset();
    // The kept sprites go first: freeing one may still read its type.
    for (int i = 0; i < iKept.Num(); ++i)
        iKept[i]->Release();
    iKept.Free();
    DeleteTypes();
}

int ZQX3DAniSpSys::GetType(const ZQXString& name) {
    for (int i = 0; i < iTypes.Num(); ++i)
        if (iTypes[i]->sName == name) return i;
    return -1;
}

ZQX3DAniSpType* ZQX3DAniSpSys::TypeAt(int index) {
    return index >= 0 && index < iTypes.Num() ? iTypes[index] : nullptr;
}

int ZQX3DAniSpSys::AddType(JSContext* cx, JS::HandleObject desc) {
    if (!ZQXMemBudget::Room("sprite types", iTypes.Num(), kZQX3DMaxTypes)) return -1;
    // The type joins the table once its description is read: the page's
    // getters may clear the table meanwhile.
    auto* type = new ZQX3DAniSpType();
    // A description whose frames could not be kept makes no type.
    const bool read = type->ApplyFrom(lpEnv, cx, desc) == 0 || !desc;
    if (!read || !ZQXMemBudget::Room("sprite types", iTypes.Num(), kZQX3DMaxTypes)) {
        type->Clear(lpEnv);
        delete type;
        return -1;
    }
    return iTypes.AddItem(type);
}

int ZQX3DAniSpSys::AddTypes(JSContext* cx, JS::HandleObject list) {
    bool isArray = false;
    if (!cx || !list || !JS::IsArrayObject(cx, list, &isArray)) {
        if (cx) zqxJSReportPending(cx);
        return -1;
    }
    if (!isArray) return -1;
    const int first = iTypes.Num();
    zqx3DForEachObject(cx, list, [&](JS::HandleObject desc) { AddType(cx, desc); }, "sprite types");
    return first;
}

void ZQX3DAniSpSys::DeleteTypes() {
    for (int i = 0; i < iTypes.Num(); ++i) {
        iTypes[i]->Clear(lpEnv);
        delete iTypes[i];
    }
    iTypes.Free();
}

void ZQX3DAniSpSys::ClearTypes() {
    DeleteTypes();
    ++iGeneration;
}

void ZQX3DAniSpSys::KeepSprite(ZQX3DSpMesh* sprite) {
    iKept.AddItem(sprite);
}

JSObject* ZQX3DAniSpSys::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr,
                             [this](JSContext* cx) { return CreateJSObject(cx); });
}
