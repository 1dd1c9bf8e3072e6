/*
 * Passes GL calls on to the driver, with two optional stops on the way: the hook lpBeforeCall,
 * which lets queued draws go out first, and the recorder lpRecorder, which logs the name and
 * arguments. With neither set, a call goes straight through. A recorder that does not forward ends
 * the call here, and queries are then answered without the driver. The pointers, the colour and
 * the matrix mode are static, so they are shared by all users of the class.
 */
#include "ZQXGL.h"

#include <cstring>

// Not owned here: a ZQXGLRecorder puts itself in on construction and puts the previous one back on
// destruction.
ZQXGLRecorder* ZQXGL::lpRecorder = nullptr;
// Stays set while it runs, so a hook that itself draws through ZQXGL is entered again and has to
// guard against that.
void (*ZQXGL::lpBeforeCall)() = nullptr;
// Opaque white, 65536 being 1.0 in 16.16. This is GL's own initial colour, so the copy is right
// before the first Color4x.
GLfixed ZQXGL::iColour[4] = {65536, 65536, 65536, 65536};
// GL starts in this mode too, so the copy agrees with it before the first MatrixMode.
GLenum ZQXGL::iMatrixMode = GL_MODELVIEW;

namespace {

// Keeps the address itself. The recorder turns it back into a pointer at the draw, so a recorded
// client array has to stay alive until then.
int64_t Arg(const void* p) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
}
// A GLfloat loses its fraction in the log: TexParameterf with 1.5 records 1, while the driver
// still gets 1.5.
template <class T> int64_t Arg(T v) {
    return static_cast<int64_t>(v);
}

// head followed by the first n values of v.
template <class T> std::vector<int64_t> Values(std::vector<int64_t> head, const T* v, int n) {
    // A null v yields the head alone instead of being read.
    for (int i = 0; i < n && v; ++i)
        head.push_back(v[i]);
    return head;
}

// The bits of n floats, each as a 32-bit integer.
std::vector<int64_t> FloatBits(const GLfloat* v, int n) {
    std::vector<int64_t> bits;
    for (int i = 0; i < n; ++i) {
        // Copying the bits keeps the exact value, where a cast to integer would drop the fraction;
        // 1.0 is logged as 1065353216. The recorder's glLoadMatrixf branch reverses this.
        int32_t b;
        std::memcpy(&b, &v[i], sizeof b);
        bits.push_back(b);
    }
    return bits;
}

int LightValues(GLenum pname) {
    // The count has to match what GL reads for pname: taking 4 values for a single-valued name
    // would read past the caller's array.
    switch (pname) {
    case GL_POSITION:
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
        return 4;
    case GL_SPOT_DIRECTION:
        return 3;
    default:
        return 1;
    }
}

} // namespace

// Records the call while a recorder listens, and ends the call there unless
// the recorder forwards. A counting recorder is told the name only, before
// any argument list is built.
#define ZQXGL_PASS(name, ...)                                                                                  \
    if (lpBeforeCall) lpBeforeCall();                                                                          \
    ZQXGL_RECORD(name, __VA_ARGS__)

// The same for a call that queued draws do not depend on (they are taken
// through the model-view matrix as they are queued and carry their colour).
#define ZQXGL_RECORD(name, ...)                                                                                \
    if (ZQXGLRecorder* recorder_ = lpRecorder) {                                                               \
        if (recorder_->CountsOnly()) {                                                                         \
            recorder_->Count(name);                                                                            \
            return;                                                                                            \
        }                                                                                                      \
        recorder_->Add(name, {__VA_ARGS__});                                                                   \
        if (!recorder_->Forwards()) return;                                                                    \
    }

