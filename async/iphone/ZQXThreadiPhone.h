#pragma once
#include <atomic>

#include "PlatformMutex.h"
#include "PlatformThread.h"
#include "ZQXThread.h"

// ZQXThread over a platform thread. What the running thread writes (state
// and result) lives in a record it shares with the object, so releasing the
// object while the thread still runs is safe: the thread is then detached
// and the record goes with whichever of the two finishes last.
class ZQXThreadiPhone : public ZQXThread {
public:
    enum { STATE_SETUP = 0, STATE_RUNNING = 4, STATE_ENDED = 7 };

    ZQXThreadiPhone(ThreadFn fn, void* arg);
    ~ZQXThreadiPhone() override;

    // Starts the platform thread; on failure marks this object ended with
    // the error kept. Called once, by Create.
    void Start();

    void Free() override {}
    void Releasei() override { delete this; }

    int SetPriority(int) override { return 0; }
    int Resume() override { return -1; }
    int Suspend() override { return -1; }
    int WaitForEnd(int) override { return IsEnded(); }
    int IsEnded() override;
    void* GetReturnData() override;
    int Kill() override;

    int State() const;

private:
    struct Run {
        ThreadFn fn;
        void* arg;
        std::atomic<int> state{STATE_SETUP};
        std::atomic<void*> result{nullptr};
        std::atomic<int> holders{1};
    };
    static void* Proc(void* run);
    static void Drop(Run* run);

    Run* lpRun;
    PlatformThread* lpThread = nullptr;
    PlatformMutex iJoinLock; // two waiters must not join one thread twice
    int iJoined = 0;
    int iStartError = 0;
};
