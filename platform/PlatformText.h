#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small strict readers for the platform's own text files (input scripts,
// dialog answers).
namespace PlatformText {

// Reads a whole file; -1 with *error set when it cannot be read.
int ReadFile(const std::string& path, std::string& out, std::string* error);

// Splits text into lines, dropping a trailing '\r' from each.
std::vector<std::string> Lines(const std::string& text);

// Splits on spaces and tabs, dropping empty words.
std::vector<std::string> Words(const std::string& line);

// Whole-word decimal numbers; false on any stray character or overflow.
bool ToInt(const std::string& word, int64_t& out);
bool ToDouble(const std::string& word, double& out); // finite values only

} // namespace PlatformText
