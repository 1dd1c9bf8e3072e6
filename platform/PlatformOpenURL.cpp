#include "PlatformOpenURL.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>

extern char** environ;

namespace PlatformOpenURL {

std::string Check(const std::string& url) {
    if (url.empty()) return "empty URL";
    if (url[0] == '-') return "URL starts with '-'";
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return "URL holds a control character";
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "URL has no scheme";
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return "URL has no scheme";
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "URL has no scheme";
    }
    return std::string();
}

int Open(const std::string& url, std::string* why) {
    std::string refusal = Check(url);
    if (!refusal.empty()) {
        if (why) *why = refusal;
        return -1;
    }
    // The opener is not waited for: the child is reaped by the system.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ignore.sa_flags = SA_NOCLDWAIT;
    sigaction(SIGCHLD, &ignore, nullptr);

    std::string arg = url;
    char name[] = "xdg-open";
    char* argv[] = {name, arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (why) *why = std::string("cannot start xdg-open: ") + std::strerror(rc);
        return -1;
    }
    return 0;
}

} // namespace PlatformOpenURL
