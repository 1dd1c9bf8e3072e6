#pragma once
// A long page file decoded from UTF-8 on a worker thread, so that a page
// at its bound (16 Mi characters) costs the engine thread only the copy of
// its bytes. Decoding is pure: the worker touches nothing the engine
// thread uses, and the page takes the text the first frame after it is
// done.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "ZQXPageMem.h"
#include "ZQXString.h"

class ZQXStream;

template <class Job>
class ZQXJobWorker;

class ZQXPageTextRead {
public:
    // Files shorter than this decode at once in a few milliseconds: the
    // page decodes them where it stands.
    static constexpr int kShortestBytes = 256 * 1024;

    // Engine thread: copies the stream's bytes (all of them) and queues
    // their decoding. Null when the stream holds fewer than kShortestBytes
    // (or cannot tell its size): decode it then.
    static std::shared_ptr<ZQXPageTextRead> Start(ZQXStream* stream);

    // Waits up to timeoutMs until the worker has nothing queued and decodes
    // nothing; true when so. For runs that want the same frames every time
    // (a stepped clock, tests) whatever the worker's pace.
    static bool WaitIdle(int timeoutMs);

    ZQXPageTextRead(const ZQXPageTextRead&) = delete;
    ZQXPageTextRead& operator=(const ZQXPageTextRead&) = delete;

    // Whether the worker has decoded the text (or given it up). Any thread.
    bool Done() const { return bDone.load(std::memory_order_acquire); }
    // Engine thread, once Done: the text (empty after a Drop).
    const ZQXString& Text() const { return sText; }
    // Engine thread: the text is no longer wanted (the page went or loads
    // another): the worker skips it if it has not begun it. Safe to call
    // more than once.
    void Drop() { bDropped.store(true, std::memory_order_relaxed); }

private:
    friend class ZQXJobWorker<ZQXPageTextRead>;
    ZQXPageTextRead() = default;
    void Run(); // worker

    using Bytes = std::vector<char, ZQXPageMem::Allocator<char>>;
    Bytes iBytes; // the worker's until Done
    ZQXString sText;          // the worker's until Done, then the engine thread's
    std::atomic<bool> bDropped{false};
    std::atomic<bool> bDone{false};
};
