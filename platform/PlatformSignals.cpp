#include "PlatformSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

volatile std::sig_atomic_t gQuit = 0;
// The wake-up pipe's write end, -1 until it is made (before any handler
// that writes to it is installed).
std::atomic<int> gSignalsWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Async-signal-safe: a flag and one byte. A full pipe already holds a
// wake-up, so a byte that does not fit is not missed.
void SignalsOnQuit(int signal) {
    const int saved = errno;
    gQuit = signal;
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

// The helper thread: sleeps in read until a handler writes, then calls the
// listeners. The quit signals go to other threads, so its read is not cut
// short by them.
void SignalsWakeThread(int readFd) {
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    char bytes[64];
    for (;;) {
        const ssize_t n = read(readFd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        SignalsCallListeners();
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

void CatchQuit() {
    SignalsStartWake();
    gQuit = 0;
    struct sigaction action {};
    action.sa_handler = SignalsOnQuit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitRequested() {
    return gQuit != 0;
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
