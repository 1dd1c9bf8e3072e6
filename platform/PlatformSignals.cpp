#include "PlatformSignals.h"

#include "PlatformThreadTimes.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

volatile std::sig_atomic_t gQuit = 0;
// The word and bit the handler also raises (RaiseOnQuit).
std::atomic<std::atomic<int>*> gQuitWord{nullptr};
std::atomic<int> gQuitBit{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::atomic<int>*>::is_always_lock_free,
              "raised in a signal handler");
// The wake-up pipe's write end, -1 until it is made (before any handler
// that writes to it is installed).
std::atomic<int> gSignalsWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
// Milliseconds the orderly exit may take after a quit signal; -1: no limit.
std::atomic<int> gSignalsGraceMs{-1};

// Async-signal-safe: a flag and one byte. A full pipe already holds a
// wake-up, so a byte that does not fit is not missed.
void SignalsOnQuit(int signal) {
    const int saved = errno;
    gQuit = signal;
    if (std::atomic<int>* word = gQuitWord.load()) word->fetch_or(gQuitBit.load());
    const int fd = gSignalsWakeFd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t wrote = write(fd, &byte, 1);
    }
    errno = saved;
}

struct SignalsListeners {
    std::mutex lock; // held while the listeners are called
    std::map<int, std::function<void()>> calls;
    int next = 1;
};

// Never destroyed: the helper thread may still read while the program's
// statics go.
SignalsListeners& SignalsListenerList() {
    static SignalsListeners* list = new SignalsListeners;
    return *list;
}

void SignalsCallListeners() {
    SignalsListeners& list = SignalsListenerList();
    std::lock_guard<std::mutex> hold(list.lock);
    for (auto& entry : list.calls)
        entry.second();
}

// The grace counts the process's own time: what its threads waited for a
// core while other processes had the machine is left out (the most any one
// thread waited), so a busy machine does not cut a slow exit short and lose
// what it had yet to write. It ends at this many times the grace of the
// wall clock all the same. While it runs, the clock is looked at this often.
constexpr int64_t kGraceMostStretch = 10;
constexpr int64_t kGraceLookMs = 50;

// The orderly exit did not come within its time (a native step of the
// engine thread ran on): the program ends now, as a killed run does.
[[noreturn]] void SignalsForceExit(int signal, int graceMs) {
    char line[160];
    const int n = std::snprintf(line, sizeof line,
                                "zqx: stopped by signal %d (the engine did not finish its step within %d ms: ended "
                                "at once, what it had not written yet is lost)\n",
                                signal, graceMs);
    if (n > 0) {
        [[maybe_unused]] const ssize_t wrote = write(2, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
    }
    _exit(128 + signal);
}

// The helper thread: sleeps in read until a handler writes, then calls the
// listeners; after a quit signal it waits no longer than the grace for the
// program to leave. The quit signals go to other threads, so its wait is not
// cut short by them.
void SignalsWakeThread(int readFd) {
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    using Clock = std::chrono::steady_clock;
    Clock::time_point armedAt{};
    PlatformThreadWaits waits;
    bool armed = false;
    char bytes[64];
    for (;;) {
        int timeout = -1;
        if (armed) {
            const int grace = gSignalsGraceMs.load();
            const int64_t elapsedMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - armedAt).count();
            const int64_t ownMs = elapsedMs - waits.MostWaitedNs() / 1000000;
            const bool over = ownMs >= grace || elapsedMs >= int64_t(grace) * kGraceMostStretch;
            // CatchQuit again (a test) cleared the request: nothing to end.
            if (over && gQuit != 0) SignalsForceExit(int(gQuit), grace);
            armed = !over;
            timeout = armed ? int(std::min<int64_t>(grace - std::max<int64_t>(ownMs, 0), kGraceLookMs)) : -1;
        }
        pollfd wait{readFd, POLLIN, 0};
        const int ready = poll(&wait, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue; // the deadline is checked above
        const ssize_t n = read(readFd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        SignalsCallListeners();
        if (!armed && gQuit != 0 && gSignalsGraceMs.load() >= 0) {
            armed = true;
            armedAt = Clock::now();
            waits.Start();
        }
    }
}

// Makes the pipe and starts the helper thread, once.
void SignalsStartWake() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "zqx: no wake-up pipe for quit signals (%s): waits see them late\n",
                         std::strerror(errno));
            return;
        }
        fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        gSignalsWakeFd.store(fds[1]);
        std::thread(SignalsWakeThread, fds[0]).detach();
    });
}

} // namespace

namespace PlatformSignals {

void CatchQuit(int graceMs) {
    gSignalsGraceMs.store(graceMs);
    SignalsStartWake();
    gQuit = 0;
    if (std::atomic<int>* word = gQuitWord.load()) word->fetch_and(~gQuitBit.load());
    struct sigaction action {};
    action.sa_handler = SignalsOnQuit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitRequested() {
    return gQuit != 0;
}

void RaiseOnQuit(std::atomic<int>* word, int bit) {
    gQuitBit.store(bit);
    gQuitWord.store(word);
    if (word && gQuit != 0) word->fetch_or(bit);
}

int QuitSignal() {
    return int(gQuit);
}

QuitListener::QuitListener(std::function<void()> call) {
    SignalsStartWake();
    SignalsListeners& list = SignalsListenerList();
    std::lock_guard<std::mutex> hold(list.lock);
    iId = list.next++;
    list.calls.emplace(iId, std::move(call));
}

QuitListener::~QuitListener() {
    std::function<void()> call; // goes outside the lock
    SignalsListeners& list = SignalsListenerList();
    std::lock_guard<std::mutex> hold(list.lock);
    auto it = list.calls.find(iId);
    if (it == list.calls.end()) return;
    call.swap(it->second);
    list.calls.erase(it);
}

} // namespace PlatformSignals
