/*
 * Turns a tree of nodes into the bytes of a model file by appending little-endian integers to one
 * string. Write starts with an empty string and WriteNode adds a node's own fields, then its
 * optional animation, material and mesh, then recurses into the children. Nothing goes back to
 * patch earlier bytes, so the order of the calls is the file layout. The animation, material and
 * mesh each follow a 0 or 1 flag, and a tag of 0 ends the children. SaveFile stands apart and
 * takes finished bytes.
 */
#include "ZQXModelWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zqxmodel {

namespace {

// The stored component (16-bit or byte form) whose decoded position is
// closest to v within [lo, hi], decoded exactly as the reader does.
int EncodeComponent(int v, int lo, int hi, bool byteForm) {
    const int half = byteForm ? 127 : 32767;
    auto decode = [&](int s) {
        const int t = static_cast<int>(float(s + half) / float(2 * half) * 65536.0f);
        return lo + static_cast<int>((int64_t(t) * (int64_t(hi) - lo)) >> 16);
    };
    // A flat axis, such as z in Quad, would divide by zero below; every stored value decodes to lo
    // there, so 0 is exact.
    if (hi == lo) return 0;
    const double guess = (double(v) - lo) / (double(hi) - lo) * (2 * half) - half;
    const int centre = static_cast<int>(std::lround(guess));
    int best = std::clamp(centre, -half, half);
    // Decoding truncates twice, so the rounded inverse can miss by a step. In the byte form with
    // lo 0, hi 254 and v 1, the guess is -126, which decodes to 0; the search finds -125, which
    // decodes to 1.
    for (int s = centre - 3; s <= centre + 3; ++s) {
        const int c = std::clamp(s, -half, half);
        if (std::llabs(int64_t(decode(c)) - v) < std::llabs(int64_t(decode(best)) - v)) best = c;
    }
    return best;
}

int8_t NormalByte(int c) {
    // Scales 16.16 to 127 as 1.0: 65536 gives 127 and 32768 gives 64. The clamp keeps a component
    // beyond 1.0 from wrapping to the other sign.
    return static_cast<int8_t>(std::clamp(std::lround(double(c) / 65536.0 * 127.0), -127L, 127L));
}

void WriteVec(std::string& out, const Vec& v) {
    WriteInt(out, v.x);
    WriteInt(out, v.y);
    WriteInt(out, v.z);
}

void WritePlacement(std::string& out, const Axes& axes, const Vec& position) {
    for (int16_t c : axes)
        WriteShort(out, c);
    WriteVec(out, position);
}

} // namespace

Mesh Mesh::Quad(int size) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
    m.uvs = {{0, 0}, {1 << 16, 0}, {1 << 16, 1 << 16}, {0, 1 << 16}};
    m.normals = {{0, 0, 1 << 16}, {0, 0, 1 << 16}, {0, 0, 1 << 16}, {0, 0, 1 << 16}};
    // Both triangles share the diagonal from corner 0 to corner 2 and run counter-clockwise seen
    // from +z, matching the normals.
    m.faces = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

