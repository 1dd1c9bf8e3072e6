// The screen canvas issues its GL calls through the engine's dispatch, so a
// recorder that keeps data holds a canvas frame whole: texture uploads with
// their pixels, draws with the arrays they read.
#include "GLSurface.h"
#include "ZQXGL.h"

namespace {

class EGLCanvasRecord : public GLCanvasTest {
protected:
    void SetUp() override { Open(64, 48); }
};

TEST_F(EGLCanvasRecord, AKeepingRecorderHoldsUploadsWithPixelsAndDrawsWithArrays) {
    ZQXGLRecorder recorder{ZQXGLRecorder::KeepData{}};
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 8, 6); };
    Ref<ZQXEGLImage> image = LoadPicture(8, 6, quadrants);
    canvas_->DrawImage(image.get(), 5, 7, 0ul);
    canvas_->SetDrawColor(0xFF336699);
    canvas_->FillRect(20, 20, 4, 4);
    canvas_->FillRect(0, 0, 64, 48); // the whole clip: a clear
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 64, 48, {0x33, 0x66, 0x99, 255})) << "the recorder forwards";

    const std::vector<ZQXGLCall> uploads = recorder.Named("glTexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    const std::vector<int64_t>& a = uploads[0].iArgs; // target, level, internal, w, h, border, format, type
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[6], GL_RGBA);
    EXPECT_EQ(uploads[0].iData.size(), size_t(a[3] * a[4] * 4)) << "every texel of the upload";

    std::vector<ZQXGLCall> draws = recorder.Named("glDrawArrays");
    ASSERT_EQ(draws.size(), 2u) << recorder.Text();
    const ZQXGLCall& picture = draws[0];
    ASSERT_EQ(picture.iArrays.size(), 2u) << "vertices and texture coordinates";
    EXPECT_EQ(picture.iArrays[0].iArray, GLenum(GL_VERTEX_ARRAY));
    EXPECT_EQ(picture.iArrays[0].iBytes.size(), 4u * 2 * sizeof(GLfixed));
    EXPECT_EQ(picture.iArrays[1].iArray, GLenum(GL_TEXTURE_COORD_ARRAY));
    const auto* corner = reinterpret_cast<const GLfixed*>(picture.iArrays[0].iBytes.data());
    EXPECT_EQ(corner[0], 5 * 65536);
    EXPECT_EQ(corner[1], 7 * 65536);
    ASSERT_EQ(draws[1].iArrays.size(), 1u) << "a flat fill reads its vertices only";

    const std::vector<ZQXGLCall> clears = recorder.Named("glClear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].iArgs[0], GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(recorder.Named("glScissor").size(), 1u);
}

} // namespace
