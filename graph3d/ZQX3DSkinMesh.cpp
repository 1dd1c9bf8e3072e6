/*
 * Deforms a copy of a source mesh so that it follows the bones of a skin node. The source mesh
 * keeps the bind pose and lends its indices and texture coordinates, while this mesh owns the
 * moved vertices and a copy of the normals. Loading or cloning takes the source and the weight
 * records, then checks them against the node's bones, which must be filled in by then. UpdateData
 * relies on that check when it recomputes the vertices, and both draw methods feed the result to
 * GL with the source's triangles.
 */
#include "ZQX3DModelIn.h"
#include "ZQX3DSkinNode.h"
#include "ZQXGL.h"
#include "ZQXRef.h"

namespace {

const int kWeightRecordSize = 8;

// Weights of 0 to 63 shift down to 0, which marks the start of the next vertex's group; 64 gives
// 1.
int FactorOf(const ZQX3DTMWeight& w) {
    return w.iWeight >> 6;
}

// ((2048 - a) P + a Q) >> 11 per component, in 64 bits so that positions of
// 16.0 and more blend as well as small ones.
int Mix(int p, int q, int a) {
    // Each product is rounded down by itself: p = 100, q = 200, a = 512 gives 75 + 50 = 125, but p
    // = q = 1 with a = 1024 gives 0.
    return static_cast<int>(((int64_t(2048) - a) * p >> 11) + (int64_t(a) * q >> 11));
}

} // namespace

ZQX3DSkinMesh::ZQX3DSkinMesh(ZQX3DEnv* env, ZQX3DSkinNode* owner) : ZQX3DMesh(env), lpSkinNode(owner) {
    if (owner) zqxRefAssign(lpSrcMesh, dynamic_cast<ZQX3DMesh*>(owner->GetMesh(0)));
}

ZQX3DSkinMesh::~ZQX3DSkinMesh() {
    if (lpSrcMesh) lpSrcMesh->Release();
}

void ZQX3DSkinMesh::Free() {
    // The member is cleared before the release, so code run by it finds no source here.
    if (ZQX3DMesh* src = lpSrcMesh) {
        lpSrcMesh = nullptr;
        src->Release();
    }
    iWeights.Free();
    iWeightsValid = 0;
    ZQX3DMesh::Free();
    SetNormalNum(0);
}

// The source is shared by reference, its vertices and normals are copied. A null source leaves
// zero vertices.
int ZQX3DSkinMesh::TakeSource(ZQX3DMesh* src) {
    zqxRefAssign(lpSrcMesh, src);
    const int n = src ? src->iVertices.Num() : 0;
    if (SetVertexNum(n) < 0) return kNoMemory;
    for (int i = 0; i < n; ++i)
        iVertices[i] = src->iVertices[i];
    // Normals short of the vertices would not be drawn: none then.
    const bool normals = src && src->iNormals.Num() >= n;
    if (SetNormalNum(normals ? n : 0) < 0) return kNoMemory;
    for (int i = 0; normals && i < n; ++i)
        iNormals[i] = src->iNormals[i];
    return 0;
}

void ZQX3DSkinMesh::CheckWeights() {
    // Stays 0 on each early return, which makes UpdateData refuse to run.
    iWeightsValid = 0;
    if (!lpSrcMesh || !lpSkinNode) return;
    const int bones = lpSkinNode->iBones.Num();
    const int records = iWeights.Num() - 1; // without the end record
    int groups = 0;
    for (int r = 0; r < records;) {
        // A group: its first record, then the records blended in.
        do {
            // UpdateData indexes the bones without a check of its own, so one bad index rejects
            // the whole set.
            if (iWeights[r].iBone < 0 || iWeights[r].iBone >= bones) return;
            ++r;
        } while (r < records && FactorOf(iWeights[r]) > 0);
        ++groups;
    }
    // One group per vertex: factors 0, 512, 0 form two groups and fit a mesh of two vertices.
    iWeightsValid = groups == iVertices.Num() ? 1 : 0;
}

