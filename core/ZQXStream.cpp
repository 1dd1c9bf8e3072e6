#include "ZQXStream.h"

#include "PlatformFile.h"
#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXScriptPlace.h"
#include "ZQXString.h"
#include "ZQXUtf8Path.h"

namespace {

// The stream factory opens no path holding "@".
bool StreamPathRefused(const ZQXString& path) {
    return path.IndexOf(ZQX_T("@"), 0) >= 0;
}

// PlatformFile::ReadAll's block: the memory stream's data, sized to the
// file. A file's size is whatever lies at the path a page may name: a block
// past the memory limit is refused (null: nothing is read), not the end of
// the engine.
struct ReadAllRoom {
    ZQXMemStream* bytes;
    long refused = -1; // the file's size, when its block was refused
};

void* StreamReadAllRoom(void* ctx, long size) {
    auto* room = static_cast<ReadAllRoom*>(ctx);
    ZQXDataBuf& data = room->bytes->iData;
    if (data.TryReserve(static_cast<int>(size))) return data.lpBuf;
    room->refused = size;
    return nullptr;
}

} // namespace

ZQXStream* ZQXStream::Create(const ZQXString& path, int mode) {
    if (StreamPathRefused(path)) return nullptr;
    return OpenFile(path, mode);
}

ZQXMemStream* ZQXStream::ReadAll(const ZQXString& path) {
    if (StreamPathRefused(path)) return nullptr;
    const std::string utf8 = ZQXUtf8Path(path); // empty for a path holding a 0 unit
    if (utf8.empty()) return nullptr;
    ReadAllRoom room{new ZQXMemStream};
    ZQXMemStream* bytes = room.bytes;
    const long got = PlatformFile::ReadAll(utf8.c_str(), StreamReadAllRoom, &room);
    if (got < 0) {
        bytes->Close();
        if (room.refused >= 0)
            ZQX_DPF(ZQXMemBudget::kLogChannel,
                    "File %S is not read for want of memory: its %lld KiB do not fit the memory limit of %lld MiB%s",
                    path, static_cast<long long>(room.refused >> 10),
                    static_cast<long long>(ZQXMemBudget::Limit() >> 20), ZQXScriptPlace::Suffix("").c_str());
        return nullptr;
    }
    bytes->iData.iBufSize = static_cast<int32_t>(got);
    return bytes;
}

ZQXStream* ZQXStream::OpenFile(const ZQXString& path, int mode) {
    auto* file = new ZQXStdFile(path, mode);
    if (file->IsOpen()) return file;
    file->Close();
    return nullptr;
}

int ZQXStream::WriteInt(int value) {
    const auto v = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return Write(b, 4, 1);
}

int ZQXStream::ReadInt() {
    int value = 0;
    ReadInt(value);
    return value;
}

int ZQXStream::ReadInt(int& value) {
    unsigned char b[4];
    if (Read(b, 4, 1) != 1) return 0;
    value = static_cast<int>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return 1;
}

int ZQXStream::Remaining() {
    const int here = Tell();
    if (here < 0) return -1;
    Seek(0, 2);
    const int end = Tell();
    Seek(here, 0);
    return end >= here ? end - here : -1;
}

int64_t ZQXStream::SeekTarget(int offset, int whence, int64_t at, int64_t size) {
    int64_t base;
    switch (whence) {
    case 0:
        base = 0;
        break;
    case 1:
        base = at;
        break;
    case 2:
        base = size;
        break;
    default:
        return -1;
    }
    const int64_t target = base + offset;
    return target <= 0 ? 0 : target > size ? size : target;
}
