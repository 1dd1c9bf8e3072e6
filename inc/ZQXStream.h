#pragma once
#include <cstdint>

#include "ZQXObject.h"

class ZQXString;
class PlatformFile;
class ZQXMemStream;

// An abstract byte stream. Streams are not reference-counted: whoever opens
// one ends it with Close(), which also deletes it.
class ZQXStream {
public:
    // Opens a file: null when the path contains "@" (without touching the
    // file system) or when the file does not open. Modes: 0 read ("rb"),
    // 1 write, truncating ("wb"), 2 read and write ("r+b", creating a
    // missing file through "w+b"); other modes open nothing.
    static ZQXStream* Create(const ZQXString& path, int mode);
    static ZQXStream* OpenFile(const ZQXString& path, int mode);
    // The whole of a regular file in a memory stream at 0, read without a
    // stream buffer; null, as for Create, when the path contains "@", and
    // when it names no regular file that can be read.
    static ZQXMemStream* ReadAll(const ZQXString& path);

    virtual int Close() = 0; // ends the stream and deletes it; 0, -1 when a final write failed
    virtual int Flush() = 0;
    // Moves count elements of size bytes; returns the whole elements moved.
    virtual int Write(const void* buf, int size, int count) = 0;
    virtual int Read(void* buf, int size, int count) = 0;
    virtual int Seek(int offset, int whence) = 0; // 0 start, 1 current, 2 end
    virtual int Tell() = 0;

    int WriteInt(int value); // 4 bytes little-endian; Write's result
    int ReadInt();           // 4 bytes little-endian; 0 after a short read
    int ReadInt(int& value); // elements read: 1, or 0 (value untouched) at the end
    // Bytes from the position to the end, or -1 when the stream cannot tell.
    int Remaining();

protected:
    virtual ~ZQXStream() = default;
    // Where a seek of a stream of size bytes standing at `at` lands, held
    // to 0..size; -1 for a whence other than 0 (start), 1 (current), 2 (end).
    static int64_t SeekTarget(int offset, int whence, int64_t at, int64_t size);
};

// A stream over a buffered file of the platform.
class ZQXStdFile : public ZQXStream {
public:
    PlatformFile* lpFile = nullptr; // null when the file did not open

    ZQXStdFile(const ZQXString& path, int mode);
    int IsOpen() const { return lpFile ? 1 : 0; }

    int Close() override;
    int Flush() override; // 0, -1 on failure
    int Write(const void* buf, int size, int count) override;
    int Read(void* buf, int size, int count) override;
    int Seek(int offset, int whence) override; // 1 current, 2 end, others start; 0 or -1
    int Tell() override;

protected:
    ~ZQXStdFile() override;
};

// The engine's growable byte buffer with one cursor shared by packing
// (writing) and reading. Integers are little-endian. The block starts at 256
// bytes and doubles as it must grow, unless Reserve sized it for what is
// coming; it is freed with the buffer.
//
// The cursor is an offset, never below 0. Reads past the end of the data
// give 0 (or fewer bytes) and still advance it. Packing writes at the cursor
// and first grows the block to cover the write, so every write stays inside
// the block; the data then extends to the end of the write when it went past
// the old size (a gap left by a cursor beyond the data is zero-filled).
// Packing normally happens at the end: pack, Rewind, then read.
class ZQXDataBuf : public ZQXObject {
public:
    int32_t iBufMax = 0;  // capacity in bytes
    int32_t iBufSize = 0; // bytes held: the first iBufSize bytes of the block
    unsigned char* lpBuf = nullptr;
    int32_t iCursor = 0; // offset of the cursor from the block start

    ZQXDataBuf();
    ZQXDataBuf(const ZQXDataBuf& other); // a copy of the data, cursor at the start
    ~ZQXDataBuf() override;
    static ZQXDataBuf* Create();

    void Free() override {}
    void Releasei() override { delete this; }

