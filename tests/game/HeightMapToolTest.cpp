// zqx-heightmap run as a user runs it: a grey PNG picture in, a height map
// out that the terrain loads with the picture's grey values as its heights;
// pictures it must refuse give status 1 and a message saying why, and
// write nothing.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeightMapWriter.h"
#include "ShellRun.h"
#include "TempDir.h"
#include "ZQX3DQHeightMap.h"
#include "ZQXStream.h"

namespace {

// A PNG picture of w x h pixels in the given format (grey or RGB).
std::string Png(int w, int h, const std::vector<unsigned char>& pixels, int format = PNG_FORMAT_GRAY) {
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = png_uint_32(format);
    png_alloc_size_t size = 0;
    // With no buffer the call only works out the size needed. The second call writes into a buffer
    // of that size, and a row stride of 0 means rows packed without gaps.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call sets size to the bytes really written, so the string is cut to exactly the
    // file.
    out.resize(size);
    return out;
}

std::vector<unsigned char> Ramp(int side) {
    std::vector<unsigned char> grey(size_t(side) * size_t(side));
    // A step right adds 8 and a step down adds 1, so swapped axes or shifted rows would show. At
    // side 32 the far corner is 31 * 8 + 31 = 279, which wraps to 23 in a byte; at side 16 the
    // largest value is 135.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            grey[size_t(y) * size_t(side) + size_t(x)] = static_cast<unsigned char>(x * 8 + y);
    return grey;
}

// Error output is joined to standard output so that ShellRun's out also holds the messages. The
// arguments reach the shell unquoted, so a path with a space would split in two.
std::string Tool(const std::string& args) {
    return std::string(ZQX_HEIGHTMAP_TOOL) + " " + args + " 2>&1";
}

TEST(HeightMapToolTest, TheTerrainLoadsThePicturesGreyValuesAsHeights) {
    TempDir dir;
    const std::vector<unsigned char> grey = Ramp(32);
    const std::string heights = dir.Write("hills.png", Png(32, 32, grey));
    // The shades may have a smaller side than the heights: 16 against 32 here.
    const std::string shades = dir.Write("shades.png", Png(16, 16, std::vector<unsigned char>(256, 200)));
    const ShellRun run = RunShell(Tool(heights + " " + (dir / "hills.map") + " --shades " + shades));
    ASSERT_EQ(0, run.status) << run.out;
    // A successful run prints nothing.
    EXPECT_EQ("", run.out);
    const std::string bytes = TempDir::Read(dir / "hills.map");
    HeightMapWriter expected(32);
    expected.heights = grey;
    expected.SetShades(16, 200);
    // Compared byte for byte with the tests' own writer, before the terrain's reader is brought in
    // below.
    EXPECT_EQ(expected.Bytes(), bytes);

    ZQX3DQHeightMap map;
    map.iCellSize = 65536;
    // The map must be sized first, and to the picture's side: LoadFmData refuses a file while the
    // map has no size or has another one.
    ASSERT_EQ(0, map.AllocData(32, 32));
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ASSERT_EQ(ZQX3DQHeightMap::LOADED, map.LoadFmData(buf));
    // The expected values are 29 and 250, both below 256, so the ramp has not wrapped at these
    // cells.
    EXPECT_EQ(3 * 8 + 5, map.HeightByte(3, 5));
    EXPECT_EQ(31 * 8 + 2, map.HeightByte(31, 2));
}

TEST(HeightMapToolTest, AColourPictureIsReadThroughItsGreyValue) {
    TempDir dir;
    std::vector<unsigned char> rgb;
    // Three equal channels give that same value as grey under any weights that add up to one, so
    // the result can be compared exactly.
    for (unsigned char g : Ramp(16))
        rgb.insert(rgb.end(), {g, g, g});
    const std::string png = dir.Write("rgb.png", Png(16, 16, rgb, PNG_FORMAT_RGB));
    ASSERT_EQ(0, RunShell(Tool(png + " " + (dir / "rgb.map"))).status);
    HeightMapWriter expected(16);
    expected.heights = Ramp(16);
    EXPECT_EQ(expected.Bytes(), TempDir::Read(dir / "rgb.map"));
}

struct RefusedCase {
    const char* name;
    int side, height; // the heights picture's size; side 0: not a PNG file
    int shadeSide;    // 0: no shades picture
    // Without the tool's name in front and the line end, which the test adds; the docs test
    // compares its quoted lines in this same form.
    const char* message;
};

class HeightMapToolRefusesTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(HeightMapToolRefusesTest, SaysWhyAndWritesNothing) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    // Side 0 writes text that opens with a GIF signature under a .png name, so the tool has to
    // judge by content and not by the file name.
    const std::string heights = dir.Write(
        "h.png", c.side ? Png(c.side, c.height, std::vector<unsigned char>(size_t(c.side) * size_t(c.height), 9))
                        : std::string("GIF89a not a png"));
    std::string args = heights + " " + (dir / "out.map");
    if (c.shadeSide)
        args += " --shades " +
                dir.Write("s.png", Png(c.shadeSide, c.shadeSide,
                                       std::vector<unsigned char>(size_t(c.shadeSide) * size_t(c.shadeSide), 1)));
    const ShellRun run = RunShell(Tool(args));
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(std::string("zqx-heightmap: ") + c.message + "\n", run.out);
    // This matters most for refused shades: the heights are fine by then, and still no map may be
    // left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.map"));
}

