// zqx-scene as a user runs it: a picture with the textured cube, and
// failures that say why.
#include <gtest/gtest.h>

#include "../graph2d/PictureFixtures.h"
#include "ShellRun.h"
#include "TempDir.h"
#include "ZQXImage.h"
#include "ZQXStream.h"
#include "ZQXString.h"

namespace {

// The three kinds can't overlap, and a pixel that fits none, such as white or yellow, is not
// counted, so the sums may fall short of the picture's size.
struct Counts {
    int reddish = 0, greenish = 0, background = 0;
};

// Decodes the PNG with the engine's own reader and sorts its pixels.
bool Inspect(const std::string& path, int w, int h, Counts& c) {
    ZQXRawImage* img = ZQXRawImage::Create();
    ZQXStream* s = ZQXStream::OpenFile(ZQXString(path.c_str()), 0);
    // The order matters: a null stream stops the chain before the load, and a wrong size clears
    // ok, which keeps the loop from reading pixels outside the picture.
    bool ok = s && img->LoadFmStream(s, ZQXImage::RGBA8888) == 0 && img->Width() == w && img->Height() == h;
    if (s) s->Close();
    for (int y = 0; ok && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by the image's pitch, not by w * 4, as a row may be longer than its
            // pixels.
            const unsigned char* p = img->lpRow0 + y * img->iPitch + x * 4;
            if (p[0] < 40 && p[1] < 40 && p[2] < 50) ++c.background;
            // A ratio rather than a fixed colour, so shaded red still counts: (100, 0, 0) passes,
            // while magenta (255, 0, 255) fails because 255 is not above 510.
            if (p[0] > 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2]) ++c.reddish;
            if (p[1] > 60 && p[1] > 2 * p[0] && p[1] > 2 * p[2]) ++c.greenish;
        }
    img->Release();
    return ok;
}

TEST(ZqxScene, RendersTheTexturedCubeIntoAPicture) {
    TempDir dir;
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool right = x >= 8, bottom = y >= 8;
            // Gives red top left, green top right, magenta bottom left and white bottom right;
            // only the top two can add to the reddish and greenish counts.
            const unsigned char r = !right || bottom ? 255 : 0, g = right ? 255 : 0, b = bottom ? 255 : 0;
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
    const std::string texture = dir.Write("quadrant.png", fixtures::EncodeRgbaPng(16, 16, rgba));
    // Nothing here makes the "pictures" folder, so the tool has to create it.
    const std::string out = dir / "pictures/scene.png";
    ShellRun r = RunShell(std::string(ZQX_SCENE_TOOL) + " --texture " + texture + " --size 96x64 --out " + out +
                          " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, out + "\n");
    Counts c;
    ASSERT_TRUE(Inspect(out, 96, 64, c));
    EXPECT_GT(c.background, 96 * 64 / 4); // the cube does not fill the frame
    EXPECT_GT(c.reddish, 20);             // the picture's quadrants show on it
    EXPECT_GT(c.greenish, 20);
}

TEST(ZqxScene, FailuresSayWhy) {
    TempDir dir;
    const std::string tool = ZQX_SCENE_TOOL;
    ShellRun missing = RunShell(tool + " --texture " + dir / "none.png" + " --out " + dir / "a.png" + " 2>&1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot open"), std::string::npos) << missing.out;
    const std::string junk = dir.Write("junk.png", "not a picture");
    ShellRun bad = RunShell(tool + " --texture " + junk + " --out " + dir / "b.png" + " 2>&1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("not a picture"), std::string::npos) << bad.out;
    EXPECT_EQ(TempDir::Read(dir / "b.png"), "");
    // A zero width counts as a wrong command line, status 2, unlike the status 1 of the picture
    // failures above.
    EXPECT_EQ(RunShell(tool + " --size 0x5 2>&1").status, 2);
    ShellRun help = RunShell(tool + " --help");
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the help begins with "usage: ".
    EXPECT_EQ(help.out.rfind("usage: ", 0), 0u);
}

} // namespace
