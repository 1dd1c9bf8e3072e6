#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "ZQXMutex.h"
#include "ZQXObject.h"

// The growable array behind every engine array. The element size is not
// stored: each operation that touches storage is given it.
//
// Storage moves bitwise (realloc and block moves), so only types that survive
// being moved that way may be stored: plain records, pointers and engine
// classes. Never store types that point into themselves (libstdc++'s
// std::string and std::function do).
//
// Growth: when a count m exceeds the capacity, the capacity becomes
// m + 32 + 3m/8 (33, 78, 140, 225, 342 ... appending one at a time).
// Shrink: when a removal leaves n elements below a quarter of the capacity,
// the capacity becomes n + 32 + 3n/8 (which can be larger than before).
class ZQXFArray : public ZQXObject {
public:
    void* lpData = nullptr; // null when nothing is allocated
    int32_t iArrayNum = 0;  // elements in use
    int32_t iArrayMax = 0;  // capacity in elements

    ZQXFArray() = default;
    ZQXFArray(const ZQXFArray&) = delete; // the typed arrays copy
    ZQXFArray& operator=(const ZQXFArray&) = delete;
    ~ZQXFArray() override;

    void Free() override; // count and capacity 0, storage freed
    void Releasei() override { delete this; }
    int InstanceOf(const ZQXString& name) const override;

    // Makes the storage exactly iArrayMax * elemSize bytes (set iArrayMax
    // first); capacity 0 frees it.
    void Realloc(int elemSize);
    // The same for an array whose size a page or a file decides: false,
    // the storage and iArrayMax's block as they were, when the memory
    // budget refuses it (ZQXMem::ReallocOrRefuse).
    bool TryRealloc(int elemSize);
    // Removes count elements from at (not destroyed); when at + count reaches
    // the end, the array is cut at `at`. Then applies the shrink rule.
    void Remove(int at, int count, int elemSize);

    // Capacity the growth rule gives for a required count m.
    static int32_t GrowCapacity(int64_t m);
    // Appends `more` slots (contents undefined), growing by the rule; returns
    // the index of the first.
    int Grow(int more, int elemSize) {
        if (more > 0 && iArrayNum <= iArrayMax - more) {
            int first = iArrayNum;
            iArrayNum += more;
            return first;
        }
        return GrowStorage(more, elemSize);
    }
    // Grow for an array whose count a page decides (the elements of a
    // page's list): -1, the array as it was, when the larger block is
    // refused (ZQXPageMem::Realloc: counted, so that the page is stopped)
    // instead of the end of the process.
    int TryGrow(int more, int elemSize) {
        if (more > 0 && iArrayNum <= iArrayMax - more) {
            int first = iArrayNum;
            iArrayNum += more;
            return first;
        }
        return TryGrowStorage(more, elemSize);
    }
    // Opens a one-element gap at index (0..count), moving later elements up;
    // returns the slot's address (contents undefined).
    void* OpenGap(int index, int elemSize);

protected:
    // Grow's slow path: reallocates when the count would pass the capacity.
    int GrowStorage(int more, int elemSize);
    int TryGrowStorage(int more, int elemSize);
    // Replaces the content with a bitwise copy of other's elements, capacity
    // exactly their count.
    void CopyBits(const ZQXFArray& other, int elemSize);
};

