#pragma once
// A terrain patch a test owns: released, not deleted, when it goes.
#include <memory>

#include "ZQX3DQPatch.h"

struct PatchDeleter {
    void operator()(ZQX3DQPatch* p) const { p->Release(); }
};
using PatchPtr = std::unique_ptr<ZQX3DQPatch, PatchDeleter>;
