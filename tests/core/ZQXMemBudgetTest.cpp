// The budget every native allocation a page sizes passes through: counts
// held to their bounds, blocks refused past the memory limit, each refusal
// logged with its key, and no allocation failure escaping as an exception.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZQXArrays.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXXML.h"

namespace {

// Sets the limit for one test and puts the old one back.
class ScopedLimit {
public:
    explicit ScopedLimit(int64_t bytes) : iOld(ZQXMemBudget::Limit()) { ZQXMemBudget::SetLimit(bytes); }
    ~ScopedLimit() { ZQXMemBudget::SetLimit(iOld); }

private:
    int64_t iOld;
};

TEST(ZQXMemBudget, CountsOutsideTheirRangeAreHeldToItAndLogged) {
    LogCapture log;
    EXPECT_EQ(300, ZQXMemBudget::Clamp("particles num", 300, 1, 65536));
    EXPECT_EQ(0u, log.Lines().size());
    EXPECT_EQ(65536, ZQXMemBudget::Clamp("particles num", 2147483647, 1, 65536));
    EXPECT_EQ(-8, ZQXMemBudget::Clamp("ground view_min", -2147483647 - 1, -8, 8));
    EXPECT_TRUE(log.Has("particles num 2147483647 is out of range 1 to 65536: 65536 used")) << log.Joined();
    EXPECT_TRUE(log.Has("ground view_min -2147483648 is out of range -8 to 8: -8 used")) << log.Joined();
}

// A script adding in a loop past the bound gets one line, not one a call.
TEST(ZQXMemBudget, ACollectionTakesRecordsUpToItsBound) {
    static const char* const kKey = "sprite types";
    LogCapture log;
    EXPECT_TRUE(ZQXMemBudget::Room(kKey, 4095, 4096));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ZQXMemBudget::Room(kKey, 4096, 4096));
    EXPECT_EQ(1u, log.Count("sprite types: more than 4096: refused"));
    EXPECT_TRUE(ZQXMemBudget::Room(kKey, 10, 4096)); // another collection of the key, with room
    EXPECT_FALSE(ZQXMemBudget::Room(kKey, 4096, 4096));
    EXPECT_EQ(2u, log.Count("sprite types: more than 4096: refused"));
}

TEST(ZQXMemBudget, BlocksPastTheLimitAreRefusedWithTheirKey) {
    const int64_t resident = ZQXMemBudget::HeldBytes();
    ASSERT_GT(resident, 0);
    ScopedLimit limit(resident + (int64_t(64) << 20));
    LogCapture log;
    EXPECT_TRUE(ZQXMemBudget::Admit("renderlist", 1024, 48));
    EXPECT_FALSE(ZQXMemBudget::Admit("renderlist", int64_t(1) << 20, 1024)); // 1 GiB
    EXPECT_FALSE(ZQXMemBudget::Admit("unitmap w x h", INT64_MAX / 2, 8));    // the product would overflow
    EXPECT_FALSE(ZQXMemBudget::Admit("renderlist", -1, 8));
    EXPECT_EQ(1u,
              log.Count("renderlist: 1048576 records of 1024 bytes cannot be had within the memory limit"))
        << log.Joined();
    EXPECT_EQ(1u, log.Count("unitmap w x h: "));
}

TEST(ZQXMemBudget, NewArrayAnswersNullInsteadOfThrowing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator ends the process on a request it cannot serve";
#endif
    ScopedLimit limit(INT64_MAX); // only the allocator itself can refuse
    LogCapture log;
    int* none = nullptr;
    EXPECT_NO_THROW(none = ZQXMemBudget::NewArray<int>("bullets max_num", int64_t(1) << 60));
    EXPECT_EQ(nullptr, none);
    EXPECT_TRUE(log.Has("bullets max_num: 1152921504606846976 records of 4 bytes")) << log.Joined();
    int* some = ZQXMemBudget::NewArray<int>("bullets max_num", 16);
    ASSERT_NE(nullptr, some);
    EXPECT_EQ(0, some[15]); // value-initialised
    delete[] some;
    EXPECT_EQ(nullptr, ZQXMemBudget::NewArray<int>("bullets max_num", 0));
}

