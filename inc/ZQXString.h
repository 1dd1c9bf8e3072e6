#pragma once
#include <cstdint>

#include "ZQXArrays.h"
#include "ZQXObject.h"
#include "ZQXText.h"

class ZQXStream;

// The engine's text: UTF-16 code units (no surrogate pairing) ending in a
// terminating 0 unit that the stored count includes. A string without storage
// is empty and reads as a shared, read-only empty text: text pointers handed
// out are never null. Copies never share storage.
//
// A 0 unit inside the text (Chr(0), FromText16) is counted by Len() and kept
// by copies, assignment from a ZQXString and the stream form, but ends the
// text for everything that reads it as zero-terminated (comparison, search,
// hashing, appending, substring copies).
//
// Arguments may alias: every operation reads its argument completely before
// it changes this string (s += s doubles s).
//
// Capacity is exactly the count after every construction or replacement;
// only appending in place over-allocates (the array growth rule).
class ZQXString : public ZQXObject {
public:
    ZQXTArray<unsigned short> iText;

    ZQXString() = default;
    ZQXString(const char* utf8);           // as FromText8; null gives no storage
    ZQXString(const unsigned short* text); // zero-terminated, not null
    ZQXString(const ZQXString& other);
    // The first n units of text, padded with 0 units when text ends earlier.
    ZQXString(int n, const unsigned short* text);
    // Decimal text of value with '0' put in front (before a '-' too) until
    // it has minDigits units: (-5, 3) gives "0-5".
    ZQXString(int value, int minDigits);
    ~ZQXString() override = default;

    static ZQXString* Create();
    static ZQXString* Create(const unsigned short* text);
    static ZQXString* Create(const ZQXString& other);
    static ZQXString Chr(unsigned short unit);

    ZQXString& operator=(const ZQXString& other);
    ZQXString& operator=(const unsigned short* text);
    ZQXString& operator=(const char* utf8);

    void FromText8(const char* utf8);
    void FromText8(const char* utf8, int n);
    void FromText16(const unsigned short* units, int n);
    void Empty();
    // Takes over `units`, a block from ZQXMem::Alloc of `count` units whose
    // last unit is 0 (count >= 1), and frees the old storage. Lets code that
    // builds text in fresh storage (a formatter reading its arguments from
    // this very string) replace the content without copying.
    void AdoptUnits(unsigned short* units, int count);
    // A block of count units for AdoptUnits, or null when the memory budget
    // or the allocator refuses it: then the text's one refusal line is
    // logged (with the page's place) and the page stopped at its next look.
    static unsigned short* NewUnits(int64_t count);

