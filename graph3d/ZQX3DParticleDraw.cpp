// Drawing one queued particle: flat sprites facing the viewer, shaped
// sprites stretched along their motion, and line segments.
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DParticleSys.h"
#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXMath.h"

#include <cmath>

namespace {

const int kParticleDrawOne = 65536;
const int kTooNear = -19660; // about -0.3: nearer (or behind) draws nothing
const int kMinL1 = 512;      // 1/128: shorter directions give no shape
// The tail of a line segment fades out completely.
const int kTailAlphaFactor = 0;

// In 64 bits: components far apart (hostile sizes and speeds) have no
// 32-bit sum.
int64_t L1(const ZQXFXVECTOR& v) {
    return ZQXFx::WideAbs(v.x) + ZQXFx::WideAbs(v.y) + ZQXFx::WideAbs(v.z);
}

ZQXFXVECTOR Scaled(const ZQXFXVECTOR& v, int f) {
    return {ZQXMath::FxMul(v.x, f), ZQXMath::FxMul(v.y, f), ZQXMath::FxMul(v.z, f)};
}

struct Cell {
    int u, v, w, h;
};

// The texture cell of the record's current frame.
Cell CellOf(const ZQX3DParticle* p, const ZQX3DSpriteType* t) {
    int f = (p->iFrame >> 16) % t->iFrame;
    if (f < 0) f += t->iFrame;
    const int column = f % t->iStrip, row = f / t->iStrip;
    return {ZQXFx::Sum(t->iU, int64_t(column) * t->iW), ZQXFx::Sum(t->iV, int64_t(row) * t->iH), t->iW, t->iH};
}

void SetArrays(const GLfixed* vertices, const GLfixed* texCoords) {
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, vertices);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, texCoords);
}

// The model-view matrix a flat sprite draws with: a translation to its view
// position turned about the view axis by angle degrees, as GL builds it.
void FlatMatrix(const ZQXFXVECTOR& at, int angle, GLfloat* m) {
    GLfloat c = 1, s = 0;
    if (angle) {
        const double radians = double(angle) * M_PI / 180.0;
        c = GLfloat(std::cos(radians));
        s = GLfloat(std::sin(radians));
    }
    const GLfloat matrix[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, GLfloat(at.x / 65536.0f),
                                GLfloat(at.y / 65536.0f), GLfloat(at.z / 65536.0f), 1};
    for (int k = 0; k < 16; ++k)
        m[k] = matrix[k];
}

} // namespace

void ZQX3DParticleSys::RenderCallback(ZQXFXVECTOR& viewPos, void* particle, void*) {
    auto* p = static_cast<ZQX3DParticle*>(particle);
    if (!p || viewPos.z > kTooNear) return;
    ZQX3DParticleSys* sys = p->lpOwner;
    if (sys->lpEnv && sys->lpEnv->lpCurLayer) sys->lpEnv->lpCurLayer->DeactiveEnvMap();
    if (p->dwFlags & LINESEG) {
        sys->DrawLine(p);
        return;
    }
    // A type dropped since the record was queued draws nothing.
    if (p->iType < 0 || p->iType >= sys->iTypes.Num()) return;
    ZQX3DSpriteType* t = sys->iTypes[p->iType];
    if (p->dwFlags & SHAPED)
        sys->DrawShaped(p, t, viewPos);
    else
        sys->DrawFlat(p, t, viewPos);
}

