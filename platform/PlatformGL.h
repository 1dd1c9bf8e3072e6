#pragma once
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string>

// OpenGL ES 1.1 helpers that need to know where GL comes from on Linux.
// Every call needs a context current on the calling thread.
namespace PlatformGL {

// True when the extension string of the current context names ext exactly.
bool HasExtension(const char* ext);

// "version | renderer" of the current context, for start-up logs.
std::string Describe();

} // namespace PlatformGL

// The GL_OES_framebuffer_object entry points. Mesa's libGLESv1_CM does not
// export them, so they are looked up through EGL once a context is current.
struct PlatformGLFramebufferOES {
    PFNGLISRENDERBUFFEROESPROC IsRenderbuffer = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC BindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC DeleteRenderbuffers = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC GenRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC RenderbufferStorage = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVOESPROC GetRenderbufferParameteriv = nullptr;
    PFNGLISFRAMEBUFFEROESPROC IsFramebuffer = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC BindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC DeleteFramebuffers = nullptr;
    PFNGLGENFRAMEBUFFERSOESPROC GenFramebuffers = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC CheckFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC FramebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC FramebufferTexture2D = nullptr;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC GetFramebufferAttachmentParameteriv = nullptr;
    PFNGLGENERATEMIPMAPOESPROC GenerateMipmap = nullptr;

    // 0 when the context offers the extension and every entry point was
    // found; -1 otherwise, with every pointer left null.
    int Load();
};
