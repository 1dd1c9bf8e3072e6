#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Image files written by the platform (frame dumps of headless runs).
namespace PlatformImageWriter {

// Writes w x h RGBA pixels, rows top-down, as an 8-bit RGBA PNG file.
// 0 on success; -1 with *error set when the size does not match the bytes
// or the file cannot be written (no partial file is left behind).
int WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, std::string* error);

} // namespace PlatformImageWriter
