#pragma once
#include <GLES/gl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ZQXGLRecorder;

// The one road by which the screen canvas, the 3D layer, the 3D scene
// graph, the grounds and the 3D HUD talk to OpenGL ES 1.1 (only reading a
// texture back through a framebuffer, outside any frame, goes to GL
// itself). Each member issues the GL call of the same name (glEnable
// for Enable); while a ZQXGLRecorder is installed the call is recorded first
// and reaches GL only when the recorder forwards.
class ZQXGL {
public:
    // State
    static void Enable(GLenum cap);
    static void Disable(GLenum cap);
    static void BlendFunc(GLenum sfactor, GLenum dfactor);
    static void DepthMask(GLboolean flag);
    static void DepthFunc(GLenum func);
    static void AlphaFuncx(GLenum func, GLclampx ref);
    static void Color4x(GLfixed r, GLfixed g, GLfixed b, GLfixed a);
    static void LineWidthx(GLfixed width);
    static void Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
    static void ClipPlanex(GLenum plane, const GLfixed* equation); // 4 values
    static void Finish();
    static void Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
    static void ClearColorx(GLfixed r, GLfixed g, GLfixed b, GLfixed a);
    static void Clear(GLbitfield mask);

    // Client arrays and drawing
    static void EnableClientState(GLenum array);
    static void DisableClientState(GLenum array);
    static void ClientActiveTexture(GLenum texture);
    static void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
    static void NormalPointer(GLenum type, GLsizei stride, const void* pointer);
    static void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
    static void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
    static void DrawArrays(GLenum mode, GLint first, GLsizei count);
    static void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);

    // Matrices
    static void MatrixMode(GLenum mode);
    static void LoadIdentity();
    static void LoadMatrixx(const GLfixed* m); // 16 values
    // 16 values, as GetFloatv read them (a recorder keeps their bits).
    static void LoadMatrixf(const GLfloat* m);
    static void MultMatrixx(const GLfixed* m); // 16 values
    static void PushMatrix();
    static void PopMatrix();
    static void Translatex(GLfixed x, GLfixed y, GLfixed z);
    static void Rotatex(GLfixed angle, GLfixed x, GLfixed y, GLfixed z);
    static void Scalex(GLfixed x, GLfixed y, GLfixed z);
    static void Orthox(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f);
    // Reads GL state (16 values for a matrix). While a recorder listens and
    // does not forward, the recorder answers from the calls it recorded.
    static void GetFixedv(GLenum pname, GLfixed* params);
    // The same in floating point (a recorder that does not forward answers
    // its fixed-point values).
    static void GetFloatv(GLenum pname, GLfloat* params);
    // Whether cap is on; an integer state of one value (the bound texture).
    // A recorder that does not forward answers off and 0.
    static GLboolean IsEnabled(GLenum cap);
    static void GetIntegerv(GLenum pname, GLint* params);

    // Textures
    static void GenTextures(GLsizei n, GLuint* names);
    static void DeleteTextures(GLsizei n, const GLuint* names);
    static void BindTexture(GLenum target, GLuint name);
    static void ActiveTexture(GLenum texture);
    // The pixels are kept only by a recorder that keeps data.
    static void TexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                           GLenum format, GLenum type, const void* pixels);
    static void TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                              GLenum type, const void* pixels);
    static void PixelStorei(GLenum pname, GLint value);
    static void TexParameteri(GLenum target, GLenum pname, GLint value);
    static void TexParameterf(GLenum target, GLenum pname, GLfloat value);
    static void TexEnvx(GLenum target, GLenum pname, GLfixed value);

    // Lights and fog; the values recorded are as many as pname takes.
    static void Lightxv(GLenum light, GLenum pname, const GLfixed* params);
    static void Materialxv(GLenum face, GLenum pname, const GLfixed* params); // 4 values, 1 for GL_SHININESS
    static void Fogx(GLenum pname, GLfixed value);
    static void Fogxv(GLenum pname, const GLfixed* params);

    // What the latest Color4x and MatrixMode passed (opaque white and
    // GL_MODELVIEW before any).
    static const GLfixed* CurrentColour() { return iColour; }
    static GLenum CurrentMatrixMode() { return iMatrixMode; }
    // Called before every call but Color4x, the model-view matrix
    // operations and GetFixedv while set: the HUD's batch draws what it has
    // queued there (ZQXGLBatch), so queued draws meet GL state in order.
    static void (*lpBeforeCall)();

