#include "ZQXPageTextRead.h"

#include <new>
#include <utility>

#include "ZQXJobWorker.h"
#include "ZQXStream.h"

// One worker decodes every long page, in the order they came; a job whose
// page went (Drop) is skipped, not decoded.
std::shared_ptr<ZQXPageTextRead> ZQXPageTextRead::Start(ZQXStream* stream) {
    if (!stream) return nullptr;
    stream->Seek(0, 2);
    const int size = stream->Tell();
    stream->Seek(0, 0);
    if (size < kShortestBytes) return nullptr;
    std::shared_ptr<ZQXPageTextRead> read(new ZQXPageTextRead());
    // Admitted before (the page's load); the allocator may still refuse it.
    try {
        read->iBytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const int got = stream->Read(read->iBytes.data(), 1, size);
    read->iBytes.resize(size_t(got > 0 ? got : 0));
    ZQXJobWorker<ZQXPageTextRead>::Shared().Queue(read);
    return read;
}

bool ZQXPageTextRead::WaitIdle(int timeoutMs) {
    return ZQXJobWorker<ZQXPageTextRead>::Shared().WaitIdle(timeoutMs);
}

void ZQXPageTextRead::Run() {
    if (!bDropped.load(std::memory_order_relaxed)) sText.FromText8(iBytes.data(), int(iBytes.size()));
    Bytes().swap(iBytes);
    bDone.store(true, std::memory_order_release);
}
