#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace {

// A loaded machine may take a while to start a server; a working one
// answers in well under a second.
const int kStartMs = 30000;
const int kStopMs = 10000;

std::string Tail(const std::string& text) {
    return text.size() > 800 ? "..." + text.substr(text.size() - 800) : text;
}

} // namespace

VirtualDisplay::VirtualDisplay(const std::string& logPath, int w, int h) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why_ = "cannot make a pipe for Xvfb";
        return;
    }
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Everything the child needs is made before fork: after it, only calls
    // safe in a forked child run there.
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(w) + "x" + std::to_string(h) + "x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test even when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        fcntl(fds[1], F_SETFD, 0); // the server writes its display number here
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (log >= 0) close(log);
    if (pid_ < 0) {
        close(fds[0]);
        why_ = "cannot start a process for Xvfb";
        return;
    }
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    while (got.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) {
            why_ = "Xvfb did not name its display within " + std::to_string(kStartMs / 1000) + " s";
            break;
        }
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break; // the server ended
        got.append(buf, size_t(n));
    }
    close(fds[0]);
    if (got.find('\n') != std::string::npos) {
        name_ = ":" + got.substr(0, got.find('\n'));
        return;
    }
    int status = 0;
    if (why_.empty() && waitpid(pid_, &status, 0) == pid_) {
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            why_ = "Xvfb is not installed (scripts/install-deps.sh installs it)";
        else
            why_ = "Xvfb ended before it was ready; its log:\n" + Tail(TempDir::Read(logPath));
        return;
    }
    Stop();
}

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

void VirtualDisplay::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; waited += 5) {
        if (waited >= kStopMs) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}
