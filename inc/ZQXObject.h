#pragma once
#include <cstdint>

#include "ZQXText.h"

class ZQXString;
class ZQXStream;

// A class identifier: two 32-bit words, zero unless a class marks its kind.
struct ZQXIDClass {
    uint32_t dwLow = 0;
    uint32_t dwHigh = 0;
};

// Two 32-bit integers read as a position (x, y) or a size (w, h).
struct ZQXPoint {
    ZQXPoint() = default;
    constexpr ZQXPoint(int32_t first, int32_t second) : x(first), y(second) {}

    union {
        int32_t x = 0;
        int32_t w;
    };
    union {
        int32_t y = 0;
        int32_t h;
    };
};

// Four 32-bit integers read as a box (x, y, width, height) or as edges or
// margins (left, top, right, bottom), as each user states.
struct ZQXRect {
    ZQXRect() = default;
    constexpr ZQXRect(int32_t a, int32_t b, int32_t c, int32_t d) : x(a), y(b), width(c), height(d) {}

    union {
        int32_t x = 0;
        int32_t left;
    };
    union {
        int32_t y = 0;
        int32_t top;
    };
    union {
        int32_t width = 0;
        int32_t right;
    };
    union {
        int32_t height = 0;
        int32_t bottom;
    };
};

// The engine's heap. Sizes are signed byte counts; a size below 0 allocates
// nothing. Blocks are the C allocator's own, so platform code may take one
// over and free it with free().
class ZQXMem {
public:
    static void* Alloc(int size);                           // uninitialised; null on failure
    static void* Realloc(void* ptr, int size);              // null on failure, ptr then kept
    static void Free(void* ptr);                            // null allowed
    static void Copy(void* dst, const void* src, int size); // no overlap
    static void Move(void* dst, const void* src, int size); // overlap allowed
    static void Set(void* ptr, int byte, int size);
    static void Zero(void* ptr, int size);
    static void Swap(void* a, void* b, int size); // two distinct ranges

    // For containers that cannot report failure: a refused allocation ends
    // the process with a message instead of writing through a null block.
    static void* ReallocOrDie(void* ptr, int64_t size);
    // The same for a growing container whose first `used` bytes matter. A
    // large block is moved by a copy made outside the allocator: realloc
    // copies it while holding the lock of a heap the threads share, and a
    // worker growing a peer's frame made the frame loop wait for that copy.
    static void* GrowOrDie(void* ptr, int64_t used, int64_t size);
    // For blocks whose size a page or a file decides: the block is first
    // admitted against the memory budget (ZQXMemBudget::Fits), and a block
    // that does not fit or cannot be had answers null, ptr kept as it was,
    // the refusal counted (ZQXMemBudget::Refuse) for the caller to report
    // as its resource's failure. Never ends the process.
    static void* ReallocOrRefuse(void* ptr, int64_t size);
    static void* GrowOrRefuse(void* ptr, int64_t used, int64_t size);
};

// Root of every engine class: a plain (not atomic) reference count that
// starts at 1, and a class identifier. Whoever drops the last reference with
// Release() triggers Free() (give up owned resources) then Releasei()
// (delete the object). Objects embedded in others or on the stack are never
// released; they end with their owner.
class ZQXObject {
public:
    int32_t iRefCount = 1;
    ZQXIDClass iClassID;

    ZQXObject() = default;
    // A copy is a new object: it starts with its own single reference.
    ZQXObject(const ZQXObject& other) : iClassID(other.iClassID) {}
    ZQXObject& operator=(const ZQXObject& other) {
        iClassID = other.iClassID;
        return *this;
    }

    virtual void Free() = 0;
    virtual void Releasei() = 0;
    virtual ~ZQXObject() = default;

    virtual ZQXString ToString() const;                  // "{ZQXObject}"
    virtual uint32_t HashCode() const;                   // the address, cut to 32 bits
    virtual int Equals(const ZQXObject& other) const;    // 1 when the same object
    virtual int InstanceOf(const ZQXString& name) const; // the root answers 0
    virtual int SaveToStream(ZQXStream* stream);         // writes nothing, 0
    virtual int LoadFmStream(ZQXStream* stream);         // reads nothing, 0

    // Drops one reference; at 0 or below calls Free() then Releasei() and
    // returns 0, otherwise returns the count left.
    int Release();
};
