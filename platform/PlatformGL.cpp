/*
 * Asks the current GL context what it offers and fetches the functions of
 * GL_OES_framebuffer_object. Load lets HasExtension decide first, then Find fills one function
 * pointer after another through EGL. The answers come from glGetString, so a context must be
 * current on the calling thread.
 */
#include "PlatformGL.h"

#include <EGL/egl.h>

#include <cstring>

namespace PlatformGL {

bool HasExtension(const char* ext) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list || !ext || !*ext) return false;
    size_t len = std::strlen(ext);
    // Names are separated by spaces; one may be the prefix of another.
    for (const char* p = std::strstr(list, ext); p; p = std::strstr(p + 1, ext)) {
        // The first test keeps p[-1] from reading before the list. Looking for "GL_a" in "GL_ab
        // GL_a", the first hit fails on the "b" behind it and the second passes at the end 0.
        bool starts = p == list || p[-1] == ' ';
        bool ends = p[len] == ' ' || p[len] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

std::string Describe() {
    auto text = [](GLenum name) {
        const char* s = reinterpret_cast<const char*>(glGetString(name));
        // glGetString may return null, from which a std::string must not be built.
        return std::string(s ? s : "?");
    };
    return text(GL_VERSION) + " | " + text(GL_RENDERER);
}

} // namespace PlatformGL

namespace {

template <typename Fn> bool Find(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(eglGetProcAddress(name));
    return fn != nullptr;
}

} // namespace

int PlatformGLFramebufferOES::Load() {
    // eglGetProcAddress may hand out stubs for functions the driver lacks,
    // so the extension string decides.
    bool ok = PlatformGL::HasExtension("GL_OES_framebuffer_object") &&
              Find(IsRenderbuffer, "glIsRenderbufferOES") &&
              Find(BindRenderbuffer, "glBindRenderbufferOES") &&
              Find(DeleteRenderbuffers, "glDeleteRenderbuffersOES") &&
              Find(GenRenderbuffers, "glGenRenderbuffersOES") &&
              Find(RenderbufferStorage, "glRenderbufferStorageOES") &&
              Find(GetRenderbufferParameteriv, "glGetRenderbufferParameterivOES") &&
              Find(IsFramebuffer, "glIsFramebufferOES") && Find(BindFramebuffer, "glBindFramebufferOES") &&
              Find(DeleteFramebuffers, "glDeleteFramebuffersOES") &&
              Find(GenFramebuffers, "glGenFramebuffersOES") &&
              Find(CheckFramebufferStatus, "glCheckFramebufferStatusOES") &&
              Find(FramebufferRenderbuffer, "glFramebufferRenderbufferOES") &&
              Find(FramebufferTexture2D, "glFramebufferTexture2DOES") &&
              Find(GetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameterivOES") &&
              Find(GenerateMipmap, "glGenerateMipmapOES");
    // The chain stops at the first missing function, with earlier pointers already set. Assigning
    // a fresh object drops those, so a failed Load leaves no half-filled table.
    if (!ok) *this = PlatformGLFramebufferOES();
    return ok ? 0 : -1;
}
