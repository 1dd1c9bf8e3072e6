#include "PlatformSessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace PlatformSessionBus {

// An address type the D-Bus library does not know: connecting fails at once
// with a clear error, and nothing is forked (GLib reads it as "no bus").
const char kNoBus[] = "disabled:";

namespace {

bool UserBusSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

bool KeepFromLaunching() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return false;
    if (UserBusSocket()) return false; // the library finds the user's bus there itself
    return setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1) == 0;
}

} // namespace PlatformSessionBus
