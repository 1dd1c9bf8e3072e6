#pragma once
#include <string>

// Hands a URL to the desktop's opener (xdg-open). Script text ends up here,
// so it is checked first and never passes through a shell.
namespace PlatformOpenURL {

// Empty when url may be opened: it has a scheme ("name:" of letters, digits,
// '+', '-', '.', starting with a letter), does not start with '-' (it would
// read as an option) and holds no control characters. Otherwise why not.
std::string Check(const std::string& url);

// Starts xdg-open with url as its only argument and does not wait for it.
// 0 when started; -1 with *why set when refused or when it cannot start.
int Open(const std::string& url, std::string* why);

} // namespace PlatformOpenURL
