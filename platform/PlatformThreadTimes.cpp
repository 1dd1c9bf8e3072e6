#include "PlatformThreadTimes.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// A thread's wait for a core from its schedstat file ("run wait slices",
// nanoseconds); false when it cannot be read (the thread ended meanwhile).
bool ReadWait(const std::string& path, int64_t& wait) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    long long run = 0, waited = 0;
    const bool read = std::fscanf(f, "%lld %lld", &run, &waited) == 2;
    std::fclose(f);
    if (read) wait = waited;
    return read;
}

// Each thread's wait as its schedstat says, by thread id.
std::map<long, int64_t> ThreadWaitsNow() {
    std::map<long, int64_t> waits;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return waits;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        int64_t wait = 0;
        if (ReadWait(std::string("/proc/self/task/") + entry->d_name + "/schedstat", wait))
            waits[std::strtol(entry->d_name, nullptr, 10)] = wait;
    }
    closedir(tasks);
    return waits;
}

} // namespace

bool PlatformThreadTimes::Now(PlatformThreadTimes& times) {
    times = PlatformThreadTimes();
    // The CPU clock is exact to the moment; the scheduler's own count of the
    // run lags by up to a tick while the thread runs.
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
        times.runNs = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    // The wait is added as the thread gets its core back, so a running
    // thread reads all it waited.
    return ReadWait("/proc/thread-self/schedstat", times.waitNs);
}

void PlatformThreadWaits::Start() {
    iBase = ThreadWaitsNow();
    iWaited.clear();
}

int64_t PlatformThreadWaits::MostWaitedNs() {
    for (const auto& now : ThreadWaitsNow()) {
        const auto base = iBase.find(now.first);
        iWaited[now.first] = now.second - (base == iBase.end() ? 0 : base->second);
    }
    int64_t most = 0;
    for (const auto& waited : iWaited)
        if (waited.second > most) most = waited.second;
    return most;
}
