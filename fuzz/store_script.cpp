// The scripted store's product file on arbitrary text: bad lines are
// named, good ones answer, nothing else happens.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PlatformStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatformStoreScript script;
    const std::string text(reinterpret_cast<const char*>(data), size);
    script.Parse(text, "fuzz");
    for (size_t at = 0; at < text.size() && at < 64; at += 8)
        script.Next(text.substr(at, 8));
    return 0;
}
