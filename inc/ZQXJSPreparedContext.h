#pragma once
#include <cstdint>

struct JSContext;

// A script context made ahead of need. Most of the cost of a new context is
// SpiderMonkey's self-hosted code (tens of milliseconds), so a thread that
// will run scripts later can make its context while other threads are still
// starting (the shell's engine thread makes it while the main thread makes
// the GL context). A context belongs to the thread that made it: a thread
// keeps at most one prepared context, and only that thread takes it.

// Makes the calling thread's prepared context (initialising the script
// library for the process first). Does nothing when the thread already has
// one; false when no context can be made.
bool zqxJSPrepareContext();

// A context for the calling thread with its self-hosted code, its heap
// limited to maxBytes: the thread's prepared context when it has one (handed
// over once), else a new one. Null when none can be made.
JSContext* zqxJSNewContext(uint32_t maxBytes);

// Destroys the calling thread's prepared context when nothing took it.
void zqxJSDropPreparedContext();
