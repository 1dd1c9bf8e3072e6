// Feeds arbitrary bytes to the reader of the ad server's answers (the
// first byte picks the ad's format) and to the click opener's reader.
// Seeds: fuzz/corpus/adnet_answer.
//
// The ad client reads its answers on the application's main thread, and a
// full-screen ad hands its browser to that thread and waits for it: so the
// fuzzer's thread is the main thread, and runs what was posted to it after
// each input. The downloads an answer starts are answered from memory
// (FuzzTransport.h).
#include <cstddef>
#include <cstdint>
#include <string>

#define ZQX_FUZZ_LEAK_CHECK
#include "support/FuzzFlags.h"
#include "support/FuzzTransport.h"
#include "AdNetAnswer.h"
#include "AdNetOpener.h"
#include "ZQXMainThread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bound = [] {
        ZQXMainThread::Static()->BindCurrentThread();
        FuzzOffline();
        return true;
    }();
    (void)bound;
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const AdNetAnswer answer =
        AdNetAnswer::Read(bytes, data[0] % 3, CGSizeMake(320, 48), "http://static.adnet.invalid", nullptr);
    if (answer.opener) answer.opener->Description();
    AdNetOpener::CreateWithJSON(bytes, nullptr);
    ZQXMainThread::Static()->RunPending(0);
    return 0;
}
