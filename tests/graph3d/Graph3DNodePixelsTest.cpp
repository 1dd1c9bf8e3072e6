// A textured quad drawn by a node and seen through the camera, read back
// from the real GL context.
#include <gtest/gtest.h>

#include "../graph2d/GLSurface.h"
#include "Fixed3D.h"
#include "GLCalls.h"
#include "HostLayer.h"
#include "ZQX3DEnv.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DNode.h"
#include "ZQX3DTex.h"

namespace {

class NodePixelsTest : public GLCanvasTest {};

// A 2 x 2 quad at the origin seen from 2.0 away with a 90 degree view
// angle fills the middle half of a 32 x 32 frame; each quadrant of the
// texture must land in the same quadrant of the picture.
TEST_F(NodePixelsTest, ATexturedQuadAppearsUprightThroughTheCamera) {
    Open(32, 32);
    ZQX3DEnv env(nullptr);
    HostLayer layer(&env, 32, 32);
    env.lpCurLayer = &layer;
    ZQXGLRecorder forward(true);

    Ref<ZQX3DTex> tex(ZQX3DTex::Create());
    {
        const std::string png = fixtures::EncodeRgbaPng(16, 16, MakeRgba(16, 16, [](int x, int y) {
                                                            return Quadrant(x, y, 16, 16);
                                                        }));
        ZQXDataBuf bytes;
        bytes.PackData(png.data(), int(png.size()));
        ZQXMemStream* stream = ZQXMemStream::Create(bytes, 0);
        tex->LoadFmStream(stream, ZQXImage::RGBA8888);
        stream->Close();
    }
    ASSERT_NE(tex->iTexID, 0u);
    env.MarkTextureUnknown();

    ZQX3DNode* node = ZQX3DNode::Create(&env);
    ZQX3DMesh* mesh = static_cast<ZQX3DMesh*>(node->GetMesh(1));
    mesh->SetVertexNum(4);
    mesh->SetTexNum(4);
    const ZQXFXVECTOR corners[4] = {Vec(-kOne, kOne, 0), Vec(kOne, kOne, 0), Vec(-kOne, -kOne, 0),
                                    Vec(kOne, -kOne, 0)};
    for (int i = 0; i < 4; ++i) {
        mesh->SetVertex(i, corners[i]);
        mesh->SetTexUV(i, (i & 1) * kOne, (i >> 1) * kOne);
    }
    mesh->SetFaceNum(2);
    mesh->SetFace(0, 0, 2, 1);
    mesh->SetFace(1, 1, 2, 3);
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

} // namespace
