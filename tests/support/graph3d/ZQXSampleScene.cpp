// Writes the sample bundle's 3D assets into a folder (the bundle's
// res/res/Trelk/3d): the model "cube.j3d", its texture "cube.png", the
// spark picture "spark.png", and the level around it: the sky box
// "sky.j3d" with "sky.png", the terrain's height map "ground.map" with
// "ground.png", and the lit crate "crate.j3d" with "crate.png". Run by the
// "sample-scene" target:
//
//   zqx-sample-scene bundle/res/res/Trelk/3d
//
// The model is a root (id 1) holding a cube (id 2) two units wide around
// the origin, each face a cell of one colour of the texture, turning once
// about the z axis over its 48-frame animation.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../../graph2d/PictureFixtures.h"
#include "HeightMapWriter.h"
#include "ZQXModelWriter.h"

namespace {

const int kOne = 1 << 16;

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

// One face: four corners in counter-clockwise order seen from outside,
// mapped onto texture cell f (inset half a pixel so no neighbour bleeds in).
void AddFace(zqxmodel::Mesh& m, int f, const std::array<zqxmodel::Vec, 4>& corners, const zqxmodel::Vec& normal) {
    const int base = int(m.vertices.size());
    const int u0 = (f % kColumns) * kOne / kColumns, v0 = (f / kColumns) * kOne / kRows;
    const int du = kOne / kColumns, dv = kOne / kRows, inU = kOne / (kCell * kColumns * 2),
              inV = kOne / (kCell * kRows * 2);
    const std::array<std::array<int, 2>, 4> uvs = {{{u0 + inU, v0 + inV},
                                                    {u0 + du - inU, v0 + inV},
                                                    {u0 + du - inU, v0 + dv - inV},
                                                    {u0 + inU, v0 + dv - inV}}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[size_t(i)]);
        m.uvs.push_back(uvs[size_t(i)]);
        m.normals.push_back(normal);
    }
    m.faces.push_back({base, base + 1, base + 2});
    m.faces.push_back({base, base + 2, base + 3});
}

zqxmodel::Mesh Cube() {
    using zqxmodel::Vec;
    const int s = kOne;
    zqxmodel::Mesh m;
    AddFace(m, 0, {{{-s, -s, s}, {s, -s, s}, {s, s, s}, {-s, s, s}}}, {0, 0, kOne});        // top (+z)
    AddFace(m, 1, {{{-s, s, -s}, {s, s, -s}, {s, -s, -s}, {-s, -s, -s}}}, {0, 0, -kOne});   // bottom
    AddFace(m, 2, {{{-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}}}, {0, -kOne, 0});   // front (-y)
    AddFace(m, 3, {{{s, s, -s}, {-s, s, -s}, {-s, s, s}, {s, s, s}}}, {0, kOne, 0});        // back (+y)
    AddFace(m, 4, {{{s, -s, -s}, {s, s, -s}, {s, s, s}, {s, -s, s}}}, {kOne, 0, 0});        // right (+x)
    AddFace(m, 5, {{{-s, s, -s}, {-s, -s, -s}, {-s, -s, s}, {-s, s, s}}}, {-kOne, 0, 0});   // left (-x)
    return m;
}

// A quarter turn about z per key, as quaternions in file form.
zqxmodel::Key Turn(int quarters) {
    const double half = quarters * M_PI / 4.0;
    zqxmodel::Key k;
    k.rotation = {0, 0, int16_t(std::lround(std::sin(half) * 32767)), int16_t(std::lround(std::cos(half) * 32767))};
    return k;
}