// The growers of blocks a page or a peer sizes refuse what does not fit the
// limit instead of ending the process (ReallocOrDie's abort), keep what
// they held, and count the refusal so that the page is stopped.
struct Grower {
    const char* name;
    // Grows a holder of 16 bytes "held bytes" to size: true when it grew;
    // the first 16 bytes afterwards are put in kept.
    bool (*grow)(int64_t size, std::string& kept);
};

const char kHeld[] = "held bytes 0123";

const Grower kGrowers[] = {
    {"ReallocOrRefuse",
     [](int64_t size, std::string& kept) {
         void* block = ZQXMem::ReallocOrDie(nullptr, 16);
         std::memcpy(block, kHeld, 16);
         void* grown = ZQXMem::ReallocOrRefuse(block, size);
         kept.assign(static_cast<char*>(grown ? grown : block), 16);
         ZQXMem::Free(grown ? grown : block);
         return grown != nullptr;
     }},
    {"GrowOrRefuse",
     [](int64_t size, std::string& kept) {
         void* block = ZQXMem::ReallocOrDie(nullptr, 16);
         std::memcpy(block, kHeld, 16);
         void* grown = ZQXMem::GrowOrRefuse(block, 16, size);
         kept.assign(static_cast<char*>(grown ? grown : block), 16);
         ZQXMem::Free(grown ? grown : block);
         return grown != nullptr;
     }},
    {"TryRealloc",
     [](int64_t size, std::string& kept) {
         ZQXTArray<char> a;
         for (int i = 0; i < 16; ++i)
             a.AddItem(kHeld[i]);
         const int max = a.iArrayMax;
         a.iArrayMax = size > INT32_MAX ? INT32_MAX : int32_t(size);
         const bool grew = a.TryRealloc(1);
         if (!grew) a.iArrayMax = max;
         kept.assign(a.Data(), 16);
         return grew;
     }},
    // The growth of a page's list (up to 65,536 elements a native keeps):
    // past the limit it ended the engine in the growth rule's realloc.
    {"TryAddItem",
     [](int64_t size, std::string& kept) {
         ZQXTArray<char> a;
         for (int i = 0; i < 16; ++i)
             a.AddItem(kHeld[i]);
         const int max = a.iArrayMax;
         // As if the array were full at m - 1 elements: the next one asks
         // the growth rule for a block of at least size bytes.
         int64_t m = (size - 32) * 8 / 11 - 2;
         while (ZQXFArray::GrowCapacity(m) < size)
             ++m;
         a.iArrayNum = a.iArrayMax = int32_t(m - 1);
         const bool grew = a.TryAddItem('x') >= 0;
         if (!grew) {
             EXPECT_EQ(m - 1, a.iArrayNum);
             EXPECT_EQ(m - 1, a.iArrayMax);
             a.iArrayMax = max;
         }
         a.iArrayNum = 16;
         kept.assign(a.Data(), 16);
         return grew;
     }},
    {"TryReserve",
     [](int64_t size, std::string& kept) {
         ZQXDataBuf buf;
         buf.PackData(kHeld, 16);
         const bool grew = buf.TryReserve(size > INT32_MAX ? INT32_MAX : int(size));
         kept.assign(reinterpret_cast<char*>(buf.lpBuf), 16);
         return grew && buf.iBufMax >= size;
     }},
    {"TryAllocMore",
     [](int64_t size, std::string& kept) {
         ZQXDataBuf buf;
         buf.PackData(kHeld, 16);
         const bool grew = buf.TryAllocMore(size > INT32_MAX ? INT32_MAX : int(size - 16));
         kept.assign(reinterpret_cast<char*>(buf.lpBuf), 16);
         return grew && buf.iBufMax >= size;
     }},
};

