// Feeds arbitrary bytes to the rich-ad markup reader: JSON text whose
// object is built into a flex ad's view tree (its assets' downloads start
// and end with it) and printed by the tree dump.
// Seeds: fuzz/corpus/adnet_markup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdNetFlexAd.h"
#include "CJSONDeserializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<SNValue> markup = CJSONDeserializer::DeserializeAsDictionary(bytes, nullptr);
    if (!markup || markup->GetKind() != SNValue::kDict) return 0;
    std::shared_ptr<AdNetFlexAd> ad = AdNetFlexAd::Create(*markup, nullptr, nullptr, CGRectMake(0, 0, 320, 48));
    ad->DumpTree();
    return 0;
}
