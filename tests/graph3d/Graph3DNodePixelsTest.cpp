// A textured quad drawn by a node and seen through the camera, read back
// from the real GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "../graph2d/GLSurface.h"
#include "Fixed3D.h"
#include "GLCalls.h"
#include "HostLayer.h"
#include "ZQX3DEnv.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DNode.h"
#include "ZQX3DTex.h"
#include "ZQXGLBatch.h"

namespace {

class NodePixelsTest : public GLCanvasTest {
protected:
    // A 16 x 16 texture whose quadrants are red, green, blue and white.
    static Ref<ZQX3DTex> QuadrantTexture() {
        Ref<ZQX3DTex> tex(ZQX3DTex::Create());
        const std::string png = fixtures::EncodeRgbaPng(16, 16, MakeRgba(16, 16, [](int x, int y) {
                                                            return Quadrant(x, y, 16, 16);
                                                        }));
        ZQXDataBuf bytes;
        bytes.PackData(png.data(), int(png.size()));
        ZQXMemStream* stream = ZQXMemStream::Create(bytes, 0);
        tex->LoadFmStream(stream, ZQXImage::RGBA8888);
        stream->Close();
        return tex;
    }
    // A square of half side h in the xy plane, the whole texture upright on it.
    static void Square(ZQX3DMesh* mesh, int h) {
        mesh->SetVertexNum(4);
        mesh->SetTexNum(4);
        const ZQXFXVECTOR corners[4] = {Vec(-h, h, 0), Vec(h, h, 0), Vec(-h, -h, 0), Vec(h, -h, 0)};
        for (int i = 0; i < 4; ++i) {
            mesh->SetVertex(i, corners[i]);
            mesh->SetTexUV(i, (i & 1) * kOne, (i >> 1) * kOne);
        }
        mesh->SetFaceNum(2);
        mesh->SetFace(0, 0, 2, 1);
        mesh->SetFace(1, 1, 2, 3);
    }
};

// A 2 x 2 quad at the origin seen from 2.0 away with a 90 degree view
// angle fills the middle half of a 32 x 32 frame; each quadrant of the
// texture must land in the same quadrant of the picture.
TEST_F(NodePixelsTest, ATexturedQuadAppearsUprightThroughTheCamera) {
    Open(32, 32);
    ZQX3DEnv env(nullptr);
    HostLayer layer(&env, 32, 32);
    env.lpCurLayer = &layer;
    ZQXGLRecorder forward(true);

    Ref<ZQX3DTex> tex = QuadrantTexture();
    ASSERT_NE(tex->iTexID, 0u);
    env.MarkTextureUnknown();

    ZQX3DNode* node = ZQX3DNode::Create(&env);
    ZQX3DMesh* mesh = static_cast<ZQX3DMesh*>(node->GetMesh(1));
    Square(mesh, kOne);
    ZQX3DMtl* mtl = node->GetMtl(1);
    mtl->lpTexture = tex.get(); // as a loaded request would set it

    layer.camera->SetPerspective(102943, kOne, 10 * kOne);
    layer.camera->PlaceAtAndViewAt(Vec(0, 0, 2 * kOne), Vec(0, 0, 0), Vec(0, kOne, 0));
    ZQXGL::Viewport(0, 0, 32, 32);
    glClear(GL_DEPTH_BUFFER_BIT);
    ZQXGL::MatrixMode(GL_PROJECTION);
    ZQXGL::LoadMatrixx(layer.camera->iPrjTM.m);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::LoadMatrixx(layer.camera->iViewTM.m);
    ZQXGL::Disable(GL_LIGHTING);
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    env.SetRenderStyle(0, 1);
    node->Transform(1);
    node->Render(&layer);
    Grab();
    EXPECT_TRUE(AllAre(9, 9, 6, 6, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(AllAre(17, 9, 6, 6, {0, 255, 0, 255}, 2));
    EXPECT_TRUE(AllAre(9, 17, 6, 6, {0, 0, 255, 255}, 2));
    EXPECT_TRUE(AllAre(17, 17, 6, 6, {255, 255, 255, 255}, 2));
    EXPECT_TRUE(AllAre(0, 0, 32, 6, {0, 0, 0, 255}, 2));
    mtl->lpTexture = nullptr;
    node->Release();
    env.lpCurLayer = nullptr;
}

// Unlit meshes of one texture and style that follow each other in the
// scene's batch draw in one call, taken through each node's own matrix; a
// mesh of another material between them ends the run, so the scene's order
// holds. The picture is the one drawn mesh by mesh (within one level where
// meshes join: the batch takes their points through the matrices itself); a
// mesh left alone in its run draws from its own matrix and points, to the
// bit.
TEST_F(NodePixelsTest, UnlitMeshesOfOneTextureDrawInOneCallWithTheirOwnPixels) {
    Open(48, 32);
    ZQX3DEnv env(nullptr);
    HostLayer layer(&env, 48, 32);
    env.lpCurLayer = &layer;
    Ref<ZQX3DTex> tex = QuadrantTexture();
    ASSERT_NE(tex->iTexID, 0u);
    // A 1.2-wide square at (x, y, z), turned a little about its own z so
    // that its edges cross pixels, textured or not.
    auto square = [&](int x, int y, int z, bool textured) {
        ZQX3DNode* node = ZQX3DNode::Create(&env);
        ZQX3DMesh* mesh = static_cast<ZQX3DMesh*>(node->GetMesh(1));
        Square(mesh, kOne * 6 / 10);
        if (textured) node->GetMtl(1)->lpTexture = tex.get(); // as a loaded request would set it
        else node->GetMtl(1);
        ZQXFXMATRIX tm = ZQX3DMath::TranslateMatrix(Vec(x, y, z));
        tm.m[0] = tm.m[5] = 64763;               // cos 0.15
        tm.m[1] = 9800, tm.m[4] = -9800;         // sin 0.15
        node->SetOffsetTM(tm, 1);
        node->Transform(1);
        return node;
    };
    // Overlapping in depth: the second lies behind the first and the last.
    ZQX3DNode* nodes[4] = {square(-kOne, 0, 0, true), square(0, kOne / 4, -kOne / 2, true),
                           square(kOne / 2, -kOne / 2, kOne / 4, false), square(kOne, 0, 0, true)};
    layer.camera->SetPerspective(102943, kOne, 10 * kOne);
    layer.camera->PlaceAtAndViewAt(Vec(0, 0, 3 * kOne), Vec(0, 0, 0), Vec(0, kOne, 0));
    auto paint = [&](bool batched, std::vector<ZQX3DNode*> drawn) {
        ZQXGLRecorder forward(true);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ZQXGL::Viewport(0, 0, 48, 32);
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadMatrixx(layer.camera->iPrjTM.m);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadMatrixx(layer.camera->iViewTM.m);
        ZQXGL::Disable(GL_LIGHTING);
        ZQXGL::Color4x(kOne, kOne / 2, kOne, kOne);
        env.MarkTextureUnknown();
        env.SetRenderStyle(0, 1);
        {
            ZQXGLBatch::Scope scene(batched ? &env : nullptr, false);
            for (ZQX3DNode* node : drawn)
                node->Render(&layer);
        }
        Grab();
        return std::make_pair(pixels_, forward.Draws().size());
    };
    const std::vector<ZQX3DNode*> all(nodes, nodes + 4);
    const auto direct = paint(false, all), batched = paint(true, all);
    EXPECT_EQ(direct.second, 4u);
    EXPECT_EQ(batched.second, 3u); // the first two, the untextured one, the last
    int differ = 0, most = 0;
    for (size_t i = 0; i < direct.first.size(); ++i) {
        const int d = std::abs(int(direct.first[i]) - int(batched.first[i]));
        differ += d != 0;
        most = std::max(most, d);
    }
    EXPECT_LE(most, 1) << differ << " channels differ";
    EXPECT_GT(std::count(direct.first.begin(), direct.first.end(), 255), 100) << "nothing was drawn";
    for (ZQX3DNode* alone : {nodes[0], nodes[2]}) {
        const auto one = paint(false, {alone}), queued = paint(true, {alone});
        EXPECT_EQ(queued.second, 1u);
        EXPECT_TRUE(one.first == queued.first) << "a mesh alone in its run";
    }
    for (ZQX3DNode* node : nodes) {
        node->GetMtl(1)->lpTexture = nullptr;
        node->Release();
    }
    env.lpCurLayer = nullptr;
}

} // namespace
