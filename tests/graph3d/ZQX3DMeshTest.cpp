// Meshes: the mesh record, the setters, drawing and cloning.
#include <gtest/gtest.h>

#include <cstring>

#include "../graph2d/GLSurface.h"
#include "FixedOne.h"
#include "GLCalls.h"
#include "ZQX3DMesh.h"
#include "ZQX3DNode.h"
#include "ZQXStream.h"

namespace zqx3_d_mesh_test {

// Tests meshes along three paths: records written byte by byte with Record and read back through
// Load, geometry built with the setters, and drawing. Most draw tests compare recorded GL calls,
// including the addresses of the mesh's own arrays, and the last one checks real pixels. A mesh's
// counts must be set before its elements, since the setters refuse an index outside the current
// size. Coordinates are fixed point, with kOne as 1.0.
bool Same(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A mesh record written field by field.
struct Record {
    ZQXDataBuf buf;
    Record& Int(int v) {
        buf.PackInt(v);
        return *this;
    }
    // Takes signed values and keeps their low eight bits, so -127 is written as 0x81.
    Record& Bytes(std::initializer_list<int> bytes) {
        for (int b : bytes) {
            const unsigned char c = static_cast<unsigned char>(b);
            buf.PackData(&c, 1);
        }
        return *this;
    }
    // Writes the low byte first: -32767 is 0x8001 and goes out as 01 80.
    Record& Shorts(std::initializer_list<int> values) {
        for (int v : values)
            Bytes({v & 0xFF, (v >> 8) & 0xFF});
        return *this;
    }
    // Flags, a box from (0, 0, 0) to (2.0, 2.0, 2.0).
    Record& Head(int flags) { return Int(flags).Int(0).Int(0).Int(0).Int(2 * kOne).Int(2 * kOne).Int(2 * kOne); }
    // Vector, two integers and the reserved word.
    Record& Tail() { return Int(7).Int(8).Int(9).Int(10).Int(11).Int(12); }
};

// Loads the record into a fresh mesh; pos receives where reading stopped.
int Load(ZQX3DMesh* mesh, Record& r, int* pos = nullptr) {
    // The position is read while the stream is still open, and for a refused record it shows how
    // far the loader got.
    ZQXMemStream* s = ZQXMemStream::Create(r.buf, 0);
    const int result = mesh->LoadFmStream(s);
    if (pos) *pos = s->Tell();
    s->Close();
    return result;
}

// Only the flags word is read. The box and the vertex count behind it are well formed, so it is
// the negative flags that cause the refusal.
TEST(ZQX3DMeshRecord, ANegativeFlagsWordIsRefusedAfterFourBytes) {
    Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
    Record r;
    r.Head(-1).Int(1).Bytes({1, 2, 3});
    int pos = 0;
    EXPECT_EQ(Load(mesh.get(), r, &pos), ZQX3DMesh::kRejected);
    EXPECT_EQ(ZQX3DMesh::kRejected, -1);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(mesh->iVertexNum, 0);
}

// Each kind of byte has its own scale. Vertex bytes map -127..127 onto the box, so 0 lands in the
// middle at 1.0 of 2.0. UV bytes map -128..127 onto 0..1, so 0 gives 128 / 255. Normal bytes are
// divided by 127, so 1 gives 65536 / 127 = 516.
TEST(ZQX3DMeshRecord, AByteRecordDecodesEveryBlock) {
    Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
    Record r;
    r.Head(0).Int(2).Bytes({-127, 0, 127, 127, 127, -127}); // vertices
    r.Int(2).Bytes({-128, 127, 0, -1});                      // UVs
    r.Int(2).Bytes({127, -127, 0, 64, 1, -1});               // normals
    r.Int(2).Bytes({0x11, 0x22, 0x33, 0x44});                // colours
    r.Int(1).Shorts({0, 1, 1});                              // faces
    r.Tail();
    int pos = 0;
    ASSERT_EQ(Load(mesh.get(), r, &pos), 0);
    // The whole record has been consumed, the trailing reserved word included.
    EXPECT_EQ(pos, r.buf.iBufSize);
    ASSERT_EQ(mesh->iVertexNum, 2);
    EXPECT_TRUE(Same(mesh->iVertices[0], {0, kOne, 2 * kOne}));
    EXPECT_TRUE(Same(mesh->iVertices[1], {2 * kOne, 2 * kOne, 0}));
    ASSERT_EQ(mesh->iTexNum, 2);
    EXPECT_EQ(mesh->iTexUVs[0].u, 0);
    EXPECT_EQ(mesh->iTexUVs[0].v, kOne);
    EXPECT_EQ(mesh->iTexUVs[1].u, int(128 / 255.0f * 65536.0f)); // 32896
    EXPECT_EQ(mesh->iTexUVs[1].v, int(127 / 255.0f * 65536.0f));
    ASSERT_EQ(mesh->iNormalNum, 2);
    EXPECT_TRUE(Same(mesh->iNormals[0], {kOne, -kOne, 0}));
    EXPECT_TRUE(Same(mesh->iNormals[1], {int(64 / 127.0f * 65536.0f), 516, -516}));
    // Two colours are four bytes: all of colour 0, none of colour 1.
    ASSERT_EQ(mesh->iColorNum, 2);
    EXPECT_EQ(mesh->iColors[0], 0x44332211u);
    EXPECT_EQ(mesh->iColors[1], 0xFFFFFFFFu);
    ASSERT_EQ(mesh->iFaceNum, 1);
    EXPECT_EQ(mesh->iIndices[2], 1);
    // Face (0, 1, 1) uses one vertex twice and has no area, so its edges give no direction; the
    // normal expected for it is plain +z.
    EXPECT_TRUE(Same(mesh->iFaceNormals[0], {0, 0, kOne}));
    EXPECT_TRUE(Same(mesh->iExtVector, {7, 8, 9}));
    EXPECT_EQ(mesh->iExtParam1, 10);
    EXPECT_EQ(mesh->iExtParam2, 11);
}

// Flag value 1 selects 16-bit vertices. A UV count of -1 is a marker: the real count follows, then
// pairs of full integers that are taken as they are, without scaling or clamping, so -6 stays -6.
TEST(ZQX3DMeshRecord, SixteenBitVerticesAndRawUVPairs) {
    Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
    Record r;
    r.Head(1).Int(2).Shorts({-32767, 0, 32767, 16384, -16384, 1});
    r.Int(-1).Int(2).Int(5).Int(-6).Int(3 * kOne).Int(kOne / 2); // the raw form
    r.Int(0).Int(0).Int(0).Tail();
    ASSERT_EQ(Load(mesh.get(), r), 0);
    EXPECT_TRUE(Same(mesh->iVertices[0], {0, kOne, 2 * kOne}));
    // Maps -32767..32767 onto 0..65536 before the box size is applied. For 16384 this gives 49152,
    // and times 2.0 it is 98304, or 1.5. The products below need 64 bits, as 49152 * 131072 is
    // already beyond an int.
    const auto t = [](int s) { return int((s + 32767) / 65534.0f * 65536.0f); };
    EXPECT_TRUE(Same(mesh->iVertices[1], {int((int64_t(t(16384)) * 2 * kOne) >> 16),
                                          int((int64_t(t(-16384)) * 2 * kOne) >> 16),
                                          int((int64_t(t(1)) * 2 * kOne) >> 16)}));
    ASSERT_EQ(mesh->iTexNum, 2);
    EXPECT_EQ(mesh->iTexUVs[0].u, 5);
    EXPECT_EQ(mesh->iTexUVs[0].v, -6);
    EXPECT_EQ(mesh->iTexUVs[1].u, 3 * kOne);
    EXPECT_EQ(mesh->iExtParam2, 11);
}

// Records whose counts cannot be right: refused at that block, what came
// before kept, nothing allocated for the count.
struct BadCount {
    const char* name;
    void (*write)(Record&);
    // 1 where the vertex block was complete and a later block is the bad one, 0 where the vertices
    // themselves are refused.
    int verticesKept;
};

// Some counts are chosen to overflow a 32-bit size. At six bytes a face, 0x2AAAAAAB faces need
// 2^32 + 2 bytes, which wraps to 2 and would seem to fit in the six bytes present. Likewise
// 0x40000000 colours of four bytes wrap to 0. The size check has to hold before any such wrapping.
const BadCount kBadCounts[] = {
    {"NegativeVertexCount", [](Record& r) { r.Head(0).Int(-2); }, 0},
    {"VertexBytesBeyondTheEnd", [](Record& r) { r.Head(0).Int(1000).Bytes({1, 2, 3}); }, 0},
    {"WideVerticesBeyondTheEnd", [](Record& r) { r.Head(1).Int(1).Bytes({1, 2, 3}); }, 0},
    {"HugeVertexCount", [](Record& r) { r.Head(1).Int(0x7FFFFFFF); }, 0},
    {"NegativeRawPairCount", [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(-1).Int(-3); }, 1},
    {"RawPairsBeyondTheEnd", [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(-1).Int(2).Int(1).Int(1); }, 1},
    {"UVBytesBeyondTheEnd", [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(5).Bytes({0, 0}); }, 1},
    {"NegativeNormalCount", [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(0).Int(-1); }, 1},
    {"NormalBytesBeyondTheEnd", [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(0).Int(9).Bytes({0}); }, 1},
    {"NegativeColourCount", [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(0).Int(0).Int(-4); }, 1},
    {"ColourBytesBeyondTheEnd",
     [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(0).Int(0).Int(0x40000000).Bytes({0, 0}); }, 1},
    {"NegativeFaceCount", [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(0).Int(0).Int(0).Int(-1); }, 1},
    {"FaceIndicesBeyondTheEnd",
     [](Record& r) { r.Head(0).Int(1).Bytes({0, 0, 0}).Int(0).Int(0).Int(0).Int(0x2AAAAAAB).Shorts({0, 0, 0}); },
     1},
};

class ZQX3DMeshBadCount : public ::testing::TestWithParam<BadCount> {};

// Damage is reported with kDamaged, while kRejected is the answer to negative flags. Count and
// array length are both checked, because a count left larger than its array would let later code
// read past the end.
TEST_P(ZQX3DMeshBadCount, IsRefusedKeepingTheBlocksBefore) {
    Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
    Record r;
    GetParam().write(r);
    EXPECT_EQ(Load(mesh.get(), r), ZQX3DMesh::kDamaged);
    EXPECT_EQ(mesh->iVertexNum, GetParam().verticesKept);
    EXPECT_EQ(mesh->iVertices.Num(), GetParam().verticesKept);
    EXPECT_EQ(mesh->iFaceNum, 0);
    EXPECT_EQ(mesh->iIndices.Num(), 0);
}

INSTANTIATE_TEST_SUITE_P(Records, ZQX3DMeshBadCount, ::testing::ValuesIn(kBadCounts),
                         [](const ::testing::TestParamInfo<BadCount>& i) { return std::string(i.param.name); });

TEST(ZQX3DMeshSetters, CountsSizeArraysExactlyAndIndicesAreChecked) {
    Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
    mesh->SetVertexNum(3);
    mesh->SetTexNum(2);
    mesh->SetColorNum(1);
    mesh->SetFaceNum(2);
    // No spare capacity: the array holds exactly the three vertices asked for.
    EXPECT_EQ(mesh->iVertices.iArrayMax, 3);
    EXPECT_EQ(mesh->iIndices.Num(), 6);
    EXPECT_EQ(mesh->iColors[0], 0xFFFFFFFFu);
    EXPECT_EQ(mesh->SetTexUV(1, 5, 6), 0);
    EXPECT_EQ(mesh->SetTexUV(2, 7, 8), -1);
    EXPECT_EQ(mesh->SetTexUV(-1, 7, 8), -1);
    EXPECT_EQ(mesh->iTexUVs[1].u, 5);
    EXPECT_EQ(mesh->SetVertex(3, {1, 1, 1}), -1);
    // No normals have been sized yet, so even index 0 is out of range.
    EXPECT_EQ(mesh->SetNormal(0, {1, 1, 1}), -1);
    EXPECT_EQ(mesh->SetColor(0, 1, 2, 3, 4), 0);
    // Red goes into the lowest byte and alpha into the highest.
    EXPECT_EQ(mesh->iColors[0], 0x04030201u);
    EXPECT_EQ(mesh->SetFace(1, 2, 1, 0), 0);
    EXPECT_EQ(mesh->SetFace(2, 0, 0, 0), -1);
    // Face 1 starts at index 3, as each face takes three indices.
    EXPECT_EQ(mesh->iIndices[3], 2);
    // Resizing resets every element.
    mesh->SetTexNum(2);
    EXPECT_EQ(mesh->iTexUVs[1].u, 0);
    // A negative count is taken as 0.
    mesh->SetVertexNum(-5);
    EXPECT_EQ(mesh->GetVertexNum(), 0);
}

// The largest index follows every face edit, read after each or only at
// the end: raised by a new triangle, found again once the triangle that
// held it is replaced.
TEST(ZQX3DMeshSetters, TheLargestIndexFollowsEveryFaceEdit) {
    // Each step replaces one face and gives the largest index expected afterwards. Step 2 puts 7
    // into face 1; step 4 replaces it, and the 5 held by face 2 becomes the largest. Step 5 then
    // lowers face 2 to 4, which still beats the 3 in face 0.
    const struct {
        int face, a, b, c, max;
    } steps[] = {{0, 1, 2, 3, 3}, {1, 7, 0, 0, 7}, {2, 5, 5, 5, 7}, {1, 0, 0, 0, 5},
                 {2, 4, 4, 4, 4}, {2, 9, 9, 9, 9}, {0, 0, 0, 0, 9}, {2, 0, 0, 0, 0}};
    // Without the reads in between, all eight edits pile up before the first look, so a maximum
    // worked out late must still come to 0.
    for (bool readEach : {true, false}) {
        Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
        mesh->SetFaceNum(3);
        EXPECT_EQ(0, mesh->MaxIndex());
        for (const auto& s : steps) {
            mesh->SetFace(s.face, s.a, s.b, s.c);
            if (readEach) {
                EXPECT_EQ(s.max, mesh->MaxIndex()) << "after face " << s.face << " = " << s.a;
            }
        }
        EXPECT_EQ(0, mesh->MaxIndex());
        mesh->SetFace(1, 3, 2, 1);
        Ref<ZQX3DMesh> copy(mesh->Clone());
        EXPECT_EQ(3, copy->MaxIndex());
    }
}

// A triangle (0, 1, 2) over three vertices with the given UV and normal counts.
Ref<ZQX3DMesh> Triangle(int uvs, int normals) {
    Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
    mesh->SetVertexNum(3);
    mesh->SetTexNum(uvs);
    mesh->SetNormalNum(normals);
    mesh->SetFaceNum(1);
    mesh->SetFace(0, 0, 1, 2);
    return mesh;
}

// The arrays the mesh lacks are switched off explicitly. Client state lasts from one draw to the
// next, so an array left on by an earlier mesh would be read through its old pointer. The 3 in
// glDrawElements counts indices, not triangles.
TEST(ZQX3DMeshRender, UVsWithoutNormalsFeedOnlyTheirArrays) {
    Ref<ZQX3DMesh> mesh = Triangle(3, 0);
    ZQXGLRecorder rec;
    EXPECT_EQ(mesh->Render(nullptr), 0);
    const std::vector<ZQXGLCall> want = {
        C("glVertexPointer", {3, GL_FIXED, 0, int64_t(intptr_t(mesh->iVertices.Data()))}),
        C("glEnableClientState", {GL_VERTEX_ARRAY}),
        C("glEnableClientState", {GL_TEXTURE_COORD_ARRAY}),
        C("glTexCoordPointer", {2, GL_FIXED, 0, int64_t(intptr_t(mesh->iTexUVs.Data()))}),
        C("glDisableClientState", {GL_NORMAL_ARRAY}),
        C("glDisableClientState", {GL_COLOR_ARRAY}),
        C("glDrawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, int64_t(intptr_t(mesh->iIndices.Data()))}),
    };
    EXPECT_EQ(rec.Calls(), want);
}

// Arrays shorter than the vertices are never fed; an index past the
// vertices draws nothing.
TEST(ZQX3DMeshRender, ShortArraysAndStrayIndicesAreNotDrawn) {
    // Two UVs and two normals for three vertices: vertex 2 would read past both arrays, so the
    // triangle is drawn without them.
    Ref<ZQX3DMesh> mesh = Triangle(2, 2);
    ZQXGLRecorder rec;
    mesh->Render(nullptr);
    EXPECT_TRUE(rec.Named("glTexCoordPointer").empty());
    EXPECT_TRUE(rec.Named("glNormalPointer").empty());
    EXPECT_EQ(rec.Named("glDrawElements").size(), 1u);

    rec.Clear();
    // Three vertices allow indices 0 to 2, so a single 3 stops the whole draw.
    mesh->SetFace(0, 0, 1, 3);
    mesh->Render(nullptr);
    EXPECT_TRUE(rec.Named("glDrawElements").empty());
    mesh->SetFace(0, 2, 1, 0); // a replaced triangle gives the largest index back
    rec.Clear();
    mesh->Render(nullptr);
    EXPECT_EQ(rec.Named("glDrawElements").size(), 1u);
}

// The normals serve as three-part texture coordinates on unit 1. glClientActiveTexture must come
// before the enable and the pointer, which act on the selected unit. Afterwards the array is
// switched off while unit 1 is still selected, and then unit 0 is chosen again; otherwise later
// texture coordinates would go to unit 1.
TEST(ZQX3DMeshRender, EnvironmentDrawingFeedsNormalsToUnitOne) {
    Ref<ZQX3DMesh> mesh = Triangle(0, 3);
    ZQXGLRecorder rec;
    EXPECT_EQ(mesh->RenderEnv(nullptr), 0);
    const std::vector<ZQXGLCall>& c = rec.Calls();
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[2], C("glDisableClientState", {GL_TEXTURE_COORD_ARRAY}));
    EXPECT_EQ(c[3], C("glEnableClientState", {GL_NORMAL_ARRAY}));
    EXPECT_EQ(c[6], C("glClientActiveTexture", {GL_TEXTURE1}));
    EXPECT_EQ(c[7], C("glEnableClientState", {GL_TEXTURE_COORD_ARRAY}));
    EXPECT_EQ(c[8], C("glTexCoordPointer", {3, GL_FIXED, 0, int64_t(intptr_t(mesh->iNormals.Data()))}));
    EXPECT_EQ(c[9].sName, "glDrawElements");
    EXPECT_EQ(c[10], C("glDisableClientState", {GL_TEXTURE_COORD_ARRAY}));
    EXPECT_EQ(rec.Calls().back(), C("glClientActiveTexture", {GL_TEXTURE0}));
}

// The source has three normals and three colours, so the zero counts in the copy show that they
// are left out, not that there were none. iDeferDraw falls back to 0 as well, while the box and
// the extra parameters come across.
TEST(ZQX3DMeshClone, CopiesGeometryButNoNormalsOrColours) {
    Ref<ZQX3DMesh> mesh = Triangle(3, 3);
    mesh->SetColorNum(3);
    mesh->SetVertex(2, {1, 2, 3});
    mesh->iBoxMax = {4, 5, 6};
    mesh->iExtParam2 = 9;
    mesh->iDeferDraw = 1;
    Ref<ZQX3DMesh> copy(mesh->Clone());
    EXPECT_EQ(copy->iRefCount, 1);
    EXPECT_EQ(copy->iVertexNum, 3);
    EXPECT_TRUE(Same(copy->iVertices[2], {1, 2, 3}));
    EXPECT_EQ(copy->iTexNum, 3);
    EXPECT_EQ(copy->iIndices[2], 2);
    EXPECT_EQ(copy->iNormalNum, 0);
    EXPECT_EQ(copy->iColorNum, 0);
    EXPECT_EQ(copy->iDeferDraw, 0);
    EXPECT_TRUE(Same(copy->iBoxMax, {4, 5, 6}));
    EXPECT_EQ(copy->iExtParam2, 9);
}

// GetMesh(0) only looks, while GetMesh(1) creates the mesh if there is none and returns the same
// one afterwards. The count of 1 shows that the caller gets no reference of its own, so the test
// releases the node alone.
TEST(ZQX3DMeshNode, AskingForAMeshMakesOneAndTheNodeRenderable) {
    ZQX3DNode* node = ZQX3DNode::Create(nullptr);
    EXPECT_EQ(node->GetMesh(0), nullptr);
    ZQXGeomObj* mesh = node->GetMesh(1);
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(dynamic_cast<ZQX3DMesh*>(mesh), nullptr);
    EXPECT_EQ(mesh->iRefCount, 1);
    EXPECT_TRUE(node->iFlags & ZQX3DNode::RENDERABLE);
    EXPECT_EQ(node->GetMesh(1), mesh);
    node->Release();
}

// ---- The real context ----

class MeshPixelsTest : public GLCanvasTest {};

// A quad over the left half of a 4 x 2 frame in a (0..4, 0..2) projection;
// a mirrored draw would light the right half.
TEST_F(MeshPixelsTest, AMeshDrawsWhereItsVerticesAre) {
    Open(4, 2);
    Ref<ZQX3DMesh> mesh(ZQX3DMesh::Create(nullptr));
    mesh->SetVertexNum(4);
    mesh->SetVertex(0, {0, 0, 0});
    mesh->SetVertex(1, {2 * kOne, 0, 0});
    mesh->SetVertex(2, {0, 2 * kOne, 0});
    mesh->SetVertex(3, {2 * kOne, 2 * kOne, 0});
    mesh->SetFaceNum(2);
    mesh->SetFace(0, 0, 1, 2);
    mesh->SetFace(1, 2, 1, 3);
    // Passing true lets the calls go on to the real GL as well; the pixel checks below depend on
    // it.
    ZQXGLRecorder forward(true);
    ZQXGL::Viewport(0, 0, 4, 2);
    ZQXGL::MatrixMode(GL_PROJECTION);
    ZQXGL::LoadIdentity();
    // One unit covers one pixel, and y runs downwards because bottom is 2.0 and top is 0. That
    // flip reverses the winding on screen, which is why culling is turned off below.
    ZQXGL::Orthox(0, 4 * kOne, 2 * kOne, 0, -kOne, kOne);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::LoadIdentity();
    ZQXGL::Disable(GL_TEXTURE_2D);
    ZQXGL::Disable(GL_DEPTH_TEST);
    ZQXGL::Disable(GL_CULL_FACE);
    ZQXGL::Disable(GL_LIGHTING);
    ZQXGL::Disable(GL_BLEND);
    // The mesh has no colour array, so this current colour is what fills the quad.
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    mesh->Render(nullptr);
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 2, 2, {255, 255, 255, 255}));
    EXPECT_TRUE(AllAre(2, 0, 2, 2, {0, 0, 0, 255}));
}

} // namespace zqx3_d_mesh_test