void ZQXGL::Enable(GLenum cap) {
    // The macro can return from the enclosing method, so the lines after it run only without a
    // recorder or with one that forwards. Anything that must happen regardless has to stand before
    // it.
    ZQXGL_PASS("glEnable", Arg(cap));
    glEnable(cap);
}
void ZQXGL::Disable(GLenum cap) {
    ZQXGL_PASS("glDisable", Arg(cap));
    glDisable(cap);
}
void ZQXGL::BlendFunc(GLenum s, GLenum d) {
    ZQXGL_PASS("glBlendFunc", Arg(s), Arg(d));
    glBlendFunc(s, d);
}
void ZQXGL::DepthMask(GLboolean flag) {
    ZQXGL_PASS("glDepthMask", Arg(flag));
    glDepthMask(flag);
}
void ZQXGL::DepthFunc(GLenum func) {
    ZQXGL_PASS("glDepthFunc", Arg(func));
    glDepthFunc(func);
}
void ZQXGL::AlphaFuncx(GLenum func, GLclampx ref) {
    ZQXGL_PASS("glAlphaFuncx", Arg(func), Arg(ref));
    glAlphaFuncx(func, ref);
}
void ZQXGL::Color4x(GLfixed r, GLfixed g, GLfixed b, GLfixed a) {
    // The copy is taken before the macro, which may return, so iColour is right even when the
    // driver does not see the call.
    iColour[0] = r;
    iColour[1] = g;
    iColour[2] = b;
    iColour[3] = a;
    ZQXGL_RECORD("glColor4x", Arg(r), Arg(g), Arg(b), Arg(a));
    glColor4x(r, g, b, a);
}
void ZQXGL::LineWidthx(GLfixed width) {
    ZQXGL_PASS("glLineWidthx", Arg(width));
    glLineWidthx(width);
}
void ZQXGL::Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    ZQXGL_PASS("glViewport", Arg(x), Arg(y), Arg(w), Arg(h));
    glViewport(x, y, w, h);
}
void ZQXGL::ClipPlanex(GLenum plane, const GLfixed* equation) {
    // The four coefficients are logged by value, so the record outlives the caller's array.
    ZQXGL_PASS("glClipPlanex", Values({Arg(plane)}, equation, 4));
    glClipPlanex(plane, equation);
}
void ZQXGL::Finish() {
    ZQXGL_PASS("glFinish");
    glFinish();
}
void ZQXGL::Scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    ZQXGL_PASS("glScissor", Arg(x), Arg(y), Arg(w), Arg(h));
    glScissor(x, y, w, h);
}
void ZQXGL::ClearColorx(GLfixed r, GLfixed g, GLfixed b, GLfixed a) {
    ZQXGL_PASS("glClearColorx", Arg(r), Arg(g), Arg(b), Arg(a));
    glClearColorx(r, g, b, a);
}
void ZQXGL::Clear(GLbitfield mask) {
    ZQXGL_PASS("glClear", Arg(mask));
    glClear(mask);
}

void ZQXGL::EnableClientState(GLenum array) {
    ZQXGL_PASS("glEnableClientState", Arg(array));
    glEnableClientState(array);
}
void ZQXGL::DisableClientState(GLenum array) {
    ZQXGL_PASS("glDisableClientState", Arg(array));
    glDisableClientState(array);
}
void ZQXGL::ClientActiveTexture(GLenum texture) {
    ZQXGL_PASS("glClientActiveTexture", Arg(texture));
    glClientActiveTexture(texture);
}
void ZQXGL::VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    // The recorder reads these arguments by position (size, type, stride, address), so their order
    // must match its tracking code.
    ZQXGL_PASS("glVertexPointer", Arg(size), Arg(type), Arg(stride), Arg(pointer));
    glVertexPointer(size, type, stride, pointer);
}
void ZQXGL::NormalPointer(GLenum type, GLsizei stride, const void* pointer) {
    ZQXGL_PASS("glNormalPointer", Arg(type), Arg(stride), Arg(pointer));
    glNormalPointer(type, stride, pointer);
}
void ZQXGL::TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    ZQXGL_PASS("glTexCoordPointer", Arg(size), Arg(type), Arg(stride), Arg(pointer));
    glTexCoordPointer(size, type, stride, pointer);
}
void ZQXGL::ColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    ZQXGL_PASS("glColorPointer", Arg(size), Arg(type), Arg(stride), Arg(pointer));
    glColorPointer(size, type, stride, pointer);
}
void ZQXGL::DrawArrays(GLenum mode, GLint first, GLsizei count) {
    ZQXGL_PASS("glDrawArrays", Arg(mode), Arg(first), Arg(count));
    // A recorder still present here is one that forwards. KeepArrays attaches its copy to the last
    // logged call, so nothing may be recorded between the two. It gets an end index, not a count:
    // first 4 and count 6 give 10.
    if (lpRecorder) lpRecorder->KeepArrays(first + count);
    glDrawArrays(mode, first, count);
}
void ZQXGL::DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ZQXGL_PASS("glDrawElements", Arg(mode), Arg(count), Arg(type), Arg(indices));
    // Must directly follow the record, as in DrawArrays. The number of vertices in use is not
    // known from the arguments, so the recorder finds it from the indices.
    if (lpRecorder) lpRecorder->KeepIndices(count, type, indices);
    glDrawElements(mode, count, type, indices);
}

