// The GL recorder later tests lean on: nesting, its own texture names, and
// how array arguments are recorded.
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

} // namespace