void WriteInt(std::string& out, int32_t v) {
    // Shifting the unsigned value gives the same low-byte-first order on any host, for negative
    // numbers too.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

void WriteShort(std::string& out, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
}

void WriteMesh(std::string& out, const Mesh& mesh) {
    Vec lo = mesh.vertices.empty() ? Vec{} : mesh.vertices[0];
    Vec hi = lo;
    for (const Vec& v : mesh.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // Each corner can be overridden alone. A vertex outside the box is clamped to its nearest face
    // by EncodeComponent, so the box must enclose the vertices to keep their shape.
    if (mesh.boxMin) lo = *mesh.boxMin;
    if (mesh.boxMax) hi = *mesh.boxMax;
    WriteInt(out, mesh.byteForm ? 0 : 1);
    WriteVec(out, lo);
    WriteVec(out, hi);
    WriteInt(out, int(mesh.vertices.size()));
    for (const Vec& v : mesh.vertices) {
        const int c[3] = {EncodeComponent(v.x, lo.x, hi.x, mesh.byteForm),
                          EncodeComponent(v.y, lo.y, hi.y, mesh.byteForm),
                          EncodeComponent(v.z, lo.z, hi.z, mesh.byteForm)};
        for (int s : c) {
            if (mesh.byteForm)
                out += static_cast<char>(static_cast<int8_t>(s));
            else
                WriteShort(out, static_cast<int16_t>(s));
        }
    }
    // Coordinates in the raw form: a negative count, then the pairs.
    WriteInt(out, -1);
    WriteInt(out, int(mesh.uvs.size()));
    for (const auto& uv : mesh.uvs) {
        WriteInt(out, uv[0]);
        WriteInt(out, uv[1]);
    }
    WriteInt(out, int(mesh.normals.size()));
    for (const Vec& n : mesh.normals) {
        out += static_cast<char>(NormalByte(n.x));
        out += static_cast<char>(NormalByte(n.y));
        out += static_cast<char>(NormalByte(n.z));
    }
    WriteInt(out, 0); // no colours
    WriteInt(out, int(mesh.faces.size()));
    // Indices take 16 bits and must lie in 0 to 65535; going through uint16_t keeps the upper half
    // intact, so 40000 is stored as 0x9C40.
    for (const auto& f : mesh.faces)
        for (int i : f)
            WriteShort(out, static_cast<int16_t>(static_cast<uint16_t>(i)));
    WriteVec(out, mesh.extVector);
    WriteInt(out, mesh.extParam1);
    WriteInt(out, mesh.extParam2);
    WriteInt(out, 0); // reserved
}

void WriteMaterial(std::string& out, const Material& m) {
    WriteInt(out, m.flags);
    WriteInt(out, int32_t(m.ambient));
    WriteInt(out, int32_t(m.diffuse));
    WriteInt(out, int32_t(m.specular));
    WriteInt(out, m.value);
    WriteInt(out, int(m.texture.size()));
    out += m.texture;
}

void WriteAnimation(std::string& out, const Animation& a) {
    WriteInt(out, int(a.keys.size()));
    for (const Key& k : a.keys) {
        for (int16_t q : k.rotation)
            WriteShort(out, q);
        WriteVec(out, k.move);
        WriteVec(out, k.scale);
    }
    // This counts bytes, not opcodes: a single Hold adds three.
    WriteInt(out, int(a.program.size()));
    out.append(a.program.begin(), a.program.end());
}

void WriteSkin(std::string& out, const Node& node) {
    WriteInt(out, 0); // reserved
    WriteInt(out, int(node.bones.size()));
    for (const Bone& b : node.bones) {
        WriteInt(out, 0); // reserved
        WriteInt(out, b.nodeID);
        WritePlacement(out, b.axes, b.position);
    }
    WriteInt(out, 0); // reserved
    WriteInt(out, int(node.weights.size()));
    for (const Weight& w : node.weights) {
        WriteInt(out, w.bone);
        WriteInt(out, w.weight);
    }
}

void WriteNode(std::string& out, const Node& n) {
    WriteInt(out, n.version);
    WriteInt(out, n.id);
    WriteInt(out, n.flags);
    WritePlacement(out, n.axes, n.position);
    WriteInt(out, n.animation ? 1 : 0);
    if (n.animation && n.version >= 3) WriteAnimation(out, *n.animation);
    if (n.version >= 2) WriteInt(out, n.lodDistance);
    WriteInt(out, n.material ? 1 : 0);
    if (n.material) WriteMaterial(out, *n.material);
    WriteInt(out, n.mesh ? 1 : 0);
    if (n.mesh) WriteMesh(out, *n.mesh);
    for (const Node& c : n.children) {
        // The tag comes before the child's record and the skin after it, past the child's whole
        // subtree and closing 0. Because the parent writes the skin, bones set on the root are not
        // written.
        WriteInt(out, c.skinned ? 2 : 1);
        WriteNode(out, c);
        if (c.skinned) WriteSkin(out, c);
    }
    WriteInt(out, 0);
}

std::string Write(const Node& root) {
    std::string out;
    WriteNode(out, root);
    return out;
}

bool SaveFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the close must succeed too, since buffered
    // bytes may reach the disk only then. A failure can leave a partial file at path.
    return std::fclose(f) == 0 && ok;
}

} // namespace zqxmodel
