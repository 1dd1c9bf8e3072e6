#include "ZQXMemBudget.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "ZQXDebug.h"
#include "ZQXScriptPlace.h"

namespace ZQXMemBudget {

namespace {

std::atomic<int64_t> gLimit{int64_t(1) << 30};
// The key of the last refusal Room logged on this thread.
thread_local const char* tLastFull = nullptr;

} // namespace

void SetLimit(int64_t bytes) {
    if (bytes > 0) gLimit.store(bytes);
}

int64_t Limit() {
    return gLimit.load();
}

// Read with one open and read into a stack buffer: the script watchdog asks
// while frames run, and a stdio stream would allocate its buffer each time.
int64_t ResidentBytes() {
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    long long size = 0, resident = 0;
    const int got = std::sscanf(text, "%lld %lld", &size, &resident);
    return got == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

int Clamp(const char* key, int value, int lo, int hi) {
    if (value >= lo && value <= hi) return value;
    const int bound = value < lo ? lo : hi;
    ZQX_DPF(kLogChannel, "%s %d is out of range %d to %d: %d used%s", key, value, lo, hi, bound,
            ZQXScriptPlace::Suffix("").c_str());
    return bound;
}

bool Room(const char* key, int count, int max) {
    if (count < max) {
        if (tLastFull == key) tLastFull = nullptr;
        return true;
    }
    if (tLastFull != key)
        ZQX_DPF(kLogChannel, "%s: more than %d: refused%s", key, max, ZQXScriptPlace::Suffix("").c_str());
    tLastFull = key;
    return false;
}

bool Admit(const char* key, int64_t count, size_t size) {
    const int64_t limit = Limit();
    const bool fits = count >= 0 && size > 0 && uint64_t(count) <= uint64_t(limit) / size &&
                      ResidentBytes() + count * int64_t(size) <= limit;
    if (!fits) Refused(key, count, size);
    return fits;
}

void Refused(const char* key, int64_t count, size_t size) {
    ZQX_DPF(kLogChannel,
            "%s: %lld records of %lld bytes cannot be had within the memory limit (%lld MiB): refused%s", key,
            static_cast<long long>(count), static_cast<long long>(size), static_cast<long long>(Limit() >> 20),
            ZQXScriptPlace::Suffix("").c_str());
}

} // namespace ZQXMemBudget