std::string Model() {
    zqxmodel::Node root, cube;
    root.id = 1;
    cube.id = 2;
    cube.mesh = Cube();
    cube.material = zqxmodel::Material{};
    cube.material->texture = "cube.png";
    cube.animation = zqxmodel::Animation{};
    cube.animation->keys = {Turn(0), Turn(1), Turn(2), Turn(3), Turn(4)};
    cube.animation->Blend(0, 1, 12).BlendOn(2, 12).BlendOn(3, 12).BlendOn(4, 12);
    root.children.push_back(cube);
    return zqxmodel::Write(root);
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

// The sky box: a cube 40 units wide seen from inside (both faces drawn), the
// texture's top row overhead and its bottom row at the horizon. The world
// centres it on the camera.
std::string SkyModel() {
    const int s = 20 * kOne;
    zqxmodel::Mesh m;
    const zqxmodel::Vec none{0, 0, 0};
    const std::array<std::array<int, 2>, 4> side = {{{0, kOne}, {kOne, kOne}, {kOne, 0}, {0, 0}}};
    auto face = [&](const std::array<zqxmodel::Vec, 4>& corners, const std::array<std::array<int, 2>, 4>& uvs) {
        const int base = int(m.vertices.size());
        for (int i = 0; i < 4; ++i) {
            m.vertices.push_back(corners[size_t(i)]);
            m.uvs.push_back(uvs[size_t(i)]);
            m.normals.push_back(none);
        }
        m.faces.push_back({base, base + 1, base + 2});
        m.faces.push_back({base, base + 2, base + 3});
    };
    face({{{-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}}}, side);
    face({{{s, -s, -s}, {s, s, -s}, {s, s, s}, {s, -s, s}}}, side);
    face({{{s, s, -s}, {-s, s, -s}, {-s, s, s}, {s, s, s}}}, side);
    face({{{-s, s, -s}, {-s, -s, -s}, {-s, -s, s}, {-s, s, s}}}, side);
    face({{{-s, -s, s}, {s, -s, s}, {s, s, s}, {-s, s, s}}}, {{{0, 0}, {kOne, 0}, {kOne, 0}, {0, 0}}});
    zqxmodel::Node root;
    root.id = 1;
    root.mesh = m;
    root.material = zqxmodel::Material{};
    root.material->flags = 0x10000;
    root.material->texture = "sky.png";
    return zqxmodel::Write(root);
}

// The terrain: 16 x 16 cells of a gentle bowl, lowest at cell (0, 0), the
// world's origin, where the model stands (the map repeats every 16 cells,
// so cells 8 to 15 are the bowl's other side, at -8 to -1).
std::string GroundMap() {
    HeightMapWriter map(16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x <= 8 ? x : x - 16, dy = y <= 8 ? y : y - 16;
            map.SetHeight(x, y, static_cast<unsigned char>(std::lround((dx * dx + dy * dy) * 0.22)));
        }
    return map.Bytes();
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

// The crate: a root (id 1) holding a cube (id 2) two units wide, the whole
// texture on every face, lit (its material turns lighting on), so the side
// facing the level's light is the brightest.
std::string CrateModel() {
    zqxmodel::Mesh m = Cube();
    for (size_t i = 0; i < m.uvs.size(); ++i) {
        const size_t corner = i % 4;
        m.uvs[i] = {corner == 1 || corner == 2 ? kOne : 0, corner >= 2 ? kOne : 0};
    }
    zqxmodel::Node root, crate;
    root.id = 1;
    crate.id = 2;
    crate.mesh = m;
    crate.material = zqxmodel::Material{};
    crate.material->flags = 0x80000 | 1;
    crate.material->texture = "crate.png";
    root.children.push_back(crate);
    return zqxmodel::Write(root);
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
        std::fprintf(stderr, "usage: zqx-sample-scene FOLDER\n  writes cube.j3d, cube.png, spark.png, sky.j3d, sky.png, ground.map, ground.png, crate.j3d and crate.png there\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::pair<const char*, std::string> files[] = {
        {"cube.j3d", Model()},      {"cube.png", CubeTexture()},     {"spark.png", SparkPicture()},
        {"sky.j3d", SkyModel()},    {"sky.png", SkyTexture()},       {"ground.map", GroundMap()},
        {"ground.png", GroundTexture()}, {"crate.j3d", CrateModel()},    {"crate.png", CrateTexture()}};
    for (const auto& [name, bytes] : files)
        if (!zqxmodel::SaveFile(dir + "/" + name, bytes)) {
            std::fprintf(stderr, "zqx-sample-scene: cannot write %s/%s\n", dir.c_str(), name);
            return 1;
        }
    return 0;
}
