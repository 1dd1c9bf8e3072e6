#pragma once
// The memory one parse takes its nodes and attribute blocks from: a few
// large blocks instead of one heap block per node. Every node made in a
// store holds one count on it, so a node a caller keeps past its document
// keeps its memory; the store goes when its last node does. A
// document whose old tree is gone entirely reuses its store's blocks for
// the next parse.
#include <cstddef>
#include <vector>

// Sanitizer builds poison a released node's memory, so that a node used
// after its release is still reported, and unpoison store memory before it
// is taken anew or given back. Other builds do nothing.
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

class ZQXXMLStore {
public:
    ZQXXMLStore() = default;
    ZQXXMLStore(const ZQXXMLStore&) = delete;
    ZQXXMLStore& operator=(const ZQXXMLStore&) = delete;

    void Retain() { ++iRefs; }
    void Release() {
        if (--iRefs == 0) delete this;
    }
    // Whether anyone but the single holder still counts on the store.
    bool Shared() const { return iRefs > 1; }

    // bytes of fresh memory, 8-aligned; null when a new block does not fit
    // the memory limit or cannot be had (counted by ZQXMemBudget::Refuse).
    void* Take(size_t bytes);
    // Starts taking from the first block again: only for a store nothing
    // lives in. Blocks the last round did not reach are given back.
    void Reset();

private:
    ~ZQXXMLStore();

    struct Block {
        char* lpData;
        size_t iSize;
    };
    std::vector<Block> iBlocks;
    size_t iBlock = 0; // the block being filled
    size_t iUsed = 0;  // bytes of it taken
    int iRefs = 1;
};
