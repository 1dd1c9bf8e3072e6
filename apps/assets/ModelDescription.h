#pragma once
// Turns a model description (JSON; see docs/formats.md, "Model
// descriptions") into the node tree the model writer writes. Lengths are in
// world units (1.0 is 65536 in the file), rotations in unit quaternions or
// axis-and-degrees, colours "#AARRGGBB".
#include <string>

#include "ZQXModelWriter.h"

namespace zqxtool {

// False with error set ("line L: why") when the description is malformed,
// names an unknown key or holds a value out of range.
bool ReadModelDescription(const std::string& json, zqxmodel::Node& root, std::string& error);

} // namespace zqxtool
