#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ZQXEGLFontTexStub;

// The glyph cache's key table: open addressing sized for its entries (at
// most half full). Each slot keeps a copy of its entry's key beside the
// entry, so a look-up compares four numbers in one place instead of calling
// into the entries. Each stored entry holds one reference.
class ZQXEGLFontTexTable {
public:
    int iItemNum = 0;

    ZQXEGLFontTexTable() = default;
    ZQXEGLFontTexTable(const ZQXEGLFontTexTable&) = delete;
    ZQXEGLFontTexTable& operator=(const ZQXEGLFontTexTable&) = delete;
    ~ZQXEGLFontTexTable() { Clear(); }

    // The entry stored under the key, borrowed; null when absent.
    ZQXEGLFontTexStub* Get(int ch, int size, int style, int face) const {
        if (iSlots.empty()) return nullptr;
        const Key key{ch, size, style, face};
        const size_t mask = iSlots.size() - 1;
        for (size_t at = Home(key);; at = (at + 1) & mask) {
            const Slot& s = iSlots[at];
            if (!s.lpEntry) return nullptr;
            if (s.iKey == key) return s.lpEntry;
        }
    }
    // Stores entry under its current key (which must not be stored yet).
    void Set(ZQXEGLFontTexStub* entry);
    // Takes entry out (under its current key) and drops its reference.
    void Remove(ZQXEGLFontTexStub* entry);
    // Drops every entry.
    void Clear();

private:
    struct Key {
        int iChar, iSize, iStyle, iFace;
        bool operator==(const Key& o) const {
            return iChar == o.iChar && iSize == o.iSize && iStyle == o.iStyle && iFace == o.iFace;
        }
    };
    struct Slot {
        Key iKey;
        ZQXEGLFontTexStub* lpEntry; // null: free
    };
    std::vector<Slot> iSlots; // size a power of two
    int iShift = 32;

    size_t Home(const Key& k) const {
        const uint32_t a = uint32_t(k.iChar) | (uint32_t(k.iSize) << 16);
        const uint32_t b = uint32_t(k.iStyle) * 0x9E3779B1u + uint32_t(k.iFace);
        return size_t((a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> iShift);
    }
    static Key KeyOf(const ZQXEGLFontTexStub* entry);
    void Place(const Slot& slot);
    void Grow();
};