    void Reset();  // size 0, cursor to the start
    void Rewind(); // cursor to the start
    int Tell() const { return iCursor; }
    void SeekTo(int pos);  // negative pos counts as 0; grows to pos
    void ReallocTo(int n); // capacity at least n
    void AllocMore(int n); // capacity at least size + n
    // Capacity at least n, grown to exactly n: for data of a known length,
    // which then comes in one block without doubling past it.
    void Reserve(int n);
    // Reserve for data whose length a peer or a page decides: false, the
    // buffer as it was, when the memory budget refuses the block
    // (ZQXMem::GrowOrRefuse).
    bool TryReserve(int n);
    // AllocMore for data whose length a peer, a file or a page decides:
    // false, the buffer as it was, when the memory budget refuses the block.
    bool TryAllocMore(int n);
    // Takes other's block over without copying it (what this held goes);
    // other is left empty, without a block.
    void MoveFrom(ZQXDataBuf& other);

    void PackInt(int value);
    unsigned char* PackData(const void* src, int n); // src may lie in this buffer
    int PackStr(const ZQXString& str);               // count and UTF-8 bytes; the new size
    void PackSkip(int n);                            // bytes left as the block held them

    int ReadInt();                  // 0 when fewer than 4 bytes remain; cursor + 4
    int ReadShort();                // 0..65535, 0 when fewer than 2 remain; cursor + 2
    void ReadSkip(int n);           // not tested against the size
    int ReadData(void* dst, int n); // copies what remains, up to n; returns it
    // A count, then that many UTF-8 bytes. A count beyond the bytes that
    // remain, or negative, is malformed: str becomes empty and the cursor
    // moves to the end of the data.
    void ReadStr(ZQXString& str);

    void PopPacked(int n);                          // drops the first n bytes when size >= n
    ZQXDataBuf& operator=(const ZQXDataBuf& other); // data and size; cursor kept

private:
    void Grow(int64_t need);
    // Makes room for n bytes at the cursor, extends the data over them and
    // moves the cursor past them; returns where they go.
    unsigned char* PrepareWrite(int n);
    void Advance(int64_t n); // moves the cursor, kept within 0..INT_MAX
};

// A stream over its own copy of bytes held in a ZQXDataBuf.
class ZQXMemStream : public ZQXStream {
public:
    ZQXDataBuf iData; // size = length, cursor = position
    int iFlags = 0;   // given at creation, not used

    // A copy of buf's bytes, positioned at 0.
    static ZQXMemStream* Create(ZQXDataBuf& buf, int flags);
    // Up to size bytes read from src at its position (-1: up to its end),
    // positioned at 0. The length is what src actually delivered. Null when
    // src is null, or when the memory budget refuses the block the bytes
    // need (counted as a refusal).
    static ZQXMemStream* Create(ZQXStream* src, int size);

    int Close() override;
    int Flush() override { return 0; }
    int Write(const void* buf, int size, int count) override;
    int Read(void* buf, int size, int count) override;
    int Seek(int offset, int whence) override; // clamped to 0..length; -1 for a bad whence
    int Tell() override { return iData.iCursor; }
    int Save2Stream(ZQXStream* dst); // the whole content; 0

protected:
    ~ZQXMemStream() override = default;
};

// A read-only window onto length bytes of a parent stream from offset. The
// window reads at the parent's current position: nothing else may move the
// parent between the window's operations.
class ZQXSubStream : public ZQXStream {
public:
    ZQXStream* lpParent = nullptr;
    int32_t iPos = 0;       // position within the window
    int32_t iBase = 0;      // offset of the window in the parent
    int32_t iLength = 0;    // window length
    int32_t iOwnParent = 0; // non-zero: closing the window closes the parent

    // A negative length gives an empty window. Null when parent is null.
    static ZQXSubStream* Create(ZQXStream* parent, int offset, int length, int ownParent);

    int Close() override;
    int Flush() override;
    int Write(const void* buf, int size, int count) override; // -1: read-only
    // Whole elements read, clamped to the window; the position advances by
    // the bytes the parent actually delivered.
    int Read(void* buf, int size, int count) override;
    int Seek(int offset, int whence) override; // the clamped position
    int Tell() override { return iPos; }

protected:
    ~ZQXSubStream() override = default;
};
