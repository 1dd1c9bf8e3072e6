// The sprite mesh: its type, quad, cells, tree, configuration and drawing.
// Stepping through the frame programs is ZQX3DSpMeshStep.cpp.
#include "ZQX3DSpMesh.h"

#include <js/Array.h>

#include "ZQX3DAniSpSys.h"
#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DTex.h"
#include "ZQXTreeLinks.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

namespace {

// 1.0 in 16.16 fixed point.
const int kSpMeshOne = 65536;

ZQX3DAniSpSys* Registry(ZQX3DEnv* env) {
    return env ? env->lpAniSpSys : nullptr;
}

// Reads an integer key into out and takes it off the description.
void TakeInt(JSContext* cx, JS::HandleObject desc, const char* key, int& out) {
    // Only a key that was read is removed. ApplyFrom later merges what is left into the script
    // object, so a key left behind ends up there.
    if (zqxGetInt32Property(cx, desc, ZQXString(key), out) != -1) zqx3DDeleteKey(cx, desc, key);
}

void TakeFixed(JSContext* cx, JS::HandleObject desc, const char* key, int& out) {
    if (zqxGetFixedProperty(cx, desc, ZQXString(key), out) != -1) zqx3DDeleteKey(cx, desc, key);
}

} // namespace

ZQX3DSpMesh::ZQX3DSpMesh(ZQX3DEnv* env) : ZQX3DMesh(env) {
    // Sprites are drawn with the transparent objects, sorted far to near.
    iDeferDraw = 1;
}

// The caller owns the first reference; AppendNewChild shows how it is handed on or dropped.
ZQX3DSpMesh* ZQX3DSpMesh::Create(ZQX3DEnv* env) {
    return new ZQX3DSpMesh(env);
}

void ZQX3DSpMesh::Free() {
    while (ZQX3DSpMesh* child = lpFirstChild) {
        lpFirstChild = child->lpNext;
        // Unlinked before the release: a child that others still hold lives on without pointers
        // into this tree.
        child->lpNext = child->lpPre = child->lpFather = nullptr;
        child->Release();
    }
    ZQX3DMesh::Free();
}

// ---- Type and cells ----

ZQX3DAniSpType* ZQX3DSpMesh::GetType() {
    ZQX3DAniSpSys* sys = Registry(lpEnv);
    // A type of an earlier generation has been deleted by a clear.
    if (lpType && (!sys || sys->GetGeneration() != iTypeGeneration)) {
        // Only the pointer is dropped, since the type behind it no longer exists. The action index
        // belonged to its lists and goes with it.
        lpType = nullptr;
        iCurAction = -1;
    }
    return lpType;
}

void ZQX3DSpMesh::SetType(ZQX3DAniSpType* type) {
    // Compares through GetType, so a type left from an earlier generation counts as null.
    // InitFrame can later pick the action again from iAction.
    if (type != GetType()) iCurAction = -1;
    lpType = type;
    ZQX3DAniSpSys* sys = Registry(lpEnv);
    iTypeGeneration = sys ? sys->GetGeneration() : 0;
}

// The result points into the type's own lists, so it is good only as long as the type is.
const ZQXTArray<int>* ZQX3DSpMesh::CurList() {
    ZQX3DAniSpType* type = GetType();
    if (!type || iCurAction < 0 || iCurAction >= type->ActionNum()) return nullptr;
    return &type->iActions[iCurAction];
}

void ZQX3DSpMesh::ShowCell(int c) {
    ZQX3DAniSpType* type = GetType();
    if (!type || c < 0 || iTexNum < 4) return;
    // Cells are numbered row by row: with iStrip 8, cell 10 is row 1, column 2, so u is iU + 2 iW
    // and v is iV + iH.
    const int row = c / type->iStrip;
    const int column = c - row * type->iStrip;
    const int u = ZQXMath::FxWrap(int64_t(column) * type->iW + type->iU);
    const int v = ZQXMath::FxWrap(int64_t(row) * type->iH + type->iV);
    const int u1 = ZQXMath::FxWrap(int64_t(u) + type->iW), v1 = ZQXMath::FxWrap(int64_t(v) + type->iH);
    // The same corner order as the vertices in InitFrame; changing one alone would twist the
    // picture.
    SetTexUV(0, u, v);
    SetTexUV(1, u1, v);
    SetTexUV(2, u1, v1);
    SetTexUV(3, u, v1);
}

void ZQX3DSpMesh::ShowEntry(int index) {
    const ZQXTArray<int>* list = CurList();
    iFrameIndex = index;
    if (!list || index < 0 || index >= list->Num()) {
        // The index is kept even when it lies outside the list, but an id of -1 makes Render skip
        // the sprite.
        iFrameId = -1;
        return;
    }
    // The entry may be a negative command. ShowCell then leaves the coordinates alone and Render
    // draws nothing.
    iFrameId = (*list)[index];
    ShowCell(iFrameId);
}

