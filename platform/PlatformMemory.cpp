#include "PlatformMemory.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>

namespace PlatformMemory {

// One open and read into a stack buffer: a stdio stream would allocate its
// buffer each time.
bool ProcessBytes(int64_t& resident, int64_t& writable) {
    resident = writable = 0;
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = 0;
    long long size = 0, pages = 0, shared = 0, code = 0, lib = 0, data = 0;
    if (std::sscanf(text, "%lld %lld %lld %lld %lld %lld", &size, &pages, &shared, &code, &lib, &data) != 6)
        return false;
    const int64_t page = sysconf(_SC_PAGESIZE);
    resident = pages * page;
    writable = data * page;
    return true;
}

void KeepHeapsFew() {
    mallopt(M_ARENA_MAX, 4);
}

namespace {
// The deepest stack is the engine thread's, where scripts run: its script
// host holds the interpreter to half of this (ZQXGenScriptHost's quota),
// which the deepest page nesting stays within. The sanitizer's
// instrumented frames are several times larger.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQX_THREADS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZQX_THREADS_SANITIZED)
constexpr size_t kThreadStackBytes = size_t(4) << 20;
#else
constexpr size_t kThreadStackBytes = size_t(1) << 20;
#endif
} // namespace

void KeepThreadStacksSmall() {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return;
    if (pthread_attr_setstacksize(&attr, kThreadStackBytes) == 0) pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
}

} // namespace PlatformMemory
