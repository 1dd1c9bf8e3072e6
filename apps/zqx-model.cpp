// zqx-model turns a model description (JSON: nodes, placement, meshes,
// materials and textures, animation keys, skins) into a model file (.j3d).
//
//   zqx-model ship.json ship.j3d
//
// The description's format is in docs/formats.md.
#include <cstdio>
#include <cstring>
#include <string>

#include "ModelDescription.h"
#include "ToolFiles.h"

namespace {

const char kHelp[] =
    "usage: zqx-model DESCRIPTION.json MODEL.j3d\n"
    "  Writes the model file described by DESCRIPTION.json (a root node with\n"
    "  its mesh, material, animation and children; see docs/formats.md).\n"
    "  Exit status: 0 written, 1 the description is refused (the message says\n"
    "  where and why), 2 wrong arguments, 3 a file could not be read or written.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return zqxtool::kWritten;
    }
    // A leading dash in either argument counts as wrong usage, so a mistyped option is never taken
    // for a file name. A file whose name does start with a dash has to be given with a folder, as
    // in ./-ship.json.
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fputs(kHelp, stderr);
        return zqxtool::kUsage;
    }
    std::string json, error;
    if (!zqxtool::ReadWholeFile(argv[1], json, error)) {
        std::fprintf(stderr, "zqx-model: %s\n", error.c_str());
        return zqxtool::kFileFailed;
    }
    zqxmodel::Node root;
    // A refusal is printed with the description's path in front of the message, while the messages
    // of the two file helpers are printed as they come.
    if (!zqxtool::ReadModelDescription(json, root, error)) {
        std::fprintf(stderr, "zqx-model: %s: %s\n", argv[1], error.c_str());
        return zqxtool::kRefused;
    }
    // Writing comes last, so a description that cannot be read or is refused leaves an existing
    // model file as it was.
    if (!zqxtool::WriteWholeFile(argv[2], zqxmodel::Write(root), error)) {
        std::fprintf(stderr, "zqx-model: %s\n", error.c_str());
        return zqxtool::kFileFailed;
    }
    return zqxtool::kWritten;
}
