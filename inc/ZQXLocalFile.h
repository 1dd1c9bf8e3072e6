#pragma once
#include <memory>
#include <vector>

#include "PlatformOpenFile.h"
#include "ZQXStream.h"

class ZQXString;

// A local file served to a loader's listener as a stream read on demand,
// not copied whole on the engine thread: a listener whose reading runs on a
// worker (a picture, a model) hands the worker the open file (Hand), and
// the worker reads it there. The file was checked and opened where it was
// asked for; the worker reads that same file.
class ZQXLocalFile final : public ZQXStream {
public:
    // Null, as for ZQXStream::ReadAll, when the path holds "@" or names no
    // regular file that opens for reading.
    static ZQXLocalFile* Open(const ZQXString& path);

    // Files held open for workers at once, in the whole process: a page
    // naming thousands of pictures would otherwise hold a descriptor each
    // until decoded, and leave the engine none to open anything else.
    static constexpr int kMostHanded = 64;

    // The open file for a worker (its own descriptor); null when none can
    // be had, or kMostHanded are held: the listener then reads the stream
    // itself.
    std::shared_ptr<PlatformOpenFile> Hand() const;
    int Size() const { return int(lpFile->Size()); }

    int Close() override;
    int Flush() override { return 0; }
    int Write(const void*, int, int) override { return 0; } // read-only
    // Whole elements read; a failed read reads as the end.
    int Read(void* buf, int size, int count) override;
    int Seek(int offset, int whence) override; // clamped to 0..size: 0; -1 for a bad whence
    int Tell() override { return iPos; }

private:
    explicit ZQXLocalFile(std::unique_ptr<PlatformOpenFile> file) : lpFile(std::move(file)) {}
    ~ZQXLocalFile() override = default;

    // Small reads (a reader's words and headers) come from one window of
    // the file, read at once.
    static constexpr int kWindow = 64 << 10;
    std::unique_ptr<PlatformOpenFile> lpFile;
    int iPos = 0;
    std::vector<unsigned char> iWindow;
    int iWindowAt = 0;
};
