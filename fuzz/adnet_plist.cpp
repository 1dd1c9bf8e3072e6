// Feeds arbitrary bytes to the ad client's property-list reader (old-style
// and XML) and writes back what it read.
// Seeds: fuzz/corpus/adnet_plist.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdNetPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SNValue value;
    SNError error;
    if (AdNetPropertyList::Parse(bytes, value, &error)) {
        std::string text;
        AdNetPropertyList::WriteXML(value, text, &error);
    }
    return 0;
}
