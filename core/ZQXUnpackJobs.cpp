/*
 * Unpacks zip files on background threads, one listed job per folder, while callers poll for the
 * end. Unpacked starts a job on the first call for a folder, answers 0 while it runs and 1 once it
 * is done; Stop cancels jobs and waits for their threads. iLock guards iJobs, and the flags bStop
 * and bDone carry signals between a job's thread and the callers.
 */
#include "ZQXUnpackJobs.h"

#include "ZQXOSKit.h"
#include "ZQXZip.h"

namespace {

// Whether path is folder or lies below it.
bool AtOrBelow(const ZQXString& path, const ZQXString& folder) {
    const int n = folder.Len();
    if (path.Len() < n || !path.StartWith(folder)) return false;
    if (path.Len() == n || (n > 0 && (*folder)[n - 1] == '/')) return true;
    // With folder "a/b", the path "a/b/c" matches here but "a/bc" does not.
    return (*path)[n] == '/';
}

} // namespace

ZQXUnpackJobs& ZQXUnpackJobs::Shared() {
    // Never destroyed: engines stop their own jobs in FreeEngine, and no
    // thread is left to a destructor that runs after main.
    static ZQXUnpackJobs* shared = new ZQXUnpackJobs;
    return *shared;
}

ZQXUnpackJobs::~ZQXUnpackJobs() {
    for (auto& job : iJobs)
        job->bStop.store(true);
    for (auto& job : iJobs)
        job->iThread.join();
}

ZQXUnpackJobs::Job* ZQXUnpackJobs::Find(const ZQXString& folder) {
    for (auto& job : iJobs)
        if (job->sFolder == folder) return job.get();
    return nullptr;
}

// Call with iLock held and only after bDone is set: the join would otherwise block callers for the
// whole unpacking. The erase deletes job.
void ZQXUnpackJobs::Forget(Job* job) {
    job->iThread.join();
    for (size_t i = 0; i < iJobs.size(); ++i)
        if (iJobs[i].get() == job) {
            iJobs.erase(iJobs.begin() + static_cast<long>(i));
            return;
        }
}

void ZQXUnpackJobs::Launch(const ZQXString& zipPath, const ZQXString& folder) {
    ZQXOSKit::MkDir(folder);
    auto job = std::make_unique<Job>();
    job->sFolder = folder;
    // The thread's raw pointer stays good when iJobs grows or Stop moves the entry, as only the
    // unique_ptr changes place.
    Job* running = job.get();
    running->iThread = std::thread([running, zipPath, folder] {
        ZQXZip::UnzipFileToFolder(zipPath, folder, ZQXZip::kDefaultMaxEntrySize, 0, &running->bStop);
        running->bDone.store(true);
    });
    iJobs.push_back(std::move(job));
}

int ZQXUnpackJobs::Unpacked(const ZQXString& zipPath, const ZQXString& folder) {
    std::lock_guard<std::mutex> hold(iLock);
    if (Job* job = Find(folder)) {
        if (!job->bDone.load()) return 0;
        // Taking the finished job off the list means a later call for this folder unpacks again.
        Forget(job);
        return 1;
    }
    Launch(zipPath, folder);
    return 0;
}

int ZQXUnpackJobs::Busy(const ZQXString& folder) {
    std::lock_guard<std::mutex> hold(iLock);
    Job* job = Find(folder);
    return job && !job->bDone.load() ? 1 : 0;
}

void ZQXUnpackJobs::Stop(const ZQXString& folder) {
    std::vector<std::unique_ptr<Job>> stopped;
    {
        std::lock_guard<std::mutex> hold(iLock);
        for (size_t i = 0; i < iJobs.size();) {
            if (AtOrBelow(iJobs[i]->sFolder, folder)) {
                iJobs[i]->bStop.store(true);
                stopped.push_back(std::move(iJobs[i]));
                iJobs.erase(iJobs.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    // Joined outside the lock: other folders' callers are not held.
    for (auto& job : stopped)
        job->iThread.join();
}
