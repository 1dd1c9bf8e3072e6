// Draws one frame with text, pictures, a nine-patch frame and shapes, and
// writes it to out/graph2d-canvas.png for a person to look at.
#include "GLSurface.h"
#include "PlatformFrameGrabber.h"
#include "StripFixtures.h"
#include "ZQXCsmFont.h"

#include <filesystem>

namespace {

// Paints samples of the canvas calls into one 320 x 240 frame, back to front, so that later items
// cover earlier ones. Sky and Panel supply picture pixels by coordinate. The PNG is written once
// drawing is done, and Grab then reads the frame back for three colour checks; how the rest looks
// is left to the viewer.
class RenderSnapshot : public GLCanvasTest {
protected:
    void SetUp() override { Open(320, 240); }
};

Rgba Sky(int x, int y) {
    // At the far corner (299, 39) this gives 40 + 199 = 239 and 80 + 117 = 197, so both ramps stay
    // below 255.
    return {40 + x * 2 / 3, 80 + y * 3, 200, 255};
}

// A rounded panel: dark border, light inside, transparent corners.
Rgba Panel(int x, int y) {
    const int dx = std::min(x, 23 - x), dy = std::min(y, 23 - y);
    // Tested before the border, because these pixels also have dx < 3. It cuts six pixels from
    // each corner: (2, 0) sums to 2 and goes, (2, 1) sums to 3 and stays.
    if (dx + dy < 3) return {0, 0, 0, 0};
    if (dx < 3 || dy < 3) return {30, 60, 120, 255};
    return {220, 230, 245, 255};
}

TEST_F(RenderSnapshot, WritesAPictureOfTextImagesAndAFrame) {
    canvas_->Clear(0xFF202428, 0);

    // A nine-patch panel holding everything else.
    Ref<ZQXEGLImage> panel = LoadPicture(24, 24, Panel);
    canvas_->Draw3x3Image(panel.get(), 8, 8, 304, 224, ZQXRect(8, 8, 8, 8));

    // Pictures: whole, mirrored, scaled up, turned.
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 32, 24); };
    Ref<ZQXEGLImage> picture = LoadPicture(32, 24, quadrants);
    canvas_->DrawImage(picture.get(), 20, 20, 0ul);
    canvas_->DrawImage(picture.get(), 60, 20, 32, 24, 0, 0, 4ul);
    canvas_->DrawImage(picture.get(), 100, 20, 64, 48, 0, 0, 32, 24, 0ul);
    // 16, 12 is half of the 32 x 24 source, and 30 << 16 is 30 in 16.16 fixed point.
    canvas_->DrawImageRot(picture.get(), 200, 44, 32, 24, 0, 0, 32, 24, 16, 12, 30 << 16);
    Ref<ZQXEGLImage> sky = LoadPicture(300, 40, Sky); // two textures side by side
    canvas_->DrawImage(sky.get(), 20, 76, 280, 30, 10, 5, 0ul);

    // Text in three styles and a bitmap font.
    Ref<ZQXFont> regular(ZQXFont::CreateFont(0, 0, 16));
    Ref<ZQXFont> bold(ZQXFont::CreateFont(0, 1, 14));
    Ref<ZQXFont> italic(ZQXFont::CreateFont(0, 2, 12));
    Ref<ZQXFont> underlined(ZQXFont::CreateFont(0, 4, 12));
    canvas_->SetDrawColor(0xFF102040);
    canvas_->SetFont(regular.get());
    canvas_->DrawString(20, 116, ZQXString("Hello, ZQX canvas!\nSecond line\tafter a tab"));
    canvas_->SetDrawColor(0xFFB02020);
    canvas_->SetFont(bold.get());
    canvas_->DrawString(20, 156, ZQXString("Bold 14 px"));
    canvas_->SetDrawColor(0xFF206020);
    canvas_->SetFont(italic.get());
    canvas_->DrawString(120, 156, ZQXString("oblique"));
    canvas_->SetFont(underlined.get());
    canvas_->DrawString(190, 156, ZQXString("underlined"));

    TempDir dir;
    Strip strip(30, 11);
    strip.Mark({10, 20});
    // Row 0 is skipped because it holds the markers, and columns 8 and 9 of each glyph stay 0 as a
    // gap. The modulus g + 2 gives each digit its own stripe spacing: 2, 3 and 4.
    for (int g = 0; g < 3; ++g)
        for (int y = 1; y < 11; ++y)
            for (int x = 0; x < 8; ++x)
                strip.At(g * 10 + x, y) = (x + y + g) % (g + 2) == 0 ? 255 : 60;
    Ref<ZQXCsmFont> bitmap(ZQXCsmFont::Create(regular.get()));
    ASSERT_EQ(bitmap->LoadFont(ZQXString(strip.WriteTo(dir, "digits.png").c_str()), '0'), 0);
    canvas_->SetDrawColor(0xFF000000);
    canvas_->SetFont(bitmap.get());
    canvas_->DrawString(20, 180, ZQXString("012 0 + fallback"));

    // Shapes.
    canvas_->SetDrawColor(0xFFE08000);
    canvas_->DrawRect(200, 176, 90, 40);
    canvas_->SetDrawColor(0x80008000);
    canvas_->FillRect(210, 186, 40, 20);
    canvas_->SetDrawColor(0xFF800080);
    // Runs corner to corner across the outlined rectangle: 200 + 90 = 290 and 176 + 40 = 216.
    canvas_->DrawLine(200, 216, 290, 176);

    const std::filesystem::path out = std::filesystem::path(ZQX_TEST_DATA_DIR) / ".." / ".." / "out";
    std::filesystem::create_directories(out);
    const std::string file = (out / "graph2d-canvas.png").string();
    std::string error;
    // Stops the test on failure, since file_size throws when the file does not exist.
    ASSERT_EQ(PlatformFrameGrabber::WritePng(file, 320, 240, &error), 0) << error;
    EXPECT_GT(std::filesystem::file_size(file), 1000u);

    // Spot checks that the frame holds what was drawn.
    Grab();
    EXPECT_TRUE(Near(At(24, 24), {255, 0, 0, -1})) << "picture top-left";
    EXPECT_TRUE(Near(At(64, 24), {0, 255, 0, -1})) << "mirrored picture top-left";
    // Six pixels into the panel: past its 3-pixel border, but short of the picture that starts at
    // 20.
    EXPECT_TRUE(Near(At(14, 14), {220, 230, 245, -1})) << "panel inside";
}

} // namespace
