#pragma once
// A model file read into a node tree on a worker thread, so that a large
// file (tens of MiB of meshes, or a hundred thousand nodes) never holds the
// engine thread's frames. The tree is made without an environment: it asks
// for no texture and touches nothing the engine thread uses, until Take
// hands it to the engine thread, which attaches it (ZQX3DNode::AttachEnv).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "PlatformOpenFile.h"
#include "ZQXString.h"

class ZQX3DNode;
class ZQXStream;

template <class Job>
class ZQXJobWorker;

class ZQX3DModelRead {
public:
    // Engine thread: copies data's bytes from its position and queues their
    // reading; name is the root's (the model's URL). A local file
    // (ZQXLocalFile) is not copied here: the worker reads it.
    static std::shared_ptr<ZQX3DModelRead> Start(ZQXStream* data, const ZQXString& name);

    // Waits up to timeoutMs until the reader has nothing queued and reads
    // nothing; true when so. For runs that want the same frames every time
    // (a stepped clock, tests) whatever the reader's pace.
    static bool WaitIdle(int timeoutMs);

    ~ZQX3DModelRead();
    ZQX3DModelRead(const ZQX3DModelRead&) = delete;
    ZQX3DModelRead& operator=(const ZQX3DModelRead&) = delete;

    // Whether the worker has finished (or given up) the reading.
    bool Done() const { return bDone.load(std::memory_order_acquire); }
    // Engine thread, once Done: the root with one reference for the caller
    // (null after the first call or a Drop), and what the log says of the
    // file.
    ZQX3DNode* Take();
    int Size() const { return iSize; }
    int Version() const { return iVersion; }
    int Read() const { return iRead; } // LoadFmStream's result
    // The block the memory budget refused, when Read is kNoMemory (the
    // refusal is the worker's, so it is asked there).
    int64_t Refused() const { return iRefused; }

    // Engine thread: stops the reading (the worker's reads come back empty,
    // so its readers end soon) without waiting for it, and lets go of what
    // was read: here when the reading is done, else on the worker when it
    // ends (no script ever held that tree, and it names no environment).
    // Safe to call more than once.
    void Drop();

private:
    friend class ZQXJobWorker<ZQX3DModelRead>;
    ZQX3DModelRead() = default;
    void Run();      // worker
    void ReadFile(); // worker: iBytes from lpFile

    std::vector<unsigned char> iBytes; // the worker's until Done
    std::shared_ptr<PlatformOpenFile> lpFile; // a local file the worker reads
    int iFileAt = 0, iFileBytes = 0;
    ZQXString sName;
    ZQX3DNode* lpRoot = nullptr;
    int iSize = 0, iVersion = 0, iRead = 0;
    int64_t iRefused = 0;
    std::atomic<bool> bCancelled{false};
    std::atomic<bool> bDone{false};
    std::mutex iLock; // lpRoot and bDropped
    bool bDropped = false;
};
