#pragma once

class ZQXEngine;

// The engine's HTTP client: one dedicated worker for lane 0 and a pool of
// workers for lane 1. The engine creates it with three pool workers and
// deletes it in FreeEngine.
class ZQXHttpHub {
public:
    virtual ~ZQXHttpHub() = default;

    // Cancels every queued and running request of both lanes, so no listener
    // callback reaches a script runtime that is about to go away.
    virtual int Cancel() = 0;
    // Per-frame dispatch on the engine thread: hands queued requests to idle
    // workers.
    virtual int Update() = 0;
    // 1 while a worker is busy or requests are pending, else 0.
    virtual int IsBusy() = 0;
};
