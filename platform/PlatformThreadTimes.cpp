#include "PlatformThreadTimes.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

bool PlatformThreadTimes::Now(PlatformThreadTimes& times) {
    times = PlatformThreadTimes();
    // The CPU clock is exact to the moment; the scheduler's own count of the
    // run lags by up to a tick while the thread runs.
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) times.runNs = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    // "run wait slices", nanoseconds: the wait is added as the thread gets
    // its core back, so a running thread reads all it waited.
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return false;
    long long run = 0, wait = 0;
    const bool read = std::fscanf(f, "%lld %lld", &run, &wait) == 2;
    std::fclose(f);
    if (read) times.waitNs = wait;
    return read;
}

namespace {

// Each thread's wait as its schedstat says, by thread id.
std::map<long, int64_t> ThreadWaitsNow() {
    std::map<long, int64_t> waits;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return waits;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::FILE* f =
            std::fopen((std::string("/proc/self/task/") + entry->d_name + "/schedstat").c_str(), "r");
        if (!f) continue; // it ended meanwhile
        long long run = 0, wait = 0;
        if (std::fscanf(f, "%lld %lld", &run, &wait) == 2)
            waits[std::strtol(entry->d_name, nullptr, 10)] = wait;
        std::fclose(f);
    }
    closedir(tasks);
    return waits;
}

} // namespace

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
