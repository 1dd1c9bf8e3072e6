#pragma once
#include "ZQX3DObject.h"
#include "ZQXArrays.h"
#include "ZQXGLBatch.h"
#include "ZQXJSBinding.h"

class ZQX3DEnv;
class ZQXStream;

// A pair of 16.16 texture coordinates.
struct ZQXFXTEXCOORD {
    int u, v;
};

// The triangle mesh a scene node draws: 16.16 positions, texture
// coordinates, normals, per-vertex colours and 16-bit triangle indices,
// handed to GL as client arrays of GL_FIXED. Shared by reference count
// between nodes that are clones of one another.
//
// Model files arrive over the network, so nothing read is trusted: a record
// whose counts are negative or larger than the bytes left is refused at
// that block (what was decoded before stays), and drawing feeds no array
// shorter than the vertex array and draws nothing when an index points past
// the vertices.
class ZQX3DMesh : public ZQXGeomObj {
public:
    ZQX3DEnv* lpEnv; // not held
    int iDeferDraw = 0; // nonzero: the node draws through the depth-sorted render list
    int iVertexNum = 0;
    int iTexNum = 0;
    int iNormalNum = 0;
    int iColorNum = 0;
    int iFaceNum = 0;
    ZQXTArray<ZQXFXVECTOR> iVertices;
    ZQXTArray<ZQXFXTEXCOORD> iTexUVs;
    ZQXTArray<ZQXFXVECTOR> iNormals;
    ZQXTArray<unsigned int> iColors; // bytes c0, c1, c2, c3 in memory order
    ZQXTArray<unsigned short> iIndices; // three per triangle
    ZQXTArray<ZQXFXVECTOR> iFaceNormals; // (0, 0, 1.0) each, never recomputed
    ZQXFXVECTOR iBoxMin = {0, 0, 0};
    ZQXFXVECTOR iBoxMax = {0, 0, 0};
    ZQXFXVECTOR iExtVector = {0, 0, 0}; // kept and copied from the record
    int iExtParam1 = 0;
    int iExtParam2 = 0;
    // The largest index in iIndices, -1 when there is none; read it through
    // MaxIndex(): SetFace only marks it stale when it replaces a triangle
    // that held it, so building a mesh face by face stays linear.
    int iMaxIndex = -1;
    bool iMaxIndexStale = false;
    ZQXJSRoot iJSObj;   // the "ZQX3DMesh" object, made on demand

    static ZQX3DMesh* Create(ZQX3DEnv* env);

    // Counts and arrays emptied, box and record values cleared; the normal
    // array goes with the object.
    void Free() override;
    void Releasei() override { delete this; }

    // Writes nothing.
    int SaveToStream(ZQXStream*) override { return 0; }
    // What LoadFmStream answers for a record it does not take whole.
    enum {
        kRejected = -1, // a negative flags word: only it is read, the mesh stays empty
        kDamaged = -2,  // a block refused for its count, the blocks before it kept
        kNoMemory = -3, // a block refused by the memory budget, the blocks before it kept
    };
    // One mesh record. 0, kRejected, kDamaged or kNoMemory.
    int LoadFmStream(ZQXStream* stream) override;
    // Draws the mesh with the material already active; ctx is ignored. 0.
    int Render(void* ctx) override;
    // The same with the normals also fed as texture coordinates of unit 1.
    virtual int RenderEnv(void* ctx);
    // Hands the triangles to batch instead of drawing them, in the current
    // colour with state's texture (0: untextured): true when queued (or
    // when there is nothing to draw), false when the mesh must be drawn by
    // Render (a derived kind, which draws its own way; a texture without
    // texture coordinates; an index past the vertices).
    bool Queue(ZQXGLBatch& batch, const ZQXGLBatch::State& state);

    // Count and array set to exactly n reset elements (negative counts 0):
    // 0, or -1 with the count 0 when the memory budget refuses the array
    // (counted by ZQXMemBudget::Refuse, for the caller to report).
    virtual int SetVertexNum(int n);
    virtual int SetTexNum(int n);
    virtual int SetNormalNum(int n);
    virtual int SetColorNum(int n);
    virtual int SetFaceNum(int n); // 3n zero indices, n face normals
    virtual int RebuildFaceNormals() { return 0; }
    virtual int RebuildBoundInfo() { return 0; }
    // Vertices, UVs, indices, face normals, box and record values; no
    // normals, colours or deferred drawing. Null when the memory budget
    // refuses the copy.
    virtual ZQX3DMesh* Clone();
    virtual int GetVertexNum() { return iVertexNum; }
    virtual int GetFaceNum() { return iFaceNum; }
    // -1 (nothing changes) unless 0 <= i < the matching count.
    virtual int SetVertex(int i, const ZQXFXVECTOR& v);
    virtual int SetNormal(int i, const ZQXFXVECTOR& v);
    virtual int SetTexUV(int i, int u, int v);
    virtual int SetColor(int i, int c0, int c1, int c2, int c3);
    virtual int SetFace(int i, int a, int b, int c);
    // iMaxIndex, found again first when stale.
    int MaxIndex() {
        if (iMaxIndexStale) UpdateMaxIndex();
        return iMaxIndex;
    }
    // The compressed blocks of the record; 0, -1 when refused for its
    // count, or kNoMemory.
    virtual int ReadCmpVertex(ZQXStream* stream, int wide);
    virtual int ReadCmpTexUV(ZQXStream* stream);
    virtual int ReadCmpNormal(ZQXStream* stream);

    // ---- Script object ("ZQX3DMesh"); "onFree" runs when the mesh goes ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

protected:
    explicit ZQX3DMesh(ZQX3DEnv* env) : lpEnv(env) {}
    ZQX3DMesh(const ZQX3DMesh&) = delete;
    ZQX3DMesh& operator=(const ZQX3DMesh&) = delete;

    void UpdateMaxIndex();
    // Steps 1 to 4 of drawing; false when the mesh must not be drawn.
    bool FeedArrays();
};
