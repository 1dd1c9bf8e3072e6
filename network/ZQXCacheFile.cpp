/*
 * Keeps a cached body on disk behind a header: fixed fields, then the type's length and text, then
 * the body. Encode sets that order and the readers fetch fields by byte offset, so the two have to
 * change together. Write hands a whole new file to the folder guard, while RewriteHeader
 * overwrites only the fixed fields of one that exists.
 */
#include "ZQXCacheFile.h"

#include <vector>

#include "ZQXDebug.h"
#include "ZQXFolderGuard.h"
#include "ZQXMemBudget.h"
#include "ZQXStream.h"

namespace {

int64_t Int64At(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

int32_t Int32At(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PackInt64(ZQXDataBuf& buf, int64_t v) {
    buf.PackInt(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
    buf.PackInt(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32)));
}

// An age above the limit becomes -1, which IsExpired takes as no expiry.
int32_t StoredMaxAge(int32_t maxAge) {
    return maxAge > ZQXCacheHeader::kMaxAgeLimit ? -1 : maxAge;
}

} // namespace

// Times are in milliseconds and the age is cut to whole seconds: with iMaxAge 60, an age of 60999
// ms is still fresh and 61000 ms is expired. A negative iMaxAge never expires.
int ZQXCacheHeader::IsExpired(int64_t now) const {
    return iMaxAge >= 0 && (now - iFetched) / 1000 > iMaxAge ? 1 : 0;
}

ZQXStream* ZQXCacheFile::OpenExisting(const ZQXString& path) {
    // Mode 2 would create a missing file: make sure it is there first.
    ZQXStream* probe = ZQXStream::Create(path, 0);
    if (!probe) return nullptr;
    probe->Close();
    return ZQXStream::Create(path, 2);
}

// On kOk with body given, the caller gets an open stream to close; on a failure *body is null. The
// header can be filled in even when kShort or kNoMemory comes back.
int ZQXCacheFile::Read(const ZQXString& path, ZQXCacheHeader& header, ZQXMemStream** body) {
    if (body) *body = nullptr;
    ZQXStream* file = ZQXStream::Create(path, 0);
    if (!file) return kMissing;
    const int64_t total = file->Remaining();
    unsigned char head[ZQXCacheHeader::kFixedSize];
    if (total < ZQXCacheHeader::kFixedSize ||
        file->Read(head, 1, sizeof head) != static_cast<int>(sizeof head)) {
        file->Close();
        return kShort;
    }
    header.iModified = Int64At(head);
    header.iLastUse = Int64At(head + 8);
    header.iFetched = Int64At(head + 16);
    header.iVersion = Int32At(head + 24);
    header.iMaxAge = StoredMaxAge(Int32At(head + 28));
    header.iSize = Int32At(head + 32);
    const int32_t typeLength = Int32At(head + 36);
    // The sum is made in 64 bits, as two large 32-bit lengths would overflow, and it bounds
    // typeLength by the real file size before memory is taken for it.
    if (header.iSize < 0 || typeLength < 0 ||
        total < int64_t{ZQXCacheHeader::kFixedSize} + typeLength + header.iSize) {
        file->Close();
        return kShort;
    }
    std::vector<char> type(static_cast<size_t>(typeLength) + 1);
    if (typeLength > 0 && file->Read(type.data(), 1, typeLength) != typeLength) {
        file->Close();
        return kShort;
    }
    header.sType.FromText8(type.data(), typeLength);
    if (!body) { // the sizes were all that was asked
        file->Close();
        return kOk;
    }
    ZQXMemStream* bytes = ZQXMemStream::Create(file, header.iSize);
    file->Close();
    // A null stream counts as lack of memory only if there were bytes to hold; for size 0 it falls
    // through to kShort.
    if (!bytes && header.iSize > 0) {
        ZQX_DPF(1, "Cached copy %S is not read for want of memory: its %lld KiB do not fit the memory limit of %lld MiB",
                path, static_cast<long long>(header.iSize >> 10), static_cast<long long>(ZQXMemBudget::Limit() >> 20));
        return kNoMemory;
    }
    if (!bytes || bytes->iData.iBufSize != header.iSize) {
        if (bytes) bytes->Close();
        return kShort;
    }
    *body = bytes;
    return kOk;
}

int ZQXCacheFile::ReadLastUse(const ZQXString& path, int64_t& lastUse) {
    ZQXStream* file = ZQXStream::Create(path, 0);
    if (!file) return -1;
    unsigned char head[16];
    const int got = file->Read(head, 1, sizeof head);
    file->Close();
    if (got != static_cast<int>(sizeof head)) return -1;
    lastUse = Int64At(head + 8);
    return 0;
}

// The fields before the type take 3 * 8 + 3 * 4 = 36 bytes, which puts its length at offset 36,
// where Read looks for it.
void ZQXCacheFile::Encode(const ZQXCacheHeader& header, ZQXDataBuf& out) {
    PackInt64(out, header.iModified);
    PackInt64(out, header.iLastUse);
    PackInt64(out, header.iFetched);
    out.PackInt(header.iVersion);
    out.PackInt(StoredMaxAge(header.iMaxAge));
    out.PackInt(header.iSize);
    out.PackStr(header.sType); // byte count, then the UTF-8 bytes
}

// header.iSize is written too, so it has to match the body already stored.
int ZQXCacheFile::RewriteHeader(const ZQXString& path, const ZQXCacheHeader& header) {
    ZQXDataBuf fixed;
    Encode(header, fixed);
    ZQXStream* file = OpenExisting(path);
    if (!file) return -1;
    // The type length and text stay as stored.
    const int n = ZQXCacheHeader::kFixedSize - 4;
    const int wrote = file->Seek(0, 0) == 0 ? file->Write(fixed.lpBuf, 1, n) : 0;
    const int closed = file->Close();
    return wrote == n && closed == 0 ? 0 : -1;
}

// body must hold iSize bytes; it is not touched when that is 0 or less.
int ZQXCacheFile::Write(const ZQXFolderGuard& guard, const ZQXString& path, const ZQXCacheHeader& header,
                        const void* body) {
    ZQXDataBuf file;
    Encode(header, file);
    if (header.iSize > 0) file.PackData(body, header.iSize);
    return guard.WriteFile(path, file.lpBuf, file.iBufSize);
}
