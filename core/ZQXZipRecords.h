#pragma once
#include <cstdint>
#include <vector>

class ZQXStream;
class ZQXZipCursor;

// The three zip records the reader uses, little-endian on disk. Texts are
// kept as byte buffers of their length plus a terminating zero.

struct EndOfCentralDir {
    static constexpr uint32_t kSignature = 0x06054b50;
    static constexpr int kSize = 22;

    uint16_t diskNumber = 0;
    uint16_t centralDirDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t centralDirSize = 0;
    uint32_t centralDirOffset = 0;
    std::vector<char> comment;

    // Parses the record at p with avail bytes after it; 0 when they hold the
    // record and its whole comment.
    int Parse(const unsigned char* p, int avail);

    // Finds the record in the last 22 + 65535 bytes of the stream;
    // fileLength receives the stream's length. 0 on success; -1 for a short
    // file, no record, a multi-volume archive or a central directory that
    // would start beyond the file.
    int ReadFromEnd(ZQXStream* s, int& fileLength);
};

struct ZipEntry {
    struct CentralDirEntry {
        static constexpr uint32_t kSignature = 0x02014b50;
        static constexpr int kSize = 46;

        uint16_t flags = 0; // general purpose bits; bit 0: encrypted
        uint16_t method = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        uint32_t localHeaderOffset = 0;
        std::vector<char> name, extra, comment;

        // Reads the header and its texts at the cursor; 0 on success.
        int Read(ZQXZipCursor& c);
    };

    struct LocalFileHeader {
        static constexpr uint32_t kSignature = 0x04034b50;
        static constexpr int kSize = 30;

        uint16_t nameLength = 0;
        uint16_t extraLength = 0;
        std::vector<char> name, extra;

        // Reads the header and its texts at the stream's position.
        int Read(ZQXStream* s);
    };

    LocalFileHeader local;
    CentralDirEntry central;

    // Where the entry's data begins in the archive.
    int64_t DataOffset() const {
        return int64_t{central.localHeaderOffset} + LocalFileHeader::kSize + local.nameLength +
               local.extraLength;
    }
};

// Little-endian fields and exact reads shared by the records.
uint16_t ZQXZipLE16(const unsigned char* p);
uint32_t ZQXZipLE32(const unsigned char* p);
// Reads exactly n bytes; 0 on success.
int ZQXZipReadExact(ZQXStream* s, void* buf, int n);
