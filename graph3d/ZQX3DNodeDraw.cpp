// Drawing the node tree: blink, deferred drawing, level of detail and
// billboards.
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DNode.h"
#include "ZQX3DRenderList.h"
#include "ZQX3DTex.h"
#include "ZQXGLBatch.h"
#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXUIEnv.h"

namespace {

const int kOne = 65536;
const int kDeferNear = -(8 << 16);   // the render list keeps depths above -8.0
const int kFXNear = -19660;          // deferred draws at least ~0.3 in front
const int kMaxLODLevels = 32;        // a script-made LOD cycle ends here

// The length of (x, y, z): the root of the 16.16 sum of squares, in 64
// bits so that vectors longer than ~181.0 do not wrap.
int64_t Square(int64_t c) {
    return int64_t((__int128(c) * c) >> 16);
}

int64_t Length(int64_t x, int64_t y, int64_t z) {
    return ZQX3DMath::SqrtBisectWide(Square(x) + Square(y) + Square(z));
}

int Quot(int a, int64_t b) {
    return b == 0 ? 0 : ZQXMath::FxWrap((int64_t(a) * kOne) / b);
}

// The three axis rows of a billboard at pos facing the camera; false when
// the view gives no direction (the node is then not drawn).
bool BillboardAxes(int flags, ZQX3DCamera* cam, const ZQXFXVECTOR& pos, ZQXFXVECTOR axes[3]) {
    if (flags & ZQX3DNode::ZBIILLBOARD) {
        // Turns about world Z only, its X axis back along the view.
        const ZQXFXVECTOR& d = cam->iDit;
        if (ZQXFx::WideAbs(d.x) + ZQXFx::WideAbs(d.y) + ZQXFx::WideAbs(d.z) <= 0x2002) return false;
        const int64_t len = Length(d.x, d.y, d.z);
        const int nx = Quot(-d.x, len), ny = Quot(-d.y, len);
        if (ZQXFx::WideAbs(nx) + ZQXFx::WideAbs(ny) <= 0x2002) return false;
        const int64_t flat = Length(nx, ny, 0);
        const int cx = Quot(nx, flat), cy = Quot(ny, flat);
        axes[0] = {cx, cy, 0};
        axes[1] = {-cy, cx, 0};
        axes[2] = {0, 0, kOne};
        return true;
    }
    // BIILLBOARD: X at the eye; Y and Z follow without normalising.
    const int64_t vx = int64_t(cam->iPos.x) - pos.x, vy = int64_t(cam->iPos.y) - pos.y,
                  vz = int64_t(cam->iPos.z) - pos.z;
    if (std::abs(vx) + std::abs(vy) + std::abs(vz) < 0x2003) return false;
    const int64_t len = Length(vx, vy, vz);
    if (len == 0) return false;
    const int x = ZQXMath::FxWrap(vx * kOne / len), y = ZQXMath::FxWrap(vy * kOne / len),
              z = ZQXMath::FxWrap(vz * kOne / len);
    axes[0] = {x, y, z};
    axes[1] = {-y, x, 0};
    axes[2] = {-ZQXMath::FxMul(x, z), -ZQXMath::FxMul(y, z),
               ZQXMath::FxWrap(int64_t(ZQXMath::FxMul(x, x)) + ZQXMath::FxMul(y, y))};
    return true;
}

bool IsBillboard(int flags) {
    return flags & (ZQX3DNode::ZBIILLBOARD | ZQX3DNode::BIILLBOARD);
}

ZQX3DLayerHost* CurLayer(ZQX3DEnv* env) {
    return env ? env->lpCurLayer : nullptr;
}

ZQX3DCamera* CurCamera(ZQX3DEnv* env) {
    ZQX3DLayerHost* layer = CurLayer(env);
    return layer ? layer->GetCamera() : nullptr;
}

} // namespace

bool ZQX3DNode::BeginBlink() {
    ZQXUIEnv* ui = lpEnv ? lpEnv->lpUIEnv : nullptr;
    const bool blinking = iBlink != 0 && ui && (ui->GetFrameCount() & 1);
    if (blinking) {
        ZQXGL::Disable(GL_TEXTURE_2D);
        ZQXGL::Color4x(int((iBlinkColor >> 16) & 0xFF) << 8, int((iBlinkColor >> 8) & 0xFF) << 8,
                       int(iBlinkColor & 0xFF) << 8, int(iBlinkColor >> 24) << 8);
    }
    return blinking;
}

void ZQX3DNode::EndBlink(bool blinking) {
    if (blinking) {
        ZQXGL::Enable(GL_TEXTURE_2D);
        ZQXGL::Color4x(kOne, kOne, kOne, kOne);
        // Texturing changed behind the cached state: the next material binds.
        if (lpEnv) lpEnv->MarkTextureUnknown();
    }
    if (iBlink > 0) --iBlink;
}

ZQXGeomObj* ZQX3DNode::PickLOD(ZQX3DLayerHost* layer, ZQXGeomObj* mesh, ZQX3DNode** drawNode) {
    if (!lpLODNode || !layer) return mesh;
    ZQXFXVECTOR v = Row(iWorldTM, 3);
    layer->Space2View(v);
    const int64_t depth = -int64_t(v.z);
    int level = 0;
    for (ZQX3DNode* lod = lpLODNode; lod && depth > lod->iLODDist && level < kMaxLODLevels;
         lod = lod->lpLODNode, ++level) {
        if (lod->iFlags & RENDERABLE) {
            if (drawNode) *drawNode = lod;
            mesh = lod->lpMesh;
        } else {
            mesh = nullptr;
        }
    }
    return mesh;
}

