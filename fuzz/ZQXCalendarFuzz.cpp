// HTTP date headers come from any server: parsing, converting and writing
// them back must never read out of bounds or overflow, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZQXDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ZQXString text;
    text.FromText8(bytes.data(), static_cast<int>(bytes.size()));
    ZQXCalendar cal;
    if (cal.FromString(text) == 0) {
        ZQXDate date(0);
        date = cal;
        ZQXString again = date.ToString();
        cal.ToString();
        ZQXCalendar back;
        back.FromString(again);
    }
    return 0;
}
