#include "ZQX3DEnv.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"

namespace {

// One render style's GL state.
struct RenderStyle {
    int alphaTest;      // 1: alpha test on (set first), 0: off
    GLboolean depthWrite;
    GLenum blendDst;    // 0: blending off; else GL_SRC_ALPHA with this
    int cull;
    int depthTestOff;   // the overlay turns the depth test off
};

const RenderStyle kStyles[10] = {
    {0, GL_TRUE, 0, 1, 0},                         // 0 opaque
    {1, GL_TRUE, GL_ONE_MINUS_SRC_ALPHA, 1, 0},    // 1 alpha-tested, blended
    {0, GL_FALSE, GL_ONE_MINUS_SRC_ALPHA, 1, 0},   // 2 translucent
    {0, GL_FALSE, GL_ONE, 1, 0},                   // 3 additive
    {0, GL_FALSE, GL_ONE_MINUS_SRC_ALPHA, 0, 0},   // 4 translucent, two-sided
    {1, GL_TRUE, GL_ONE_MINUS_SRC_ALPHA, 0, 0},    // 5 alpha-tested, blended, two-sided
    {0, GL_TRUE, 0, 0, 0},                         // 6 opaque, two-sided
    {0, GL_FALSE, 0, 0, 0},                        // 7 opaque, two-sided, no depth write
    {0, GL_FALSE, GL_ONE_MINUS_SRC_ALPHA, 0, 0},   // 8 as 4
    {0, GL_FALSE, GL_ONE_MINUS_SRC_ALPHA, 0, 1},   // 9 overlay
};

void Normals() {
    ZQXGL::Disable(GL_NORMALIZE);
    ZQXGL::Enable(GL_RESCALE_NORMAL);
}

} // namespace

int ZQX3DEnv::SetRenderStyle(int style, int force) {
    if (ZQXGLBatch* batch = ZQXGLBatch::For(this)) { // GL gets it with the draws that use it
        batch->RequestStyle(style, force);
        return 0;
    }
    if (!force && style == iRenderStyle) return 0;
    iRenderStyle = style;
    if (style < 0 || style > 9) return 0;
    const RenderStyle& s = kStyles[style];
    if (s.alphaTest) {
        ZQXGL::Enable(GL_ALPHA_TEST);
        Normals();
        ZQXGL::DepthMask(s.depthWrite);
    } else {
        ZQXGL::DepthMask(s.depthWrite);
        Normals();
        if (s.depthTestOff) ZQXGL::Disable(GL_DEPTH_TEST);
        ZQXGL::Disable(GL_ALPHA_TEST);
    }
    if (s.blendDst) {
        ZQXGL::Enable(GL_BLEND);
        ZQXGL::BlendFunc(GL_SRC_ALPHA, s.blendDst);
    } else {
        ZQXGL::Disable(GL_BLEND);
    }
    if (s.cull)
        ZQXGL::Enable(GL_CULL_FACE);
    else
        ZQXGL::Disable(GL_CULL_FACE);
    return 0;
}

int ZQX3DEnv::SetTexture(int enable, unsigned int id) {
    ZQXGLBatch::FlushPending(); // queued draws bind their own first: the cache then holds
    if (id == iCurTexture) return 0;
    if (!enable) {
        ZQXGL::Disable(GL_TEXTURE_2D);
        iCurTexture = 0;
        return 0;
    }
    ZQXGL::Enable(GL_TEXTURE_2D);
    if (id) ZQXGL::BindTexture(GL_TEXTURE_2D, id);
    iCurTexture = id;
    return 0;
}