void ZQX3DParticleSys::DrawFlat(ZQX3DParticle* p, ZQX3DSpriteType* t, const ZQXFXVECTOR& viewPos) {
    int alpha = kParticleDrawOne;
    if (p->iFadeStep) alpha = p->iFade >= kParticleDrawOne ? 0 : ZQXFx::Diff(kParticleDrawOne, p->iFade);
    ZQXGLBatch* batch = t->iTexture ? ZQXGLBatch::For(lpEnv) : nullptr;
    if (!batch) ZQXGL::Color4x(kParticleDrawOne, kParticleDrawOne, kParticleDrawOne, alpha);
    if (!t->iTexture || !lpEnv) {
        ZQXGL::Color4x(kParticleDrawOne, kParticleDrawOne, kParticleDrawOne, kParticleDrawOne);
        return;
    }
    lpEnv->SetRenderStyle(t->iBlend ? 3 : 2, 0);
    const int s = p->iSize, a = ZQXMath::FxMul(p->iSize, t->iAspect);
    const Cell c = CellOf(p, t);
    const int ns = ZQXFx::Neg(s), na = ZQXFx::Neg(a);
    const int u1 = ZQXFx::Sum(c.u, c.w), v1 = ZQXFx::Sum(c.v, c.h);
    if (batch) {
        // Queued with the particles drawn next to it (one draw for a run of
        // one texture and style); the corners as the strip below splits
        // them, so both draw the same two triangles.
        GLfloat m[16];
        FlatMatrix(viewPos, p->iAngle, m);
        ZQXGLBatch::State state;
        state.iTexture = t->iTexture;
        const GLfixed corners[12] = {s, na, 0, s, a, 0, ns, a, 0, ns, na, 0};
        const GLfixed cornerCoords[8] = {u1, v1, u1, c.v, c.u, c.v, c.u, v1};
        const GLfixed colour[4] = {kParticleDrawOne, kParticleDrawOne, kParticleDrawOne, alpha};
        if (batch->QuadAt(m, state, corners, cornerCoords, colour)) {
            ZQXGL::Color4x(kParticleDrawOne, kParticleDrawOne, kParticleDrawOne,
                           kParticleDrawOne); // what a particle leaves, drawn or queued
            return;
        }
    }
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    ZQXGL::Translatex(viewPos.x, viewPos.y, viewPos.z);
    if (p->iAngle) ZQXGL::Rotatex(p->iAngle << 16, 0, 0, kParticleDrawOne);
    lpEnv->SetTexture(1, t->iTexture);
    const GLfixed vertices[12] = {ns, na, 0, s, na, 0, ns, a, 0, s, a, 0};
    const GLfixed texCoords[8] = {c.u, v1, u1, v1, c.u, c.v, u1, c.v};
    static const GLushort kIndices[4] = {0, 1, 2, 3};
    SetArrays(vertices, texCoords);
    ZQXGL::DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, kIndices);
    ZQXGL::PopMatrix();
    ZQXGL::Color4x(kParticleDrawOne, kParticleDrawOne, kParticleDrawOne, kParticleDrawOne);
}

