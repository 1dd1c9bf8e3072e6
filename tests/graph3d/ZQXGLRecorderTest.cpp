// The GL recorder later tests lean on: nesting, its own texture names, how
// array arguments are recorded, and the state each draw call drew with.
#include <gtest/gtest.h>

#include "GLCalls.h"

namespace {

TEST(ZQXGLRecorderTest, TheLatestRecorderListensUntilItGoes) {
    ZQXGLRecorder outer;
    {
        ZQXGLRecorder inner;
        ZQXGL::Enable(GL_BLEND);
        EXPECT_EQ(inner.Text(), "glEnable(" + std::to_string(GL_BLEND) + ")\n");
        GLuint names[2] = {};
        ZQXGL::GenTextures(2, names);
        EXPECT_EQ(names[0], 1u);
        EXPECT_EQ(names[1], 2u);
    }
    EXPECT_EQ(outer.Text(), "");
    ZQXGL::Disable(GL_BLEND);
    EXPECT_EQ(outer.Calls().size(), 1u);
}

TEST(ZQXGLRecorderTest, ArraysAreRecordedAsManyAsTheCallTakes) {
    ZQXGLRecorder rec;
    GLfixed m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = i * 3;
    ZQXGL::LoadMatrixx(m);
    const GLfixed colour[4] = {1, 2, 3, 4};
    ZQXGL::Fogxv(GL_FOG_COLOR, colour);
    ZQXGL::Fogxv(GL_FOG_DENSITY, colour);
    ZQXGL::Lightxv(GL_LIGHT2, GL_SPOT_DIRECTION, colour);
    const GLuint names[2] = {7, 9};
    ZQXGL::DeleteTextures(2, names);
    ZQXGL::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ASSERT_EQ(rec.Calls().size(), 6u);
    EXPECT_EQ(rec.Calls()[0].iArgs.size(), 16u);
    EXPECT_EQ(rec.Calls()[0].iArgs[15], 45);
    EXPECT_EQ(rec.Calls()[1], C("glFogxv", {GL_FOG_COLOR, 1, 2, 3, 4}));
    EXPECT_EQ(rec.Calls()[2], C("glFogxv", {GL_FOG_DENSITY, 1}));
    EXPECT_EQ(rec.Calls()[3], C("glLightxv", {GL_LIGHT2, GL_SPOT_DIRECTION, 1, 2, 3}));
    EXPECT_EQ(rec.Calls()[4], C("glDeleteTextures", {2, 7, 9}));
    EXPECT_EQ(rec.Calls()[5], C("glTexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}));
    EXPECT_EQ(rec.Named("glFogxv").size(), 2u);
}

// Each draw keeps its vertices (read at the call: the buffer may be reused
// right after), the current colour and texture, and the matrices the
// recorded matrix calls built.
TEST(ZQXGLRecorderTest, DrawsKeepTheirVerticesColourTextureAndMatrices) {
    ZQXGLRecorder rec;
    GLfixed v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    ZQXGL::Color4x(10, 20, 30, 40);
    ZQXGL::BindTexture(GL_TEXTURE_2D, 5);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::LoadIdentity();
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(2 << 16, 3 << 16, 0);
    ZQXGL::Scalex(2 << 16, 1 << 16, 1 << 16);
    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::Translatex(1 << 15, 0, 0);
    ZQXGL::DrawArrays(GL_TRIANGLES, 1, 2);
    v[3] = 99; // after the call: not what was drawn
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PopMatrix();
    ZQXGL::DrawElements(GL_LINES, 2, GL_UNSIGNED_SHORT, nullptr);
    ASSERT_EQ(rec.Draws().size(), 2u);
    const ZQXGLDraw& d = rec.Draws()[0];
    EXPECT_EQ(d.iMode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(d.iVertices, (std::vector<GLfixed>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(d.V(1, 2), 9);
    EXPECT_EQ(std::vector<GLfixed>(d.iColor, d.iColor + 4), (std::vector<GLfixed>{10, 20, 30, 40}));
    EXPECT_EQ(d.iTexture, 5u);
    EXPECT_EQ(d.iModelView[0], 2 << 16);
    EXPECT_EQ(d.iModelView[12], 2 << 16);
    EXPECT_EQ(d.iModelView[13], 3 << 16);
    EXPECT_EQ(d.iTextureTM[12], 1 << 15);
    const ZQXGLDraw& e = rec.Draws()[1];
    EXPECT_TRUE(e.iVertices.empty()); // indices are not followed
    EXPECT_EQ(e.iCount, 2);
    EXPECT_EQ(e.iModelView[12], 0);
    EXPECT_EQ(e.iModelView[0], 1 << 16);
    rec.Clear();
    EXPECT_TRUE(rec.Draws().empty());
}

} // namespace
