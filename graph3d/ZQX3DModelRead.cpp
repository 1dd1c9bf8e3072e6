#include "ZQX3DModelRead.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ZQX3DNode.h"
#include "ZQXJobWorker.h"
#include "ZQXLocalFile.h"
#include "ZQXMemBudget.h"
#include "ZQXStream.h"

namespace {

// The copied bytes as the readers see them: once the reading is cancelled
// every read comes back empty and every seek lands at the end, so each
// count reads as 0 and the readers stop where they are.
class CancellableStream final : public ZQXStream {
public:
    CancellableStream(const std::vector<unsigned char>& bytes, const std::atomic<bool>& cancelled)
        : rBytes(bytes), rCancelled(cancelled) {}
    ~CancellableStream() override = default;
    int Close() override { return 0; }
    int Flush() override { return 0; }
    int Write(const void*, int, int) override { return 0; }
    int Read(void* buf, int size, int count) override {
        if (Stopped() || size <= 0 || count <= 0) return 0;
        const size_t left = rBytes.size() - iPos;
        const size_t whole = std::min(size_t(count), left / size_t(size));
        std::memcpy(buf, rBytes.data() + iPos, whole * size);
        iPos += whole * size;
        return int(whole);
    }
    int Seek(int offset, int whence) override {
        if (whence < 0 || whence > 2) return -1;
        const int64_t end = int64_t(rBytes.size());
        const int64_t to = Stopped()     ? end
                           : whence == 0 ? offset
                           : whence == 1 ? int64_t(iPos) + offset
                                         : end + offset;
        iPos = size_t(std::clamp<int64_t>(to, 0, end));
        return int(iPos);
    }
    int Tell() override { return int(iPos); }

private:
    bool Stopped() const { return rCancelled.load(std::memory_order_relaxed); }
    const std::vector<unsigned char>& rBytes;
    const std::atomic<bool>& rCancelled;
    size_t iPos = 0;
};

} // namespace

std::shared_ptr<ZQX3DModelRead> ZQX3DModelRead::Start(ZQXStream* data, const ZQXString& name) {
    std::shared_ptr<ZQX3DModelRead> read(new ZQX3DModelRead());
    // One block of the announced size; a stream that cannot tell its size
    // is read in steps.
    // The copy is a page-sized block: admitted as it is made, and a model
    // whose copy does not fit is answered at once as refused.
    std::vector<unsigned char>& bytes = read->iBytes;
    const auto refused = [&read](int64_t block) {
        ZQXMemBudget::Refuse(block);
        std::vector<unsigned char>().swap(read->iBytes);
        read->iRead = ZQX3DNode::kNoMemory;
        read->iRefused = block;
        read->iSize = -1; // not looked at: the refusal is the answer
        read->bDone.store(true, std::memory_order_release);
        return read;
    };
    const int size = data->Remaining();
    auto* local = dynamic_cast<ZQXLocalFile*>(data);
    if (local && size >= 0 && (read->lpFile = local->Hand())) {
        // A local file is read by the worker: the engine thread only
        // admits its size.
        if (!ZQXMemBudget::Fits(size)) return refused(size);
        read->iFileAt = data->Tell();
        read->iFileBytes = size;
    } else if (size >= 0) {
        if (!ZQXMemBudget::Fits(size)) return refused(size);
        bytes.resize(size_t(size));
        bytes.resize(size_t(data->Read(bytes.data(), 1, size)));
    } else {
        std::vector<unsigned char> chunk(64 << 10);
        for (int got; (got = data->Read(chunk.data(), 1, int(chunk.size()))) > 0;) {
            if (bytes.capacity() - bytes.size() < size_t(got) && !ZQXMemBudget::Fits(int64_t(bytes.size()) * 2 + got))
                return refused(int64_t(bytes.size()) * 2 + got);
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        }
    }
    read->sName = name; // a copy of its own: the worker names the nodes after it
    ZQXJobWorker<ZQX3DModelRead>::Shared().Queue(read);
    return read;
}

bool ZQX3DModelRead::WaitIdle(int timeoutMs) {
    return ZQXJobWorker<ZQX3DModelRead>::Shared().WaitIdle(timeoutMs);
}

ZQX3DModelRead::~ZQX3DModelRead() {
    Drop();
}

void ZQX3DModelRead::Run() {
    ZQX3DNode* root = nullptr;
    if (lpFile && !bCancelled.load(std::memory_order_relaxed)) ReadFile();
    lpFile.reset();
    if (!bCancelled.load(std::memory_order_relaxed) && iRead != ZQX3DNode::kNoMemory) {
        CancellableStream in(iBytes, bCancelled);
        iSize = in.Remaining();
        iVersion = in.ReadInt();
        in.Seek(0, 0);
        root = ZQX3DNode::Create(nullptr);
        root->sName = sName;
        iRead = root->LoadFmStream(&in);
        if (iRead == ZQX3DNode::kNoMemory) iRefused = ZQXMemBudget::LastRefusedHere();
    }
    std::vector<unsigned char>().swap(iBytes);
    std::unique_lock<std::mutex> lock(iLock);
    bDone.store(true, std::memory_order_release);
    if (!bDropped) {
        lpRoot = root;
        return;
    }
    // Dropped while it was read: nobody takes the tree; it ends here.
    lock.unlock();
    if (root) root->Release();
}

void ZQX3DModelRead::ReadFile() {
    // Admitted again where the block is made: memory may have gone since.
    if (!ZQXMemBudget::Fits(iFileBytes)) {
        ZQXMemBudget::Refuse(iFileBytes);
        iRead = ZQX3DNode::kNoMemory;
        iRefused = iFileBytes;
        iSize = -1;
        return;
    }
    iBytes.resize(size_t(iFileBytes));
    const int64_t got = lpFile->ReadAt(iBytes.data(), iBytes.size(), iFileAt);
    iBytes.resize(size_t(got > 0 ? got : 0)); // a file cut short reads as damaged
}

ZQX3DNode* ZQX3DModelRead::Take() {
    std::lock_guard<std::mutex> lock(iLock);
    return std::exchange(lpRoot, nullptr);
}

void ZQX3DModelRead::Drop() {
    bCancelled.store(true, std::memory_order_relaxed);
    ZQX3DNode* root = nullptr;
    {
        std::lock_guard<std::mutex> lock(iLock);
        bDropped = true;
        root = std::exchange(lpRoot, nullptr);
    }
    if (root) root->Release();
}
