// Feeds arbitrary bytes to the rich-ad markup reader: JSON text whose
// object is built into a flex ad's view tree (its assets' downloads start
// and end with it) and printed by the tree dump.
// Seeds: fuzz/corpus/adnet_markup.
//
// As in the application, the ad is built on the main thread, which runs
// what was posted to it after each input; the downloads its assets start
// are answered from memory (FuzzTransport.h).
#include <cstddef>
#include <cstdint>
#include <string>

#define ZQX_FUZZ_LEAK_CHECK
#include "support/FuzzFlags.h"
#include "support/FuzzTransport.h"
#include "AdNetFlexAd.h"
#include "CJSONDeserializer.h"
#include "ZQXMainThread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bound = [] {
        ZQXMainThread::Static()->BindCurrentThread();
        FuzzOffline();
        return true;
    }();
    (void)bound;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<SNValue> markup = CJSONDeserializer::DeserializeAsDictionary(bytes, nullptr);
    if (!markup || markup->GetKind() != SNValue::kDict) return 0;
    std::shared_ptr<AdNetFlexAd> ad = AdNetFlexAd::Create(*markup, nullptr, nullptr, CGRectMake(0, 0, 320, 48));
    ZQXMainThread::Static()->RunPending(0); // the answers that came already
    ad->DumpTree();
    ad.reset();
    ZQXMainThread::Static()->RunPending(0);
    return 0;
}
