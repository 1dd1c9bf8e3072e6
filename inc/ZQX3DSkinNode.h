#pragma once
#include "ZQX3DMesh.h"
#include "ZQX3DNode.h"

class ZQX3DSkinNode;

// One weight record of a skinned mesh: a bone index into the skin node's
// bones (-1 ends the list) and a weight whose blend factor is weight >> 6
// on a scale where 2048 is the whole.
struct ZQX3DTMWeight {
    int iBone;
    int iWeight;
};

// A bone of a skinned node: follows the node of the model with its node id;
// its skin matrix is the offset matrix times that node's world matrix.
//
// The bound node is held by one reference, except when it is the skin node
// itself or one of its fathers: the tree already keeps those alive, and a
// reference would keep the whole model from ever being freed. Such a bone
// follows its node only while the node is still on the skin node's father
// chain.
class ZQX3DSkinBone : public ZQXObject {
public:
    int iNodeID = -1;
    ZQX3DSkinNode* lpSkinNode; // owner, not counted
    ZQX3DNode* lpNode = nullptr;
    int iHeld = 0; // 1 when lpNode carries this bone's reference
    ZQXFXMATRIX iOffsetTM = ZQX3DMath::IdentityMatrix();
    ZQXFXMATRIX iSkinTM = ZQX3DMath::IdentityMatrix();
    int iSeenChange = -1;

    static ZQX3DSkinBone* Create(ZQX3DSkinNode* owner) { return new ZQX3DSkinBone(owner); }

    void Free() override; // lets the bound node go
    void Releasei() override { delete this; }
    int SaveToStream(ZQXStream*) override { return 0; }
    // One 38-byte bone record; 0 when the node id is above 0, else -1.
    int LoadFmStream(ZQXStream* stream) override;
    // Node id and offset matrix; 0 when the id is above 0, else -1.
    virtual int CloneFrom(ZQX3DSkinBone* src);

    // Binds the first node with the bone's id in the tree under root.
    void Bind(ZQX3DNode* root);
    // The node followed now, or null.
    ZQX3DNode* BoundNode();
    // Recomputes the skin matrix when the followed node changed (a bone
    // without a node uses its offset matrix alone); true when it did.
    bool Refresh();

protected:
    explicit ZQX3DSkinBone(ZQX3DSkinNode* owner) : lpSkinNode(owner) {}
    void Unbind();
};

// The deformed copy of a skinned node's mesh: its vertices are the source
// (bind-pose) mesh's vertices moved by the bones; normals are copied once;
// texture coordinates and triangles are the source's.
//
// The weight list comes from the network: it is used only when every bone
// index names a bone and it holds exactly one group per source vertex.
// Otherwise the mesh stays in the bind pose. A skin mesh without a source
// mesh is neither updated nor drawn.
class ZQX3DSkinMesh : public ZQX3DMesh {
public:
    ZQX3DSkinNode* lpSkinNode; // owner, not counted
    ZQX3DMesh* lpSrcMesh = nullptr; // one reference
    ZQXTCArray<ZQX3DTMWeight> iWeights; // ends with (-1, 0)
    int iWeightsValid = 0;

    // The source mesh is the skin node's own mesh, when it has one.
    ZQX3DSkinMesh(ZQX3DEnv* env, ZQX3DSkinNode* owner);

    void Free() override;
    void Releasei() override { delete this; }
    int SaveToStream(ZQXStream*) override { return 0; }
    // The weight part of the skin record; then the source's vertices and
    // normals copied. 0, or -1 when the count did not fit the bytes left.
    int LoadFmStream(ZQXStream* stream) override;
    // Own vertices and normals with the source's coordinates and
    // triangles. 0.
    int Render(void* ctx) override;
    // The same with the normals also fed as texture coordinates of unit 1.
    int RenderEnv(void* ctx) override;

    // Moves every vertex by its bones (valid weights only). 0, or -1 when
    // nothing was done.
    virtual int UpdateData();
    // Shares src's source mesh, copies its weights. 0, or kNoMemory when
    // the memory budget refuses the copy of its vertices.
    virtual int CloneFrom(ZQX3DSkinMesh* src);

protected:
    ~ZQX3DSkinMesh() override;
    // Copies src's vertices (and normals): 0, or kNoMemory, left empty.
    int TakeSource(ZQX3DMesh* src);
    void CheckWeights();
    // Steps 1 to 4 of drawing from the source's coordinates and triangles;
    // false when they must not be drawn.
    bool FeedSkinArrays();
    void DrawSourceTriangles();
};

// A node whose mesh follows other nodes of its model (its bones). Read from
// a model file as child type 2: a node record, then the bones and the
// weights. Drawn in world space from the deformed mesh, recomputed only in
// frames in which a bone's node moved.
class ZQX3DSkinNode : public ZQX3DNode {
public:
    ZQXTArray<ZQX3DSkinBone*> iBones; // one reference each, in file order
    ZQX3DSkinMesh* lpSkinMesh = nullptr; // one reference
    int iLastMeshUpdate = -1;
    int iUpdateCount = 0;

    static ZQX3DSkinNode* Create(ZQX3DEnv* env) { return new ZQX3DSkinNode(env); }

    void Free() override;
    void Releasei() override { delete this; }
    int SaveToStream(ZQXStream*) override { return 0; }
    // The node record with its subtree, then the skin part. 0, or -1 when
    // damage was found.
    int LoadFmStream(ZQXStream* stream) override;
    // Binds every bone in the tree this node belongs to, then the
    // children's PostLoad.
    int PostLoad() override;
    void AttachEnv(ZQX3DEnv* env) override;

    // Draws the deformed mesh in world space (no matrix of the node), after
    // refreshing it; a blended material draws the bind-pose mesh through
    // the render list instead. Children as the node's. 0.
    int Render(void* ctx) override;
    // The node's copy plus bones and a deformed mesh of its own (the bind
    // pose shared); a copy without father binds its bones in its own tree.
    int CloneFrom(ZQX3DNode* src, int deep) override;
    // A new skinned node filled by CloneFrom.
    ZQX3DNode* Clone(int deep) override;
    int PostClone() override;

    // The bone matrices whose nodes moved, then the vertices when any did.
    int UpdateSkin();

protected:
    explicit ZQX3DSkinNode(ZQX3DEnv* env) : ZQX3DNode(env) {}
    void ReleaseBones();
    void BindBones();
};
