// Untrusted bytes as the WAV file standing in for the microphone: opening
// may refuse them, but reading the capture as the clock moves (past the
// file's end, in uneven steps) never reads beyond what the file held.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/FuzzFolder.h"
#include "ZQXAudioCapture.h"
#include "ZQXDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzFolder("microphone") + "/in.wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    std::string error;
    std::unique_ptr<ZQXAudioFileCapture> capture = ZQXAudioFileCapture::Open(path, &error);
    if (!capture) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    ZQXScopedClock clock(1000);
    capture->Start();
    short samples[8000];
    int64_t now = 1000;
    // Steps taken from the first bytes: short and long, up to seconds past
    // any end.
    for (size_t i = 0; i < 16; ++i) {
        now += 1 + (size > i ? data[i] : 7) * 37;
        ZQXDate::SetFixedTime(now);
        while (capture->Read(samples, 8000) == 8000) {
        }
    }
    capture->Stop();
    return 0;
}
