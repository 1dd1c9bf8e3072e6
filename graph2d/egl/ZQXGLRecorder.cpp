/*
 * Logs the GL calls made through ZQXGL and mirrors the state they set up, such as matrix stacks,
 * colour, texture and array pointers. Add counts a call, stores it and passes the stored copy to
 * Track, and also to TrackArrays when data is kept; a draw makes Track put a snapshot into iDraws.
 * KeepPixels, KeepArrays and KeepIndices then attach client memory to the latest call, so they
 * must follow its Add at once. Answer serves queries from the mirror when the driver is not asked.
 */
#include "ZQXGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::string ZQXGLCall::Text() const {
    // Arguments appear as decimal integers, so a call reads like "glBlendFunc(1, 0)" and enums
    // show as their numbers.
    std::string out = sName + "(";
    for (size_t i = 0; i < iArgs.size(); ++i)
        out += (i ? ", " : "") + std::to_string(iArgs[i]);
    return out + ")";
}

// The previous recorder is saved before this one takes its place. Recorders must therefore be
// destroyed in the reverse order of their creation, or a pointer to a destroyed one would be put
// back.
ZQXGLRecorder::ZQXGLRecorder(bool forward) : bForward(forward), lpPrevious(ZQXGL::lpRecorder) {
    ZQXGL::lpRecorder = this;
}

// Does not forward: the delegated constructor installs the recorder, and the flag then limits it
// to counting.
ZQXGLRecorder::ZQXGLRecorder(CountOnly) : ZQXGLRecorder(false) {
    bCountOnly = true;
}

// Has to forward, because ZQXGL reaches the Keep calls only after its test for forwarding.
ZQXGLRecorder::ZQXGLRecorder(KeepData) : ZQXGLRecorder(true) {
    bKeepData = true;
}

ZQXGLRecorder::~ZQXGLRecorder() {
    ZQXGL::lpRecorder = lpPrevious;
}

void ZQXGLRecorder::Count(const char* name) {
    ++iCallCount;
    // "glDrawArrays" and "glDrawElements": the only names from "glDr" on.
    if (name[2] == 'D' && name[3] == 'r') ++iDrawCount;
}

void ZQXGLRecorder::Add(const char* name, std::vector<int64_t> args) {
    Count(name);
    // A counting recorder stores no calls and tracks no state, so iCalls, iDraws and the matrices
    // stay as they began.
    if (bCountOnly) return;
    iCalls.push_back(ZQXGLCall{name, std::move(args)});
    // Track gets the stored call, as args has been moved from by now. The reference holds because
    // tracking adds nothing to iCalls.
    Track(iCalls.back());
    if (bKeepData) TrackArrays(iCalls.back());
}

namespace {

int TypeBytes(int64_t type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
        return 2;
    default:
        return 4; // GL_FIXED, GL_FLOAT
    }
}

// Bytes of a pixel of format and type.
int PixelBytes(GLenum format, GLenum type) {
    if (type != GL_UNSIGNED_BYTE) return 2; // the packed 16-bit types
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;
    }
}

} // namespace

void ZQXGLRecorder::TrackArrays(const ZQXGLCall& call) {
    const std::string& n = call.sName;
    const std::vector<int64_t>& a = call.iArgs;
    // Texture coordinates have one array per unit, so their slot is matched by the client unit as
    // well; the other arrays have a single slot. Track has already brought iClientTexture up to
    // date.
    const GLenum unit = iClientTexture;
    auto find = [&](GLenum array) -> Array* {
        for (Array& each : iArrays)
            if (each.iArray == array && (array != GL_TEXTURE_COORD_ARRAY || each.iUnit == unit)) return &each;
        return nullptr;
    };
    Array* array = nullptr;
    if (n == "glEnableClientState" || n == "glDisableClientState") {
        // The assignment in the condition is meant: an array without a slot gives null and the
        // call is passed over.
        if ((array = find(GLenum(a[0])))) array->bOn = n == "glEnableClientState";
    } else if (n == "glVertexPointer" || n == "glTexCoordPointer" || n == "glColorPointer") {
        array = find(n == "glVertexPointer" ? GL_VERTEX_ARRAY : n == "glColorPointer" ? GL_COLOR_ARRAY
                                                                                      : GL_TEXTURE_COORD_ARRAY);
        if (array) std::copy(a.begin(), a.begin() + 4, array->iPointer);
    } else if (n == "glNormalPointer") {
        array = find(GL_NORMAL_ARRAY);
        // glNormalPointer has no size argument, since normals have three components. Putting 3 in
        // front gives the slot the same layout as the others: size, type, stride, address.
        array->iPointer[0] = 3;
        std::copy(a.begin(), a.begin() + 3, array->iPointer + 1);
    } else if (n == "glPixelStorei" && a[0] == GL_UNPACK_ALIGNMENT) {
        // Kept at 1 or more because KeepPixels divides by it.
        iUnpackAlignment = int(a[1]) > 0 ? int(a[1]) : 1;
    }
}

