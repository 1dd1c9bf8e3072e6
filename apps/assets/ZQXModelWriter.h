#pragma once
// Writes the engine's model files ("j3d") from plain descriptions: a tree of
// nodes with ids, placements, materials (texture names), meshes, transform
// animations and skinned children. Tests and fixture generators use it; it
// needs nothing of the engine.
//
//   zqxmodel::Node root;
//   root.id = 1;
//   root.mesh = zqxmodel::Mesh::Quad(1 << 16);
//   root.material = zqxmodel::Material{};
//   root.material->texture = "skin.png";
//   std::string bytes = zqxmodel::Write(root);
//
// Every number is 16.16 unless a field says otherwise.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zqxmodel {

struct Vec {
    int x = 0, y = 0, z = 0;
};

// Rows of a rotation as the file stores them: nine int16 components where
// 32767 is 1.0 (X axis, Y axis, Z axis).
using Axes = std::array<int16_t, 9>;
inline Axes IdentityAxes() {
    return {32767, 0, 0, 0, 32767, 0, 0, 0, 32767};
}

struct Mesh {
    // Positions, written in the 16-bit form (or the byte form when
    // byteForm) relative to the box; each is the stored value closest to
    // the position. The box defaults to the one around the vertices.
    std::vector<Vec> vertices;
    bool byteForm = false;
    std::optional<Vec> boxMin, boxMax;
    // Texture coordinates, written raw (exact).
    std::vector<std::array<int, 2>> uvs;
    // Unit normals, written as bytes (127 is 1.0).
    std::vector<Vec> normals;
    std::vector<std::array<int, 3>> faces;
    Vec extVector;
    int extParam1 = 0, extParam2 = 0;

    // Two triangles: the square from (0, 0, 0) to (size, size, 0), facing +z,
    // with coordinates from (0, 0) to (1.0, 1.0).
    static Mesh Quad(int size);
};

struct Material {
    int flags = 0; // 0x10000 double faces, 0x20000 blended (1), 0x40000 blend 2, 0x80000 | n lit
    uint32_t ambient = 0xFF000000u, diffuse = 0xFFFFFFFFu, specular = 0xFFFFFFFFu; // 0xAARRGGBB
    int value = 1 << 16;
    std::string texture; // relative to the model's folder, or a URL
};

// One key of a transform animation: a quaternion in file form (int16, 32767
// is 1.0; x, y, z, w), a move and a per-axis scale.
struct Key {
    std::array<int16_t, 4> rotation = {0, 0, 0, 32767};
    Vec move;
    Vec scale{1 << 16, 1 << 16, 1 << 16};

    static Key Moved(const Vec& v) {
        Key k;
        k.move = v;
        return k;
    }
};

// Keys and the frame program that holds and blends them.
struct Animation {
    std::vector<Key> keys;
    std::vector<uint8_t> program;

    // Opcode 0: key k's matrix for count frames.
    Animation& Hold(int k, int count) { return Op({0, uint8_t(k), uint8_t(count)}); }
    // Opcode 1: the last matrix for count more frames.
    Animation& Repeat(int count) { return Op({1, uint8_t(count)}); }
    // Opcode 2: count frames blended from key a to key b, both ends included.
    Animation& Blend(int a, int b, int count) { return Op({2, uint8_t(a), uint8_t(b), uint8_t(count)}); }
    // Opcode 3: the same from the previous key.
    Animation& BlendOn(int b, int count) { return Op({3, uint8_t(b), uint8_t(count)}); }
    Animation& Op(std::initializer_list<uint8_t> bytes) {
        program.insert(program.end(), bytes);
        return *this;
    }
};

// A bone of a skinned node: the id of the node it follows and its offset
// matrix (axes in file form, position 16.16).
struct Bone {
    Bone() = default;
    explicit Bone(int id) : nodeID(id) {}
    int nodeID = 0;
    Axes axes = IdentityAxes();
    Vec position;
};

// A weight record: bone index, weight. The first record of a vertex has
// factor 0; each further one blends its bone in by factor / 2048.
struct Weight {
    int bone = 0;
    int weight = 0;
    static Weight First(int bone) { return {bone, 0}; }
    static Weight Factor(int bone, int factor) { return {bone, factor << 6}; }
};

struct Node {
    int version = 3;
    int id = 0;
    int flags = 1; // RENDERABLE
    Axes axes = IdentityAxes();
    Vec position;
    // Written as has-animation 1; the record itself only for version 3 and
    // above.
    std::optional<Animation> animation;
    int lodDistance = 10 << 16; // version 2 and above
    std::optional<Material> material;
    std::optional<Mesh> mesh;
    std::vector<Node> children;

    // A skinned node (child type 2): bones and weights follow its record.
    bool skinned = false;
    std::vector<Bone> bones;
    std::vector<Weight> weights;
};

// The bytes of a model file whose root is root.
std::string Write(const Node& root);
// The nested records alone, appended to out.
void WriteNode(std::string& out, const Node& node);
void WriteMesh(std::string& out, const Mesh& mesh);
void WriteMaterial(std::string& out, const Material& material);
void WriteAnimation(std::string& out, const Animation& animation);
void WriteSkin(std::string& out, const Node& node);
void WriteInt(std::string& out, int32_t v);
void WriteShort(std::string& out, int16_t v);

// Writes bytes to path; false when the file could not be written.
bool SaveFile(const std::string& path, const std::string& bytes);

} // namespace zqxmodel
