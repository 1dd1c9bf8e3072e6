/*
 * Builds a zip archive in memory. Add appends a local header and the data to the archive and
 * remembers what the central directory will need; Finish writes that directory and the end record
 * behind a copy of the archive.
 */
#pragma once
// Small zip archives made at test time: stored entries, optionally with an
// entry of an unsupported method.
#include <zlib.h>

#include <string>
#include <vector>

class ZipBuilder {
public:
    // method 0 stores data; any other method is written as is (and refused
    // by the reader).
    void Add(const std::string& name, const std::string& data, int method = 0) {
        // The offset is taken before anything is appended, so it points at this entry's local
        // header.
        Entry e{name, data, method, static_cast<uint32_t>(sArchive.size())};
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        Put32(sArchive, 0x04034b50);
        Put16(sArchive, 20);
        Put16(sArchive, 0);
        Put16(sArchive, static_cast<uint16_t>(method));
        Put32(sArchive, 0);
        Put32(sArchive, crc);
        // Compressed and uncompressed size are the same, because the data is written unchanged
        // whatever the method says.
        Put32(sArchive, static_cast<uint32_t>(data.size()));
        Put32(sArchive, static_cast<uint32_t>(data.size()));
        Put16(sArchive, static_cast<uint16_t>(name.size()));
        Put16(sArchive, 0);
        sArchive += name + data;
        e.crc = crc;
        iEntries.push_back(e);
    }

    // Works on a copy, so it may be called again, also after further Adds.
    std::string Finish() const {
        std::string out = sArchive, dir;
        for (const Entry& e : iEntries) {
            Put32(dir, 0x02014b50);
            Put16(dir, 20);
            Put16(dir, 20);
            Put16(dir, 0);
            Put16(dir, static_cast<uint16_t>(e.method));
            Put32(dir, 0);
            Put32(dir, e.crc);
            Put32(dir, static_cast<uint32_t>(e.data.size()));
            Put32(dir, static_cast<uint32_t>(e.data.size()));
            Put16(dir, static_cast<uint16_t>(e.name.size()));
            Put16(dir, 0);
            Put16(dir, 0);
            Put16(dir, 0);
            Put16(dir, 0);
            Put32(dir, 0);
            Put32(dir, e.offset);
            dir += e.name;
        }
        // Must be read before the directory is appended, since the end record stores where the
        // directory starts.
        const uint32_t dirOffset = static_cast<uint32_t>(out.size());
        out += dir;
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<uint16_t>(iEntries.size()));
        Put16(out, static_cast<uint16_t>(iEntries.size()));
        Put32(out, static_cast<uint32_t>(dir.size()));
        Put32(out, dirOffset);
        Put16(out, 0);
        return out;
    }

private:
    struct Entry {
        std::string name, data;
        int method;
        uint32_t offset;
        uint32_t crc = 0;
    };
    // Zip numbers are little-endian, low byte first. Put32 turns 0x04034b50 into the bytes 50 4b
    // 03 04, which begin with "PK".
    static void Put16(std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    static void Put32(std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string sArchive;
    std::vector<Entry> iEntries;
};