void ZQX3DNode::DrawMesh(ZQX3DLayerHost* layer, ZQXGeomObj* mesh, bool blinking) {
    ZQX3DMesh* drawMesh = dynamic_cast<ZQX3DMesh*>(mesh);
    if (!blinking && iEnvMap == 0 && drawMesh && QueueMesh(layer, drawMesh)) return;
    if (!blinking && lpMtl) lpMtl->Active();
    if (iEnvMap == 0 || !drawMesh) {
        if (layer) layer->DeactiveEnvMap();
        mesh->Render(nullptr);
    } else {
        if (layer) layer->ActiveEnvMap();
        drawMesh->RenderEnv(nullptr);
    }
    if (!blinking && lpMtl) lpMtl->RestoreLight();
}

bool ZQX3DNode::QueueMesh(ZQX3DLayerHost* layer, ZQX3DMesh* mesh) {
    ZQXGLBatch* batch = ZQXGLBatch::For(lpEnv);
    // A lit mesh's normals would have to be taken through the matrix as GL
    // takes them: it draws on its own.
    if (!batch || !lpMtl || !layer || lpMtl->GetLightOn() || layer->IsLightOn()) return false;
    layer->DeactiveEnvMap();
    // What the material's Active sets, asked of the batch: its style, and
    // its texture as the run's key.
    lpEnv->SetRenderStyle(ZQX3DMtl::StyleOf(lpMtl->GetBlend(), lpMtl->GetDoubleFace()), 0);
    ZQXGLBatch::State state;
    state.iTexture = lpMtl->lpTexture ? lpMtl->lpTexture->iTexID : 0u;
    return mesh->Queue(*batch, state);
}

void ZQX3DNode::Defer(ZQX3DLayerHost* layer) {
    if (ZQX3DRenderList* list = layer ? layer->GetRenderList() : nullptr) {
        ZQXFXVECTOR pos = Row(iWorldTM, 3);
        list->AddNode(pos, RenderCallback, this, 0, kDeferNear);
    }
}

int ZQX3DNode::Render(void*) {
    if (iDisplay == 0) return 0;
    const bool blinking = BeginBlink();
    ZQX3DLayerHost* layer = CurLayer(lpEnv);
    ZQX3DMesh* ownMesh = dynamic_cast<ZQX3DMesh*>(lpMesh);
    if ((lpMtl && lpMtl->GetBlend() == 1) || (ownMesh && ownMesh->iDeferDraw)) {
        Defer(layer);
    } else {
        ZQXGL::PushMatrix();
        ZQX3DNode* drawNode = this;
        ZQXGeomObj* mesh = PickLOD(layer, lpMesh, &drawNode);
        ZQX3DCamera* cam = layer ? layer->GetCamera() : nullptr;
        bool placed = true;
        if (cam && IsBillboard(drawNode->iFlags)) {
            ZQXFXVECTOR axes[3];
            placed = BillboardAxes(drawNode->iFlags, cam, Row(iWorldTM, 3), axes);
            if (placed) {
                ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
                for (int r = 0; r < 3; ++r)
                    SetRow(m, r, axes[r]);
                SetRow(m, 3, Row(iWorldTM, 3));
                ZQXGL::MultMatrixx(m.m);
            }
        } else {
            ZQXGL::MultMatrixx(iWorldTM.m);
        }
        if (placed && mesh && (iFlags & RENDERABLE)) DrawMesh(layer, mesh, blinking);
        ZQXGL::PopMatrix();
    }
    for (ZQX3DNode* child = lpFirstChild; child; child = child->lpNext)
        child->Render(nullptr);
    EndBlink(blinking);
    return 0;
}

void ZQX3DNode::RenderCallback(ZQXFXVECTOR& viewPos, void* node, void*) {
    if (viewPos.z <= kFXNear) static_cast<ZQX3DNode*>(node)->RenderFXMesh();
}

void ZQX3DNode::RenderFXMesh() {
    if (!lpMesh || !(iFlags & RENDERABLE)) return;
    ZQXGL::PushMatrix();
    ZQX3DCamera* cam = CurCamera(lpEnv);
    if (cam && IsBillboard(iFlags)) {
        ZQXFXVECTOR axes[3];
        if (!BillboardAxes(iFlags, cam, Row(iWorldTM, 3), axes)) {
            ZQXGL::PopMatrix();
            return;
        }
        for (int r = 0; r < 3; ++r)
            SetRow(iWorldTM, r, axes[r]);
    }
    ZQXGL::MultMatrixx(iWorldTM.m);
    if (lpMtl) lpMtl->Active();
    lpMesh->Render(nullptr);
    if (lpMtl) lpMtl->RestoreLight();
    ZQXGL::PopMatrix();
}

int ZQX3DNode::Update(int arg) {
    if (!(iFlags & UPDATE)) return 0;
    // A sprite's "onAniEvent" may release this node or its children.
    ZQXRef<ZQX3DNode> hold = zqxProtect(this);
    if (lpMesh) lpMesh->Update(arg);
    // The next sibling is held before the child is let go: the child's
    // update may have released it.
    ZQXRef<ZQX3DNode> child = zqxProtect(lpFirstChild);
    while (child) {
        child->Update(arg);
        ZQX3DNode* next = child->lpFather == this ? child->lpNext : nullptr;
        child = zqxProtect(next);
    }
    return 0;
}

int ZQX3DNode::SetBlink(int frames, const int* rgba) {
    iBlink = frames;
    iBlinkColor = unsigned(rgba[3] & 0xFF) << 24 | unsigned(rgba[0] & 0xFF) << 16 | unsigned(rgba[1] & 0xFF) << 8 |
                  unsigned(rgba[2] & 0xFF);
    return 0;
}
