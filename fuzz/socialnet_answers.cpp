// Feeds arbitrary bytes to the social client's XML answer reader.
// Seeds: fuzz/corpus/socialnet_answers.
#include <cstddef>
#include <cstdint>

#include "SNXMLHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SNXMLHandler handler;
    handler.Parse(reinterpret_cast<const char*>(data), size);
    return 0;
}
