// Feeds arbitrary bytes to the reader of the ad server's answers (the
// first byte picks the ad's format) and to the click opener's reader.
// Seeds: fuzz/corpus/adnet_answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdNetAnswer.h"
#include "AdNetOpener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const AdNetAnswer answer =
        AdNetAnswer::Read(bytes, data[0] % 3, CGSizeMake(320, 48), "http://static.adnet.invalid", nullptr);
    if (answer.opener) answer.opener->Description();
    AdNetOpener::CreateWithJSON(bytes, nullptr);
    return 0;
}
