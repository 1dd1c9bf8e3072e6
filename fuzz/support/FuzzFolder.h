#pragma once
// A folder of the run's own, on a memory file system where there is one
// (/dev/shm) and under /tmp otherwise, removed when the process exits.
// Targets that hand their input to a reader as a file, or whose engine
// writes session and cache files, write on every input: a disk file system
// flushes a file rewritten in place when it is closed, which took most of
// an input's time.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline std::string FuzzFolder(const char* name) {
    static std::vector<std::string> made;
    for (const char* parent : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(parent) + "/zqx-fuzz-" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) continue;
        if (made.empty())
            std::atexit([] {
                std::error_code ignored;
                for (const std::string& folder : made)
                    std::filesystem::remove_all(folder, ignored);
            });
        made.push_back(pattern);
        return pattern;
    }
    std::abort();
}
