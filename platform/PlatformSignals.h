#pragma once
#include <atomic>
#include <functional>

// Interrupt and terminate requests (Ctrl+C, kill) turned into a flag and a
// wake-up, so the program leaves through its orderly exit without anyone
// polling for the flag.
namespace PlatformSignals {

// Installs the handlers for SIGINT and SIGTERM (and clears the flag). Once
// a quit signal came, the program has graceMs of its own time (what its
// threads waited for a core left out, at most ten times graceMs of the
// wall clock) to leave through its orderly exit; then it ends at once with
// status 128 + the signal and a line saying so, whatever it is doing (a
// native step that runs for minutes cannot hold a kill). A negative graceMs
// waits for ever.
void CatchQuit(int graceMs = -1);

// True once a quit signal arrived since CatchQuit.
bool QuitRequested();

// A word whose bit the quit signal's handler sets as it sets the flag
// (CatchQuit clears it with the flag), for a hot path that reads one word
// for several causes of stopping (the script layer's run-ended word). One
// word at a time; null: none.
void RaiseOnQuit(std::atomic<int>* word, int bit);

// The signal that asked to quit (SIGINT or SIGTERM), 0 when none did.
int QuitSignal();

// Calls a function after each quit signal, once QuitRequested is true, so
// a thread that sleeps without a timeout can be woken. The handler only
// writes a byte to a pipe; a helper thread of this file reads it and makes
// the calls, one at a time, outside any signal handler. A call must be
// short (wake a waiter) and must not make or end a listener. The listener
// stops being called when it goes; its end waits for a call in progress.
class QuitListener {
public:
    explicit QuitListener(std::function<void()> call);
    ~QuitListener();
    QuitListener(const QuitListener&) = delete;
    QuitListener& operator=(const QuitListener&) = delete;

private:
    int iId;
};

} // namespace PlatformSignals
