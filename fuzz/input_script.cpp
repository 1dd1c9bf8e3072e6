// Fuzzes the headless input file (--input): any text parses into events and
// error lines, and taking the events frame by frame, each wait passed as it
// comes (late, as a log line may be), ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformInputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatformInputScript script;
    script.Parse(std::string(reinterpret_cast<const char*>(data), size), "input.txt");
    std::vector<PlatformEvent> events;
    for (int64_t frame = 0; frame < 64 && !script.Finished(); ++frame) {
        script.TakeDue(frame, events);
        if (script.WaitingFor() && frame % 3 == 2) script.Passed(frame * 1000);
    }
    while (script.WaitingFor())
        script.Passed(INT64_MAX);
    script.TakeDue(INT64_MAX, events);
    if (!script.Finished()) __builtin_trap();
    return 0;
}
