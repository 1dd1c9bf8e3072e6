// A skinned mesh on the real GL context: the deformed vertices are what is
// drawn, pose after pose.
#include <gtest/gtest.h>

#include "../graph2d/GLSurface.h"
#include "FixedOne.h"
#include "ZQX3DNode.h"
#include "ZQX3DSkinNode.h"
#include "ZQXGL.h"
#include "ZQXModelWriter.h"
#include "ZQXStream.h"

namespace zqx3_d_skin_pixels_test {

// A 2.0 square whose left edge follows node 2 and right edge node 3.
std::string Model() {
    zqxmodel::Node root, left, right, skin;
    root.id = 1;
    left.id = 2;
    right.id = 3;
    skin.id = 4;
    skin.skinned = true;
    skin.mesh = zqxmodel::Mesh::Quad(2 * kOne);
    skin.bones = {zqxmodel::Bone(2), zqxmodel::Bone(3)};
    using zqxmodel::Weight;
    // The numbers index skin.bones and are not node ids: 0 picks node 2 and 1 picks node 3.
    skin.weights = {Weight::First(0), Weight::First(1), Weight::First(1), Weight::First(0)};
    root.children = {left, right, skin};
    return zqxmodel::Write(root);
}

class SkinPixelsTest : public GLCanvasTest {};

TEST_F(SkinPixelsTest, TheSquareStretchesWithItsBones) {
    Open(8, 4);
    const std::string bytes = Model();
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ZQXStream* s = ZQXMemStream::Create(buf, 0);
    Ref<ZQX3DNode> root(ZQX3DNode::Create(nullptr));
    ASSERT_EQ(0, root->LoadFmStream(s));
    s->Close();
    root->Transform(1);
    auto* skin = dynamic_cast<ZQX3DSkinNode*>(root->FindNode(4));
    ASSERT_NE(nullptr, skin);

    // The checks read pixels back, so the GL calls have to reach the real context as well as the
    // recorder.
    ZQXGLRecorder forward(true);
    auto draw = [&] {
        ZQXGL::Viewport(0, 0, 8, 4);
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadIdentity();
        // One unit covers one pixel of the 8 by 4 canvas, with y growing downwards from the top
        // edge.
        ZQXGL::Orthox(0, 8 * kOne, 4 * kOne, 0, -kOne, kOne);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadIdentity();
        // Any of these could change the plain white or drop the quad, whose winding the flipped y
        // axis reverses.
        for (GLenum cap : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_BLEND})
            ZQXGL::Disable(cap);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ZQXGL::Color4x(kOne, kOne, kOne, kOne);
        // Deforms the mesh for the current bone matrices, so it has to run before Render.
        skin->UpdateSkin();
        skin->lpSkinMesh->Render(nullptr);
        Grab();
    };
    draw(); // the bind pose
    EXPECT_EQ("(0, 0, 2, 2)", Describe(Box({0, 0, 0, 255})));
    EXPECT_TRUE(AllAre(0, 0, 2, 2, {255, 255, 255, 255}));

    ZQXFXMATRIX right = ZQX3DMath::TranslateMatrix({4 * kOne, 0, 0});
    root->FindNode(3)->SetOffsetTM(right, 1);
    draw();
    // Only the right edge moved, from x 2 to 6, so the width grows from 2 to 6.
    EXPECT_EQ("(0, 0, 6, 2)", Describe(Box({0, 0, 0, 255})));

    ZQXFXMATRIX left = ZQX3DMath::TranslateMatrix({kOne, 2 * kOne, 0});
    root->FindNode(2)->SetOffsetTM(left, 1);
    draw();
    // The left edge went down by 2.0: a slanted band over the whole height.
    EXPECT_EQ("(1, 0, 5, 4)", Describe(Box({0, 0, 0, 255})));
    // The lower edge now runs from (1, 4) to (6, 2). At x 1.5 it lies at 3.8, below this pixel's
    // centre at 3.5.
    EXPECT_TRUE(AllAre(1, 3, 1, 1, {255, 255, 255, 255}));
    // At x 5.5 the lower edge has risen to 2.2, so this pixel stays background although the box
    // contains it.
    EXPECT_TRUE(AllAre(5, 3, 1, 1, {0, 0, 0, 255}));
}

} // namespace zqx3_d_skin_pixels_test