void ZQXGLRecorder::KeepPixels(GLsizei w, GLsizei h, GLenum format, GLenum type, const void* pixels) {
    if (!bKeepData || iCalls.empty() || !pixels || w <= 0 || h <= 0) return;
    const size_t row = size_t(w) * size_t(PixelBytes(format, type));
    // Rounds the row up to the unpack alignment: three GL_RGB pixels of bytes take 9 bytes, which
    // becomes 12 at alignment 4.
    const size_t pitch = (row + size_t(iUnpackAlignment) - 1) / size_t(iUnpackAlignment) * size_t(iUnpackAlignment);
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    // The last row is taken without its padding, which the caller's buffer need not contain. Two
    // rows of the case above are 12 + 9 = 21 bytes.
    iCalls.back().iData.assign(bytes, bytes + pitch * size_t(h - 1) + row);
}

void ZQXGLRecorder::KeepArrays(int end) {
    if (!bKeepData || iCalls.empty() || end <= 0) return;
    std::vector<ZQXGLArray>& out = iCalls.back().iArrays;
    for (const Array& array : iArrays) {
        // Skips arrays that are off or have no address, so only those that feed the draw are
        // copied.
        if (!array.bOn || !array.iPointer[3]) continue;
        ZQXGLArray kept;
        kept.iArray = array.iArray;
        kept.iUnit = array.iUnit;
        kept.iSize = GLint(array.iPointer[0]);
        kept.iType = GLenum(array.iPointer[1]);
        const size_t element = size_t(kept.iSize) * size_t(TypeBytes(kept.iType));
        // A stride of 0 means tightly packed in GL. The copy is packed too: with two GL_SHORT
        // values at stride 8, element 3 is read from byte 24 and stored at byte 12.
        const size_t stride = array.iPointer[2] ? size_t(array.iPointer[2]) : element;
        const auto* base = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(array.iPointer[3]));
        kept.iBytes.resize(element * size_t(end));
        for (size_t i = 0; i < size_t(end); ++i)
            std::copy(base + i * stride, base + i * stride + element, kept.iBytes.begin() + long(i * element));
        out.push_back(std::move(kept));
    }
}

void ZQXGLRecorder::KeepIndices(GLsizei count, GLenum type, const void* indices) {
    if (!bKeepData || iCalls.empty() || count <= 0 || !indices) return;
    const auto* bytes = static_cast<const uint8_t*>(indices);
    // One past the highest index, which is how many elements the arrays must supply: indices 0, 2,
    // 5 give 6. Vertices between the used ones are kept as well, so the indices stay valid for the
    // copies.
    int end = 0;
    for (GLsizei i = 0; i < count; ++i) {
        // A type other than GL_UNSIGNED_BYTE is read as 16-bit.
        const int index = type == GL_UNSIGNED_BYTE ? bytes[i] : reinterpret_cast<const GLushort*>(bytes)[i];
        end = std::max(end, index + 1);
    }
    iCalls.back().iData.assign(bytes, bytes + size_t(count) * size_t(type == GL_UNSIGNED_BYTE ? 1 : 2));
    KeepArrays(end);
}