// Typed array of plain values or pointers (trivially copyable types).
template <class T> class ZQXTArray : public ZQXFArray {
    static_assert(std::is_trivially_copyable<T>::value,
                  "ZQXTArray holds plain values; use ZQXTCArray for records with constructors");

public:
    ZQXTArray() = default;
    ZQXTArray(const ZQXTArray& other) : ZQXFArray() { CopyBits(other, sizeof(T)); }
    ZQXTArray& operator=(const ZQXTArray& other) {
        if (this != &other) CopyBits(other, sizeof(T));
        return *this;
    }

    int Num() const { return iArrayNum; }
    T* Data() { return static_cast<T*>(lpData); }
    const T* Data() const { return static_cast<const T*>(lpData); }
    T& operator[](int i) { return Data()[i]; }
    const T& operator[](int i) const { return Data()[i]; }

    // Appends a copy of value (which may be an element of this array).
    int AddItem(const T& value) {
        T copy = value;
        int i = Grow(1, sizeof(T));
        Data()[i] = copy;
        return i;
    }
    // AddItem for a page's list (TryGrow): -1 when refused.
    int TryAddItem(const T& value) {
        T copy = value;
        int i = TryGrow(1, sizeof(T));
        if (i >= 0) Data()[i] = copy;
        return i;
    }
    // Appends k zero-filled (value-initialised) elements; index of the first.
    int Add(int k) {
        int first = Grow(k, sizeof(T));
        for (int i = first; i < iArrayNum; ++i)
            ::new (Data() + i) T();
        return first;
    }
    // Inserts value at index (0..count), moving later elements up; returns index.
    int InsertItem(int index, const T& value) {
        T copy = value;
        *static_cast<T*>(OpenGap(index, sizeof(T))) = copy;
        return index;
    }
    void Remove(int at, int count) { ZQXFArray::Remove(at, count, sizeof(T)); }
};

