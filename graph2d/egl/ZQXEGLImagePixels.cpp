/*
 * Copies pixels between an image's textures and a raw picture of the same size, walking the tree
 * of parts in both directions. ReadPixels gives a complete new picture, which the caller releases,
 * or null. WritePixels overwrites the existing textures in place and passes over parts that have
 * none.
 */
#include "ZQXEGLImage.h"

#include <cstring>
#include <vector>

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLTexture.h"

// GL ES 1.1 cannot read a texture directly: each part's texture is attached
// to a framebuffer of its own for the read. Both directions turn rows
// round, since textures hold the picture bottom-up.

namespace {

// Gives f each part with its top-left corner in whole-picture pixels. Stepping by texture size
// works because a part has a neighbour only on a side where its pixels fill the texture: a width
// of 300 is cut into 128 and 172, so the right part starts at x = 128.
template <class F> void EachPart(ZQXEGLImage* part, int x, int y, F f) {
    if (!part) return;
    f(part, x, y);
    EachPart(part->lpRight, x + part->iTexWidth, y, f);
    EachPart(part->lpBottom, x, y + part->iTexHeight, f);
}

bool AllTextured(ZQXEGLImage* image) {
    bool all = true;
    EachPart(image, 0, 0, [&](ZQXEGLImage* part, int, int) { all = all && part->HasTexture(); });
    return all;
}

// Puts back the framebuffer that was bound before the read.
class KeepFramebuffer {
public:
    explicit KeepFramebuffer(const PlatformGLFramebufferOES& fbo) : iFbo(fbo) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &iPrevious);
        iFbo.GenFramebuffers(1, &iName);
        iFbo.BindFramebuffer(GL_FRAMEBUFFER_OES, iName);
    }
    ~KeepFramebuffer() {
        iFbo.BindFramebuffer(GL_FRAMEBUFFER_OES, GLuint(iPrevious));
        iFbo.DeleteFramebuffers(1, &iName);
    }
    KeepFramebuffer(const KeepFramebuffer&) = delete;
    KeepFramebuffer& operator=(const KeepFramebuffer&) = delete;

private:
    const PlatformGLFramebufferOES& iFbo;
    GLint iPrevious = 0;
    GLuint iName = 0;
};

} // namespace

ZQXRawImage* ZQXEGLImage::ReadPixels() {
    const int W = Width(), H = Height();
    // One part without a texture would leave a hole in the result, so the whole read is refused.
    if (W < 1 || H < 1 || !AllTextured(this)) return nullptr;
    PlatformGLFramebufferOES fbo;
    if (fbo.Load() != 0) return nullptr;
    ZQXRawImage* out = ZQXRawImage::Create();
    int pitch = 0;
    unsigned char* rows = out && out->Reset(W, H, ARGB8888, 0) == 0
                              ? static_cast<unsigned char*>(out->LockData(0, 0, &pitch))
                              : nullptr;
    if (!rows) {
        if (out) out->Release();
        return nullptr;
    }
    bool ok = true;
    {
        KeepFramebuffer bound(fbo);
        std::vector<unsigned char> texels;
        EachPart(this, 0, 0, [&](ZQXEGLImage* part, int x, int y) {
            const int pw = part->PartWidth(), ph = part->PartHeight();
            fbo.FramebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, part->iTexName, 0);
            if (fbo.CheckFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
                // The return leaves this part only; the walk goes on, and ok makes the final
                // result null.
                ok = false;
                return;
            }
            texels.resize(size_t(pw) * ph * 4);
            // Rows must be packed tightly for the copy below: an alignment of 8 would add 4 bytes
            // to each row of odd width.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            // For a part at y = 128 with 100 rows, texture row 0 lands in picture row 227 and row
            // 99 in row 128.
            for (int t = 0; t < ph; ++t)
                std::memcpy(rows + int64_t(y + ph - 1 - t) * pitch + int64_t(x) * 4, &texels[size_t(t) * pw * 4],
                            size_t(pw) * 4);
        });
    }
    out->UnlockData();
    // The framebuffer is already restored here, so errors from that count too, as does one still
    // pending from before the call.
    if (ok && glGetError() == GL_NO_ERROR) return out;
    out->Release();
    return nullptr;
}

int ZQXEGLImage::WritePixels(ZQXRawImage* pixels) {
    int pitch = 0;
    // Rows are copied below as raw 4-byte texels with no conversion, hence the demand for 32 bits
    // and equal size; otherwise no texture is touched.
    const unsigned char* rows = pixels && pixels->Width() == Width() && pixels->Height() == Height() &&
                                        pixels->BPP() == 32
                                    ? static_cast<const unsigned char*>(pixels->LockData(0, 0, &pitch))
                                    : nullptr;
    if (!rows) return -1;
    ZQXEGLKeepBinding keep;
    std::vector<unsigned char> texels;
    EachPart(this, 0, 0, [&](ZQXEGLImage* part, int x, int y) {
        if (!part->HasTexture()) return;
        const int pw = part->PartWidth(), ph = part->PartHeight();
        texels.resize(size_t(pw) * ph * 4);
        for (int t = 0; t < ph; ++t)
            std::memcpy(&texels[size_t(t) * pw * 4], rows + int64_t(y + ph - 1 - t) * pitch + int64_t(x) * 4,
                        size_t(pw) * 4);
        ZQXGL::BindTexture(GL_TEXTURE_2D, part->iTexName);
        ZQXGL::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Replaces the picture area only; the texture keeps its name, its size and its padding
        // texels.
        ZQXGL::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    });
    pixels->UnlockData();
    return 0;
}
