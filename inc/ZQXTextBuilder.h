#pragma once
#include <cstdint>

#include "ZQXString.h"

class ZQXDataBuf;

// A text a native builds from a page's values (a remote call's body, a URL
// encoding, a log copy, a form's body): it grows only through here. It
// never passes its bound (in units) and, once its storage is large, grows
// only while the process stays under the memory limit with the larger
// block (ZQXMemBudget::Admit). Past either the builder refuses: one line
// for the call, naming key and the calling page's place, nothing more is
// appended, and the text taken is empty, so a caller refuses what it was
// building. Storage grows by half again, so appending costs constant time
// a unit.
//
// A builder of bytes (kBytes) builds what goes out as bytes, a form's body
// with its files: its units and its bound are bytes, and every text added
// goes in as UTF-8.
class ZQXTextBuilder {
public:
    struct Bytes {};
    static constexpr Bytes kBytes{};

    ZQXTextBuilder(const char* key, int most);
    ZQXTextBuilder(const char* key, int most, Bytes);
    ~ZQXTextBuilder();
    ZQXTextBuilder(const ZQXTextBuilder&) = delete;
    ZQXTextBuilder& operator=(const ZQXTextBuilder&) = delete;

    // Appends n units (0 units too); false once refused.
    bool Add(const unsigned short* units, int n);
    bool Add(const ZQXString& text) { return Add(*text, text.Len()); }
    bool Add(unsigned short unit) { return Add(&unit, 1); }
    // A zero-terminated text.
    bool AddText(const unsigned short* text);
    // Another builder's text; its refusal (logged) is this one's. Both
    // build texts, or both bytes.
    bool AddBuilt(const ZQXTextBuilder& part);
    // Each piece in turn: texts and zero-terminated texts.
    template <class... Pieces> bool AddAll(const Pieces&... pieces) { return (AddPiece(pieces) && ...); }
    // n bytes as they are: a builder of bytes only (a text builder refuses them).
    bool AddBytes(const void* bytes, int n);

    bool Refused() const { return iRefused; }
    // Units built: bytes for a builder of bytes.
    int Len() const { return iLen; }
    const unsigned short* Units() const { return reinterpret_cast<const unsigned short*>(lpData); }
    const char* Data() const { return lpData; }
    // Back to its first n units (n <= Len()), a length it held: a refusal
    // since is lifted (a call refused leaves its batch as it was).
    void Cut(int n);
    // The text built (empty once refused); the builder is empty again and
    // takes its bound anew.
    ZQXString Take();
    // The bytes built, handed to buf (emptied once refused), its cursor at
    // the start; the builder is empty again.
    void TakeBytes(ZQXDataBuf& buf);

private:
    const char* lpKey;
    int iMost;
    int iWidth = 2;         // bytes a unit: 2 for a text, 1 for bytes
    char* lpData = nullptr; // iCap units; no terminating 0 until taken
    int iLen = 0;
    int iCap = 0;
    bool iRefused = false;

    bool AddPiece(const ZQXString& text) { return Add(text); }
    bool AddPiece(const unsigned short* text) { return AddText(text); }
    bool Reserve(int64_t units);
    bool AddRaw(const void* data, int n);
    // A text's UTF-8 bytes, a piece at a time (no copy of the whole text).
    bool AddUtf8(const unsigned short* units, int n);
    void Drop();
    // The bound's line is written here; the memory limit writes its own.
    void Refuse(bool overBound);
};
