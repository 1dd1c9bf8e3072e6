#include "ZQXXMLStore.h"

#include "ZQXObject.h"
#include "ZQXPageMem.h"

namespace {

// Blocks grow from small (a configuration file takes one) to a size where
// a large document needs only a few.
constexpr size_t kXMLStoreFirstBlock = 4 << 10;
constexpr size_t kLargestBlock = 1 << 20;

} // namespace

ZQXXMLStore::~ZQXXMLStore() {
    for (const Block& b : iBlocks) {
        ASAN_UNPOISON_MEMORY_REGION(b.lpData, b.iSize);
        ZQXMem::Free(b.lpData);
    }
}

void* ZQXXMLStore::Take(size_t bytes) {
    bytes = (bytes + 7) & ~size_t(7);
    if (iBlocks.empty() || iUsed + bytes > iBlocks[iBlock].iSize) {
        const size_t next = iBlocks.empty() ? 0 : iBlock + 1;
        if (next == iBlocks.size() || iBlocks[next].iSize < bytes) {
            const size_t grown = iBlocks.empty() ? kXMLStoreFirstBlock : iBlocks[iBlock].iSize * 2;
            size_t size = grown < kLargestBlock ? grown : kLargestBlock;
            if (size < bytes) size = bytes; // one attribute block larger than a block gets its own
            // A document's size is a page's: its store's blocks are refused past the limit.
            auto* data = static_cast<char*>(ZQXPageMem::Realloc(nullptr, static_cast<int64_t>(size)));
            if (!data) return nullptr;
            iBlocks.insert(iBlocks.begin() + static_cast<std::ptrdiff_t>(next), Block{data, size});
        }
        iBlock = next;
        iUsed = 0;
    }
    void* p = iBlocks[iBlock].lpData + iUsed;
    iUsed += bytes;
    return p;
}

void ZQXXMLStore::Reset() {
    if (!iBlocks.empty()) {
        for (size_t i = iBlock + 1; i < iBlocks.size(); ++i) {
            ASAN_UNPOISON_MEMORY_REGION(iBlocks[i].lpData, iBlocks[i].iSize);
            ZQXMem::Free(iBlocks[i].lpData);
        }
        iBlocks.resize(iBlock + 1);
        for (const Block& b : iBlocks)
            ASAN_UNPOISON_MEMORY_REGION(b.lpData, b.iSize);
    }
    iBlock = 0;
    iUsed = 0;
}