void ZQX3DParticleSys::DrawShaped(ZQX3DParticle* p, ZQX3DSpriteType* t, const ZQXFXVECTOR& viewPos) {
    if (!t->iTexture || !lpEnv || t->iShaped < 1 || t->iShaped > 3) return;
    const int size = p->iSize;
    const int across = ZQXMath::FxMul(size, t->iAspect);
    ZQXFXVECTOR d, e, at = viewPos;
    if (t->iShaped == 1) {
        // Along the motion as the viewer sees it.
        ZQXFXVECTOR ahead = ZQXFx::VSum(p->iPos, p->iSpeed);
        if (lpLayer) lpLayer->Space2View(ahead);
        d = ZQXFx::VDiff(ahead, viewPos);
        if (L1(d) < kMinL1) return;
        ZQX3DMath::Normalize(d);
        e = ZQXFx::VDiff(
            {ZQXMath::FxMul(viewPos.y, d.z), ZQXMath::FxMul(viewPos.z, d.x), ZQXMath::FxMul(viewPos.x, d.y)},
            {ZQXMath::FxMul(viewPos.z, d.y), ZQXMath::FxMul(viewPos.x, d.z), ZQXMath::FxMul(viewPos.y, d.x)});
        if (L1(e) < kMinL1) return;
        ZQX3DMath::Normalize(e);
        e = Scaled(e, across);
        d = Scaled(d, size);
    } else if (t->iShaped == 2) {
        // Flat along the horizontal motion, lifted along it by dz.
        if (ZQXFx::WideAbs(p->iSpeed.x) + ZQXFx::WideAbs(p->iSpeed.y) >= kMinL1) {
            d = {p->iSpeed.x, p->iSpeed.y, 0};
            ZQX3DMath::Normalize(d);
        } else {
            d = {0, -kParticleDrawOne, 0};
        }
        at = ZQXFx::VSum(viewPos, Scaled(d, t->iDZ));
        d = Scaled(d, size);
        e = {ZQXMath::FxMul(t->iAspect, d.y), ZQXFx::Neg(ZQXMath::FxMul(t->iAspect, d.x)), 0};
    } else {
        // Along the motion in the x-z plane: half-length size along it,
        // half-width size * aspect across it, in the same plane.
        if (ZQXFx::WideAbs(p->iSpeed.x) + ZQXFx::WideAbs(p->iSpeed.z) >= kMinL1) {
            d = {p->iSpeed.x, 0, p->iSpeed.z};
            ZQX3DMath::Normalize(d);
        } else {
            d = {0, 0, -kParticleDrawOne};
        }
        d = Scaled(d, size);
        e = {ZQXMath::FxMul(t->iAspect, d.z), 0, ZQXFx::Neg(ZQXMath::FxMul(t->iAspect, d.x))};
    }
    const Cell c = CellOf(p, t);
    // The four corners -d - e, -d + e, d + e, d - e around the centre.
    const ZQXFXVECTOR plus = ZQXFx::VSum(d, e), minus = ZQXFx::VDiff(d, e);
    const GLfixed vertices[15] = {0,
                                  0,
                                  0,
                                  ZQXFx::Neg(plus.x),
                                  ZQXFx::Neg(plus.y),
                                  ZQXFx::Neg(plus.z),
                                  ZQXFx::Neg(minus.x),
                                  ZQXFx::Neg(minus.y),
                                  ZQXFx::Neg(minus.z),
                                  plus.x,
                                  plus.y,
                                  plus.z,
                                  minus.x,
                                  minus.y,
                                  minus.z};
    const int u0 = c.u, u1 = ZQXFx::Sum(c.u, c.w), v0 = c.v, v1 = ZQXFx::Sum(c.v, c.h);
    GLfixed texCoords[10] = {ZQXFx::Sum(c.u, c.w / 2), ZQXFx::Sum(c.v, c.h / 2), u0, v1, u1, v1, u1, v0, u0, v0};
    if (t->iShaped == 3) {
        const GLfixed corners[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        for (int k = 0; k < 8; ++k)
            texCoords[2 + k] = corners[k];
    }
    static const GLushort kFan[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    lpEnv->SetRenderStyle(t->iBlend ? 3 : 2, 0);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    ZQXGL::Translatex(at.x, at.y, at.z);
    lpEnv->SetTexture(1, t->iTexture);
    SetArrays(vertices, texCoords);
    ZQXGL::DrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, kFan);
    ZQXGL::PopMatrix();
}

void ZQX3DParticleSys::DrawLine(ZQX3DParticle* p) {
    const ZQXFXVECTOR tail = ZQXFx::VDiff(p->iPos, Scaled(p->iSpeed, p->iSize));
    const GLfixed vertices[6] = {p->iPos.x, p->iPos.y, p->iPos.z, tail.x, tail.y, tail.z};
    GLubyte colours[8];
    for (int k = 0; k < 4; ++k)
        colours[k] = colours[4 + k] = GLubyte(p->dwColour >> (8 * k));
    int alpha = ZQXMath::FxMul(colours[3], kTailAlphaFactor);
    colours[7] = GLubyte(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    if (lpEnv) lpEnv->SetTexture(0, 0);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::EnableClientState(GL_COLOR_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, vertices);
    ZQXGL::ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
    ZQXGL::DrawArrays(GL_LINES, 0, 2);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
}