private:
    friend class ZQXGLRecorder;
    static ZQXGLRecorder* lpRecorder;
    static GLfixed iColour[4];
    static GLenum iMatrixMode;
};

// One recorded call: the GL name ("glEnable") and its arguments as integers
// (enums and fixed-point values as they are, pointers by address, the
// elements of matrix, light and fog arrays in order; glTexParameterf's value
// truncated).
// A client array as a draw read it: elements 0 to the last one drawn,
// packed (kept by a recorder that keeps data).
struct ZQXGLArray {
    GLenum iArray = 0;            // GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY or GL_TEXTURE_COORD_ARRAY
    GLenum iUnit = GL_TEXTURE0;   // a texture-coordinate array's client unit
    GLint iSize = 0;              // values an element (3 for normals)
    GLenum iType = 0;
    std::vector<uint8_t> iBytes;
};

struct ZQXGLCall {
    ZQXGLCall() = default;
    ZQXGLCall(std::string name, std::vector<int64_t> args) : sName(std::move(name)), iArgs(std::move(args)) {}

    std::string sName;
    std::vector<int64_t> iArgs;
    // Kept by a recorder that keeps data: a texture upload's pixels or a
    // glDrawElements' indices, and the client arrays a draw read.
    std::vector<uint8_t> iData;
    std::vector<ZQXGLArray> iArrays;

    bool operator==(const ZQXGLCall& o) const { return sName == o.sName && iArgs == o.iArgs; }
    // "glBlendFunc(770, 771)"
    std::string Text() const;
};

// One glDrawArrays or glDrawElements with the state it drew with: the
// vertex values (of a GL_FIXED vertex array, or a GL_FLOAT one in 16.16: for glDrawArrays count
// vertices of size values from first on; for glDrawElements see below),
// the colour last given
// to glColor4x (opaque white before any), the width last given to
// glLineWidthx (1 before any), the texture bound to
// GL_TEXTURE_2D, and the model-view and texture matrices as the recorded
// matrix calls built them (column-major 16.16, identity at the start). A
// glDrawElements with 16-bit indices keeps its indices, and the vertices
// and (from unit 0's enabled GL_FIXED array) texture coordinates 0 to the
// largest index.
struct ZQXGLDraw {
    GLenum iMode = 0;
    int iFirst = 0;
    int iCount = 0;
    int iVertexSize = 0;
    std::vector<GLfixed> iVertices;
    std::vector<int> iIndices;
    int iTexCoordSize = 0;
    std::vector<GLfixed> iTexCoords;
    GLfixed iColor[4] = {65536, 65536, 65536, 65536};
    GLfixed iLineWidth = 65536;
    GLuint iTexture = 0;
    GLfixed iModelView[16] = {};
    GLfixed iTextureTM[16] = {};
    // Vertex i's component k.
    GLfixed V(int i, int k) const { return iVertices[size_t(i * iVertexSize + k)]; }
    // Texture coordinate k of vertex i (glDrawElements).
    GLfixed T(int i, int k) const { return iTexCoords[size_t(i * iTexCoordSize + k)]; }
    // A glDrawElements' vertices in the order its indices draw them.
    std::vector<GLfixed> IndexedVertices() const {
        std::vector<GLfixed> out;
        for (int i : iIndices)
            out.insert(out.end(), iVertices.begin() + i * iVertexSize, iVertices.begin() + (i + 1) * iVertexSize);
        return out;
    }
};

