// zqx-model run as a user runs it: a JSON description in, a model file out
// that the engine's reader takes whole; descriptions it must refuse give
// status 1 and a message naming the line and the fault, and write nothing.
#include <filesystem>

#include "Scene3DFixture.h"
#include "ShellRun.h"
#include "TempDir.h"
#include "UITestKit.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DSkinNode.h"
#include "ZQXModelWriter.h"
#include "ZQXStream.h"

namespace zqx_model_tool_test {

// A root with a textured, blended, animated quad and a skinned child.
const char kShip[] = R"({
  "id": 1,
  "position": [0, 0, 2.5],
  "children": [
    {
      "id": 2,
      "material": {"texture": "hull.png", "blend": 1, "lit": 2, "diffuse": "#80FF0000"},
      "mesh": {
        "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
        "uvs": [[0, 0], [1, 0], [1, 1], [0, 1]],
        "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1], [0, 0, 1]],
        "faces": [[0, 1, 2], [0, 2, 3]]
      },
      "animation": {
        "keys": [{"turn": [0, 0, 1, 0]}, {"turn": [0, 0, 1, 90], "move": [0, 0, 1]}],
        "program": [["blend", 0, 1, 8], ["hold", 1, 4], ["repeat", 2], ["blendOn", 0, 3]]
      }
    },
    {
      "id": 3,
      "skin": {"bones": [{"node": 2}, {"node": 1, "position": [0, 0, 1]}], "weights": [[0, 0], [1, 1024]]},
      "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}
    }
  ]
})";

// The same model built with the writer's own types.
zqxmodel::Node Ship() {
    // Has to describe exactly what kShip says, because the first test compares the two byte for
    // byte. A change to either one needs the same change in the other.
    zqxmodel::Node root, quad, skinned;
    root.id = 1;
    // Lengths are 16.16 fixed point: 2.5 * 65536 = 163840 = 5 << 15, and a length of 1 is 1 << 16.
    root.position = {0, 0, 5 << 15};
    quad.id = 2;
    quad.material = zqxmodel::Material{};
    quad.material->texture = "hull.png";
    // The description's "blend" 1 and "lit" 2 are packed into this one flags word, so they have no
    // fields of their own to set here.
    quad.material->flags = 0x20000 | 0x80000 | 2;
    quad.material->diffuse = 0x80FF0000u;
    quad.mesh = zqxmodel::Mesh::Quad(1 << 16);
    quad.animation = zqxmodel::Animation{};
    zqxmodel::Key turned = zqxmodel::Key::Moved({0, 0, 1 << 16});
    // A quaternion of 15-bit fractions, holding half the angle: 90 degrees about z gives z = sin
    // 45 and w = cos 45, each 0.7071 * 32768 = 23170 with the fraction dropped.
    turned.rotation = {0, 0, 23170, 23170};
    quad.animation->keys = {zqxmodel::Key{}, turned};
    quad.animation->Blend(0, 1, 8).Hold(1, 4).Repeat(2).BlendOn(0, 3);
    skinned.id = 3;
    skinned.skinned = true;
    // Bones name their nodes by id, not by position in the tree: 2 is the quad beside this node
    // and 1 is the root above it.
    skinned.bones = {zqxmodel::Bone(2), zqxmodel::Bone(1)};
    skinned.bones[1].position = {0, 0, 1 << 16};
    skinned.weights = {zqxmodel::Weight::First(0), zqxmodel::Weight::Factor(1, 1024)};
    zqxmodel::Mesh tri;
    tri.vertices = {{0, 0, 0}, {1 << 16, 0, 0}, {0, 1 << 16, 0}};
    tri.faces = {{0, 1, 2}};
    skinned.mesh = tri;
    // Quad first, then skinned, as in the description's array; the engine test walks the children
    // in this order.
    root.children = {quad, skinned};
    return root;
}

// Error output is merged into the captured text, so a test can match messages in run.out, and an
// empty run.out means that both streams stayed silent.
std::string Tool(const std::string& args) {
    return std::string(ZQX_MODEL_TOOL) + " " + args + " 2>&1";
}

