/*
 * Draws a lightning bolt as a jagged line in 16.16 coordinates. RenderLightning empties the shared
 * vertex list, AddLightningEdge fills it by recursive halving, and one GL_LINES call draws the
 * result.
 */
#include "ZQX3DEnv.h"
#include "ZQXGL.h"
#include "ZQXMath.h"

namespace {

// Just short of the middle: 32678, not 32768.
const int64_t kSplit = 32678;

int Fx(int64_t a, int64_t b) {
    return int((a * b) >> 16);
}

} // namespace

void ZQX3DEnv::AddLightningEdge(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b, int amplitude, int levels) {
    // Capping the depth bounds the list: n levels give 2^(n-1) segments of two vertices, so 4
    // levels give 16 vertices.
    if (levels > kMaxLightningLevels) levels = kMaxLightningLevels;
    if (levels <= 1) {
        iLightningVtx.AddItem(a);
        iLightningVtx.AddItem(b);
        return;
    }
    const ZQXFXVECTOR d = {b.x - a.x, b.y - a.y, b.z - a.z};
    ZQXFXVECTOR m = {a.x + Fx(d.x, kSplit), a.y + Fx(d.y, kSplit), a.z + Fx(d.z, kSplit)};
    const int r = ZQXMath::Rand(iRandSeed);
    // The first factor runs from -16384 to 16256, about a quarter either way. It scales d below,
    // so shorter pieces bend less although amplitude stays the same.
    const int j = Fx((r & 255) * 128 - 16384, amplitude);
    // Across the segment in the x-y plane, along it in z.
    m.x += Fx(j, -int64_t(d.y));
    m.y += Fx(j, d.x);
    m.z += Fx(j, d.z);
    AddLightningEdge(a, m, amplitude, levels - 1);
    AddLightningEdge(m, b, amplitude, levels - 1);
}

void ZQX3DEnv::RenderLightning(const ZQXFXVECTOR& from, const ZQXFXVECTOR& to, unsigned long colour, int amplitude,
                               int levels) {
    ZQXGL::Color4x(GLfixed(((colour >> 16) & 255) * 256), GLfixed(((colour >> 8) & 255) * 256),
                   GLfixed((colour & 255) * 256), 65536);
    iLightningVtx.iArrayNum = 0;
    AddLightningEdge(from, to, amplitude, levels < 1 ? 1 : levels);
    if (iCurTexture != 0) {
        ZQXGL::Disable(GL_TEXTURE_2D);
        // Matches the disabled texturing, so the next SetTexture with a real id enables and binds
        // again.
        iCurTexture = 0;
    }
    ZQXGL::VertexPointer(3, GL_FIXED, 0, iLightningVtx.Data());
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DrawArrays(GL_LINES, 0, iLightningVtx.Num());
    ZQXGL::Color4x(65536, 65536, 65536, 65536);
}
