// Stepping a sprite through its frame program, and the animation state that
// scripts set.
#include <vector>

#include "ZQX3DAniSpSys.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DSpMesh.h"
#include "ZQXFxOps.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"

namespace {

const int kSpMeshStepOne = 65536;

enum Command {
    kEnd = -1,
    kGoTo = -2,
    kSkip = -3,
    kStop = -4,
    kWait = -5,
    kEvent = -6,
    kHide = -7,
    kAction = -8,
    kActionBy = -9,
};

} // namespace

int ZQX3DSpMesh::Update(int step) {
    ZQXRef<ZQX3DSpMesh> hold = zqxProtect(this); // an "onAniEvent" handler may drop the last other reference
    if (GetType()) {
        iFrameAcc = ZQXFx::Saturate(int64_t(iFrameAcc) + iFrameSpeed);
        // A remainder of exactly 1.0 is carried, not stepped.
        while (iFrameAcc > kSpMeshStepOne && GetType()) {
            iFrameAcc -= kSpMeshStepOne;
            NextFrame();
        }
    }
    // Handlers may take children out or put new ones in: each child there
    // at the start is stepped once, while it is still a child.
    std::vector<ZQXRef<ZQX3DSpMesh>> children;
    for (ZQX3DSpMesh* c = lpFirstChild; c; c = c->lpNext)
        children.push_back(zqxProtect(c));
    for (const ZQXRef<ZQX3DSpMesh>& c : children)
        if (c && c->lpFather == this) c->Update(step);
    return 0;
}

void ZQX3DSpMesh::NextFrame() {
    const ZQXTArray<int>* list = CurList();
    if (!list) return;
    const ZQXTArray<int>& L = *list;
    const int n = L.Num();
    int hold = iFrameIndex; // the entry a stop or wait ends on
    int64_t i = int64_t(iFrameIndex) + 1;
    // The argument k places after entry i; false when the list ends first.
    auto arg = [&](int k, int& out) {
        if (i + k >= n) return false;
        out = L[int(i + k)];
        return true;
    };
    // Reading more entries than the list holds without ending means a loop
    // of commands; a jump before the start cannot be followed either.
    for (int budget = n + 1;; --budget) {
        if (i >= n) i = 0;
        int a = 0, b = 0;
        if (i < 0 || budget <= 0 || n == 0) {
            iFrameId = -1;
            return;
        }
        const int e = L[int(i)];
        if (e >= 0) {
            ShowEntry(int(i));
            return;
        }
        switch (e) {
        case kGoTo:
            if (!arg(1, a)) break;
            i = a;
            continue;
        case kSkip:
            if (!arg(1, a)) break;
            hold = int(i + 1);
            i = i + 1 + a;
            continue;
        case kStop:
            ShowEntry(hold);
            return;
        case kWait:
            if (!arg(1, a)) break;
            if (a > iWaitCount) {
                ++iWaitCount;
                ShowEntry(hold);
                return;
            }
            iWaitCount = 0;
            i += 2;
            continue;
        case kEvent: {
            if (!arg(1, a)) break;
            int result;
            {
                // The handler may drop every other reference: a mesh left
                // with only this hold ends here.
                ZQXRef<ZQX3DSpMesh> hold = zqxProtect(this);
                result = JSCallback(a);
                if (hold && iRefCount == 1) return;
            }
            // A handler that changed the action or the type ends the step.
            if (result != 0 || CurList() != list) return;
            i += 2;
            continue;
        }
        case kHide:
            iFrameIndex = int(i);
            iFrameId = kHide;
            return;
        case kAction:
        case kActionBy:
            if (!arg(1, a) || !arg(2, b)) break;
            ChangeAction(e == kAction ? a : ZQXFx::Saturate(int64_t(iAction) + a), b);
            return;
        default: // -1 and anything below -9
            iFrameId = -1;
            return;
        }
        // A command whose arguments run past the end of the list.
        iFrameId = -1;
        return;
    }
}

bool ZQX3DSpMesh::ChangeAction(int a, int f) {
    ZQX3DAniSpType* type = GetType();
    if (!type || a < 0 || a >= type->ActionNum()) return false;
    iAction = a;
    iCurAction = a;
    iFrameIndex = f;
    if (f >= 0 && f < type->iActions[a].Num()) ShowEntry(f);
    return true;
}

int ZQX3DSpMesh::SetAction(int action, int frame) {
    return ChangeAction(action, frame) ? 1 : -1;
}

int ZQX3DSpMesh::SetFrame(int index) {
    const ZQXTArray<int>* list = CurList();
    iFrameIndex = index;
    if (list && index >= 0 && index < list->Num()) ShowEntry(index);
    return 0;
}

int ZQX3DSpMesh::GetSpriteIndex() {
    const ZQXTArray<int>* list = CurList();
    return list && iFrameIndex >= 0 && iFrameIndex < list->Num() ? (*list)[iFrameIndex] : 0;
}

int ZQX3DSpMesh::JSCallback(int n) {
    JSObject* self = iJSObj.Get();
    JSContext* cx = self ? zqx3DJSCX(lpEnv) : nullptr;
    if (!cx) return 0;
    JS::RootedObject obj(cx, self);
    JS::RootedValue handler(cx);
    if (!JS_GetProperty(cx, obj, "onAniEvent", &handler)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (!handler.isObject() || !JS::IsCallable(&handler.toObject())) return 0;
    JS::RootedValueArray<1> argv(cx);
    argv[0].setInt32(n);
    JS::RootedValue result(cx);
    if (zqxJSCall(cx, obj, handler, argv, &result) != 0) return 0;
    // Integer 0, null and no value continue; anything else, booleans
    // included, holds the event.
    if (result.isUndefined() || result.isNull()) return 0;
    return result.isNumber() && result.toNumber() == 0 ? 0 : 1;
}