// Takes the 3D environment from the base fixture, for nodes that the engine loads itself. The
// directory is a member, so each test gets its own and sees no files of another.
class ModelToolTest : public Scene3DFixture {
protected:
    TempDir dir;
};

TEST_F(ModelToolTest, WritesTheDescribedModelWhichTheEngineReadsWhole) {
    const std::string json = dir.Write("ship.json", kShip);
    const ShellRun run = RunShell(Tool(json + " " + (dir / "ship.j3d")));
    ASSERT_EQ(0, run.status) << run.out;
    EXPECT_EQ("", run.out);
    const std::string bytes = TempDir::Read(dir / "ship.j3d");
    // This settles how the tool turns JSON into the writer's types, but a layout mistake in the
    // writer would be on both sides. The engine's reader below covers that half.
    EXPECT_EQ(zqxmodel::Write(Ship()), bytes);

    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ZQXStream* s = ZQXMemStream::Create(buf, 0);
    ZQX3DNode* root = ZQX3DNode::Create(env.get());
    root->sName = ZQXString("file:///models/ship.j3d");
    EXPECT_EQ(0, root->LoadFmStream(s));
    // A successful load alone could leave bytes unread; nothing remaining shows that reader and
    // writer agree on where the model ends.
    EXPECT_EQ(0, s->Remaining());
    s->Close();
    EXPECT_EQ(1, root->iID);
    // Element 14 is the z translation of the node's matrix, still in 16.16 form, so 2.5 reads back
    // as 163840.
    EXPECT_EQ(5 << 15, root->iObjTM.m[14]);
    ZQX3DNode* quad = root->FirstChild();
    ASSERT_NE(nullptr, quad);
    EXPECT_EQ(2, quad->iID);
    ASSERT_NE(nullptr, quad->lpMtl);
    EXPECT_EQ("file:///models/hull.png", Utf8(quad->lpMtl->iTexURL));
    EXPECT_EQ(1, quad->lpMtl->iBlend);
    // The cast gives null both for a missing mesh and for one of another class, so the single
    // check after it covers both.
    auto* mesh = dynamic_cast<ZQX3DMesh*>(quad->lpMesh);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(4, mesh->iVertexNum);
    EXPECT_EQ(2, mesh->iFaceNum);
    EXPECT_NE(nullptr, quad->lpAniCtrl);
    ZQX3DNode* skinned = quad->GetNextItem();
    ASSERT_NE(nullptr, skinned);
    EXPECT_EQ(3, skinned->iID);
    EXPECT_NE(nullptr, dynamic_cast<ZQX3DSkinNode*>(skinned));
    root->Release();
}

// Status tells the kinds of failure apart: 0 for help, 2 for a wrong command line, 3 for a file
// that can't be read or written. Status 1 is kept for refused descriptions, tested below.
TEST_F(ModelToolTest, HelpUsageAndFileFaultsHaveTheirOwnStatus) {
    const ShellRun help = RunShell(Tool("--help"));
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage: zqx-model DESCRIPTION.json MODEL.j3d")) << help.out;
    EXPECT_EQ(2, RunShell(Tool("only-one.json")).status);
    const ShellRun missing = RunShell(Tool((dir / "none.json") + " " + (dir / "out.j3d")));
    EXPECT_EQ(3, missing.status);
    EXPECT_NE(std::string::npos, missing.out.find("cannot read " + (dir / "none.json") + ": No such file")) << missing.out;
    const std::string json = dir.Write("ship.json", kShip);
    // The description is the valid one, so only the missing output folder can make this run fail.
    const ShellRun unwritable = RunShell(Tool(json + " " + (dir / "no/such/folder/out.j3d")));
    EXPECT_EQ(3, unwritable.status);
    EXPECT_NE(std::string::npos, unwritable.out.find("cannot write")) << unwritable.out;
}

// One bad description and its expected complaint. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct RefusedCase {
    const char* name;
    const char* json;
    const char* message; // what the error line says after "zqx-model: FILE: "
};

class ModelToolRefusesTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(ModelToolRefusesTest, SaysWhereAndWhyAndWritesNothing) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    const std::string json = dir.Write("bad.json", c.json);
    const ShellRun run = RunShell(Tool(json + " " + (dir / "out.j3d")));
    EXPECT_EQ(1, run.status);
    // Compares the whole output, so a second message or a stray warning fails the case as well.
    EXPECT_EQ("zqx-model: " + json + ": " + c.message + "\n", run.out);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.j3d"));
    // Looks for a partial file beside the output too, so a refusal must leave neither name behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.j3d.part"));
}

// Faults in the JSON text itself give line and column, while faults in what it describes give the
// line only. In DuplicateKey the second "id" opens at column 11; in FaceIndexOutOfRange three
// vertices allow indexes 0 to 2, so 3 is refused. The docs test below also searches these
// messages, so rewording one may mean changing formats.md.
const RefusedCase kRefused[] = {
    {"Empty", "", "line 1, column 1: the description ends where a value should be"},
    {"UnclosedObject", "{\"id\": 1,\n", "line 2, column 1: expected a key in quotes"},
    {"TrailingText", "{} x", "line 1, column 4: text after the end of the description"},
    {"UnknownKey", "{\n \"id\": 1,\n \"mesh\": {\"vertexes\": []}\n}",
     "line 3: unknown key \"vertexes\" in a mesh (known: vertices, uvs, normals, faces, byteForm, box)"},
    {"FaceIndexOutOfRange", "{\"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]],\n \"faces\": [[0, 1, 3]]}}",
     "line 2: a face's vertex index is 3.000000, outside 0.000000 .. 2.000000"},
    {"WrongType", "{\"id\": \"seven\"}", "line 1: \"id\" must be a number, not a string"},
    {"VertexNotThreeNumbers", "{\"mesh\": {\"vertices\": [[0, 0]]}}", "line 1: a vertex must hold 3 numbers"},
    {"BadColour", "{\"material\": {\"diffuse\": \"red\"}}",
     "line 1: \"diffuse\" must be a colour \"#RRGGBB\" or \"#AARRGGBB\""},
    {"UnknownProgramStep", "{\"animation\": {\"keys\": [{}], \"program\": [[\"jump\", 0]]}}",
     "line 1: unknown program step \"jump\" (hold, repeat, blend, blendOn)"},
    {"AnimationNeedsVersion3", "{\"version\": 2, \"animation\": {}}", "line 1: animations need \"version\" 3"},
    {"DuplicateKey", "{\"id\": 1, \"id\": 2}", "line 1, column 11: key \"id\" given twice"},
    {"TooDeep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
     "line 1, column 66: nested more than 64 deep"},
    {"SkinnedRoot", "{\"skin\": {}}", "line 1: the root node cannot have a skin (only children can)"},
};

// The description docs/formats.md quotes is one the tool takes, and the
// error lines it quotes are ones the tool writes.
TEST(ModelToolDocsTest, QuotedDescriptionIsTakenAndErrorLinesAreTheTools) {
    const std::string text = TempDir::Read(std::string(ZQX_DOCS_DIR) + "/formats.md");
    const size_t open = text.find("```json\n");
    ASSERT_NE(std::string::npos, open);
    // Skips the 8 characters of the opening fence, its newline included; the closing fence is
    // searched from there, so the text between is the bare JSON.
    const size_t body = open + 8, close = text.find("\n```", body);
    ASSERT_NE(std::string::npos, close);
    TempDir dir;
    const std::string json = dir.Write("crate.json", text.substr(body, close - body));
    const ShellRun run = RunShell(Tool(json + " " + (dir / "crate.j3d")));
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_FALSE(TempDir::Read(dir / "crate.j3d").empty());

    const std::vector<std::string> quoted = QuotedOutputLines(text, "    zqx-model: ship.json: ");
    for (const std::string& line : quoted) {
        bool known = false;
        for (const RefusedCase& c : kRefused)
            known = known || line == c.message;
        EXPECT_TRUE(known) << line;
    }
    // Without this count the loop would pass on an empty list, for instance after the docs changed
    // the prefix that is searched for.
    EXPECT_EQ(2u, quoted.size());
}

INSTANTIATE_TEST_SUITE_P(Descriptions, ModelToolRefusesTest, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace zqx_model_tool_test
