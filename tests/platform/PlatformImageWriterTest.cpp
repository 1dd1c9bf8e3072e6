/*
 * Checks the way from pixels to a PNG file: first the writer alone, fed with byte vectors, then
 * the frame grabber, which reads a rectangle of the GL framebuffer. The files are read back
 * through libpng and compared byte by byte. The fixture clears a small headless window to known
 * colours before each of its tests. GL counts rows from the bottom and the file from the top, so
 * the expected values have that flip worked in.
 */
#include "PlatformFrameGrabber.h"
#include "PlatformGL.h"
#include "PlatformImageWriter.h"
#include "HeadlessWindow.h"
#include "PlatformWindow.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

namespace {

struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // rows top-down, as stored
};

// Read independently of the writer, through libpng's simplified API.
bool ReadPng(const std::string& path, Png& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asking for RGBA makes libpng convert whatever the file holds to 4 bytes a pixel. It must be
    // set before PNG_IMAGE_SIZE below, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    out.w = static_cast<int>(image.width);
    out.h = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first, which At() relies on.
    bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Nothing checks the range, so x and y must lie inside the picture. In one 8 pixels wide, (1, 5)
// starts at byte (5 * 8 + 1) * 4 = 164.
const uint8_t* At(const Png& png, int x, int y) {
    return &png.rgba[(static_cast<size_t>(y) * png.w + x) * 4];
}

} // namespace

TEST(PlatformImageWriter, WritesEveryPixelAndAlphaExactlyInRowOrder) {
    TempDir dir;
    const int w = 3, h = 2;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) {
        // The largest value is 5 * 40 = 200, so nothing wraps. Pixel 5 becomes 200, 55, 5, 15:
        // swapped channels, rows or columns would show, and so would a lost alpha.
        uint8_t v = static_cast<uint8_t>(i * 40);
        rgba.insert(rgba.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i),
                                 static_cast<uint8_t>(10 + i)});
    }
    std::string path = dir / "frame.png", error;
    ASSERT_EQ(PlatformImageWriter::WritePng(path, w, h, rgba, &error), 0) << error;
    Png png;
    ASSERT_TRUE(ReadPng(path, png));
    EXPECT_EQ(png.w, w);
    EXPECT_EQ(png.h, h);
    EXPECT_EQ(png.rgba, rgba);
}

TEST(PlatformImageWriter, RefusesBadInputWithoutLeavingAFile) {
    TempDir dir;
    std::string error;
    // A 2x2 picture takes 16 bytes, so 15 and 17 miss it by one on either side. The zero width
    // comes with the 0 bytes it would need, so only the size itself can be refused.
    struct Case {
        const char* what;
        int w, h;
        size_t bytes;
    } cases[] = {
        {"zero width", 0, 2, 0},
        {"negative height", 2, -1, 0},
        {"too few bytes", 2, 2, 15},
        {"too many bytes", 2, 2, 17},
    };
    for (const Case& c : cases) {
        std::string path = dir / (std::string(c.what) + ".png");
        error.clear();
        EXPECT_EQ(PlatformImageWriter::WritePng(path, c.w, c.h, std::vector<uint8_t>(c.bytes), &error), -1)
            << c.what;
        EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
    // Size and bytes agree here (1x1, 4 bytes), so the failure comes from opening the file, and
    // the message must carry the system's reason.
    std::string missingDir = dir / "no/such/folder/frame.png";
    EXPECT_EQ(PlatformImageWriter::WritePng(missingDir, 1, 1, std::vector<uint8_t>(4), &error), -1);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

class FrameGrab : public ::testing::Test {
protected:
    static constexpr int kW = 8, kH = 6;
    void SetUp() override {
        std::string error;
        // Held in a member so that the window is still open while the test body reads its pixels.
        // If opening fails, the assert ends SetUp and gtest skips the body.
        window_ = OpenHeadlessWindow(kW, kH, &error);
        ASSERT_TRUE(window_) << error;
        // Blue everywhere, the lower half (GL rows 0-2) red, and one green
        // pixel at GL (1, 0): the bottom-left corner region of the picture.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear keeps to the scissor box, so plain clears can paint exact rectangles without any
        // drawing code.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kW, kH / 2);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Off centre both ways: a mirrored picture would show this pixel in column 6, an
        // upside-down one in file row 0.
        glScissor(1, 0, 1, 1);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left on, the box would confine a test's own full clear to this one pixel.
        glDisable(GL_SCISSOR_TEST);
    }
    std::unique_ptr<PlatformWindow> window_;
};

TEST_F(FrameGrab, PngShowsThePictureUprightNotMirrored) {
    TempDir dir;
    std::string path = dir / "frame.png", error;
    ASSERT_EQ(PlatformFrameGrabber::WritePng(path, kW, kH, &error), 0) << error;
    Png png;
    ASSERT_TRUE(ReadPng(path, png));
    ASSERT_EQ(png.w, kW);
    ASSERT_EQ(png.h, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = At(png, x, y);
            uint8_t want[4] = {0, 0, 255, 255}; // file rows 0-2: the top half
            // File rows 3-5 are GL rows 2-0, the red half.
            if (y >= kH / 2) want[0] = 255, want[2] = 0;
            // Must follow the red step, as the green pixel lies in the red half: file (1, 5) is GL
            // (1, 0).
            if (x == 1 && y == kH - 1) want[0] = 0, want[1] = 255;
            EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(want, want + 4))
                << "file pixel (" << x << ", " << y << ")";
        }
}

TEST_F(FrameGrab, PngIsOpaqueWhateverTheFramebuffersAlpha) {
    glClearColor(0, 1, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_EQ(PlatformFrameGrabber::Grab(0, 0, 1, 1, rgba, &error), 0) << error;
    // Shows that alpha 0 really is in the framebuffer. Without stored alpha GL reads back 255, and
    // the opaque file below would prove nothing.
    ASSERT_EQ(rgba, (std::vector<uint8_t>{0, 255, 0, 0})) << "the framebuffer keeps alpha";
    TempDir dir;
    const std::string path = dir / "frame.png";
    ASSERT_EQ(PlatformFrameGrabber::WritePng(path, kW, kH, &error), 0) << error;
    Png png;
    ASSERT_TRUE(ReadPng(path, png));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(std::vector<uint8_t>(At(png, x, y), At(png, x, y) + 4), (std::vector<uint8_t>{0, 255, 0, 255}))
                << "file pixel (" << x << ", " << y << ")";
}

TEST_F(FrameGrab, GrabsASubRectangle) {
    std::vector<uint8_t> rgba;
    std::string error;
    // GL rows 0-1 of columns 1-2: the top file row is GL row 1 (red, red),
    // the bottom one GL row 0 (green, red).
    ASSERT_EQ(PlatformFrameGrabber::Grab(1, 0, 2, 2, rgba, &error), 0) << error;
    // Grab already returns the top row first, so its callers must not flip the rows again.
    std::vector<uint8_t> want = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(rgba, want);
}

TEST_F(FrameGrab, RefusesAnEmptyRectangleAndLeavesNoFile) {
    TempDir dir;
    // Starts with three bytes so that the check for empty shows a refused grab clearing the
    // caller's vector.
    std::vector<uint8_t> rgba(3);
    std::string error;
    EXPECT_EQ(PlatformFrameGrabber::Grab(0, 0, 0, 4, rgba, &error), -1);
    EXPECT_TRUE(rgba.empty());
    EXPECT_FALSE(error.empty());
    std::string path = dir / "frame.png";
    EXPECT_EQ(PlatformFrameGrabber::WritePng(path, kW, -1, &error), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
}
