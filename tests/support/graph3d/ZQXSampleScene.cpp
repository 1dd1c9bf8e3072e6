// Paints the sample bundle's 3D pictures into a folder (the bundle's
// res/res/Trelk/3d): the cube's texture "cube.png", the spark picture
// "spark.png", the sky's "sky.png", the terrain's "ground.png" and the
// crate's "crate.png". The models and the height map are made from their
// descriptions in scripts/sample-scene by zqx-model and zqx-heightmap; the
// "sample-scene" target runs all three (MakeSampleScene.cmake):
//
//   zqx-sample-scene bundle/res/res/Trelk/3d
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../../graph2d/PictureFixtures.h"
#include "ZQXModelWriter.h"

namespace {

// The texture: 4 x 2 cells of 16 x 16 pixels, colours that 16-bit textures
// keep exactly. Face f uses cell f (the last two stay black).
const int kCell = 16, kColumns = 4, kRows = 2;
const unsigned char kFaceColours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                          {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

std::string CubeTexture() {
    const int w = kCell * kColumns, h = kCell * kRows;
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cell = (y / kCell) * kColumns + x / kCell;
            unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (cell < 6)
                for (int k = 0; k < 3; ++k)
                    p[k] = kFaceColours[cell][k];
            p[3] = 255;
        }
    return fixtures::EncodeRgbaPng(w, h, rgba);
}

// A soft round spark: white in the middle, fading to transparent yellow.
std::string SparkPicture() {
    const int n = 16;
    std::vector<unsigned char> rgba(size_t(n) * size_t(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy) / (n / 2.0);
            const double a = d >= 1.0 ? 0.0 : 1.0 - d * d;
            unsigned char* p = &rgba[(size_t(y) * size_t(n) + size_t(x)) * 4];
            p[0] = 255;
            p[1] = 255;
            p[2] = static_cast<unsigned char>(255 * (1.0 - d > 0 ? 1.0 - d : 0));
            p[3] = static_cast<unsigned char>(255 * a);
        }
    return fixtures::EncodeRgbaPng(n, n, rgba);
}

// The sky: a vertical gradient from a pale horizon to deep blue overhead.
std::string SkyTexture() {
    const int n = 32;
    std::vector<unsigned char> rgba(size_t(n) * size_t(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            unsigned char* p = &rgba[(size_t(y) * size_t(n) + size_t(x)) * 4];
            p[0] = static_cast<unsigned char>(24 + 40 * y / n);
            p[1] = static_cast<unsigned char>(40 + 60 * y / n);
            p[2] = static_cast<unsigned char>(110 + 40 * y / n);
            p[3] = 255;
        }
    return fixtures::EncodeRgbaPng(n, n, rgba);
}

// A wooden crate's side: planks with dark seams inside a dark frame.
std::string CrateTexture() {
    const int n = 32;
    std::vector<unsigned char> rgba(size_t(n) * size_t(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            unsigned char* p = &rgba[(size_t(y) * size_t(n) + size_t(x)) * 4];
            const bool frame = x < 3 || y < 3 || x >= n - 3 || y >= n - 3, seam = y % 8 == 7;
            const int shade = frame ? 60 : seam ? 90 : 150 + (x * 7 + y * 3) % 20;
            p[0] = static_cast<unsigned char>(shade + 40);
            p[1] = static_cast<unsigned char>(shade * 2 / 3 + 10);
            p[2] = static_cast<unsigned char>(shade / 3);
            p[3] = 255;
        }
    return fixtures::EncodeRgbaPng(n, n, rgba);
}

// Grass: two greens in a checker of 4-pixel squares.
std::string GroundTexture() {
    const int n = 32;
    std::vector<unsigned char> rgba(size_t(n) * size_t(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            unsigned char* p = &rgba[(size_t(y) * size_t(n) + size_t(x)) * 4];
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = dark ? 40 : 56;
            p[1] = dark ? 88 : 110;
            p[2] = dark ? 36 : 48;
            p[3] = 255;
        }
    return fixtures::EncodeRgbaPng(n, n, rgba);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqx-sample-scene FOLDER\n  writes cube.png, spark.png, sky.png, ground.png and crate.png there\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::pair<const char*, std::string> files[] = {
        {"cube.png", CubeTexture()}, {"spark.png", SparkPicture()}, {"sky.png", SkyTexture()},
        {"ground.png", GroundTexture()}, {"crate.png", CrateTexture()}};
    for (const auto& [name, bytes] : files)
        if (!zqxmodel::SaveFile(dir + "/" + name, bytes)) {
            std::fprintf(stderr, "zqx-sample-scene: cannot write %s/%s\n", dir.c_str(), name);
            return 1;
        }
    return 0;
}