int ZQX3DSkinMesh::LoadFmStream(ZQXStream* s) {
    iWeights.Free();
    s->ReadInt(); // reserved
    const int count = s->ReadInt();
    int result = 0;
    if (!zqx3d_model::Fits(s, count, kWeightRecordSize)) {
        result = zqx3d_model::Damaged(s);
    } else {
        for (int i = 0; i < count; ++i) {
            const int bone = s->ReadInt();
            iWeights.AddItem(ZQX3DTMWeight{bone, s->ReadInt()});
        }
    }
    // Added after a damaged read too. Its factor of 0 stops the blend loop of the last vertex, and
    // CheckWeights leaves it out of its count.
    iWeights.AddItem(ZQX3DTMWeight{-1, 0});
    if (TakeSource(lpSrcMesh) < 0) result = kNoMemory;
    CheckWeights();
    return result;
}

int ZQX3DSkinMesh::CloneFrom(ZQX3DSkinMesh* src) {
    const int taken = TakeSource(src->lpSrcMesh);
    iWeights = src->iWeights;
    CheckWeights();
    return taken;
}

int ZQX3DSkinMesh::UpdateData() {
    if (!iWeightsValid || !lpSrcMesh || lpSrcMesh->iVertices.Num() != iVertices.Num()) return -1;
    ZQXTArray<ZQX3DSkinBone*>& bones = lpSkinNode->iBones;
    const int n = iVertices.Num();
    int r = 0;
    for (int i = 0; i < n; ++i) {
        // Starts from the bind pose each time, so rounding does not build up from frame to frame.
        const ZQXFXVECTOR p = lpSrcMesh->iVertices[i];
        ZQXFXVECTOR out = ZQX3DMath::TransformVector(p, bones[iWeights[r].iBone]->iSkinTM);
        ++r;
        // Each record blends over the result so far: after the first bone, two factors of 1024
        // leave shares of 1/4, 1/4 and 1/2.
        for (int a = FactorOf(iWeights[r]); a > 0; a = FactorOf(iWeights[r])) {
            const ZQXFXVECTOR q = ZQX3DMath::TransformVector(p, bones[iWeights[r].iBone]->iSkinTM);
            out = {Mix(out.x, q.x, a), Mix(out.y, q.y, a), Mix(out.z, q.z, a)};
            ++r;
        }
        iVertices[i] = out;
    }
    return 0;
}

bool ZQX3DSkinMesh::FeedSkinArrays() {
    ZQX3DMesh* src = lpSrcMesh;
    const int n = iVertices.Num();
    // Indices past the vertices or coordinates short of them would be read
    // past their arrays.
    if (!src || src->MaxIndex() >= n) return false;
    ZQXGL::VertexPointer(3, GL_FIXED, 0, iVertices.Data());
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    if (src->iTexUVs.Num() > 0 && src->iTexUVs.Num() >= n) {
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, src->iTexUVs.Data());
    } else {
        ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (iNormals.Num() > 0) {
        ZQXGL::EnableClientState(GL_NORMAL_ARRAY);
        ZQXGL::NormalPointer(GL_FIXED, 0, iNormals.Data());
    } else {
        ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    }
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    return true;
}

void ZQX3DSkinMesh::DrawSourceTriangles() {
    ZQXGL::DrawElements(GL_TRIANGLES, lpSrcMesh->iIndices.Num(), GL_UNSIGNED_SHORT, lpSrcMesh->iIndices.Data());
}

int ZQX3DSkinMesh::Render(void*) {
    if (FeedSkinArrays()) DrawSourceTriangles();
    return 0;
}

int ZQX3DSkinMesh::RenderEnv(void*) {
    if (!FeedSkinArrays()) return 0;
    if (iNormals.Num() > 0) {
        // Texture coordinate calls now address unit 1, where the normals serve as three-part
        // coordinates, until unit 0 is selected again below.
        ZQXGL::ClientActiveTexture(GL_TEXTURE1);
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::TexCoordPointer(3, GL_FIXED, 0, iNormals.Data());
    }
    DrawSourceTriangles();
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::ClientActiveTexture(GL_TEXTURE0);
    return 0;
}