    // ---- Formatting (core/ZQXStringFormat.cpp; the directives: ZQXFormat.h) ----
    // Replaces the content with fmt formatted with the arguments, measured
    // first and written into fresh storage, so fmt and the arguments may
    // point into this string. 0; -1, content unchanged, when memory runs out.
    int Format(const unsigned short* fmt, ...);
    // An argument that cannot travel in the directives' int, double or
    // pointer slots makes this deleted overload the better match: a compile
    // error instead of a misread argument.
    template <class T> static constexpr bool FormatArgFits() {
        using D = std::remove_cv_t<std::decay_t<T>>;
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_pointer_v<D>) // 8-bit, char16_t or wchar_t text is no engine text
            return !std::is_same_v<P, char> && !std::is_same_v<P, char16_t> && !std::is_same_v<P, wchar_t>;
        else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) // no 64-bit integers
            return sizeof(D) <= 4;
        else // doubles, nullptr; not a ZQXString (pass *s) nor any other object
            return std::is_same_v<D, double> || std::is_same_v<D, float> || std::is_null_pointer_v<D>;
    }
    template <class... Args, std::enable_if_t<!(FormatArgFits<Args>() && ...), int> = 0>
    int Format(const unsigned short* fmt, const Args&... args) = delete;
    // ---- end of formatting ----

    // ZQXObject
    void Free() override {}
    void Releasei() override { delete this; }
    ZQXString ToString() const override { return *this; }
    uint32_t HashCode() const override;
    int Equals(const ZQXObject& other) const override;
    int InstanceOf(const ZQXString& name) const override;
    int SaveToStream(ZQXStream* stream) override;
    int LoadFmStream(ZQXStream* stream) override;

    // Access
    const unsigned short* operator*() const;
    unsigned short* operator()(int i) { return iText.Data() + i; } // needs storage
    const unsigned short* operator()(int i) const { return iText.Data() + i; }
    int Len() const { return iText.iArrayNum > 0 ? iText.iArrayNum - 1 : 0; }
    // Writes the text as UTF-8 into buf (sized by the caller with
    // ZQXTextKit::GetUnicode2UTF8Num, +1 for withNul); returns the bytes
    // written, the terminating 0 included when withNul is non-zero.
    int ToText8(char* buf, int withNul) const;

    // Comparison (unit by unit, case-sensitive; a null text never equals)
    bool operator==(const ZQXString& other) const;
    bool operator!=(const ZQXString& other) const { return !(*this == other); }
    bool operator==(const unsigned short* text) const;
    bool operator!=(const unsigned short* text) const { return !(*this == text); }
    bool StartWith(const ZQXString& s) const;
    bool EndWith(const ZQXString& s) const;

    // Search
    int IndexOf(const ZQXString& s, int from = 0) const;
    int IndexOf(const unsigned short* s, int from = 0) const;
    int LastIndexOf(const unsigned short* s) const;

    // New strings; this one is unchanged
    ZQXString Left(int n) const;
    ZQXString Right(int n) const;
    ZQXString Substring(int start, int end) const; // positions clamped as unsigned
    ZQXString Mid(int start, int count) const;     // 0x40000000 as count: the rest
    ZQXString TrimLeft() const;                    // blanks: ' ', '\t', '\r', '\n'
    ZQXString TrimRight() const;
    ZQXString Trim() const;
    ZQXString ToLowerCase() const; // ASCII letters only
    ZQXString ToUpperCase() const;
    ZQXString Replace(const ZQXString& find, const ZQXString& with) const;

    // Concatenation
    ZQXString& operator+=(const unsigned short* text);
    ZQXString& operator+=(const ZQXString& s);
    ZQXString operator+(const unsigned short* text) const;
    ZQXString operator+(const ZQXString& s) const;

    // Paths: '/' and '@' are both separators.
    ZQXString GetFileName() const;
    ZQXString GetFilePath() const; // up to and including the last separator
    ZQXString GetFileExt() const;  // after the last '.' of the whole text
    ZQXString GetFileNameNoExt() const;
    // Path join: a leading "../" of rel cuts this path at its last separator,
    // an absolute rel ("/..." or "c:...") replaces it.
    ZQXString& operator*=(const unsigned short* rel);
    ZQXString& operator*=(const ZQXString& rel) { return *this *= *rel; }
    ZQXString operator*(const unsigned short* rel) const;
    ZQXString operator*(const ZQXString& rel) const { return *this * *rel; }

    // Stream form: 32-bit little-endian UTF-8 byte count, then the bytes.
    int SaveToStream(ZQXStream* stream, int withCount);

private:
    // Replaces the storage with exactly `count` units copied from src (count
    // >= 1, the last written as 0); src may point into this string.
    void Assign(const unsigned short* src, int count);
    void Append(const unsigned short* text, int n);
};

// Strings by value, in index order, with split and join.
class ZQXStrings : public ZQXTCArray<ZQXString> {
public:
    // Clears this array, then appends the pieces of text between occurrences
    // of sep, empty pieces included ("a,,b," gives a, "", b, ""). An empty
    // sep gives the whole text as one piece. 0.
    int SplitFm(const ZQXString& text, const ZQXString& sep);
    ZQXString JoinTo(const ZQXString& sep) const;
    // Moves the last entry into out and removes it: 0, or -1 when empty.
    int PopLast(ZQXString& out);
};
