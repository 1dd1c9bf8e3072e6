/*
 * Checks that a text has the form of a URL, then starts the desktop's opener on it without waiting
 * for it to finish.
 */
#include "PlatformOpenURL.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace PlatformOpenURL {

static bool IsAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int IsOpenable(const char* url) {
    if (!url || !IsAlpha(static_cast<unsigned char>(url[0]))) return 0;
    for (const char* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return 0;
    // The first letter is already checked: "ab:c" stops at ':' and passes, "a/b:c" stops at '/'
    // and is refused.
    const char* p = url + 1;
    while (IsAlpha(static_cast<unsigned char>(*p)) || (*p >= '0' && *p <= '9') || *p == '+' ||
           *p == '-' || *p == '.')
        ++p;
    return *p == ':' ? 1 : 0;
}

int Open(const char* url) {
    if (!IsOpenable(url)) return -1;
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(url), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return -1;
    // Without the wait, a finished opener would stay a zombie for as long as this process runs.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return 0;
}

} // namespace PlatformOpenURL
