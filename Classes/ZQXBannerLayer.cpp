/*
 * Draws an RGBA picture, an ad banner, over the game with fixed-function OpenGL ES calls. Publish
 * and Hide only store the picture, its place and the shown flag under iLock; they make no GL
 * calls. Draw reads that state, lets Upload bring the texture up to date, draws one quad and puts
 * back the GL state it saved. iVersion counts changes of picture and iUploaded names the one in
 * the texture, so an unchanged picture is not sent twice. Draw, Upload and ReleaseTexture need the
 * GL context current.
 */
#include "ZQXBannerLayer.h"

#include <algorithm>
#include <cstring>

#include "ZQXGL.h"
#include "ZQXPowerOfTwo.h"

namespace {

// 16.16 fixed point: 320 becomes 320 * 65536 = 20971520.
GLfixed Fixed(int n) {
    return GLfixed(n) * 65536;
}

// The state the banner pass draws with, put back after it, so the engine's
// own drawing (which caches the bound texture) finds the state it left.
struct Cap {
    GLenum cap;
    bool on;
};
// Draw saves, sets and restores by this one table, so a capability added here is handled in all
// three steps.
const Cap kCaps[] = {{GL_TEXTURE_2D, true},      {GL_VERTEX_ARRAY, true}, {GL_TEXTURE_COORD_ARRAY, true},
                     {GL_COLOR_ARRAY, false},    {GL_BLEND, true},        {GL_DEPTH_TEST, false},
                     {GL_SCISSOR_TEST, false},   {GL_FOG, false},         {GL_CULL_FACE, false}};
const size_t kCapCount = sizeof kCaps / sizeof kCaps[0];

// The vertex arrays are client state, which glEnable and glDisable refuse, hence the two pairs of
// calls.
void Set(GLenum cap, bool on) {
    const bool array = cap == GL_VERTEX_ARRAY || cap == GL_TEXTURE_COORD_ARRAY || cap == GL_COLOR_ARRAY;
    if (array)
        on ? ZQXGL::EnableClientState(cap) : ZQXGL::DisableClientState(cap);
    else
        on ? ZQXGL::Enable(cap) : ZQXGL::Disable(cap);
}

} // namespace

void ZQXBannerLayer::Publish(const ZQXRect& place, int w, int h, std::vector<uint8_t> rgba) {
    // Checked before the lock is taken: Hide locks iLock itself, and a std::mutex must not be
    // locked twice by one thread. The factors are widened first, so the product isn't formed in
    // int.
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) {
        Hide();
        return;
    }
    std::lock_guard<std::mutex> hold(iLock);
    bShown = true;
    iPlace = place;
    // The place and the shown flag are already stored, so moving a banner or showing it again
    // costs no upload.
    if (w == iWidth && h == iHeight && rgba == iPixels) return;
    iWidth = w, iHeight = h;
    iPixels = std::move(rgba);
    ++iVersion;
}

void ZQXBannerLayer::Hide() {
    std::lock_guard<std::mutex> hold(iLock);
    bShown = false;
}

// With bh 480, a portrait y of 430 becomes 480 - 430 = 50 from the bottom. In mode 2 the axes
// swap, so the point (10, 20) becomes (20, 10).
void ZQXBannerLayer::ToBacking(int mode, int bh, int sx, int sy, GLfixed& gx, GLfixed& gy) {
    // GL's window origin is the bottom-left corner. In landscape the screen's
    // top edge lies along the backing's left edge and its x runs upwards.
    if (mode == 2) {
        gx = Fixed(sy), gy = Fixed(sx);
        return;
    }
    gx = Fixed(sx), gy = Fixed(bh - sy);
}

