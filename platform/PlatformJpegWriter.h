#pragma once
#include <cstdint>
#include <string>
#include <vector>

// JPEG files written by the platform (pictures chosen in photo dialogs).
namespace PlatformJpegWriter {

// Writes w x h RGB pixels (3 bytes each, rows top-down) as a baseline JPEG
// of the given quality (1 to 100). 0 on success; -1 with *error set when the
// size does not match the bytes or the file cannot be written (no partial
// file is left behind).
int Write(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int quality,
          std::string* error);

} // namespace PlatformJpegWriter
