#pragma once

// The desktop session's message bus (D-Bus), which SDL's window code asks
// for: input methods and keeping the screen saver off.
namespace PlatformSessionBus {

// The address a session without a bus is given.
extern const char kNoBus[];

// With no session bus to be found (DBUS_SESSION_BUS_ADDRESS unset and no
// socket at $XDG_RUNTIME_DIR/bus), the D-Bus library starts one on first
// use by forking dbus-launch, here from the window's start in a process
// that already runs threads: the child may hang before it execs on a lock
// another thread held at the fork (the window then never comes), and a bus
// it starts outlives the game. Marks the session as having no bus instead,
// so the window goes without one. Sets an environment variable: call
// before any thread starts. True when it did.
bool KeepFromLaunching();

} // namespace PlatformSessionBus
