#pragma once
#include <string>

// Facts about the machine and the user that the application shell reports
// as device properties or uses as default folders.
namespace PlatformInfo {

// The hardware name (uname's machine field, e.g. "x86_64").
std::string Machine();

// The kernel release (uname's release field), the "system version".
std::string SystemVersion();

// Where per-user data lives: $XDG_DATA_HOME/<app>, else
// $HOME/.local/share/<app>; empty when neither variable is set.
std::string DefaultDataHome(const std::string& app);

// A random 40-digit hexadecimal identifier kept in `path`: read when the
// file holds one, otherwise made and written there (mode 0600). Empty when
// no identifier can be made or kept.
std::string InstallId(const std::string& path);

// True when `path` names an existing folder.
bool IsFolder(const std::string& path);
// True when path itself is a symbolic link (whatever it points to).
bool IsLink(const std::string& path);

} // namespace PlatformInfo