int ZQX3DSpMesh::InitFrame() {
    ZQX3DAniSpType* type = GetType();
    if (!type) return -1;
    // Counts already right keep their values: position mode 1 leaves the
    // vertices as they are.
    if (iVertexNum != 4 && SetVertexNum(4) < 0) return -1;
    if (iTexNum != 4 && SetTexNum(4) < 0) return -1;
    if (iPosMode == 0) {
        // The anchor is the fraction of the size that lies before the origin: anchor 0.5 and width
        // 2.0 give x from -1.0 to 1.0.
        const int x0 = -ZQXMath::FxMul(type->iAnchorX, iWidth), y0 = -ZQXMath::FxMul(type->iAnchorY, iHeight);
        const int x1 = ZQXMath::FxWrap(int64_t(x0) + iWidth), y1 = ZQXMath::FxWrap(int64_t(y0) + iHeight);
        SetVertex(0, {x0, y0, 0});
        SetVertex(1, {x1, y0, 0});
        SetVertex(2, {x1, y1, 0});
        SetVertex(3, {x0, y1, 0});
    }
    // An action the type does not have leaves the current one playing, while iAction keeps the
    // requested number.
    if (iAction >= 0 && iAction < type->ActionNum()) iCurAction = iAction;
    const ZQXTArray<int>* list = CurList();
    if (list && iFrameIndex >= 0 && iFrameIndex < list->Num()) ShowEntry(iFrameIndex);
    return 0;
}

void ZQX3DSpMesh::SetW(int w) {
    iWidth = w;
    // Rebuilds the quad around the anchor. Without a type, or in a position mode other than 0,
    // only the stored width changes.
    InitFrame();
}

void ZQX3DSpMesh::SetH(int h) {
    iHeight = h;
    InitFrame();
}

// ---- Configuration ----

int ZQX3DSpMesh::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    // Known keys are read and taken off the description one by one; whatever remains is merged
    // into the script object near the end. The caller's description is therefore changed.
    if (!cx || !desc) return -1;
    ZQXNesting::Read read; // the mesh's items are built in the same call
    zqxApplyCSS(cx, desc);
    TakeInt(cx, desc, "id", iID);
    if (zqxGetStringProperty(cx, desc, ZQXString("name"), sName) != -1) zqx3DDeleteKey(cx, desc, "name");
    ZQXString typeName;
    if (zqxGetStringProperty(cx, desc, ZQXString("type"), typeName) != -1) {
        // A name the registry does not hold keeps the type as it was.
        ZQX3DAniSpSys* sys = Registry(lpEnv);
        if (ZQX3DAniSpType* type = sys ? sys->TypeAt(sys->GetType(typeName)) : nullptr) SetType(type);
        zqx3DDeleteKey(cx, desc, "type");
    }
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, desc, "pos", &v)) zqxJSReportPending(cx);
    if (!v.isUndefined()) {
        // Read once: its elements come from the value read.
        JS::RootedObject pos(cx, v.isObject() ? &v.toObject() : nullptr);
        bool isArray = false;
        if (pos && !JS::IsArrayObject(cx, pos, &isArray)) zqxJSReportPending(cx);
        int* const c[3] = {&iPos.x, &iPos.y, &iPos.z};
        if (isArray)
            for (int k = 0; k < 3; ++k)
                *c[k] = zqxGetFixedArrayItem(cx, pos, k, ZQXString("pos"));
        else if (!v.isNull())
            zqxReportNotArray(cx, ZQXString("pos"), v);
        // Removed for null and for values that are not arrays as well, so "pos" is not merged
        // later.
        zqx3DDeleteKey(cx, desc, "pos");
    }
    TakeFixed(cx, desc, "w", iWidth);
    TakeFixed(cx, desc, "h", iHeight);
    // A description without "frame" starts at entry 0, whereas a missing "action" or "pos_mode"
    // keeps its earlier value.
    iFrameIndex = 0;
    TakeInt(cx, desc, "pos_mode", iPosMode);
    TakeInt(cx, desc, "frame", iFrameIndex);
    TakeInt(cx, desc, "action", iAction);

    if (!JS_GetProperty(cx, desc, "items", &v)) zqxJSReportPending(cx);
    if (v.isObject()) {
        JS::RootedObject items(cx, &v.toObject());
        bool isArray = false;
        if (!JS::IsArrayObject(cx, items, &isArray)) zqxJSReportPending(cx);
        if (isArray) {
            zqx3DForEachObject(cx, items, [&](JS::HandleObject item) { AppendNewChild(cx, item); });
            // Only an array is consumed; another object under "items" stays and is merged below.
            zqx3DDeleteKey(cx, desc, "items");
        }
    }
    if (zqx3DHasOwnKeys(cx, desc)) {
        JS::RootedObject self(cx, GetJSObject(1));
        if (self) zqxMergeProperty(cx, self, desc);
    }
    // Comes last because it combines the type, size, position mode, action and frame read above.
    // Without a type it does nothing, and the call still returns 0.
    InitFrame();
    return 0;
}