void ZQXGL::MatrixMode(GLenum mode) {
    // Written out instead of using ZQXGL_PASS because the copy must change between the two steps:
    // the hook still sees the old mode, and the record may end the call before a later assignment.
    if (lpBeforeCall) lpBeforeCall();
    iMatrixMode = mode;
    ZQXGL_RECORD("glMatrixMode", Arg(mode));
    glMatrixMode(mode);
}
void ZQXGL::LoadIdentity() {
    ZQXGL_RECORD("glLoadIdentity");
    glLoadIdentity();
}
void ZQXGL::LoadMatrixx(const GLfixed* m) {
    ZQXGL_RECORD("glLoadMatrixx", Values({}, m, 16));
    glLoadMatrixx(m);
}
void ZQXGL::LoadMatrixf(const GLfloat* m) {
    ZQXGL_RECORD("glLoadMatrixf", FloatBits(m, 16));
    glLoadMatrixf(m);
}
void ZQXGL::MultMatrixx(const GLfixed* m) {
    ZQXGL_RECORD("glMultMatrixx", Values({}, m, 16));
    glMultMatrixx(m);
}
void ZQXGL::PushMatrix() {
    ZQXGL_RECORD("glPushMatrix");
    glPushMatrix();
}
void ZQXGL::PopMatrix() {
    ZQXGL_RECORD("glPopMatrix");
    glPopMatrix();
}
void ZQXGL::Translatex(GLfixed x, GLfixed y, GLfixed z) {
    ZQXGL_RECORD("glTranslatex", Arg(x), Arg(y), Arg(z));
    glTranslatex(x, y, z);
}
void ZQXGL::Rotatex(GLfixed angle, GLfixed x, GLfixed y, GLfixed z) {
    ZQXGL_RECORD("glRotatex", Arg(angle), Arg(x), Arg(y), Arg(z));
    glRotatex(angle, x, y, z);
}
void ZQXGL::Scalex(GLfixed x, GLfixed y, GLfixed z) {
    ZQXGL_RECORD("glScalex", Arg(x), Arg(y), Arg(z));
    glScalex(x, y, z);
}
void ZQXGL::Orthox(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f) {
    // Runs the hook, unlike the matrix calls above: queued vertices have been through the
    // model-view matrix only and still need the projection that was in force when they were
    // queued.
    ZQXGL_PASS("glOrthox", Arg(l), Arg(r), Arg(b), Arg(t), Arg(n), Arg(f));
    glOrthox(l, r, b, t, n, f);
}

void ZQXGL::GetFixedv(GLenum pname, GLfixed* params) {
    // Leaves out the hook, so reading a matrix or the colour does not flush queued draws. When not
    // forwarded, the values come from the recorder's tracked state, and params stays untouched for
    // a name that Answer does not know.
    if (ZQXGLRecorder* r = lpRecorder) {
        r->Add("glGetFixedv", {Arg(pname)});
        if (!r->Forwards()) {
            r->Answer(pname, params);
            return;
        }
    }
    glGetFixedv(pname, params);
}

void ZQXGL::GetFloatv(GLenum pname, GLfloat* params) {
    if (ZQXGLRecorder* r = lpRecorder) {
        r->Add("glGetFloatv", {Arg(pname)});
        if (!r->Forwards()) {
            // Zeroed because Answer writes nothing for names it does not track, which then read as
            // 0.
            GLfixed fixed[16] = {};
            r->Answer(pname, fixed);
            const bool matrix =
                pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX || pname == GL_TEXTURE_MATRIX;
            // Only as many values are written as the name has, so a caller asking for a single
            // value needs no room for 16. A fixed 98304 comes back as 1.5.
            const int n = matrix ? 16 : pname == GL_CURRENT_COLOR ? 4 : 1;
            for (int i = 0; i < n; ++i)
                params[i] = GLfloat(fixed[i] / 65536.0);
            return;
        }
    }
    glGetFloatv(pname, params);
}

GLboolean ZQXGL::IsEnabled(GLenum cap) {
    if (lpBeforeCall) lpBeforeCall();
    if (ZQXGLRecorder* r = lpRecorder) {
        r->Add("glIsEnabled", {Arg(cap)});
        // Enable flags are not tracked, so without the driver each capability reads as off.
        if (!r->Forwards()) return GL_FALSE;
    }
    return glIsEnabled(cap);
}

void ZQXGL::GetIntegerv(GLenum pname, GLint* params) {
    if (lpBeforeCall) lpBeforeCall();
    if (ZQXGLRecorder* r = lpRecorder) {
        r->Add("glGetIntegerv", {Arg(pname)});
        // Integer state is not tracked either. Exactly one zero is stored, whatever the name, and
        // it keeps the caller from reading an unset variable.
        if (!r->Forwards()) {
            *params = 0;
            return;
        }
    }
    glGetIntegerv(pname, params);
}

