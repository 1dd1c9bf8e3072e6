/*
 * Keeps a triangle mesh as separate vertex, texture coordinate, normal and colour arrays with
 * 16-bit indices, and draws it directly or through a batch. The SetXNum methods size an array and
 * reset its elements; the single-element setters then fill it by checked index. The largest index
 * is followed as faces change, and Render, RenderEnv and Queue compare it with the vertex count so
 * that GL does not read past the vertices.
 */
#include "ZQX3DMesh.h"

#include <typeinfo>

#include "ZQX3DJSHandler.h"
#include "ZQXGL.h"

namespace {

// Count n (negative counts 0) and exactly n elements, each set to value;
// -1, the array left empty, when the memory budget refuses the block: a
// mesh's size is a page's or a model file's to choose.
template <class T> int SizeExactly(ZQXTArray<T>& a, int n, const T& value) {
    // The old elements go before the new size is tried, so resizing keeps nothing, even when the
    // count is the same.
    a.Free();
    if (n <= 0) return 0;
    // TryRealloc is given only the element size and takes the count from iArrayMax, so this must
    // be set first and put back to 0 on a refusal.
    a.iArrayMax = n;
    if (!a.TryRealloc(sizeof(T))) {
        a.iArrayMax = 0;
        return -1;
    }
    a.iArrayNum = n;
    for (int i = 0; i < n; ++i)
        a[i] = value;
    return n;
}

// The count a sized array holds, and SetXNum's answer: 0, or -1 when refused.
int Sized(int& count, int sized) {
    count = sized < 0 ? 0 : sized;
    return sized < 0 ? -1 : 0;
}

const ZQXFXVECTOR kZero = {0, 0, 0};
// New faces point along +z with length 1.0.
const ZQXFXVECTOR kFaceNormal = {0, 0, 65536};

} // namespace

ZQX3DMesh* ZQX3DMesh::Create(ZQX3DEnv* env) {
    return new ZQX3DMesh(env);
}

void ZQX3DMesh::Free() {
    // The script object loses the mesh before its handler runs.
    if (JSContext* cx = iJSObj.Get() ? zqx3DJSCX(lpEnv) : nullptr) {
        // The local root keeps the object alive for the handler once iJSObj has let go of it.
        JS::RootedObject obj(cx, iJSObj.Get());
        iJSObj.Reset();
        zqx3DCallHandler(cx, obj, "onFree", JS::HandleValueArray::empty());
    }
    iJSObj.Reset();
    iVertexNum = iTexNum = iFaceNum = 0;
    iBoxMin = iBoxMax = iExtVector = kZero;
    iExtParam1 = iExtParam2 = 0;
    iVertices.Free();
    iTexUVs.Free();
    iColors.Free();
    iIndices.Free();
    iFaceNormals.Free();
    iMaxIndex = -1;
    iMaxIndexStale = false;
}

int ZQX3DMesh::SetVertexNum(int n) {
    return Sized(iVertexNum, SizeExactly(iVertices, n, kZero));
}

int ZQX3DMesh::SetTexNum(int n) {
    return Sized(iTexNum, SizeExactly(iTexUVs, n, ZQXFXTEXCOORD{0, 0}));
}

int ZQX3DMesh::SetNormalNum(int n) {
    return Sized(iNormalNum, SizeExactly(iNormals, n, kZero));
}

int ZQX3DMesh::SetColorNum(int n) {
    return Sized(iColorNum, SizeExactly(iColors, n, 0xFFFFFFFFu));
}

// Sizes face normals and indices together, so that there are three indices to a face. The largest
// n taken is 715827882, whose 2147483646 indices still fit an int; a greater one counts as 0.
int ZQX3DMesh::SetFaceNum(int n) {
    // 3n must stay an int count.
    if (n > 0x7FFFFFFF / 3) n = 0;
    int result = Sized(iFaceNum, SizeExactly(iFaceNormals, n, kFaceNormal));
    // This uses iFaceNum, not n: a negative n or refused normals have made it 0, and the indices
    // are then emptied too.
    if (SizeExactly(iIndices, 3 * iFaceNum, static_cast<unsigned short>(0)) < 0) {
        // Faces without their indices: none then.
        iFaceNormals.Free();
        iFaceNum = 0;
        result = -1;
    }
    // The new indices are all 0, so the largest is 0 when there are faces and -1 when there are
    // none.
    iMaxIndex = iFaceNum > 0 ? 0 : -1;
    iMaxIndexStale = false;
    return result;
}

// An index out of range answers -1 and writes nothing, a rule the other element setters share.
int ZQX3DMesh::SetVertex(int i, const ZQXFXVECTOR& v) {
    if (i < 0 || i >= iVertexNum) return -1;
    iVertices[i] = v;
    return 0;
}

int ZQX3DMesh::SetNormal(int i, const ZQXFXVECTOR& v) {
    if (i < 0 || i >= iNormalNum) return -1;
    iNormals[i] = v;
    return 0;
}

int ZQX3DMesh::SetTexUV(int i, int u, int v) {
    if (i < 0 || i >= iTexNum) return -1;
    iTexUVs[i] = {u, v};
    return 0;
}

int ZQX3DMesh::SetColor(int i, int c0, int c1, int c2, int c3) {
    if (i < 0 || i >= iColorNum) return -1;
    // c0 goes into the lowest byte: 1, 2, 3, 4 pack to 0x04030201. Only the low 8 bits of each
    // count, so 256 becomes 0.
    iColors[i] = (unsigned(c0) & 0xFF) | (unsigned(c1) & 0xFF) << 8 | (unsigned(c2) & 0xFF) << 16 |
                 (unsigned(c3) & 0xFF) << 24;
    return 0;
}

