#pragma once
#include "ZQXObject.h"

// A thread running fn(arg), started at once by Create. The object is a
// reference-counted ZQXObject; its owner releases it, normally after the end.
class ZQXThread : public ZQXObject {
public:
    typedef void* (*ThreadFn)(void*);

    // Starts fn(arg) on a new thread (stackSize is not used) and returns the
    // object, even when the platform refuses to start the thread: such an
    // object reads as ended at once and IsEnded returns -1.
    static ZQXThread* Create(ThreadFn fn, void* arg, unsigned long stackSize);

    // Sleeps the calling thread; ms <= 0 returns at once. 0.
    static int After(int ms);

    virtual int SetPriority(int priority) = 0; // no effect; 0
    virtual int Resume() = 0;                  // not supported; -1
    virtual int Suspend() = 0;                 // not supported; -1
    virtual int WaitForEnd(int ms) = 0;        // as IsEnded (ms unused)
    // 1 at once when the thread has already ended; otherwise waits for the
    // end and returns 0; -1 when the thread never started.
    virtual int IsEnded() = 0;
    virtual void* GetReturnData() = 0; // fn's result once it returned, else null
    // Ends the calling thread when this object stands for it; -1 otherwise
    // (one thread cannot end another).
    virtual int Kill() = 0;
};