void ZQXGL::GenTextures(GLsizei n, GLuint* names) {
    if (ZQXGLRecorder* r = lpRecorder) {
        r->Add("glGenTextures", {Arg(n)});
        // The names come from the recorder in place of the driver, so callers still get values to
        // bind and delete. The log holds only n, since the names are not known when the call is
        // added.
        if (!r->Forwards()) {
            for (GLsizei i = 0; i < n; ++i)
                names[i] = r->NextName();
            return;
        }
    }
    glGenTextures(n, names);
}
void ZQXGL::DeleteTextures(GLsizei n, const GLuint* names) {
    // Queued draws may still use these textures, so the hook has to run before they go. Deleting 5
    // and 7 is logged as 2, 5, 7.
    ZQXGL_PASS("glDeleteTextures", Values({Arg(n)}, names, n));
    glDeleteTextures(n, names);
}
void ZQXGL::BindTexture(GLenum target, GLuint name) {
    ZQXGL_PASS("glBindTexture", Arg(target), Arg(name));
    glBindTexture(target, name);
}
void ZQXGL::ActiveTexture(GLenum texture) {
    ZQXGL_PASS("glActiveTexture", Arg(texture));
    glActiveTexture(texture);
}
void ZQXGL::TexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                       GLenum format, GLenum type, const void* pixels) {
    ZQXGL_PASS("glTexImage2D", Arg(target), Arg(level), Arg(internal), Arg(w), Arg(h), Arg(border), Arg(format),
               Arg(type));
    // The pixel address is left out of the logged arguments; a recorder that keeps data copies the
    // pixels themselves into the call just added, so this must come before any other record.
    if (lpRecorder) lpRecorder->KeepPixels(w, h, format, type, pixels);
    glTexImage2D(target, level, internal, w, h, border, format, type, pixels);
}
void ZQXGL::TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                          GLenum type, const void* pixels) {
    ZQXGL_PASS("glTexSubImage2D", Arg(target), Arg(level), Arg(x), Arg(y), Arg(w), Arg(h), Arg(format), Arg(type));
    if (lpRecorder) lpRecorder->KeepPixels(w, h, format, type, pixels);
    glTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
}
void ZQXGL::PixelStorei(GLenum pname, GLint value) {
    // The recorder follows the unpack alignment from this call, so it must precede the upload it
    // applies to for the kept pixels to have the right row length.
    ZQXGL_PASS("glPixelStorei", Arg(pname), Arg(value));
    glPixelStorei(pname, value);
}
void ZQXGL::TexParameteri(GLenum target, GLenum pname, GLint value) {
    ZQXGL_PASS("glTexParameteri", Arg(target), Arg(pname), Arg(value));
    glTexParameteri(target, pname, value);
}
void ZQXGL::TexParameterf(GLenum target, GLenum pname, GLfloat value) {
    ZQXGL_PASS("glTexParameterf", Arg(target), Arg(pname), Arg(value));
    glTexParameterf(target, pname, value);
}
void ZQXGL::TexEnvx(GLenum target, GLenum pname, GLfixed value) {
    ZQXGL_PASS("glTexEnvx", Arg(target), Arg(pname), Arg(value));
    glTexEnvx(target, pname, value);
}

void ZQXGL::Lightxv(GLenum light, GLenum pname, const GLfixed* params) {
    ZQXGL_PASS("glLightxv", Values({Arg(light), Arg(pname)}, params, LightValues(pname)));
    glLightxv(light, pname, params);
}
void ZQXGL::Materialxv(GLenum face, GLenum pname, const GLfixed* params) {
    // Shininess is a single number while the other names carry four colour components; reading
    // four for it would run past the caller's value.
    ZQXGL_PASS("glMaterialxv", Values({Arg(face), Arg(pname)}, params, pname == GL_SHININESS ? 1 : 4));
    glMaterialxv(face, pname, params);
}
void ZQXGL::Fogx(GLenum pname, GLfixed value) {
    ZQXGL_PASS("glFogx", Arg(pname), Arg(value));
    glFogx(pname, value);
}
void ZQXGL::Fogxv(GLenum pname, const GLfixed* params) {
    // As with materials, only the colour has four values; the other names pass a single one.
    ZQXGL_PASS("glFogxv", Values({Arg(pname)}, params, pname == GL_FOG_COLOR ? 4 : 1));
    glFogxv(pname, params);
}

// The file is compiled together with its neighbours in a unity build.
#undef ZQXGL_RECORD
#undef ZQXGL_PASS
