// Feeds arbitrary bytes to the ad client's JSON reader through its three
// entry points, and writes back what it read.
// Seeds: fuzz/corpus/adnet_json.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CJSONDataSerializer.h"
#include "CJSONDeserializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SNError error;
    if (auto value = CJSONDeserializer::Deserialize(bytes, &error)) {
        std::string out;
        CJSONDataSerializer::SerializeObject(*value, out, &error);
    }
    CJSONDeserializer::DeserializeAsDictionary(bytes, &error);
    CJSONDeserializer::DeserializeAsArray(bytes, &error);
    return 0;
}
