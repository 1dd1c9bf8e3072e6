/*
 * Reads and writes whole files through C stdio and reports failures as text with the system's
 * reason. Reading stops at a size limit, and writing goes to a ".part" file beside the target that
 * takes its name at the end.
 */
#include "ToolFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zqxtool {

namespace {
const long kMaxInput = 64L << 20;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, n);
        // Checked after each block, so an oversized file costs at most one block beyond the limit.
        // Exactly 64 MB still passes.
        if (long(bytes.size()) > kMaxInput) {
            std::fclose(f);
            error = "cannot read " + path + ": larger than 64 MB";
            return false;
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) error = "cannot read " + path + ": " + std::strerror(errno);
    return !failed;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Kept because fclose may change errno before the message is built.
    const int savedErrno = errno;
    // The order matters: fclose flushes and can report a late write error, and the rename runs
    // only if everything before it succeeded.
    if (std::fclose(f) != 0 || !wrote || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(wrote ? errno : savedErrno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace zqxtool
