#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ZQXString.h"

// Archives unpacking into folders on threads of their own, so a big archive
// never holds the engine thread. There is one job per folder at a time; the
// file loader's jobs go through Shared(), and whatever else writes a
// package's folder (the widget list) stops that folder's job first.
// Callable from any thread.
class ZQXUnpackJobs {
public:
    static ZQXUnpackJobs& Shared();

    ZQXUnpackJobs() = default;
    ~ZQXUnpackJobs(); // stops every job
    ZQXUnpackJobs(const ZQXUnpackJobs&) = delete;
    ZQXUnpackJobs& operator=(const ZQXUnpackJobs&) = delete;

    // 1 once an unpacking into folder has ended: the call that sees it end
    // forgets the job. 0 while one runs; when none is known, folder is made,
    // unpacking zipPath into it starts (ZQXZip, with the current total
    // limit) and 0 is returned.
    int Unpacked(const ZQXString& zipPath, const ZQXString& folder);

    // 1 while a job for folder runs.
    int Busy(const ZQXString& folder);

    // Stops the jobs writing into folder or below it and waits for their
    // threads: nothing is written there afterwards. The entry being written
    // is dropped, so a stop costs at most one 32 KB round.
    void Stop(const ZQXString& folder);

private:
    struct Job {
        ZQXString sFolder;
        std::thread iThread;
        std::atomic<bool> bStop{false};
        std::atomic<bool> bDone{false};
    };
    // The job for folder, or null; under iLock.
    Job* Find(const ZQXString& folder);
    // Removes an ended job; under iLock.
    void Forget(Job* job);
    void Launch(const ZQXString& zipPath, const ZQXString& folder);

    std::mutex iLock;
    std::vector<std::unique_ptr<Job>> iJobs;
};
