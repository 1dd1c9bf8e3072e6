// Untrusted text as zqx-model's model description: the JSON reader and the
// description reader either refuse it with a message or give a node tree,
// which the model writer then writes.
// Seeds: fuzz/corpus/model_description.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ModelDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zqxmodel::Node root;
    std::string error;
    if (zqxtool::ReadModelDescription(text, root, error))
        zqxmodel::Write(root);
    else if (error.empty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
