// zqx-heightmap turns a grey PNG picture into a terrain height map: each
// pixel is one cell's height byte (black lowest, white highest).
//
//   zqx-heightmap hills.png hills.map [--shades shades.png]
//
// The map's format is in docs/formats.md.
#include <cstdio>
#include <cstring>
#include <string>

#include "HeightMapPicture.h"
#include "ToolFiles.h"

namespace {

const char kHelp[] =
    "usage: zqx-heightmap HEIGHTS.png MAP [--shades SHADES.png]\n"
    "  Writes the terrain height map MAP from a square grey picture whose side is\n"
    "  16, 32, 64, 128, 256, 512 or 1024 pixels: pixel (x, y) is the height of\n"
    "  cell (x, y), 0 (black) lowest, 255 (white) highest. --shades adds the\n"
    "  shade layer from a second square grey picture no wider than the first.\n"
    "  Exit status: 0 written, 1 a picture is refused (the message says why),\n"
    "  2 wrong arguments, 3 a file could not be read or written.\n";

} // namespace

int main(int argc, char** argv) {
    // Help counts as success only when it is the sole argument; beside others it falls into the
    // usage error below.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return zqxtool::kWritten;
    }
    std::string files[2], shadesPath;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        // A --shades with no value after it, or given again after a path was taken, fails this
        // test and, starting with a dash, ends as a usage error. For the same reason a picture
        // whose name starts with a dash has to be passed as ./-name.
        if (!std::strcmp(argv[i], "--shades") && i + 1 < argc && shadesPath.empty()) {
            shadesPath = argv[++i];
        } else if (argv[i][0] != '-' && count < 2) {
            files[count++] = argv[i];
        } else {
            std::fputs(kHelp, stderr);
            return zqxtool::kUsage;
        }
    }
    if (count != 2) {
        std::fputs(kHelp, stderr);
        return zqxtool::kUsage;
    }
    std::string heights, shades, error;
    // The heights are read first and a failure there skips the shades, so error describes the
    // first file that failed. Without --shades the string stays empty and is passed on that way.
    if (!zqxtool::ReadWholeFile(files[0], heights, error) ||
        (!shadesPath.empty() && !zqxtool::ReadWholeFile(shadesPath, shades, error))) {
        std::fprintf(stderr, "zqx-heightmap: %s\n", error.c_str());
        return zqxtool::kFileFailed;
    }
    HeightMapWriter map(16);
    if (!zqxtool::HeightMapFromPictures(heights, shades, map, error)) {
        std::fprintf(stderr, "zqx-heightmap: %s\n", error.c_str());
        return zqxtool::kRefused;
    }
    // The map is built in memory and written only after the pictures were accepted, so a refused
    // picture ends the run before this write to the output path.
    if (!zqxtool::WriteWholeFile(files[1], map.Bytes(), error)) {
        std::fprintf(stderr, "zqx-heightmap: %s\n", error.c_str());
        return zqxtool::kFileFailed;
    }
    return zqxtool::kWritten;
}
