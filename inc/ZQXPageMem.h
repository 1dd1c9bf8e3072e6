#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

// Page-sized blocks made often (texts, the XML reader's names and blocks):
// ZQXMem::ReallocOrRefuse for a block from kLookedBytes on; a smaller one
// is had without a look at the process (a read of the kernel's count each
// time; the watchdog sees those between script calls), and one the
// allocator cannot give is refused all the same (ZQXMemBudget::Refuse).
// Null on a refusal, ptr then kept; never ends the process.
namespace ZQXPageMem {

constexpr int64_t kLookedBytes = int64_t(1) << 20;

void* Realloc(void* ptr, int64_t size);
void Free(void* ptr);

// For a reader's std::vector scratch a page's text sizes (an XML document's
// rewritten text and tags, a JSON text's strings): blocks had through
// Realloc, a refused one thrown as std::bad_alloc for the reader to catch
// at its entry and turn into its own refusal; no exception leaves it.
template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) {}
    T* allocate(size_t n) {
        void* p = n <= size_t(INT64_MAX) / sizeof(T) ? Realloc(nullptr, int64_t(n * sizeof(T))) : nullptr;
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { Free(p); }
    template <class U> bool operator==(const Allocator<U>&) const { return true; }
    template <class U> bool operator!=(const Allocator<U>&) const { return false; }
};

} // namespace ZQXPageMem
