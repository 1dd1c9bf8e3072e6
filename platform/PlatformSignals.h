#pragma once

// Interrupt and terminate requests (Ctrl+C, kill) turned into a flag the
// main loop polls, so the program leaves through its orderly exit.
namespace PlatformSignals {

// Installs the handlers for SIGINT and SIGTERM.
void CatchQuit();

// True once a quit signal arrived since CatchQuit.
bool QuitRequested();

// The signal that asked to quit (SIGINT or SIGTERM), 0 when none did.
int QuitSignal();

} // namespace PlatformSignals
