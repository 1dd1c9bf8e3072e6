#pragma once

// A thread of the platform (default attributes). Exactly one of Join or
// Detach must be called before the object is deleted.
class PlatformThread {
public:
    typedef void* (*Entry)(void*);

    // Starts entry(arg); null on failure with *error set to the platform's
    // error code.
    static PlatformThread* Start(Entry entry, void* arg, int* error);

    int Join();                             // waits for the end; 0 or the platform's error code
    void Detach();                          // the thread's resources go when it ends
    bool IsCurrent() const;                 // true when called on this thread
    [[noreturn]] static void ExitCurrent(); // ends the calling thread (stack unwound)

    // Test seam: the next `count` starts fail with `error`, as when the
    // system is out of threads.
    static void FailNextStarts(int count, int error);

    ~PlatformThread();

private:
    PlatformThread() = default;
    struct Impl;
    Impl* iImpl = nullptr;
};
