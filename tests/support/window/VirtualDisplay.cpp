/*
 * Starts Xvfb, and openbox when asked, as child processes and waits until they can be used. The
 * constructor forks the server and reads the display number it writes into a pipe; name_ has to be
 * set from it before StartWindowManager runs, which passes it to openbox and then polls the root
 * window. A failed start leaves name_ empty and the reason in why_. Both children are ended
 * through Stop, which is also what the destructor calls.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

// A loaded machine may take a while to start a server; a working one
// answers in well under a second.
const int kStartMs = 30000;
const int kStopMs = 10000;

// Keeps error texts short: of a log of 1000 characters, "..." and the last 800 remain.
std::string Tail(const std::string& text) {
    return text.size() > 800 ? "..." + text.substr(text.size() - 800) : text;
}

} // namespace

VirtualDisplay::VirtualDisplay(const std::string& logPath, int w, int h, bool windowManager) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started by the test; the child clears
    // the flag on the write end alone, for the server.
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
        // A parent that died between fork and prctl would send no death signal any more; the
        // changed parent id reveals it.
        if (getppid() != parent) _exit(1);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        fcntl(fds[1], F_SETFD, 0); // the server writes its display number here
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // The parent must give up its write end: while it stayed open, read would not report the end
    // of the pipe when the server dies, and the loop would sit out its whole time limit.
    close(fds[1]);
    if (log >= 0) close(log);
    if (pid_ < 0) {
        close(fds[0]);
        why_ = "cannot start a process for Xvfb";
        return;
    }
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    // The number may arrive in pieces and is complete only with its newline: "99\n" becomes ":99".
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
        if (windowManager && !StartWindowManager(logPath)) {
            // Ready() goes by name_, so a server without the manager that was asked for must not
            // keep its name; why_ already holds the manager's failure.
            name_.clear();
            Stop();
        }
        return;
    }
    int status = 0;
    // An empty why_ means the pipe ended without a full line, so the server's exit status is
    // collected to tell the reason. 127 is the child's own code for a failed exec.
    if (why_.empty() && waitpid(pid_, &status, 0) == pid_) {
        // The process is reaped and its number may be given to another one, so Stop must not
        // signal it.
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            why_ = "Xvfb is not installed (scripts/install-deps.sh installs it)";
        else
            why_ = "Xvfb ended before it was ready; its log:\n" + Tail(TempDir::Read(logPath));
        return;
    }
    Stop();
}

// The manager is up once it names itself on the root window (the
// desktop's standard check window).
bool VirtualDisplay::StartWindowManager(const std::string& logPath) {
    // Neither created nor truncated: the constructor made this file and the server is already
    // writing to it.
    const int log = open(logPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // Made before fork, as for the server.
    std::vector<std::string> env = {"DISPLAY=" + name_};
    // An inherited DISPLAY is dropped, which leaves the private server's as the single entry.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    const pid_t parent = getpid();
    wm_ = fork();
    if (wm_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execvpe("openbox", argv.data(), envp.data());
        _exit(127);
    }
    if (log >= 0) close(log);
    if (wm_ < 0) {
        why_ = "cannot start a process for openbox";
        return false;
    }
    Display* d = XOpenDisplay(name_.c_str());
    if (!d) {
        why_ = "cannot open display " + name_ + " to wait for openbox";
        return false;
    }
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    bool up = false;
    // At most 3000 looks, 10 ms apart; the time the calls themselves take is not counted.
    for (int waited = 0; !up && waited < kStartMs; waited += 10) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, left = 0;
        unsigned char* data = nullptr;
        // Success alone proves nothing, since a property that does not exist also gives Success,
        // with n at 0.
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                               &left, &data) == Success &&
            n == 1)
            up = true;
        if (data) XFree(data);
        int status = 0;
        if (!up && waitpid(wm_, &status, WNOHANG) == wm_) {
            wm_ = -1;
            why_ = WIFEXITED(status) && WEXITSTATUS(status) == 127
                       ? "openbox is not installed (scripts/install-deps.sh installs it)"
                       : "openbox ended before it managed the display; the log:\n" +
                             Tail(TempDir::Read(logPath));
            break;
        }
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(d);
    if (!up && why_.empty())
        why_ = "openbox did not manage the display within " + std::to_string(kStartMs / 1000) + " s";
    return up;
}

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

void VirtualDisplay::Stop() {
    Stop(wm_); // the manager first: it would complain of the lost server
    Stop(pid_);
}

void VirtualDisplay::Stop(pid_t& pid) {
    // -1 stands for a child never started or already reaped. It must not reach kill, where 0 means
    // the whole process group and -1 every process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // waitpid gives 0 while the child still runs. After kStopMs it gets SIGKILL, which it cannot
    // catch, and the blocking wait then collects it.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 5) {
        if (waited >= kStopMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}
