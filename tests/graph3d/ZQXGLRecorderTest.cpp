// The GL recorder later tests lean on: nesting, its own texture names, how
// array arguments are recorded, and the state each draw call drew with.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../graph2d/GLSurface.h"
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

// A counting recorder (the benches' GL) keeps no calls, only their number,
// and still ends every call before it reaches GL.
TEST(ZQXGLRecorderTest, ACountingRecorderKeepsOnlyTheNumbersOfCallsAndDraws) {
    ZQXGLRecorder outer;
    ZQXGLRecorder counts{ZQXGLRecorder::CountOnly{}};
    GLfixed m[16] = {};
    ZQXGL::LoadMatrixx(m);
    ZQXGL::Enable(GL_BLEND);
    ZQXGL::DrawArrays(GL_TRIANGLES, 0, 3);
    GLuint names[1] = {};
    ZQXGL::GenTextures(1, names);
    ZQXGL::DrawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr);
    EXPECT_EQ(counts.CallCount(), 5);
    EXPECT_EQ(counts.DrawCount(), 2);
    EXPECT_TRUE(counts.Calls().empty());
    EXPECT_TRUE(counts.Draws().empty());
    EXPECT_EQ(names[0], 1u);
    EXPECT_TRUE(outer.Calls().empty());
    counts.Clear();
    EXPECT_EQ(counts.CallCount(), 0);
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
// right after), the current colour, line width and texture, and the matrices the
// recorded matrix calls built.
TEST(ZQXGLRecorderTest, DrawsKeepTheirVerticesColourLineWidthTextureAndMatrices) {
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
    ZQXGL::LineWidthx(3 << 16);
    ZQXGL::DrawElements(GL_LINES, 2, GL_UNSIGNED_SHORT, nullptr);
    ASSERT_EQ(rec.Draws().size(), 2u);
    const ZQXGLDraw& d = rec.Draws()[0];
    EXPECT_EQ(d.iMode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(d.iVertices, (std::vector<GLfixed>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(d.V(1, 2), 9);
    EXPECT_EQ(std::vector<GLfixed>(d.iColor, d.iColor + 4), (std::vector<GLfixed>{10, 20, 30, 40}));
    EXPECT_EQ(d.iTexture, 5u);
    EXPECT_EQ(d.iLineWidth, 1 << 16); // GL's own before any call
    EXPECT_EQ(d.iModelView[0], 2 << 16);
    EXPECT_EQ(d.iModelView[12], 2 << 16);
    EXPECT_EQ(d.iModelView[13], 3 << 16);
    EXPECT_EQ(d.iTextureTM[12], 1 << 15);
    const ZQXGLDraw& e = rec.Draws()[1];
    EXPECT_TRUE(e.iVertices.empty()); // no indices to follow
    EXPECT_EQ(e.iCount, 2);
    EXPECT_EQ(e.iLineWidth, 3 << 16);
    EXPECT_EQ(e.iModelView[12], 0);
    EXPECT_EQ(e.iModelView[0], 1 << 16);
    rec.Clear();
    EXPECT_TRUE(rec.Draws().empty());
}

TEST(ZQXGLRecorderTest, IndexedDrawsKeepTheVertexOfEachIndex) {
    ZQXGLRecorder rec;
    const GLfixed v[6] = {1, 2, 3, 4, 5, 6};
    const unsigned short indices[4] = {2, 0, 1, 2};
    ZQXGL::VertexPointer(2, GL_FIXED, 0, v);
    ZQXGL::DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, indices);
    ZQXGL::DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, indices); // not followed
    ASSERT_EQ(rec.Draws().size(), 2u);
    EXPECT_EQ(rec.Draws()[0].IndexedVertices(), (std::vector<GLfixed>{5, 6, 1, 2, 3, 4}));
    EXPECT_EQ(rec.Draws()[0].iVertices, (std::vector<GLfixed>{1, 2, 3, 4, 5, 6})) << "0 to the largest index";
    EXPECT_TRUE(rec.Draws()[1].iVertices.empty());
}

// A recorder that does not forward answers matrix reads from the calls it
// recorded, as GL would; GL itself answers through one that forwards.
TEST(ZQXGLRecorderTest, MatrixReadsAreAnsweredFromTheRecordedCalls) {
    ZQXGLRecorder rec;
    GLfixed m[16] = {};
    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::Translatex(3 << 16, 0, 0);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::Rotatex(90 << 16, 0, 0, 5 << 16); // the axis need not be unit length
    ZQXGL::GetFixedv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(std::vector<GLfixed>(m, m + 6), (std::vector<GLfixed>{0, 1 << 16, 0, 0, -(1 << 16), 0}));
    ZQXGL::GetFixedv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[12], 3 << 16);
    ZQXGL::Color4x(1, 2, 3, 4);
    ZQXGL::GetFixedv(GL_CURRENT_COLOR, m);
    EXPECT_EQ(std::vector<GLfixed>(m, m + 4), (std::vector<GLfixed>{1, 2, 3, 4}));
    m[0] = 77; // a state it does not follow is left as it was
    EXPECT_FALSE(rec.Answer(GL_LINE_WIDTH, m));
    ZQXGL::GetFixedv(GL_LINE_WIDTH, m);
    EXPECT_EQ(m[0], 77);
    EXPECT_EQ(rec.Named("glGetFixedv").size(), 4u);
    EXPECT_EQ(rec.Named("glGetFixedv")[0], C("glGetFixedv", {GL_MODELVIEW_MATRIX}));
}

class GLMatrixTracking : public GLCanvasTest {};

// The same calls reach GL and the recorder: what GL reads back and what the
// recorder tracked agree (GL works in floats: within a few raw units).
TEST_F(GLMatrixTracking, TheRecorderTracksTheMatricesAsGLBuildsThem) {
    Open(8, 8);
    ZQXGLRecorder rec(true);
    ZQXGL::MatrixMode(GL_PROJECTION);
    ZQXGL::LoadIdentity();
    ZQXGL::Orthox(0, 200 << 16, 100 << 16, 0, -(10 << 16), 10 << 16);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::LoadIdentity();
    ZQXGL::Translatex(5 << 16, -(7 << 16), 1 << 15);
    ZQXGL::PushMatrix();
    ZQXGL::Rotatex(30 << 16, 1 << 16, 2 << 16, -(1 << 16));
    ZQXGL::Scalex(2 << 16, 1 << 15, 3 << 16);
    ZQXGL::PushMatrix();
    ZQXGL::Rotatex(123 << 16, 0, 0, 0); // no axis: GL leaves the matrix alone
    ZQXGL::Rotatex(-(75 << 16), 0, 1 << 16, 0);
    ZQXGL::PopMatrix();
    ZQXGL::Rotatex(200 << 16, 0, 1 << 16, 1 << 16);
    // A matrix loaded in floats, as read back: the same again.
    GLfloat read[16];
    ZQXGL::GetFloatv(GL_MODELVIEW_MATRIX, read);
    ZQXGL::LoadIdentity();
    ZQXGL::LoadMatrixf(read);
    for (GLenum pname : {GLenum(GL_MODELVIEW_MATRIX), GLenum(GL_PROJECTION_MATRIX)}) {
        GLfixed gl[16], mine[16];
        ASSERT_TRUE(rec.Answer(pname, mine));
        ZQXGL::GetFixedv(pname, gl); // forwarded: GL answers
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(mine[i], gl[i], 8) << "pname " << pname << " element " << i;
    }
}

} // namespace