// Shared by the refusal test and the docs test, so a changed message has to be changed here and in
// the docs together. 2048 is a power of two but past the limit, and gets a message of its own,
// unlike 48 and 8.
const RefusedCase kRefused[] = {
    {"NotAPng", 0, 0, 0, "heights: not a PNG picture (Not a PNG file)"},
    {"NotSquare", 32, 16, 0, "heights: the picture is 32 x 16 pixels; it must be square"},
    {"SideNotAPowerOfTwo", 48, 48, 0,
     "heights: the picture is 48 pixels wide; the terrain takes 16, 32, 64, 128, 256, 512 or 1024"},
    {"TooSmall", 8, 8, 0, "heights: the picture is 8 pixels wide; the terrain takes 16, 32, 64, 128, 256, 512 or 1024"},
    {"TooLarge", 2048, 2048, 0, "heights: the picture is 2048 pixels wide; at most 1024 are allowed"},
    {"ShadesWiderThanHeights", 16, 16, 32, "shades: the picture is 32 pixels wide, wider than the heights (16)"},
};

// The error line docs/formats.md quotes is one the tool writes.
TEST(HeightMapToolDocsTest, QuotedErrorLineIsTheTools) {
    // The lines are picked by the tool's name behind four spaces, the indent of a code block in
    // Markdown.
    const std::vector<std::string> quoted =
        QuotedOutputLines(TempDir::Read(std::string(ZQX_DOCS_DIR) + "/formats.md"), "    zqx-heightmap: ");
    for (const std::string& line : quoted) {
        bool known = false;
        for (const RefusedCase& c : kRefused)
            known = known || line == c.message;
        EXPECT_TRUE(known) << line;
    }
    // Without this count the loop above would pass on an empty list, for example after the quoted
    // line was reworded or indented differently.
    EXPECT_EQ(1u, quoted.size());
}

INSTANTIATE_TEST_SUITE_P(Pictures, HeightMapToolRefusesTest, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeightMapToolTest, HelpUsageAndFileFaultsHaveTheirOwnStatus) {
    const ShellRun help = RunShell(Tool("--help"));
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage: zqx-heightmap HEIGHTS.png MAP [--shades SHADES.png]"));
    // Status 2 stands for wrong arguments: here the map path is missing, below an option is
    // unknown. The pictures named are not created by the test, so the arguments must be judged
    // before a file is opened.
    EXPECT_EQ(2, RunShell(Tool("one.png")).status);
    EXPECT_EQ(2, RunShell(Tool("a.png b.map --bogus")).status);
    TempDir dir;
    const ShellRun missing = RunShell(Tool((dir / "none.png") + " " + (dir / "out.map")));
    // A picture that can't be read has status 3, apart from status 1 for one that was read and
    // refused.
    EXPECT_EQ(3, missing.status);
    EXPECT_NE(std::string::npos, missing.out.find("cannot read " + (dir / "none.png"))) << missing.out;
}

} // namespace