void ZQXBannerLayer::Upload() {
    std::vector<uint8_t> padded;
    {
        std::lock_guard<std::mutex> hold(iLock);
        if (iVersion == iUploaded && iTexture) return;
        iPicW = iWidth, iPicH = iHeight;
        iTexW = ZQXPowerOfTwoAtLeast(iWidth), iTexH = ZQXPowerOfTwoAtLeast(iHeight);
        // Texels outside the picture are zero, which is transparent under the premultiplied blend.
        padded.assign(size_t(iTexW) * size_t(iTexH) * 4, 0);
        for (int y = 0; y < iHeight; ++y)
            std::memcpy(&padded[size_t(y) * size_t(iTexW) * 4], &iPixels[size_t(y) * size_t(iWidth) * 4],
                        size_t(iWidth) * 4);
        // Recorded under the same lock as the copy: a Publish that lands during the GL calls below
        // raises iVersion again, and the next Draw uploads it.
        iUploaded = iVersion;
    }
    if (!iTexture) ZQXGL::GenTextures(1, &iTexture);
    ZQXGL::BindTexture(GL_TEXTURE_2D, iTexture);
    // One texel a pixel: sampled nearest, the picture stays sharp.
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ZQXGL::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, iTexW, iTexH, 0, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
    ++iUploads;
}

bool ZQXBannerLayer::Draw(int mode, int bw, int bh) {
    ZQXRect place;
    {
        std::lock_guard<std::mutex> hold(iLock);
        if (!bShown) return false;
        place = iPlace;
    }
    if (bw <= 0 || bh <= 0) return false;

    bool saved[kCapCount];
    // The state must be read before Upload, which already changes the texture binding.
    for (size_t i = 0; i < kCapCount; ++i)
        saved[i] = ZQXGL::IsEnabled(kCaps[i].cap) != GL_FALSE;
    GLint binding = 0, matrixMode = 0, blendSrc = GL_ONE, blendDst = GL_ZERO;
    ZQXGL::GetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    ZQXGL::GetIntegerv(GL_MATRIX_MODE, &matrixMode);
    ZQXGL::GetIntegerv(GL_BLEND_SRC, &blendSrc);
    ZQXGL::GetIntegerv(GL_BLEND_DST, &blendDst);

    Upload();
    ZQXGL::BindTexture(GL_TEXTURE_2D, iTexture);
    for (const Cap& c : kCaps)
        Set(c.cap, c.on);
    ZQXGL::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The picture is premultiplied: what the ad leaves bare shows the game.
    ZQXGL::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    ZQXGL::MatrixMode(GL_PROJECTION);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    ZQXGL::Orthox(0, Fixed(bw), 0, Fixed(bh), -Fixed(1), Fixed(1));
    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();

    // Corners top-left, top-right, bottom-left, bottom-right of the banner;
    // the picture's top row is the texture's first.
    const GLfixed s = GLfixed((int64_t(iPicW) << 16) / iTexW), t = GLfixed((int64_t(iPicH) << 16) / iTexH);
    // s and t stop the quad where the padding starts: a picture 320 wide in a texture 512 wide
    // gives (320 << 16) / 512 = 40960, or 0.625. They use iPicW and iPicH, the size last uploaded,
    // since Publish may have changed iWidth meanwhile.
    GLfixed vertices[8], coords[8];
    // i runs through (u, v) = (0,0), (1,0), (0,1), (1,1), the order a triangle strip needs to fill
    // the rectangle.
    for (int i = 0; i < 4; ++i) {
        const int u = i & 1, v = i >> 1;
        ToBacking(mode, bh, place.x + u * place.width, place.y + v * place.height, vertices[2 * i], vertices[2 * i + 1]);
        coords[2 * i] = u * s, coords[2 * i + 1] = v * t;
    }
    ZQXGL::VertexPointer(2, GL_FIXED, 0, vertices);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, coords);
    ZQXGL::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::PopMatrix();
    ZQXGL::MatrixMode(GL_PROJECTION);
    ZQXGL::PopMatrix();
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PopMatrix();
    if (matrixMode) ZQXGL::MatrixMode(GLenum(matrixMode));
    // The engine draws with the default texture function.
    ZQXGL::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (size_t i = 0; i < kCapCount; ++i)
        Set(kCaps[i].cap, saved[i]);
    ZQXGL::BlendFunc(GLenum(blendSrc), GLenum(blendDst));
    ZQXGL::BindTexture(GL_TEXTURE_2D, GLuint(binding));
    return true;
}

// The pixels stay in iPixels, so the next Draw makes a new texture and fills it from them.
void ZQXBannerLayer::ReleaseTexture() {
    if (iTexture) ZQXGL::DeleteTextures(1, &iTexture);
    iTexture = 0;
    iUploaded = 0;
}
