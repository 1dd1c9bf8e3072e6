/*
 * Reads the machine's name and kernel release, picks a per-user data folder, tells folders from
 * links, and keeps a random install identifier in a file. Failures come back as an empty string or
 * false, with no reason given. InstallId does the most: it returns the identifier on disk when
 * that passes LooksLikeId, and otherwise draws a new one and writes it.
 */
#include "PlatformInfo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace {

bool LooksLikeId(const std::string& text) {
    if (text.size() != 40) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// One read of at most 64 bytes is enough, since 40 digits and a line end fit. Trailing line ends
// are dropped so that LooksLikeId measures the digits alone.
std::string ReadSmallFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::string();
    char buf[64];
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n <= 0) return std::string();
    std::string text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

namespace PlatformInfo {

std::string Machine() {
    utsname u{};
    if (uname(&u) != 0) return std::string();
    return u.machine;
}

std::string SystemVersion() {
    utsname u{};
    if (uname(&u) != 0) return std::string();
    return u.release;
}

std::string DefaultDataHome(const std::string& app) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over as if unset, and the next choice is tried.
    if (xdg && *xdg == '/') return std::string(xdg) + "/" + app;
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/" + app;
    return std::string();
}

std::string InstallId(const std::string& path) {
    std::string kept = ReadSmallFile(path);
    if (LooksLikeId(kept)) return kept;

    // Twenty bytes give the 40 digits LooksLikeId asks for; a byte of 175 becomes "af".
    unsigned char bytes[20];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) return std::string();
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    // A new file only: a link or a file someone else put there is not written.
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::string();
    std::string line = id + "\n";
    bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return ok ? id : std::string();
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder counts; IsLink uses lstat to see the link itself.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace PlatformInfo
