/*
 * Builds level files in memory and returns their bytes as strings, so a test can write them
 * wherever it needs them. Models are put together as node trees in 16.16 units, children placed
 * inside their parents, and then serialized from the root. Height maps and sounds go straight
 * through their own writers, and no state is kept between calls.
 */
#include "GameFixtures.h"

#include <cmath>

#include "../../audio/AudioFixtures.h"
#include "HeightMapWriter.h"
#include "ZQXModelWriter.h"

namespace gamefix {

namespace {

const int kOne = 1 << 16;

// A box from lo to hi (faces outward, no texture coordinates needed).
zqxmodel::Mesh Box(const zqxmodel::Vec& lo, const zqxmodel::Vec& hi) {
    // The bits of i pick each corner: 1 for x, 2 for y, 4 for z, so corner 5 is (hi.x, lo.y,
    // hi.z). The quads below rely on this numbering.
    zqxmodel::Mesh m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        m.uvs.push_back({0, 0});
        m.normals.push_back({0, 0, kOne});
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each quad is cut along its q[0]-q[2] diagonal, giving 12 triangles; the corner order sets
    // which way a face looks.
    for (const auto& q : quads) {
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[0], q[2], q[3]});
    }
    return m;
}

zqxmodel::Node Part(int id, zqxmodel::Mesh mesh, const zqxmodel::Vec& at) {
    zqxmodel::Node n;
    n.id = id;
    n.mesh = std::move(mesh);
    n.material = zqxmodel::Material{};
    n.position = at;
    return n;
}

} // namespace

std::string UnitModel() {
    const int h = kOne / 2;
    zqxmodel::Node root;
    root.id = kRoot;
    zqxmodel::Node body = Part(kBody, Box({-h, -h, 0}, {h, h, kOne / 2}), {0, 0, kOne / 2});
    zqxmodel::Node leg = Part(kLeg, Box({-kOne / 8, -kOne / 8, -h}, {kOne / 8, kOne / 8, 0}), {0, 0, 0});
    leg.animation = zqxmodel::Animation{};
    zqxmodel::Key back, forth;
    // A rotation quaternion holds half the angle, so 0.25 here swings the leg 0.5 radians about x,
    // first one way and then the other.
    back.rotation = {int16_t(std::lround(std::sin(-0.25) * 32767)), 0, 0, int16_t(std::lround(std::cos(-0.25) * 32767))};
    forth.rotation = {int16_t(std::lround(std::sin(0.25) * 32767)), 0, 0, int16_t(std::lround(std::cos(0.25) * 32767))};
    leg.animation->keys = {back, forth};
    // The two blends take 4 frames each, out and back, which adds up to kLegFrames.
    leg.animation->Blend(0, 1, kLegFrames / 2).BlendOn(0, kLegFrames / 2);
    zqxmodel::Node turret = Part(kTurret, Box({-kOne / 4, -kOne / 4, 0}, {kOne / 4, kOne / 4, kOne / 4}),
                                 {0, 0, kOne / 2});
    zqxmodel::Node muzzle;
    muzzle.id = kMuzzle;
    muzzle.flags = 0;
    muzzle.position = {3 * kOne / 4, 0, kOne / 8};
    turret.children.push_back(muzzle);
    body.children.push_back(leg);
    body.children.push_back(turret);
    root.children.push_back(body);
    return zqxmodel::Write(root);
}

std::string SkyModel() {
    zqxmodel::Node root;
    root.id = kRoot;
    root.mesh = zqxmodel::Mesh::Quad(kOne);
    return zqxmodel::Write(root);
}

std::string HeightMap(int side, const std::vector<std::vector<int>>& heights) {
    HeightMapWriter map(side);
    // Entries without exactly three numbers are skipped, and a height keeps only its low 8 bits:
    // 256 is stored as 0.
    for (const std::vector<int>& xyh : heights)
        if (xyh.size() == 3) map.SetHeight(xyh[0], xyh[1], static_cast<unsigned char>(xyh[2]));
    return map.Bytes();
}

std::string Sound(int samples, int16_t level) {
    return wav::Canonical(1, 8000, std::vector<int16_t>(size_t(samples), level));
}

} // namespace gamefix
