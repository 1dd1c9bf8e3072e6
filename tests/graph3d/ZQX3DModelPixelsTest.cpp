// A loaded model drawn through the camera on the real GL context in two
// animation frames: an animated bone node moves, the skinned square that
// follows it stretches. The two frames are also written to
// out/skinned-model-frame0.png and out/skinned-model-frame1.png (in the
// tests' working folder) for looking at.
#include <gtest/gtest.h>

#include <filesystem>

#include "../graph2d/GLSurface.h"
#include "FixedOne.h"
#include "HostLayer.h"
#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DSkinNode.h"
#include "ZQXGL.h"
#include "ZQXModelWriter.h"
#include "ZQXStream.h"

namespace zqx3_d_model_pixels_test {

// A root (id 1) with a bone node (id 3) animated upward by 2.0 in frame 1,
// and a unit square whose bottom edge follows the root and top edge the
// bone.
std::string Model() {
    zqxmodel::Node root, bone, skin;
    root.id = 1;
    bone.id = 3;
    bone.animation = zqxmodel::Animation{};
    bone.animation->keys = {zqxmodel::Key::Moved({0, 0, 0}), zqxmodel::Key::Moved({0, 2 * kOne, 0})};
    bone.animation->Hold(0, 1).Hold(1, 1);
    skin.id = 4;
    skin.skinned = true;
    skin.mesh = zqxmodel::Mesh::Quad(kOne);
    skin.bones = {zqxmodel::Bone(1), zqxmodel::Bone(3)};
    using zqxmodel::Weight;
    skin.weights = {Weight::First(0), Weight::First(0), Weight::First(1), Weight::First(1)};
    root.children = {bone, skin};
    return zqxmodel::Write(root);
}

class ModelPixelsTest : public GLCanvasTest {
protected:
    void Save(const std::string& name) {
        std::vector<unsigned char> rgba(pixels_.size());
        const size_t row = size_t(deviceW_) * 4;
        for (int y = 0; y < deviceH_; ++y) // GL rows run upward
            std::copy_n(&pixels_[size_t(deviceH_ - 1 - y) * row], row, &rgba[size_t(y) * row]);
        std::filesystem::create_directories("out");
        zqxmodel::SaveFile("out/" + name, fixtures::EncodeRgbaPng(deviceW_, deviceH_, rgba));
    }
};

TEST_F(ModelPixelsTest, TheSkinFollowsAnAnimatedBoneFrameByFrame) {
    Open(32, 32);
    ZQX3DEnv env(nullptr);
    HostLayer layer(&env, 32, 32);
    env.lpCurLayer = &layer;
    ZQXGLRecorder forward(true);

    const std::string bytes = Model();
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ZQXStream* s = ZQXMemStream::Create(buf, 0);
    ZQX3DNode* root = ZQX3DNode::Create(&env);
    root->sName = ZQXString("file:///models/skin.j3d");
    ASSERT_EQ(0, root->LoadFmStream(s));
    s->Close();

    // 90 degrees from 4.0 away: one unit is four pixels, the origin at the
    // frame's centre.
    layer.camera->SetPerspective(102943, kOne, 10 * kOne);
    layer.camera->PlaceAtAndViewAt({0, 0, 4 * kOne}, {0, 0, 0}, {0, kOne, 0});
    auto draw = [&](int frame) {
        ZQXGL::Viewport(0, 0, 32, 32);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadMatrixx(layer.camera->iPrjTM.m);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadMatrixx(layer.camera->iViewTM.m);
        env.SetRenderStyle(0, 1);
        for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_CULL_FACE})
            ZQXGL::Disable(cap);
        ZQXGL::Color4x(kOne, kOne, kOne, kOne);
        root->SetAniFrame(frame * kOne, 1);
        root->Render(&layer);
        Grab();
    };

    draw(0);
    Save("skinned-model-frame0.png");
    const ZQXRect rest = Box({0, 0, 0, 255});
    EXPECT_EQ("(16, 12, 4, 4)", Describe(rest));
    EXPECT_TRUE(AllAre(16, 12, 4, 4, {255, 255, 255, 255}));

    draw(1);
    Save("skinned-model-frame1.png");
    EXPECT_EQ("(16, 4, 4, 12)", Describe(Box({0, 0, 0, 255})));
    EXPECT_TRUE(AllAre(16, 4, 4, 12, {255, 255, 255, 255}));

    root->Release();
    env.lpCurLayer = nullptr;
}

} // namespace zqx3_d_model_pixels_test
