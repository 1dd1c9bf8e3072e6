// Any UTF-16 format over a fixed mix of arguments: the debug line never
// reads past its format or its arguments, whatever the directives ask for.
#include "ZQXDebug.h"

#include <cstdint>
#include <vector>

namespace {

void Drop(void*, int, const char*, size_t) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (ZQXDebug::SetCapture(Drop, nullptr), true);
    (void)installed;
    std::vector<unsigned short> format;
    for (size_t i = 0; i + 1 < size; i += 2)
        format.push_back(static_cast<unsigned short>(data[i] | data[i + 1] << 8));
    format.push_back(0);
    const unsigned short text[] = {'t', 0xE9, 0xD83D, 0};
    const unsigned short* noText = nullptr;
    ZQXDebug::DPF(0, format.data(), -7, static_cast<int64_t>(-1), 2.5, text, "bytes", noText, &size,
                  static_cast<unsigned char>(200));
    return 0;
}