TEST(ZQXMemBudget, PageSizedBlocksPastTheLimitAreRefusedAndWhatWasHeldIsKept) {
    ScopedLimit limit(ZQXMemBudget::HeldBytes() + (int64_t(64) << 20));
    for (const Grower& g : kGrowers) {
        SCOPED_TRACE(g.name);
        std::string kept;
        const unsigned refusals = ZQXMemBudget::Refusals();
        EXPECT_FALSE(g.grow(int64_t(1) << 30, kept)); // 1 GiB
        EXPECT_EQ(std::string(kHeld, 16), kept);
        EXPECT_EQ(refusals + 1, ZQXMemBudget::Refusals());
        EXPECT_EQ(int64_t(1) << 30, ZQXMemBudget::LastRefusedHere());
        EXPECT_TRUE(g.grow(int64_t(2) << 20, kept)); // 2 MiB: a large block, moved outside the allocator
        EXPECT_EQ(std::string(kHeld, 16), kept);
        EXPECT_TRUE(g.grow(4096, kept));
        EXPECT_EQ(refusals + 1, ZQXMemBudget::Refusals());
    }
}

// What the allocator itself cannot give is refused the same way.
TEST(ZQXMemBudget, BlocksTheAllocatorCannotGiveAreRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator ends the process on a request it cannot serve";
#endif
    ScopedLimit limit(INT64_MAX);
    for (const Grower& g : {kGrowers[0], kGrowers[1]}) {
        SCOPED_TRACE(g.name);
        std::string kept;
        const unsigned refusals = ZQXMemBudget::Refusals();
        EXPECT_FALSE(g.grow(int64_t(1) << 60, kept));
        EXPECT_EQ(std::string(kHeld, 16), kept);
        EXPECT_EQ(refusals + 1, ZQXMemBudget::Refusals());
    }
}

// A copy of a stream read to its end (a cached answer's bytes) grows its
// block as the bytes come: a block past the limit is refused, and nothing
// is copied, rather than had unseen (or the end of the engine).
TEST(ZQXMemBudget, AStreamCopiedPastTheLimitIsNotCopied) {
    ZQXStream* zeros = ZQXStream::Create(ZQXString("/dev/zero"), 0);
    ASSERT_NE(nullptr, zeros);
    ScopedLimit limit(ZQXMemBudget::HeldBytes() + (int64_t(64) << 20));
    const unsigned refusals = ZQXMemBudget::Refusals();
    ZQXMemStream* copy = ZQXMemStream::Create(zeros, 256 << 20);
    EXPECT_EQ(nullptr, copy);
    if (copy) copy->Close();
    EXPECT_EQ(refusals + 1, ZQXMemBudget::Refusals());
    // Within the limit the copy is had as before.
    copy = ZQXMemStream::Create(zeros, 4 << 20);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(4 << 20, copy->iData.iBufSize);
    copy->Close();
    zeros->Close();
}

// Texts and XML documents a page sizes are refused past the limit instead
// of ending the process (ReallocOrDie's abort): the text is not built (the
// string is empty, or an append leaves it as it was), the document is not
// read (its tree empty), each with one line naming what, its size and the
// limit, and the refusal is counted so that the page is stopped.
// 40 MiB as a text: past the C allocator's largest threshold for blocks
// mapped on their own (32 MiB), so that each of its copies is mapped anew
// and counted, never a block freed before and still held.
const int kBigUnits = 20 << 20;

ZQXString Units(int n, unsigned short unit) {
    const std::u16string s(static_cast<size_t>(n), static_cast<char16_t>(unit));
    ZQXString out;
    out.FromText16(reinterpret_cast<const unsigned short*>(s.data()), n);
    return out;
}

std::string TextLine(int64_t units) {
    return "A text of " + std::to_string(units) +
           " characters is not built for want of memory: it does not fit the memory limit of ";
}

// A text the big text makes, or a document of one element whose attribute,
// text or name it is. A CR before the element makes the reader copy the
// whole document first, so the block refused is the attribute's, the
// text's or the name's, not the copy.
struct PageBuilt {
    const char* name;
    int limitMiB; // above what the process holds
    const char* open;
    const char* close;
    bool document;
    // Builds from input (the big text, or the document); true when what it
    // built is as a refusal leaves it. line gets the line expected.
    bool (*build)(const ZQXString& input, std::string& line);
    unsigned short fill = 'x'; // the big text's every unit
};

