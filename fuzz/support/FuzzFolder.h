#pragma once
// A folder of the run's own, on a memory file system where there is one
// (/dev/shm) and under /tmp otherwise, removed when the process exits.
// Targets that hand their input to a reader as a file, or whose engine
// writes session and cache files, write on every input: a disk file system
// flushes a file rewritten in place when it is closed, which took most of
// an input's time. A target that crashes skips the removal at exit, so
// scripts/fuzz-run.sh names a parent folder of its own (ZQX_FUZZ_DIR) and
// removes that however the target ends.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline std::string FuzzFolder(const char* name) {
    static std::vector<std::string> made;
    const char* given = std::getenv("ZQX_FUZZ_DIR");
    for (const char* parent : {given, "/dev/shm", "/tmp"}) {
        if (!parent || !*parent) continue;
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

// Writes bytes as the whole file at path with plain system calls: a stdio
// stream would allocate (and the sanitizer fill) a buffer on every input,
// and the harness's own writing is not what is fuzzed. Aborts on failure.
inline void FuzzWrite(const std::string& path, const void* bytes, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, static_cast<const char*>(bytes) + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    close(fd);
}

// The whole file at path (a seed, a fixture of the harness); aborts when it
// cannot be read.
inline std::string FuzzRead(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::string bytes;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.append(buf, n);
    fclose(f);
    return bytes;
}