namespace {

std::vector<GLfixed> Identity() {
    std::vector<GLfixed> m(16, 0);
    m[0] = m[5] = m[10] = m[15] = 65536;
    return m;
}

// c := c x m (column-major, as glMultMatrix), 16.16 products in 64 bits.
void Multiply(std::vector<GLfixed>& c, const GLfixed* m) {
    // The result is built apart because each element of c is needed for several sums. Having m on
    // the right makes it act on a vertex before the transforms already in c.
    std::vector<GLfixed> out(16);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            // Each product carries 32 fraction bits, so the sum is shifted once at the end instead
            // of losing bits in each term. For 1.5 times 2, 98304 * 131072 >> 16 is 196608, or
            // 3.0.
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += int64_t(c[size_t(k * 4 + row)]) * m[col * 4 + k];
            out[size_t(col * 4 + row)] = GLfixed(sum >> 16);
        }
    c = out;
}

// Elements begin to end - 1 of the GL_FIXED or GL_FLOAT array described by
// pointer (size, type, stride, address), appended to out in 16.16.
void CopyFixed(const int64_t* pointer, int begin, int end, std::vector<GLfixed>& out) {
    const int size = int(pointer[0]);
    // Both accepted types are four bytes wide, so a packed stride is size * 4. Callers check the
    // type beforehand; one that is not GL_FLOAT is read here as GL_FIXED.
    const int stride = pointer[2] ? int(pointer[2]) : size * 4;
    const auto* base = reinterpret_cast<const char*>(static_cast<intptr_t>(pointer[3]));
    for (int i = begin; i < end; ++i) {
        if (pointer[1] == GL_FLOAT) {
            const auto* v = reinterpret_cast<const GLfloat*>(base + i * stride);
            for (int k = 0; k < size; ++k)
                out.push_back(GLfixed(std::lround(double(v[k]) * 65536.0)));
            continue;
        }
        const auto* v = reinterpret_cast<const GLfixed*>(base + i * stride);
        out.insert(out.end(), v, v + size);
    }
}

GLfixed Fixed(double v) {
    return GLfixed(std::lround(v * 65536.0));
}

