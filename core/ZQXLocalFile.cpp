/*
 * Reads a platform file through a position kept in the object, serving short reads from a cached
 * window and long ones straight from the platform handle. Seek only moves that position; the next
 * Read passes it to ReadAt or finds it inside the window. Objects are made by Open and delete
 * themselves in Close, so a pointer is dead after Close. Hand gives out duplicates of the handle,
 * counted together for all files.
 */
#include "ZQXLocalFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ZQXString.h"
#include "ZQXUtf8Path.h"

ZQXLocalFile* ZQXLocalFile::Open(const ZQXString& path) {
    if (path.IndexOf(ZQX_T("@"), 0) >= 0) return nullptr;
    const std::string utf8 = ZQXUtf8Path(path); // empty for a path holding a 0 unit
    if (utf8.empty()) return nullptr;
    std::unique_ptr<PlatformOpenFile> file = PlatformOpenFile::Open(utf8.c_str());
    return file ? new ZQXLocalFile(std::move(file)) : nullptr;
}

namespace {
std::atomic<int> gHanded{0};
} // namespace

std::shared_ptr<PlatformOpenFile> ZQXLocalFile::Hand() const {
    // The place is claimed before duplicating, so that threads calling at once cannot pass
    // kMostHanded together. A failed duplicate gives it back here, a successful one in its
    // deleter.
    if (gHanded.fetch_add(1, std::memory_order_relaxed) >= kMostHanded) {
        gHanded.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    std::unique_ptr<PlatformOpenFile> copy = lpFile->Duplicate();
    if (!copy) {
        gHanded.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    return std::shared_ptr<PlatformOpenFile>(copy.release(), [](PlatformOpenFile* file) {
        delete file;
        gHanded.fetch_sub(1, std::memory_order_relaxed);
    });
}

int ZQXLocalFile::Close() {
    delete this;
    return 0;
}

int ZQXLocalFile::Read(void* buf, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    const int64_t left = int64_t(Size()) - iPos;
    // Only whole elements are read: with 10 bytes left and a size of 4, two elements are delivered
    // and 2 bytes stay unread.
    const int64_t whole = std::min<int64_t>(count, left / size);
    if (whole <= 0) return 0;
    const int64_t bytes = whole * size;
    int64_t got;
    if (bytes >= kWindow) {
        got = lpFile->ReadAt(buf, size_t(bytes), iPos);
    } else {
        // A request not wholly inside the window refills it from iPos: with bytes 100 to 199 held,
        // 20 bytes at 190 would end at 210, so the window restarts at 190.
        if (iPos < iWindowAt || iPos + bytes > iWindowAt + int64_t(iWindow.size())) {
            iWindow.resize(kWindow);
            const int64_t read = lpFile->ReadAt(iWindow.data(), iWindow.size(), iPos);
            iWindow.resize(size_t(read > 0 ? read : 0));
            iWindowAt = iPos;
        }
        got = std::min<int64_t>(bytes, iWindowAt + int64_t(iWindow.size()) - iPos);
        if (got > 0) std::memcpy(buf, iWindow.data() + (iPos - iWindowAt), size_t(got));
    }
    // A file cut short since it was opened ends where its bytes end.
    const int elements = got > 0 ? int(got / size) : 0;
    iPos += elements * size;
    return elements;
}

int ZQXLocalFile::Seek(int offset, int whence) {
    const int64_t target = SeekTarget(offset, whence, iPos, Size());
    if (target < 0) return -1;
    iPos = int(target);
    return 0;
}
