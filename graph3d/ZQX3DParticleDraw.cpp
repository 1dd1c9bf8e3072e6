// Drawing one queued particle: flat sprites facing the viewer, shaped
// sprites stretched along their motion, and line segments.
#include <cstdlib>

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DParticleSys.h"
#include "ZQXGL.h"
#include "ZQXMath.h"

namespace {

const int kOne = 65536;
const int kTooNear = -19660; // about -0.3: nearer (or behind) draws nothing
const int kMinL1 = 512;      // 1/128: shorter directions give no shape
// The tail of a line segment fades out completely.
const int kTailAlphaFactor = 0;

int Mul(int a, int b) {
    return ZQXMath::FxMul(a, b);
}

int L1(const ZQXFXVECTOR& v) {
    return std::abs(v.x) + std::abs(v.y) + std::abs(v.z);
}

ZQXFXVECTOR Scaled(const ZQXFXVECTOR& v, int f) {
    return {Mul(v.x, f), Mul(v.y, f), Mul(v.z, f)};
}

struct Cell {
    int u, v, w, h;
};

// The texture cell of the record's current frame.
Cell CellOf(const ZQX3DParticle* p, const ZQX3DSpriteType* t) {
    int f = (p->iFrame >> 16) % t->iFrame;
    if (f < 0) f += t->iFrame;
    const int column = f % t->iStrip, row = f / t->iStrip;
    return {t->iU + column * t->iW, t->iV + row * t->iH, t->iW, t->iH};
}

void SetArrays(const GLfixed* vertices, const GLfixed* texCoords) {
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, vertices);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, texCoords);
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
    int alpha = kOne;
    if (p->iFadeStep) alpha = p->iFade >= kOne ? 0 : kOne - p->iFade;
    ZQXGL::Color4x(kOne, kOne, kOne, alpha);
    if (!t->iTexture || !lpEnv) {
        ZQXGL::Color4x(kOne, kOne, kOne, kOne);
        return;
    }
    lpEnv->SetRenderStyle(t->iBlend ? 3 : 2, 0);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    ZQXGL::Translatex(viewPos.x, viewPos.y, viewPos.z);
    if (p->iAngle) ZQXGL::Rotatex(p->iAngle << 16, 0, 0, kOne);
    lpEnv->SetTexture(1, t->iTexture);
    const int s = p->iSize, a = Mul(p->iSize, t->iAspect);
    const Cell c = CellOf(p, t);
    const GLfixed vertices[12] = {-s, -a, 0, s, -a, 0, -s, a, 0, s, a, 0};
    const GLfixed texCoords[8] = {c.u, c.v + c.h, c.u + c.w, c.v + c.h, c.u, c.v, c.u + c.w, c.v};
    static const GLushort kIndices[4] = {0, 1, 2, 3};
    SetArrays(vertices, texCoords);
    ZQXGL::DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, kIndices);
    ZQXGL::PopMatrix();
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
}

void ZQX3DParticleSys::DrawShaped(ZQX3DParticle* p, ZQX3DSpriteType* t, const ZQXFXVECTOR& viewPos) {
    if (!t->iTexture || !lpEnv || t->iShaped < 1 || t->iShaped > 3) return;
    const int size = p->iSize;
    const int across = Mul(size, t->iAspect);
    ZQXFXVECTOR d, e, at = viewPos;
    if (t->iShaped == 1) {
        // Along the motion as the viewer sees it.
        ZQXFXVECTOR ahead = {p->iPos.x + p->iSpeed.x, p->iPos.y + p->iSpeed.y, p->iPos.z + p->iSpeed.z};
        if (lpLayer) lpLayer->Space2View(ahead);
        d = {ahead.x - viewPos.x, ahead.y - viewPos.y, ahead.z - viewPos.z};
        if (L1(d) < kMinL1) return;
        ZQX3DMath::Normalize(d);
        e = {Mul(viewPos.y, d.z) - Mul(viewPos.z, d.y), Mul(viewPos.z, d.x) - Mul(viewPos.x, d.z),
             Mul(viewPos.x, d.y) - Mul(viewPos.y, d.x)};
        if (L1(e) < kMinL1) return;
        ZQX3DMath::Normalize(e);
        e = Scaled(e, across);
        d = Scaled(d, size);
    } else if (t->iShaped == 2) {
        // Flat along the horizontal motion, lifted along it by dz.
        if (std::abs(p->iSpeed.x) + std::abs(p->iSpeed.y) >= kMinL1) {
            d = {p->iSpeed.x, p->iSpeed.y, 0};
            ZQX3DMath::Normalize(d);
        } else {
            d = {0, -kOne, 0};
        }
        at = {viewPos.x + Mul(d.x, t->iDZ), viewPos.y + Mul(d.y, t->iDZ), viewPos.z + Mul(d.z, t->iDZ)};
        d = Scaled(d, size);
        e = {Mul(t->iAspect, d.y), -Mul(t->iAspect, d.x), 0};
    } else {
        // Along the motion in the x-z plane: half-length size along it,
        // half-width size * aspect across it, in the same plane.
        if (std::abs(p->iSpeed.x) + std::abs(p->iSpeed.z) >= kMinL1) {
            d = {p->iSpeed.x, 0, p->iSpeed.z};
            ZQX3DMath::Normalize(d);
        } else {
            d = {0, 0, -kOne};
        }
        d = Scaled(d, size);
        e = {Mul(t->iAspect, d.z), 0, -Mul(t->iAspect, d.x)};
    }
    const Cell c = CellOf(p, t);
    const GLfixed vertices[15] = {0,           0,           0,           -d.x - e.x, -d.y - e.y,
                                  -d.z - e.z,  -d.x + e.x,  -d.y + e.y,  -d.z + e.z, d.x + e.x,
                                  d.y + e.y,   d.z + e.z,   d.x - e.x,   d.y - e.y,  d.z - e.z};
    const int u0 = c.u, u1 = c.u + c.w, v0 = c.v, v1 = c.v + c.h;
    GLfixed texCoords[10] = {c.u + c.w / 2, c.v + c.h / 2, u0, v1, u1, v1, u1, v0, u0, v0};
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
    const ZQXFXVECTOR tail = {p->iPos.x - Mul(p->iSpeed.x, p->iSize), p->iPos.y - Mul(p->iSpeed.y, p->iSize),
                              p->iPos.z - Mul(p->iSpeed.z, p->iSize)};
    const GLfixed vertices[6] = {p->iPos.x, p->iPos.y, p->iPos.z, tail.x, tail.y, tail.z};
    GLubyte colours[8];
    for (int k = 0; k < 4; ++k)
        colours[k] = colours[4 + k] = GLubyte(p->dwColour >> (8 * k));
    int alpha = Mul(colours[3], kTailAlphaFactor);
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