// glRotatex's matrix (angle in degrees about the axis, as GL builds it);
// empty for an axis without length, which GL leaves alone.
std::vector<GLfixed> Rotation(const std::vector<int64_t>& a) {
    double x = a[1] / 65536.0, y = a[2] / 65536.0, z = a[3] / 65536.0;
    const double len = std::sqrt(x * x + y * y + z * z);
    // Also keeps the division below from running on a length of zero.
    if (len < 1e-4) return {};
    x /= len, y /= len, z /= len;
    const double t = a[0] / 65536.0 * std::acos(-1.0) / 180.0, c = std::cos(t), s = std::sin(t), k = 1 - c;
    const double r[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                            {y * x * k + z * s, y * y * k + c, y * z * k - x * s},
                            {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
    // r is written by rows while m is stored by columns, hence col * 4 + row. A turn of 90 degrees
    // about +z puts 65536 in m[1] and -65536 in m[4].
    std::vector<GLfixed> m = Identity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m[size_t(col * 4 + row)] = Fixed(r[row][col]);
    return m;
}

// glOrthox's matrix; empty for a box without depth, width or height,
// which GL refuses.
std::vector<GLfixed> Ortho(const std::vector<int64_t>& a) {
    const double l = a[0] / 65536.0, r = a[1] / 65536.0, b = a[2] / 65536.0, t = a[3] / 65536.0,
                 n = a[4] / 65536.0, f = a[5] / 65536.0;
    // Equal sides would divide by zero below.
    if (l == r || b == t || n == f) return {};
    std::vector<GLfixed> m = Identity();
    // Scales go on the diagonal and offsets in the last column. For l = 0 and r = 320, m[0] is 2 /
    // 320 and m[12] is -1, which takes x = 0 to -1 and x = 320 to 1.
    m[0] = Fixed(2 / (r - l));
    m[5] = Fixed(2 / (t - b));
    m[10] = Fixed(-2 / (f - n));
    m[12] = Fixed(-(r + l) / (r - l));
    m[13] = Fixed(-(t + b) / (t - b));
    m[14] = Fixed(-(f + n) / (f - n));
    return m;
}

} // namespace

ZQXGLRecorder::Stack& ZQXGLRecorder::Current() {
    Stack& s = iMatrixMode == GL_TEXTURE ? iTextureStack : iMatrixMode == GL_PROJECTION ? iProjection : iModelView;
    // Each stack gets its identity on first use, so callers can rely on iTop.back(). A mode that
    // is neither texture nor projection selects the model-view stack.
    if (s.iTop.empty()) s.iTop.push_back(Identity());
    return s;
}

void ZQXGLRecorder::Track(const ZQXGLCall& call) {
    // Calls are told apart by name and their arguments read by position, so both must stay in step
    // with what ZQXGL records. Names without a branch change nothing here.
    const std::string& n = call.sName;
    const std::vector<int64_t>& a = call.iArgs;
    if (n == "glColor4x") {
        for (int i = 0; i < 4; ++i)
            iColor[i] = GLfixed(a[size_t(i)]);
    } else if (n == "glLineWidthx") {
        iLineWidth = GLfixed(a[0]);
    } else if (n == "glBindTexture") {
        if (a[0] == GL_TEXTURE_2D) iTexture = GLuint(a[1]);
    } else if (n == "glVertexPointer") {
        // Only the description is stored; the vertices are read at the draw, as GL does with
        // client arrays.
        for (int i = 0; i < 4; ++i)
            iVertexPointer[i] = a[size_t(i)];
    } else if (n == "glClientActiveTexture") {
        iClientTexture = GLenum(a[0]);
    } else if (n == "glTexCoordPointer") {
        // A ZQXGLDraw has room for the coordinates of unit 0 only. The other units are followed by
        // TrackArrays.
        if (iClientTexture == GL_TEXTURE0)
            for (int i = 0; i < 4; ++i)
                iTexCoordPointer[i] = a[size_t(i)];
    } else if (n == "glEnableClientState" || n == "glDisableClientState") {
        if (a[0] == GL_TEXTURE_COORD_ARRAY && iClientTexture == GL_TEXTURE0)
            bTexCoordArray = n == "glEnableClientState";
    } else if (n == "glMatrixMode") {
        iMatrixMode = GLenum(a[0]);
    } else if (n == "glLoadIdentity") {
        Current().iTop.back() = Identity();
    } else if (n == "glPushMatrix") {
        Stack& s = Current();
        s.iTop.push_back(s.iTop.back());
    } else if (n == "glPopMatrix") {
        Stack& s = Current();
        // The last matrix stays, so an unmatched pop is ignored and back() remains valid.
        if (s.iTop.size() > 1) s.iTop.pop_back();
    } else if (n == "glLoadMatrixx" || n == "glMultMatrixx") {
        GLfixed m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = GLfixed(a[size_t(i)]);
        std::vector<GLfixed>& top = Current().iTop.back();
        if (n == "glLoadMatrixx")
            top.assign(m, m + 16);
        else
            Multiply(top, m);
    } else if (n == "glLoadMatrixf") {
        std::vector<GLfixed>& top = Current().iTop.back();
        for (size_t i = 0; i < 16 && i < a.size(); ++i) {
            // Undoes FloatBits: the integer holds a float's bits, so it is copied back, not
            // converted.
            const int32_t b = int32_t(a[i]);
            float f;
            std::memcpy(&f, &b, sizeof f);
            top[i] = GLfixed(std::lround(double(f) * 65536.0));
        }
    } else if (n == "glTranslatex" || n == "glScalex") {
        std::vector<GLfixed> m = Identity();
        if (n == "glTranslatex")
            for (int i = 0; i < 3; ++i)
                m[size_t(12 + i)] = GLfixed(a[size_t(i)]);
        else
            for (int i = 0; i < 3; ++i)
                m[size_t(i * 5)] = GLfixed(a[size_t(i)]);
        Multiply(Current().iTop.back(), m.data());
    } else if (n == "glRotatex" || n == "glOrthox") {
        const std::vector<GLfixed> m = n == "glRotatex" ? Rotation(a) : Ortho(a);
        // An empty matrix marks a call that GL does not carry out, so the top of the stack is left
        // as it is.
        if (!m.empty()) Multiply(Current().iTop.back(), m.data());
    } else if (n == "glDrawArrays" || n == "glDrawElements") {
        ZQXGLDraw d;
        d.iMode = GLenum(a[0]);
        const bool arrays = n == "glDrawArrays";
        d.iFirst = arrays ? int(a[1]) : 0;
        d.iCount = int(arrays ? a[2] : a[1]);
        // Vertices are decoded only from GL_FIXED or GL_FLOAT. With another type the draw is still
        // listed, but without vertices.
        const bool fixedVertices = iVertexPointer[3] && (iVertexPointer[1] == GL_FIXED || iVertexPointer[1] == GL_FLOAT) &&
                                   iVertexPointer[0] > 0;
        if (arrays) {
            if (fixedVertices) {
                d.iVertexSize = int(iVertexPointer[0]);
                // The copy starts at iFirst, so d.iVertices begins with the first vertex drawn. In
                // the indexed case it starts at 0 instead, so that iIndices can be applied to it
                // directly.
                CopyFixed(iVertexPointer, d.iFirst, d.iFirst + d.iCount, d.iVertices);
            }
        } else if (a[2] == GL_UNSIGNED_SHORT && a[3] && d.iCount > 0) {
            const auto* indices = reinterpret_cast<const GLushort*>(static_cast<intptr_t>(a[3]));
            d.iIndices.assign(indices, indices + d.iCount);
            const int end = *std::max_element(d.iIndices.begin(), d.iIndices.end()) + 1;
            if (fixedVertices) {
                d.iVertexSize = int(iVertexPointer[0]);
                CopyFixed(iVertexPointer, 0, end, d.iVertices);
            }
            if (bTexCoordArray && iTexCoordPointer[3] && iTexCoordPointer[1] == GL_FIXED && iTexCoordPointer[0] > 0) {
                d.iTexCoordSize = int(iTexCoordPointer[0]);
                CopyFixed(iTexCoordPointer, 0, end, d.iTexCoords);
            }
        }
        std::copy(iColor, iColor + 4, d.iColor);
        d.iLineWidth = iLineWidth;
        d.iTexture = iTexture;
        // Current goes by iMatrixMode, so the mode is switched to reach both stacks. It must be
        // put back, or the next matrix call would change the texture stack.
        const GLenum mode = iMatrixMode;
        iMatrixMode = GL_MODELVIEW;
        std::copy(Current().iTop.back().begin(), Current().iTop.back().end(), d.iModelView);
        iMatrixMode = GL_TEXTURE;
        std::copy(Current().iTop.back().begin(), Current().iTop.back().end(), d.iTextureTM);
        iMatrixMode = mode;
        iDraws.push_back(std::move(d));
    }
}

// Returns false and leaves params alone for a name that is not tracked. The caller must provide
// room for 4 values for the colour and 16 for a matrix; a matrix that was not set yet reads as the
// identity.
bool ZQXGLRecorder::Answer(GLenum pname, GLfixed* params) {
    if (pname == GL_CURRENT_COLOR) {
        std::copy(iColor, iColor + 4, params);
        return true;
    }
    const GLenum mode = pname == GL_MODELVIEW_MATRIX    ? GL_MODELVIEW
                        : pname == GL_PROJECTION_MATRIX ? GL_PROJECTION
                        : pname == GL_TEXTURE_MATRIX    ? GL_TEXTURE
                                                        : 0;
    // 0 can stand for no match because none of the three matrix modes has that value.
    if (!mode) return false;
    const GLenum current = iMatrixMode;
    iMatrixMode = mode;
    const std::vector<GLfixed>& top = Current().iTop.back();
    std::copy(top.begin(), top.end(), params);
    iMatrixMode = current;
    return true;
}

std::string ZQXGLRecorder::Text() const {
    std::string out;
    for (const ZQXGLCall& call : iCalls)
        out += call.Text() + "\n";
    return out;
}

std::vector<ZQXGLCall> ZQXGLRecorder::Named(const std::string& name) const {
    // Returns copies in the order of recording, with any kept data, so they stay valid while more
    // calls are added. A name that was not recorded gives an empty list.
    std::vector<ZQXGLCall> out;
    for (const ZQXGLCall& call : iCalls)
        if (call.sName == name) out.push_back(call);
    return out;
}