int ZQX3DMesh::SetFace(int i, int a, int b, int c) {
    if (i < 0 || i >= iFaceNum) return -1;
    unsigned short* t = &iIndices[3 * i];
    // A replaced triangle that held the largest index leaves it to be found
    // again, once, when it is next asked for.
    for (int k = 0; k < 3; ++k)
        if (t[k] == iMaxIndex) iMaxIndexStale = true;
    // Only the low 16 bits are kept, so 65537 is stored as 1. The maximum below is therefore taken
    // from t, not from the arguments.
    t[0] = static_cast<unsigned short>(a);
    t[1] = static_cast<unsigned short>(b);
    t[2] = static_cast<unsigned short>(c);
    // When the maximum is stale, the coming full scan will see the new indices too, so there is no
    // use in updating it here.
    if (!iMaxIndexStale)
        for (int k = 0; k < 3; ++k)
            if (t[k] > iMaxIndex) iMaxIndex = t[k];
    return 0;
}

// Scans all the indices. With none the result is -1, which is below any vertex count and so passes
// the drawing check.
void ZQX3DMesh::UpdateMaxIndex() {
    iMaxIndexStale = false;
    iMaxIndex = -1;
    for (int i = 0; i < iIndices.Num(); ++i)
        if (iIndices[i] > iMaxIndex) iMaxIndex = iIndices[i];
}

ZQX3DMesh* ZQX3DMesh::Clone() {
    ZQX3DMesh* m = Create(lpEnv);
    // Sizing comes first because it resets the elements; the loops below then write within arrays
    // known to be large enough.
    if (m->SetVertexNum(iVertexNum) < 0 || m->SetTexNum(iTexNum) < 0 || m->SetFaceNum(iFaceNum) < 0) {
        m->Release();
        return nullptr; // the memory budget refused a copy
    }
    for (int i = 0; i < iVertexNum; ++i)
        m->iVertices[i] = iVertices[i];
    for (int i = 0; i < iTexNum; ++i)
        m->iTexUVs[i] = iTexUVs[i];
    for (int i = 0; i < iIndices.Num(); ++i)
        m->iIndices[i] = iIndices[i];
    for (int i = 0; i < iFaceNum; ++i)
        m->iFaceNormals[i] = iFaceNormals[i];
    // Asking MaxIndex() rather than reading the field avoids copying a stale value; SetFaceNum has
    // already cleared the new mesh's stale flag.
    m->iMaxIndex = MaxIndex();
    m->iBoxMin = iBoxMin;
    m->iBoxMax = iBoxMax;
    m->iExtVector = iExtVector;
    m->iExtParam1 = iExtParam1;
    m->iExtParam2 = iExtParam2;
    return m;
}

// Points GL at the arrays and answers whether all indices lie within the vertices. The client
// state is changed either way, but the callers draw only on true.
bool ZQX3DMesh::FeedArrays() {
    ZQXGL::VertexPointer(3, GL_FIXED, 0, iVertices.Data());
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    // An array shorter than the vertices would be read past its end.
    if (iTexUVs.Num() > 0 && iTexUVs.Num() >= iVertices.Num()) {
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, iTexUVs.Data());
    } else {
        ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (iNormals.Num() > 0 && iNormals.Num() >= iVertices.Num()) {
        ZQXGL::EnableClientState(GL_NORMAL_ARRAY);
        ZQXGL::NormalPointer(GL_FIXED, 0, iNormals.Data());
    } else {
        ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    }
    // The stored colours are not fed to GL; the mesh is drawn in the current colour or by
    // lighting.
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    return MaxIndex() < iVertices.Num();
}

int ZQX3DMesh::Render(void*) {
    if (FeedArrays())
        ZQXGL::DrawElements(GL_TRIANGLES, iIndices.Num(), GL_UNSIGNED_SHORT, iIndices.Data());
    return 0;
}

int ZQX3DMesh::RenderEnv(void*) {
    const bool draw = FeedArrays();
    // The normals double as three-part texture coordinates for unit 1, so its texture is looked up
    // by surface direction. The length check is the one FeedArrays makes.
    if (iNormals.Num() > 0 && iNormals.Num() >= iVertices.Num()) {
        ZQXGL::ClientActiveTexture(GL_TEXTURE1);
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::TexCoordPointer(3, GL_FIXED, 0, iNormals.Data());
    }
    if (draw)
        ZQXGL::DrawElements(GL_TRIANGLES, iIndices.Num(), GL_UNSIGNED_SHORT, iIndices.Data());
    // After normals were fed, this switches off unit 1's coordinates, which must happen before
    // unit 0 is selected again, or later draws would still read this mesh's normals.
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::ClientActiveTexture(GL_TEXTURE0);
    return 0;
}

bool ZQX3DMesh::Queue(ZQXGLBatch& batch, const ZQXGLBatch::State& state) {
    // A derived class may draw in its own way, which queueing the bare arrays would bypass, so
    // only an exact ZQX3DMesh goes into the batch.
    if (typeid(*this) != typeid(ZQX3DMesh)) return false;
    const int n = iVertices.Num();
    const bool uvs = iTexUVs.Num() > 0 && iTexUVs.Num() >= n;
    // A textured mesh needs a coordinate for each vertex here, whereas Render just draws without
    // the coordinate array.
    if (MaxIndex() >= n || (state.iTexture != 0 && !uvs)) return false;
    // With no faces there is nothing to add, and that counts as success.
    if (iIndices.Num() == 0) return true;
    return batch.Mesh(state, &iVertices.Data()->x, uvs ? &iTexUVs.Data()->u : nullptr, n, iIndices.Data(),
                      iIndices.Num(), ZQXGL::CurrentColour());
}