// ---- Tree ----

int ZQX3DSpMesh::AppendChild(ZQX3DSpMesh* child) {
    if (!zqxTreeCanAdopt(this, child)) return -1;
    // This is the parent's own reference, given back by RemoveChild or Free. A refused child is
    // not counted.
    ++child->iRefCount;
    zqxTreeLink(this, child, static_cast<ZQX3DSpMesh*>(nullptr));
    return 0;
}

int ZQX3DSpMesh::InsertBefore(ZQX3DSpMesh* ref, ZQX3DSpMesh* child) {
    if (const int refused = zqxTreeCheckBefore(this, ref)) return refused;
    // -4 is this method's own code for a child that cannot be adopted; the codes for a bad
    // reference sprite come from the check before.
    if (!zqxTreeCanAdopt(this, child, "insertBefore")) return -4;
    ++child->iRefCount;
    zqxTreeLink(this, child, ref);
    return 0;
}

int ZQX3DSpMesh::RemoveChild(ZQX3DSpMesh* child) {
    if (const int refused = zqxTreeUnlink(this, child)) return refused;
    // After the unlink, as this may drop the last reference and end the child.
    child->Release();
    return 0;
}

int ZQX3DSpMesh::HasChild(ZQX3DSpMesh* node) {
    return zqxTreeHasChild(this, node);
}

// Searches depth first, starting with this sprite, so a parent wins over its descendants and an
// earlier sibling's whole subtree over a later sibling.
ZQX3DSpMesh* ZQX3DSpMesh::FindByName(const ZQXString& name) {
    if (sName == name) return this;
    for (ZQX3DSpMesh* c = lpFirstChild; c; c = c->lpNext)
        if (ZQX3DSpMesh* found = c->FindByName(name)) return found;
    return nullptr;
}

ZQX3DSpMesh* ZQX3DSpMesh::FindById(int id) {
    if (iID == id) return this;
    for (ZQX3DSpMesh* c = lpFirstChild; c; c = c->lpNext)
        if (ZQX3DSpMesh* found = c->FindById(id)) return found;
    return nullptr;
}

int ZQX3DSpMesh::AppendNewChild(JSContext* cx, JS::HandleObject desc) {
    ZQXNesting::Read read; // appendNewChild is a call of its own
    ZQXNesting::Level level("items"); // the child's description may hold items in turn
    // Refusals come before the child is created, so there is nothing to undo.
    if (level.Refused() || zqxJSReadStopped(cx) || !ZQXNesting::Take("items")) return -1;
    ZQX3DSpMesh* child = Create(lpEnv);
    if (AppendChild(child) != 0) { // too deep
        child->Release();
        return -1;
    }
    if (ZQX3DAniSpSys* sys = Registry(lpEnv))
        sys->KeepSprite(child);
    else
        child->Release(); // no registry to keep it: the parent's reference stays
    // Applied once the child is linked. Nested "items" come back through AppendNewChild with this
    // child as the parent, so the depth is judged from its real place in the tree.
    child->ApplyFrom(cx, desc);
    return 0;
}

// ---- Drawing ----

int ZQX3DSpMesh::Render(void*) {
    ZQX3DAniSpType* type = GetType();
    // Returns before the child loop, so a sprite without a type or a visible frame hides its
    // children too.
    if (!type || iVertexNum < 4 || iTexNum < 4 || iFrameIndex < 0 || iFrameId < 0) return 0;
    ZQX3DLayerHost* layer = lpEnv ? lpEnv->lpCurLayer : nullptr;
    // Saved and put back at the end. A child reads the 0 set here and restores 0, so lighting
    // stays off until the outermost sprite is done.
    const int lightOn = layer ? layer->IsLightOn() : 0;
    if (layer) layer->SetLightOn(0);
    if (lpEnv && (type->iBlend == 0 || type->iBlend == 1)) lpEnv->SetRenderStyle(4, 0);
    if (type->iTexture && lpEnv) {
        lpEnv->SetTexture(1, type->iTexture);
        ZQX3DTex* tex = type->GetTex();
        if (tex && tex->iTexID == type->iTexture) tex->SetFilter(GL_NEAREST);
    }
    ZQXGL::PushMatrix();
    // The children are drawn inside this translation, so their positions are relative to the
    // parent: 0.5 under a parent at 1.0 lands at 1.5.
    ZQXGL::Translatex(iPos.x, iPos.y, iPos.z);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, iVertices.Data());
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, iTexUVs.Data());
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::Color4x(kSpMeshOne, kSpMeshOne, kSpMeshOne, kSpMeshOne);
    // The fan makes triangles 0-1-2 and 0-2-3 from the corners.
    ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Drawn after the parent's quad, because each child that draws sets the array pointers to its
    // own data.
    for (ZQX3DSpMesh* c = lpFirstChild; c; c = c->lpNext)
        c->Render(nullptr);
    ZQXGL::PopMatrix();
    if (layer) layer->SetLightOn(lightOn);
    return 0;
}
