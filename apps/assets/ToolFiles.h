#pragma once
// File reading and the exit statuses shared by zqx-model and zqx-heightmap.
#include <string>

namespace zqxtool {

enum ExitStatus {
    kWritten = 0,     // the output file was written
    kRefused = 1,     // the input is malformed; the message says why
    kUsage = 2,       // wrong arguments
    kFileFailed = 3,  // an input could not be read or the output written
};

// The whole file, or false with error set (the system's reason).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
// Writes the bytes through a temporary file renamed into place, so a failed
// run never leaves half a file behind.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

} // namespace zqxtool
