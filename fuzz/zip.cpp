// Unpacks arbitrary bytes as a zip archive into a temporary folder, and
// surveys their directory as the widget list does before unpacking.
// Besides the sanitizers' findings, anything written next to the target
// folder (an entry that escaped it), or a survey counting more entries than
// a directory can hold, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/FuzzFolder.h"
#include "ZQXDebug.h"
#include "ZQXZip.h"

namespace fs = std::filesystem;

namespace {

// The run's own folder: every input is written there and unpacked under it.
std::string WorkDir() {
    static const std::string dir = [] {
        ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr); // CRC notes are expected
        return FuzzFolder("zip");
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = WorkDir();
    std::string archive = dir + "/in.zip";
    std::string out = dir + "/out";
    FILE* f = std::fopen(archive.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    ZQXZip::UnzipFileToFolder(ZQXString(archive.c_str()), ZQXString(out.c_str()), 1 << 20);
    ZQXZip::Contents contents;
    if (ZQXZip::Survey(ZQXString(archive.c_str()), contents) == 0 && contents.entries > 0xFFFF) std::abort();

    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name != "in.zip" && name != "out") std::abort();
    }
    fs::remove_all(out);
    return 0;
}
