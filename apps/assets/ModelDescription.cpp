/*
 * Turns JSON text into a tree of zqxmodel nodes, checking every value on the way. ParseJson first
 * builds a Json tree, then NodeOf walks it and hands materials, meshes, animations and skins to
 * their own readers. These rest on small helpers that check kind, length and range and convert to
 * the file's integer forms. A failed check throws a Failure with the line of the offending value,
 * and ReadModelDescription turns it into its error text. Optional keys that are absent leave the
 * defaults of the zqxmodel types in place.
 */
#include "ModelDescription.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "ToolJson.h"

namespace zqxtool {

namespace {

const int kMaxVertices = 65535; // faces index vertices with 16 bits

// Thrown by Fail and caught in ReadModelDescription, so the readers in between can return plain
// values without passing on a status.
struct Failure {
    std::string why;
};

[[noreturn]] void Fail(const Json& at, const std::string& why) {
    throw Failure{"line " + std::to_string(at.line) + ": " + why};
}

// Refuses a key outside the allowed list, so a misspelt optional key is reported instead of
// silently ignored. Whether a required key is present is left to the caller.
void Keys(const Json& obj, const char* what, std::initializer_list<const char*> allowed) {
    if (obj.kind != Json::Kind::Object) Fail(obj, std::string(what) + " must be an object, not " + KindName(obj.kind));
    for (const auto& [key, value] : obj.members) {
        bool known = false;
        for (const char* a : allowed)
            known = known || key == a;
        if (!known) {
            std::string list;
            for (const char* a : allowed)
                list += std::string(list.empty() ? "" : ", ") + a;
            Fail(value, "unknown key \"" + key + "\" in " + what + " (known: " + list + ")");
        }
    }
}

// Both bounds are allowed values. The parser lets only finite numbers through, so NaN does not
// reach these comparisons.
double Number(const Json& v, const std::string& what, double lo, double hi) {
    if (v.kind != Json::Kind::Number) Fail(v, what + " must be a number, not " + KindName(v.kind));
    if (v.number < lo || v.number > hi)
        Fail(v, what + " is " + std::to_string(v.number) + ", outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    return v.number;
}

// The range is checked before the cast, so the value fits an int. 2.0 passes and 2.5 is refused.
int Integer(const Json& v, const std::string& what, int lo, int hi) {
    const double d = Number(v, what, lo, hi);
    if (d != std::floor(d)) Fail(v, what + " must be a whole number");
    return int(d);
}

// World units to 16.16.
int Fixed(const Json& v, const std::string& what) {
    // 1.5 becomes 98304. The limit of 32767 keeps the product at 2147418112 or less, which still
    // fits a signed 32-bit int.
    return int(std::lround(Number(v, what, -32767.0, 32767.0) * 65536.0));
}

// A size of 0 accepts any length. Returning the value lets callers loop over its items in the same
// expression.
const Json& List(const Json& v, const std::string& what, size_t size = 0) {
    if (v.kind != Json::Kind::Array) Fail(v, what + " must be an array, not " + KindName(v.kind));
    if (size && v.items.size() != size) Fail(v, what + " must hold " + std::to_string(size) + " numbers");
    return v;
}

zqxmodel::Vec Vector(const Json& v, const std::string& what) {
    List(v, what, 3);
    return {Fixed(v.items[0], what), Fixed(v.items[1], what), Fixed(v.items[2], what)};
}

// Scales -1.0 .. 1.0 to -32767 .. 32767, which fits 16 bits at both ends. The nine numbers are
// kept in the order given.
zqxmodel::Axes AxesOf(const Json& v) {
    List(v, "\"axes\"", 9);
    zqxmodel::Axes a{};
    for (size_t i = 0; i < 9; ++i)
        a[i] = int16_t(std::lround(Number(v.items[i], "an axes component", -1.0, 1.0) * 32767.0));
    return a;
}

// The length check comes first because it decides the alpha: "#102030" gets full alpha and becomes
// 0xFF102030, while "#80102030" keeps its own 0x80.
uint32_t Colour(const Json& v, const std::string& what) {
    if (v.kind != Json::Kind::String || v.text.empty() || v.text[0] != '#' ||
        (v.text.size() != 7 && v.text.size() != 9))
        Fail(v, what + " must be a colour \"#RRGGBB\" or \"#AARRGGBB\"");
    char* end = nullptr;
    const unsigned long c = std::strtoul(v.text.c_str() + 1, &end, 16);
    // strtoul stops at the first character it cannot use, so anything left over means the digits
    // were not all hex.
    if (*end) Fail(v, what + " \"" + v.text + "\" is not a hex colour");
    return uint32_t(c) | (v.text.size() == 7 ? 0xFF000000u : 0u);
}

// Gives a quaternion as x, y, z, w scaled by 32767. A key with neither form gets the identity, 0,
// 0, 0, 32767. The components of "rotation" are taken as given, without normalising.
std::array<int16_t, 4> Rotation(const Json& key) {
    const Json* q = key.Find("rotation");
    const Json* turn = key.Find("turn");
    if (q && turn) Fail(key, "a key gives \"rotation\" or \"turn\", not both");
    if (q) {
        List(*q, "\"rotation\"", 4);
        std::array<int16_t, 4> r{};
        for (size_t i = 0; i < 4; ++i)
            r[i] = int16_t(std::lround(Number(q->items[i], "a rotation component", -1.0, 1.0) * 32767.0));
        return r;
    }
    if (turn) {
        // [axis x, y, z, degrees]
        List(*turn, "\"turn\"", 4);
        const double x = Number(turn->items[0], "a turn axis", -1e6, 1e6), y = Number(turn->items[1], "a turn axis", -1e6, 1e6),
                     z = Number(turn->items[2], "a turn axis", -1e6, 1e6);
        const double len = std::sqrt(x * x + y * y + z * z);
        if (len == 0) Fail(*turn, "a turn's axis must not be 0, 0, 0");
        // A quaternion holds half the turn's angle, hence 360 and not 180 in the conversion to
        // radians. Dividing the sine by the axis length lets the axis have any length but 0. For
        // [0, 0, 2, 90], half is 45 degrees, s is 0.7071 / 2, and both z and w come out as 23170.
        const double half = Number(turn->items[3], "a turn's degrees", -1e6, 1e6) * M_PI / 360.0;
        const double s = std::sin(half) / len;
        auto c = [](double v) { return int16_t(std::lround(v * 32767.0)); };
        return {c(x * s), c(y * s), c(z * s), c(std::cos(half))};
    }
    return {0, 0, 0, 32767};
}

// The vertices must be read first, since the texture coordinates, normals and faces are all
// checked against their number.
zqxmodel::Mesh MeshOf(const Json& m) {
    Keys(m, "a mesh", {"vertices", "uvs", "normals", "faces", "byteForm", "box"});
    zqxmodel::Mesh mesh;
    const Json* vertices = m.Find("vertices");
    if (!vertices) Fail(m, "a mesh needs \"vertices\"");
    List(*vertices, "\"vertices\"");
    if (vertices->items.size() > size_t(kMaxVertices)) Fail(*vertices, "a mesh holds at most 65535 vertices");
    for (const Json& v : vertices->items)
        mesh.vertices.push_back(Vector(v, "a vertex"));
    if (const Json* uvs = m.Find("uvs")) {
        for (const Json& uv : List(*uvs, "\"uvs\"").items) {
            List(uv, "a texture coordinate", 2);
            mesh.uvs.push_back({Fixed(uv.items[0], "a texture coordinate"), Fixed(uv.items[1], "a texture coordinate")});
        }
        if (mesh.uvs.size() != mesh.vertices.size()) Fail(*uvs, "\"uvs\" must hold one pair per vertex");
    }
    if (const Json* normals = m.Find("normals")) {
        for (const Json& n : List(*normals, "\"normals\"").items)
            mesh.normals.push_back(Vector(n, "a normal"));
        if (mesh.normals.size() != mesh.vertices.size()) Fail(*normals, "\"normals\" must hold one per vertex");
    }
    if (const Json* faces = m.Find("faces")) {
        for (const Json& f : List(*faces, "\"faces\"").items) {
            List(f, "a face", 3);
            std::array<int, 3> face{};
            // The highest index is one below the vertex count. In a mesh without vertices the
            // range is 0 .. -1, so every face is refused.
            for (size_t i = 0; i < 3; ++i)
                face[i] = Integer(f.items[i], "a face's vertex index", 0, int(mesh.vertices.size()) - 1);
            mesh.faces.push_back(face);
        }
    }
    if (const Json* b = m.Find("byteForm")) {
        if (b->kind != Json::Kind::Bool) Fail(*b, "\"byteForm\" must be true or false");
        mesh.byteForm = b->boolean;
    }
    if (const Json* box = m.Find("box")) {
        Keys(*box, "\"box\"", {"min", "max"});
        // A box with one corner is refused, so the two corners are either both given or both left
        // at their defaults.
        if (!box->Find("min") || !box->Find("max")) Fail(*box, "\"box\" needs \"min\" and \"max\"");
        mesh.boxMin = Vector(*box->Find("min"), "\"min\"");
        mesh.boxMax = Vector(*box->Find("max"), "\"max\"");
    }
    return mesh;
}

// Several keys share the one flags word, and each only ORs bits into it. Double-sided, blend 2 and
// lit 5 together add 0x10000, 0x40000 and 0x80005, which is 0xD0005.
zqxmodel::Material MaterialOf(const Json& m) {
    Keys(m, "a material", {"texture", "doubleSided", "blend", "lit", "flags", "ambient", "diffuse", "specular", "value"});
    zqxmodel::Material mat;
    if (const Json* t = m.Find("texture")) {
        if (t->kind != Json::Kind::String) Fail(*t, "\"texture\" must be a string");
        mat.texture = t->text;
    }
    if (const Json* d = m.Find("doubleSided")) {
        if (d->kind != Json::Kind::Bool) Fail(*d, "\"doubleSided\" must be true or false");
        if (d->boolean) mat.flags |= 0x10000;
    }
    if (const Json* b = m.Find("blend")) {
        const int mode = Integer(*b, "\"blend\"", 0, 2);
        mat.flags |= mode == 1 ? 0x20000 : mode == 2 ? 0x40000 : 0;
    }
    // The number goes into the low 16 bits and 0x80000 marks that it was given, so "lit": 0
    // differs from leaving the key out.
    if (const Json* l = m.Find("lit")) mat.flags |= 0x80000 | Integer(*l, "\"lit\"", 0, 0xFFFF);
    // Raw bits are added to those the other keys set; they cannot clear any.
    if (const Json* f = m.Find("flags")) mat.flags |= Integer(*f, "\"flags\"", 0, 0x7FFFFFFF);
    if (const Json* c = m.Find("ambient")) mat.ambient = Colour(*c, "\"ambient\"");
    if (const Json* c = m.Find("diffuse")) mat.diffuse = Colour(*c, "\"diffuse\"");
    if (const Json* c = m.Find("specular")) mat.specular = Colour(*c, "\"specular\"");
    if (const Json* v = m.Find("value")) mat.value = Fixed(*v, "\"value\"");
    return mat;
}

// The keys are read before the program, whose steps name them by index. The limit of 255 keys
// makes 254 the highest index, which fits the single byte a step uses.
zqxmodel::Animation AnimationOf(const Json& a) {
    Keys(a, "an animation", {"keys", "program"});
    zqxmodel::Animation anim;
    if (const Json* keys = a.Find("keys")) {
        if (List(*keys, "\"keys\"").items.size() > 255) Fail(*keys, "an animation holds at most 255 keys");
        for (const Json& k : keys->items) {
            Keys(k, "an animation key", {"rotation", "turn", "move", "scale"});
            zqxmodel::Key key;
            key.rotation = Rotation(k);
            if (const Json* m = k.Find("move")) key.move = Vector(*m, "\"move\"");
            if (const Json* s = k.Find("scale")) key.scale = Vector(*s, "\"scale\"");
            anim.keys.push_back(key);
        }
    }
    // Without keys this is -1, so any step that names a key is refused and just "repeat" can pass.
    const int last = int(anim.keys.size()) - 1;
    if (const Json* program = a.Find("program")) {
        for (const Json& step : List(*program, "\"program\"").items) {
            if (step.kind != Json::Kind::Array || step.items.empty() || step.items[0].kind != Json::Kind::String)
                Fail(step, "a program step is [\"hold\", key, frames], [\"repeat\", frames], "
                           "[\"blend\", from, to, frames] or [\"blendOn\", to, frames]");
            const std::string& op = step.items[0].text;
            // Reads item i of the step without checking that it exists, so want must run first
            // with the full item count. It counts the name as well: ["blend", 0, 1, 10] needs
            // want(4) and becomes Blend(0, 1, 10).
            auto arg = [&](size_t i, bool isKey) {
                return uint8_t(isKey ? Integer(step.items[i], "a key index", 0, last)
                                     : Integer(step.items[i], "a frame count", 0, 255));
            };
            auto want = [&](size_t n) {
                if (step.items.size() != n) Fail(step, "\"" + op + "\" takes " + std::to_string(n - 1) + " numbers");
            };
            if (op == "hold") {
                want(3);
                anim.Hold(arg(1, true), arg(2, false));
            } else if (op == "repeat") {
                want(2);
                anim.Repeat(arg(1, false));
            } else if (op == "blend") {
                want(4);
                anim.Blend(arg(1, true), arg(2, true), arg(3, false));
            } else if (op == "blendOn") {
                want(3);
                anim.BlendOn(arg(1, true), arg(2, false));
            } else {
                Fail(step, "unknown program step \"" + op + "\" (hold, repeat, blend, blendOn)");
            }
        }
    }
    return anim;
}

// Writes into the node directly and marks it skinned even when both lists are absent. Bones come
// before weights because a weight names its bone by position in node.bones.
void SkinOf(const Json& s, zqxmodel::Node& node) {
    Keys(s, "a skin", {"bones", "weights"});
    node.skinned = true;
    if (const Json* bones = s.Find("bones"))
        for (const Json& b : List(*bones, "\"bones\"").items) {
            Keys(b, "a bone", {"node", "axes", "position"});
            if (!b.Find("node")) Fail(b, "a bone needs \"node\" (the id of the node it follows)");
            // The id is stored as given; it is not looked up in the tree here, where later nodes
            // may still be unread.
            zqxmodel::Bone bone(Integer(*b.Find("node"), "a bone's node", -0x7FFFFFFF, 0x7FFFFFFF));
            if (const Json* a = b.Find("axes")) bone.axes = AxesOf(*a);
            if (const Json* p = b.Find("position")) bone.position = Vector(*p, "a bone's position");
            node.bones.push_back(bone);
        }
    if (const Json* weights = s.Find("weights"))
        for (const Json& w : List(*weights, "\"weights\"").items) {
            List(w, "a weight ([bone, factor])", 2);
            const int bone = Integer(w.items[0], "a weight's bone", 0, int(node.bones.size()) - 1);
            node.weights.push_back(zqxmodel::Weight::Factor(bone, Integer(w.items[1], "a weight's factor", 0, 2048)));
        }
}

// The version is read before the animation, which depends on it. Each child lies two JSON levels
// below its parent, the array and the object, so the parser's nesting limit bounds this recursion
// too.
zqxmodel::Node NodeOf(const Json& n) {
    Keys(n, "a node", {"id", "version", "flags", "axes", "position", "lod", "material", "mesh", "animation", "skin",
                       "children"});
    zqxmodel::Node node;
    if (const Json* v = n.Find("id")) node.id = Integer(*v, "\"id\"", -0x7FFFFFFF, 0x7FFFFFFF);
    if (const Json* v = n.Find("version")) node.version = Integer(*v, "\"version\"", 1, 3);
    if (const Json* v = n.Find("flags")) node.flags = Integer(*v, "\"flags\"", 0, 0x7FFFFFFF);
    if (const Json* v = n.Find("axes")) node.axes = AxesOf(*v);
    if (const Json* v = n.Find("position")) node.position = Vector(*v, "\"position\"");
    if (const Json* v = n.Find("lod")) node.lodDistance = Fixed(*v, "\"lod\"");
    if (const Json* v = n.Find("material")) node.material = MaterialOf(*v);
    if (const Json* v = n.Find("mesh")) node.mesh = MeshOf(*v);
    if (const Json* v = n.Find("animation")) {
        if (node.version < 3) Fail(*v, "animations need \"version\" 3");
        node.animation = AnimationOf(*v);
    }
    if (const Json* v = n.Find("skin")) SkinOf(*v, node);
    if (const Json* v = n.Find("children"))
        for (const Json& c : List(*v, "\"children\"").items)
            node.children.push_back(NodeOf(c));
    return node;
}

} // namespace

// Syntax errors come from ParseJson with line and column, the others from Fail with the line
// alone. The root is assigned once the whole tree has been read, so a failure inside NodeOf leaves
// the caller's node as it was.
bool ReadModelDescription(const std::string& json, zqxmodel::Node& root, std::string& error) {
    Json doc;
    if (!ParseJson(json, doc, error)) return false;
    try {
        root = NodeOf(doc);
        // Checked here and not in NodeOf, which reads root and children alike and cannot tell them
        // apart.
        if (root.skinned) Fail(doc, "the root node cannot have a skin (only children can)");
    } catch (const Failure& f) {
        error = f.why;
        return false;
    }
    return true;
}

} // namespace zqxtool
