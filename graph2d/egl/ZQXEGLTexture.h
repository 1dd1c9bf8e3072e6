#pragma once
#include "ZQXPowerOfTwo.h"
#include "PlatformGL.h"
#include "ZQXGL.h"

// Texture uploads happen while the canvas draws (glyphs made on first use,
// pictures loaded mid-frame). Putting back the binding they found keeps the
// canvas's bound-texture cache true without the canvas knowing about them.
class ZQXEGLKeepBinding {
public:
    ZQXEGLKeepBinding() { ZQXGL::GetIntegerv(GL_TEXTURE_BINDING_2D, &iPrevious); }
    ~ZQXEGLKeepBinding() { ZQXGL::BindTexture(GL_TEXTURE_2D, GLuint(iPrevious)); }
    ZQXEGLKeepBinding(const ZQXEGLKeepBinding&) = delete;
    ZQXEGLKeepBinding& operator=(const ZQXEGLKeepBinding&) = delete;

private:
    GLint iPrevious = 0;
};

// The log2 of a power of two (ZQXPowerOfTwoAtLeast gives one).
inline int ZQXLog2(int powerOfTwo) {
    int shift = 0;
    while ((1 << shift) < powerOfTwo)
        ++shift;
    return shift;
}