bool Unread(const ZQXString& doc, std::string& line) {
    line = "parseXML: a document of " + std::to_string(doc.Len()) +
           " characters is not read for want of memory: a block of ";
    ZQXXMLDocument* d = ZQXXMLDocument::Create();
    const int read = d->ParsePageText(doc, "parseXML");
    const bool empty = d->GetRootNode()->GetChild() == nullptr;
    d->Release();
    // A document the reader copies is refused at a block of its own.
    const int64_t copy = 2 * (int64_t(doc.Len()) + 1);
    const bool copied = doc.IndexOf(ZQX_T("\r")) >= 0;
    EXPECT_EQ(copied, ZQXMemBudget::LastRefusedHere() < copy) << ZQXMemBudget::LastRefusedHere();
    return read == -1 && empty;
}

const PageBuilt kPageBuilt[] = {
    {"Copy", 12, "", "", false,
     [](const ZQXString& big, std::string& line) {
         line = TextLine(big.Len());
         return ZQXString(big).Len() == 0;
     }},
    {"Join", 12, "", "", false,
     [](const ZQXString& big, std::string& line) {
         line = TextLine(2 * int64_t(big.Len()));
         return (big + big).Len() == 0;
     }},
    {"Append", 12, "", "", false,
     [](const ZQXString& big, std::string& line) {
         ZQXString s(ZQX_T("kept"));
         line = TextLine(big.Len() + 4);
         s += big;
         return s == ZQX_T("kept");
     }},
    {"FromUtf8", 12, "", "", false,
     [](const ZQXString& big, std::string& line) {
         const std::string utf8(size_t(big.Len()), 'x');
         ZQXString s(ZQX_T("old"));
         line = TextLine(big.Len());
         s.FromText8(utf8.c_str(), int(utf8.size()));
         return s.Len() == 0;
     }},
    {"Document", 12, "<a>", "</a>", true, Unread},
    {"DocumentText", 60, "\r<a>", "</a>", true, Unread},
    {"DocumentAttribute", 60, "\r<a v='", "'/>", true, Unread},
    {"DocumentName", 60, "\r<a", "/>", true, Unread},
    // The reader's own scratch, past the check of the whole text's copy: the
    // rewritten text ("<<<" is "&lt;&lt;", 8 units for 3), a tag's copy (a
    // tag holding a line feed). Each was had without a look at the limit
    // (and one the allocator could not give threw out of the reader); the
    // refusal came later at a smaller block, or never.
    {"DocumentRewritten", 45, "<a>", "</a>", true, Unread, '<'},
    {"DocumentTagCopy", 60, "\r<a\n", "/>", true, Unread, ' '},
    // A file read whole (a local page's resource, its page file): its block
    // was had past the limit, and ended the engine when the allocator
    // refused it.
    {"FileReadWhole", 12, "", "", false,
     [](const ZQXString& big, std::string& line) {
         char path[] = "/tmp/zqx-mem-budget-XXXXXX";
         const int fd = mkstemp(path);
         EXPECT_GE(fd, 0);
         // Of the big text's size, without a block of it in memory.
         EXPECT_EQ(0, ftruncate(fd, off_t(big.Len())));
         close(fd);
         line = std::string("File ") + path + " is not read for want of memory: its " +
                std::to_string(big.Len() >> 10) + " KiB do not fit the memory limit of ";
         ZQXMemStream* read = ZQXStream::ReadAll(ZQXString(path));
         unlink(path);
         if (read) read->Close();
         return read == nullptr;
     }},
};

TEST(ZQXMemBudget, PageSizedTextsAndDocumentsPastTheLimitAreNotBuilt) {
    for (const PageBuilt& c : kPageBuilt) {
        SCOPED_TRACE(c.name);
        const ZQXString big = Units(kBigUnits, c.fill);
        ZQXString input = big;
        if (c.document) input = ZQXString(c.open) + big + ZQXString(c.close);
        // Room for small texts, not for a block of the big text's size; in
        // the documents' case room for the reader's copy of the whole text.
        ScopedLimit limit(ZQXMemBudget::HeldBytes() + (int64_t(c.limitMiB) << 20));
        LogCapture log;
        const unsigned refusals = ZQXMemBudget::Refusals();
        std::string line;
        EXPECT_TRUE(c.build(input, line));
        EXPECT_LE(refusals + 1, ZQXMemBudget::Refusals());
        EXPECT_EQ(1u, log.Count(line)) << log.Joined();
        EXPECT_EQ(1u, log.Size()) << log.Joined();
    }
}

} // namespace