// Typed array of records that may have constructors and destructors. They
// are built in place in the storage and moved bitwise afterwards (see
// ZQXFArray). Removing or emptying destroys the records it drops.
template <class T> class ZQXTCArray : public ZQXFArray {
public:
    ZQXTCArray() = default;
    ZQXTCArray(const ZQXTCArray& other) : ZQXFArray() { CopyFrom(other); }
    ZQXTCArray& operator=(const ZQXTCArray& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ~ZQXTCArray() override { DestroyRange(0, iArrayNum); }

    void Free() override {
        DestroyRange(0, iArrayNum);
        ZQXFArray::Free();
    }

    int Num() const { return iArrayNum; }
    T* Data() { return static_cast<T*>(lpData); }
    const T* Data() const { return static_cast<const T*>(lpData); }
    T& operator[](int i) { return Data()[i]; }
    const T& operator[](int i) const { return Data()[i]; }

    // Appends a default-constructed record assigned from value (which may be
    // an element of this array); returns its index.
    int AddItem(const T& value) {
        const T* src = &value;
        const int own = IndexOfAddress(src);
        int i = Grow(1, sizeof(T));
        if (own >= 0) src = Data() + own; // storage may have moved
        T* slot = ::new (Data() + i) T();
        *slot = *src;
        return i;
    }
    // AddItem for a page's list (TryGrow): -1 when refused.
    int TryAddItem(const T& value) {
        const T* src = &value;
        const int own = IndexOfAddress(src);
        int i = TryGrow(1, sizeof(T));
        if (i < 0) return i;
        if (own >= 0) src = Data() + own;
        T* slot = ::new (Data() + i) T();
        *slot = *src;
        return i;
    }
    // Appends k value-initialised records (zero for plain records, the
    // default constructor for class records); index of the first.
    int Add(int k) {
        int first = Grow(k, sizeof(T));
        for (int i = first; i < iArrayNum; ++i)
            ::new (Data() + i) T();
        return first;
    }
    // Add for a page's list (TryGrow): -1 when refused.
    int TryAdd(int k) {
        int first = TryGrow(k, sizeof(T));
        for (int i = first; first >= 0 && i < iArrayNum; ++i)
            ::new (Data() + i) T();
        return first;
    }
    // Address of slot index for building a record there with placement new:
    // insert 0 hands out the existing slot (destroy what it held first);
    // insert non-zero opens a gap at index (0..count) first.
    void* NewAt(int index, int insert) {
        return insert ? OpenGap(index, sizeof(T)) : static_cast<void*>(Data() + index);
    }
    // Inserts a value-initialised record at index (0..count).
    T& InsertAt(int index) { return *::new (OpenGap(index, sizeof(T))) T(); }
    // Destroys count records from at (clamped to the end) and removes them.
    void Remove(int at, int count) {
        if (at < 0) at = 0;
        if (at >= iArrayNum || count <= 0) return;
        int end = (count >= iArrayNum - at) ? iArrayNum : at + count;
        DestroyRange(at, end);
        ZQXFArray::Remove(at, end - at, sizeof(T));
    }

private:
    void DestroyRange(int from, int to) {
        for (int i = from; i < to; ++i)
            Data()[i].~T();
    }
    int IndexOfAddress(const T* p) const {
        const T* d = Data();
        if (!d) return -1;
        // Compare as integers: relational compares of unrelated pointers are
        // unspecified.
        auto a = reinterpret_cast<uintptr_t>(p), lo = reinterpret_cast<uintptr_t>(d);
        if (a < lo || a >= lo + sizeof(T) * static_cast<size_t>(iArrayNum)) return -1;
        return static_cast<int>((a - lo) / sizeof(T));
    }
    void CopyFrom(const ZQXTCArray& other) {
        ZQXTCArray::Free();
        if (other.iArrayNum == 0) return;
        iArrayMax = other.iArrayNum;
        Realloc(sizeof(T));
        for (int i = 0; i < other.iArrayNum; ++i)
            ::new (Data() + i) T(other.Data()[i]);
        iArrayNum = other.iArrayNum;
    }
};

// A link of a doubly linked list: the item itself (a link is an item) plus
// its neighbours. Links live in blocks of the engine heap.
template <class T> class ZQXTLink : public T {
public:
    ZQXTLink* lpPre = nullptr;
    ZQXTLink* lpNext = nullptr;

    ZQXTLink() : T() {}
    template <class A0, class... A,
              class = std::enable_if_t<!std::is_base_of<ZQXTLink, std::decay_t<A0>>::value>>
    explicit ZQXTLink(A0&& a0, A&&... a) : T(std::forward<A0>(a0), std::forward<A>(a)...) {}
    // Copies carry the item only, never list membership.
    ZQXTLink(const ZQXTLink& other) : T(other) {}
    ZQXTLink& operator=(const ZQXTLink& other) {
        T::operator=(other);
        return *this;
    }

    static void* operator new(std::size_t size) {
        return ZQXMem::ReallocOrDie(nullptr, static_cast<int64_t>(size));
    }
    static void* operator new(std::size_t, void* where) { return where; }
    static void operator delete(void* p) { ZQXMem::Free(p); }
    static void operator delete(void*, void*) {}
};

// A doubly linked list of links (T is a link type) that does not own them.
// Two walk cursors, lpNextItem (forward) and lpPreItem (backward), stay valid
// while links are unlinked or appended during a walk:
//
//   for (L* l = list.First(); l; l = list.Next()) { ...; list.Unlink(l); }
//
// lpMutex is made on the owner's first Lock(); single-threaded owners never
// make it.
template <class T> class ZQXTLinkList {
public:
    T* lpHead = nullptr;
    T* lpTail = nullptr;
    T* lpNextItem = nullptr;
    T* lpPreItem = nullptr;
    ZQXMutex* lpMutex = nullptr;

    ZQXTLinkList() = default;
    ZQXTLinkList(const ZQXTLinkList&) = delete;
    ZQXTLinkList& operator=(const ZQXTLinkList&) = delete;
    ~ZQXTLinkList() {
        if (lpMutex) lpMutex->Close();
    }

    void Lock() { ZQXMutex::CreateOnce(lpMutex)->Enter(); }
    void Unlock() {
        if (lpMutex) lpMutex->Leave();
    }
    int IsEmpty() const { return lpHead == nullptr; }

    // Pushes a free link (not in any list) at the head.
    void Push(T* link) {
        link->lpPre = nullptr;
        link->lpNext = lpHead;
        if (lpHead)
            lpHead->lpPre = link;
        else
            lpTail = link;
        lpHead = link;
        if (!lpNextItem) lpNextItem = link;
    }
    // Appends a free link at the tail; a walk that had reached the end
    // resumes with it.
    void Append(T* link) {
        link->lpPre = lpTail;
        link->lpNext = lpTail ? lpTail->lpNext : nullptr;
        if (lpTail)
            lpTail->lpNext = link;
        else
            lpHead = link;
        lpTail = link;
        if (!lpNextItem) lpNextItem = link;
    }
    // Takes a link out of this list, moving the cursors off it.
    void Unlink(T* link) {
        if (link == lpNextItem) lpNextItem = NextOf(link);
        if (link == lpPreItem) lpPreItem = PreOf(link);
        if (link == lpHead) {
            lpHead = NextOf(link);
            if (lpHead) lpHead->lpPre = nullptr;
            if (link == lpTail) lpTail = nullptr;
        } else if (link == lpTail) {
            lpTail = PreOf(link);
            lpTail->lpNext = nullptr;
        } else {
            link->lpPre->lpNext = link->lpNext;
            link->lpNext->lpPre = link->lpPre;
        }
        link->lpPre = nullptr;
        link->lpNext = nullptr;
    }

    // Forward walk: First() returns the head and aims lpNextItem past it;
    // Next() returns lpNextItem and moves it on. Null at the end.
    T* First() {
        T* l = lpHead;
        lpNextItem = l ? NextOf(l) : nullptr;
        return l;
    }
    T* Next() {
        T* l = lpNextItem;
        if (l) lpNextItem = NextOf(l);
        return l;
    }
    // Backward walk over lpPreItem, the mirror of First/Next.
    T* Last() {
        T* l = lpTail;
        lpPreItem = l ? PreOf(l) : nullptr;
        return l;
    }
    T* Prev() {
        T* l = lpPreItem;
        if (l) lpPreItem = PreOf(l);
        return l;
    }

    static T* NextOf(T* l) { return static_cast<T*>(l->lpNext); }
    static T* PreOf(T* l) { return static_cast<T*>(l->lpPre); }
};

// A pool that owns every link it makes and recycles them. When no link is
// free it makes n + max(n/2, 10) more, n being the links it owns (10, then
// 20, then 45 ...). A link keeps the values of its previous use: the taker
// fills it. Links are freed only with the store.
//
// Pass locked = 1 when the store is shared between threads: takes and gives
// then run under lpMutex, made on first use.
template <class T> class ZQXTLinkStore {
public:
    ZQXTArray<T*> iAllItems;    // every link made, in order made
    ZQXTLinkList<T> iFreeItems; // links not in use
    ZQXMutex* lpMutex = nullptr;
    int32_t iUsedNum = 0; // links handed out and not given back

    ZQXTLinkStore() = default;
    ZQXTLinkStore(const ZQXTLinkStore&) = delete;
    ZQXTLinkStore& operator=(const ZQXTLinkStore&) = delete;
    ~ZQXTLinkStore() {
        for (int i = 0; i < iAllItems.Num(); ++i) {
            T* link = iAllItems[i];
            link->~T();
            ZQXMem::Free(link);
        }
        if (lpMutex) lpMutex->Close();
        lpMutex = nullptr;
        iAllItems.Free();
    }

    T* GetLink(int locked = 0) {
        if (locked) ZQXMutex::CreateOnce(lpMutex)->Enter();
        if (iFreeItems.IsEmpty()) {
            int n = iAllItems.Num();
            MakeLinks(n + (n / 2 > 10 ? n / 2 : 10));
        }
        T* link = iFreeItems.lpHead;
        iFreeItems.Unlink(link);
        ++iUsedNum;
        if (locked) lpMutex->Leave();
        return link;
    }

    void PutLink(T* link, int locked = 0) {
        if (locked) ZQXMutex::CreateOnce(lpMutex)->Enter();
        iFreeItems.Append(link);
        --iUsedNum;
        if (locked) lpMutex->Leave();
    }

    // Makes n links at once (owners that know their load fill the pool early).
    void MakeLinks(int n) {
        for (int i = 0; i < n; ++i) {
            void* block = ZQXMem::ReallocOrDie(nullptr, static_cast<int64_t>(sizeof(T)));
            T* link = ::new (block) T();
            iAllItems.AddItem(link);
            iFreeItems.Push(link);
        }
    }
};