// Records every ZQXGL call made while it lives (the latest recorder
// installed wins; the previous one comes back when it goes). A recorder that
// forwards also passes each call on to GL, which then needs a current
// context; one that does not hands out texture names 1, 2, 3 ... itself.
// A counting recorder keeps only the number of calls and draws: it costs no
// allocation per call, so a bench through it measures the caller, not the
// recording (it answers queries as a fresh recorder does). A recorder that
// keeps data forwards, and keeps with each call what GL read through its
// pointers (ZQXGLCall::iData, iArrays), so the calls can be replayed.
class ZQXGLRecorder {
public:
    struct CountOnly {};
    struct KeepData {};
    explicit ZQXGLRecorder(bool forward = false);
    explicit ZQXGLRecorder(CountOnly);
    explicit ZQXGLRecorder(KeepData);
    ~ZQXGLRecorder();
    ZQXGLRecorder(const ZQXGLRecorder&) = delete;
    ZQXGLRecorder& operator=(const ZQXGLRecorder&) = delete;

    const std::vector<ZQXGLCall>& Calls() const { return iCalls; }
    const std::vector<ZQXGLDraw>& Draws() const { return iDraws; }
    // The recorded calls' Text, one per line.
    std::string Text() const;
    // The calls of that name, in order.
    std::vector<ZQXGLCall> Named(const std::string& name) const;
    void Clear() {
        iCalls.clear();
        iDraws.clear();
        iCallCount = iDrawCount = 0;
    }
    // Calls and draws since the last Clear (a counting recorder's only record).
    int64_t CallCount() const { return iCallCount; }
    int64_t DrawCount() const { return iDrawCount; }
    bool CountsOnly() const { return bCountOnly; }
    void Count(const char* name);

    bool Forwards() const { return bForward; }
    bool KeepsData() const { return bKeepData; }
    // The last call's data, when the recorder keeps data: the pixels of a
    // w x h upload; the arrays of a draw of elements 0 .. end - 1 (and its
    // count indices of type).
    void KeepPixels(GLsizei w, GLsizei h, GLenum format, GLenum type, const void* pixels);
    void KeepArrays(int end);
    void KeepIndices(GLsizei count, GLenum type, const void* indices);
    // What the recorded calls made of pname: the current GL_MODELVIEW_MATRIX,
    // GL_PROJECTION_MATRIX or GL_TEXTURE_MATRIX (16 values; identity before
    // any matrix call) or GL_CURRENT_COLOR (4); false, params untouched,
    // for any other pname.
    bool Answer(GLenum pname, GLfixed* params);
    void Add(const char* name, std::vector<int64_t> args);
    GLuint NextName() { return ++iNextName; }

private:
    struct Stack {
        std::vector<std::vector<GLfixed>> iTop; // the last is current
    };
    // Follows the state calls; makes a ZQXGLDraw of each draw call.
    void Track(const ZQXGLCall& call);
    Stack& Current();

    std::vector<ZQXGLCall> iCalls;
    std::vector<ZQXGLDraw> iDraws;
    GLfixed iColor[4] = {65536, 65536, 65536, 65536};
    GLfixed iLineWidth = 65536;
    GLuint iTexture = 0;
    GLenum iMatrixMode = GL_MODELVIEW;
    Stack iModelView, iTextureStack, iProjection;
    int64_t iVertexPointer[4] = {0, 0, 0, 0}; // size, type, stride, address
    int64_t iTexCoordPointer[4] = {0, 0, 0, 0}; // texture unit 0's
    bool bTexCoordArray = false;                // unit 0's array enabled
    GLenum iClientTexture = GL_TEXTURE0;
    // Every client array, for a recorder that keeps data: enabled, and
    // size, type, stride, address.
    struct Array {
        GLenum iArray;
        GLenum iUnit;
        bool bOn = false;
        int64_t iPointer[4] = {0, 0, 0, 0};
    };
    void TrackArrays(const ZQXGLCall& call);
    Array iArrays[5] = {{GL_VERTEX_ARRAY, GL_TEXTURE0},
                        {GL_NORMAL_ARRAY, GL_TEXTURE0},
                        {GL_COLOR_ARRAY, GL_TEXTURE0},
                        {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE0},
                        {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE1}};
    int iUnpackAlignment = 4;
    bool bForward;
    bool bKeepData = false;
    bool bCountOnly = false;
    int64_t iCallCount = 0;
    int64_t iDrawCount = 0;
    GLuint iNextName = 0;
    ZQXGLRecorder* lpPrevious;
};
