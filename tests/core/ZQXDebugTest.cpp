/*
 * Checks the debug log: how a format and its typed arguments become one UTF-8 line, which channels
 * write, and what the checking macro accepts at compile time. The DebugLog fixture installs a
 * capture function that puts lines into a vector instead of on standard error, and Only takes out
 * the single line a call produced. Arguments are printed by their own type rather than by the
 * directive's letter, so a mismatch gives readable text. The capture and the channel mask are
 * shared by the process, so they are put back when a test ends.
 */
#include "ZQXDebug.h"

#include "ZQXString.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// The capture callback. The context is the fixture's vector, and the text is copied by its length.
// It takes no lock, so it relies on DPF making one call at a time.
void Record(void* context, int channel, const char* text, size_t length) {
    static_cast<Lines*>(context)->emplace_back(channel, std::string(text, length));
}

// Captures the lines written while it lives.
class DebugLog : public ::testing::Test {
protected:
    void SetUp() override { ZQXDebug::SetCapture(Record, &lines); }
    // Removed before the fixture goes, because the log holds a pointer to its vector.
    void TearDown() override { ZQXDebug::SetCapture(nullptr, nullptr); }

    // The one line the last call wrote.
    std::string Only() {
        EXPECT_EQ(lines.size(), 1u);
        std::string text = lines.empty() ? std::string("<no line>") : lines.back().second;
        lines.clear();
        return text;
    }

    Lines lines;
};

// Zero-terminated UTF-16 text. The 0xE9 in kAccent is one unit here but two bytes, C3 A9, in the
// UTF-8 line.
const unsigned short kHello[] = {'h', 'e', 'l', 'l', 'o', 0};
const unsigned short kAccent[] = {'c', 'a', 'f', 0xE9, 0};
// Typed null pointers print as "(null)" because their type says text; a bare nullptr counts as a
// pointer and prints as "(nil)".
const unsigned short* const kNull16 = nullptr;
const char* const kNull8 = nullptr;

// The mask has 32 bits, so the range has to be checked before any shift. Shifting by 32 or more is
// undefined in C++ and could make 33 or 64 act as channel 1 or 0.
TEST_F(DebugLog, OnlyChannelsZeroToThirtyOneWrite) {
    const struct {
        int channel;
        bool written;
    } rows[] = {{0, true},   {6, true},   {31, true},       {-1, false},     {32, false},
                {33, false}, {64, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const auto& r : rows) {
        ZQXDebug::DPF(r.channel, ZQX_T("line"));
        EXPECT_EQ(ZQXDebug::IsOn(r.channel), r.written ? 1 : 0) << r.channel;
        // Stops the test on a wrong count, because the first line is read next.
        ASSERT_EQ(lines.size(), r.written ? 1u : 0u) << r.channel;
        if (r.written) {
            EXPECT_EQ(lines[0], std::make_pair(r.channel, std::string("line")));
        }
        lines.clear();
    }
}

TEST_F(DebugLog, EmptyFormatWritesAnEmptyLine) {
    ZQXDebug::DPF(3, ZQX_T(""));
    EXPECT_EQ(Only(), "");
    // A null format counts as an empty one, and the line is still written.
    ZQXDebug::DPF(3, static_cast<const unsigned short*>(nullptr));
    EXPECT_EQ(Only(), "");
}

// Callers in every subsystem pass UTF-16 text with "%s" and "%S", and the
// script host passes 8-bit text; each argument is shown by its type.
TEST_F(DebugLog, TextDirectivesTakeUtf16And8BitTextAlike) {
    ZQXString url("http://x/a.pkg");
    // The string object itself is passed here, and its raw UTF-16 pointer in the next call; both
    // give the same text.
    ZQXDebug::DPF(4, ZQX_T("OnHttpDownload: %s"), url);
    EXPECT_EQ(Only(), "OnHttpDownload: http://x/a.pkg");
    ZQXDebug::DPF(4, ZQX_T("Reading pkg: %s"), *url);
    EXPECT_EQ(Only(), "Reading pkg: http://x/a.pkg");
    ZQXDebug::DPF(6, ZQX_T("Javascript error: %S in %S line %d: %s"), kHello, url, 12, "x = ;");
    EXPECT_EQ(Only(), "Javascript error: hello in http://x/a.pkg line 12: x = ;");
    ZQXDebug::DPF(1, ZQX_T("%S|%s"), kAccent, "caf\xC3\xA9");
    EXPECT_EQ(Only(), "caf\xC3\xA9|caf\xC3\xA9"); // %S does not upper-case here
    ZQXDebug::DPF(1, ZQX_T("%s %S"), kNull16, kNull8);
    EXPECT_EQ(Only(), "(null) (null)");
    // Width pads and precision cuts: 7 puts two spaces before hello, .2 leaves he, and .* takes
    // the 3 first and then cuts the url to htt.
    ZQXDebug::DPF(1, ZQX_T("[%7s][%-7s][%.2s][%.*s]"), kHello, "abc", kHello, 3, url);
    EXPECT_EQ(Only(), "[  hello][abc    ][he][htt]");
}

TEST_F(DebugLog, NumbersFollowThePrintfRules) {
    struct Row {
        std::string got;
        const char* expected;
    };
    // Formats one line and takes it out at once. The rows below are built in order, as a braced
    // list is evaluated from left to right, so the vector is empty again before the next call.
    auto line = [&](auto... args) {
        ZQXDebug::DPF(0, args...);
        return Only();
    };
    // The argument's type sets the size, not the length letters: %hhd prints 300 in full, and %x
    // of -1 has 8 digits for an int but 16 for int64_t. The directive still chooses the sign, so
    // 4294967295u under %d gives -1. A negative width from * aligns to the left.
    const Row rows[] = {
        {line(ZQX_T("%d %i"), 42, -7), "42 -7"},
        {line(ZQX_T("[%5d][%-5d][%05d][%+d]"), 42, 42, -42, 3), "[   42][42   ][-0042][+3]"},
        {line(ZQX_T("%u"), -1), "4294967295"},
        {line(ZQX_T("%x %X"), 255, 255u), "ff FF"},
        {line(ZQX_T("%x"), -1), "ffffffff"}, // at the argument's own width
        {line(ZQX_T("%x"), static_cast<int64_t>(-1)), "ffffffffffffffff"},
        {line(ZQX_T("%d"), static_cast<int64_t>(INT64_MIN)), "-9223372036854775808"},
        {line(ZQX_T("%u"), UINT64_MAX), "18446744073709551615"},
        {line(ZQX_T("%d"), 4294967295u), "-1"},
        {line(ZQX_T("%#o %#x"), 8, 255), "010 0xff"},
        {line(ZQX_T("%hhd %lld %ld"), 300, 5, 6), "300 5 6"}, // sizes come from the types
        {line(ZQX_T("%d %d"), true, static_cast<short>(-3)), "1 -3"},
        {line(ZQX_T("%.3f %e %g"), 3.14159, 15.0, 0.5f), "3.142 1.500000e+01 0.5"},
        {line(ZQX_T("%8.2f|%-8.2f|"), 2.5, 2.5), "    2.50|2.50    |"},
        {line(ZQX_T("%*d|%-*d|%*d"), 4, 1, 4, 2, -4, 3), "   1|2   |3   "},
        {line(ZQX_T("%c%c%C"), 'O', 107, 0x20AC), "Ok\xE2\x82\xAC"},
        {line(ZQX_T("100%% %d%%"), 5), "100% 5%"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.expected);
}

TEST_F(DebugLog, PointersPrintAsAddresses) {
    int value = 0;
    char expected[32];
    // The expected text comes from the C library, since the address differs from run to run.
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&value));
    ZQXDebug::DPF(0, ZQX_T("%p"), &value);
    EXPECT_EQ(Only(), expected);
    ZQXDebug::DPF(0, ZQX_T("%p"), nullptr);
    EXPECT_EQ(Only(), "(nil)");
}

TEST_F(DebugLog, MismatchedMissingAndExtraArgumentsNeverMisread) {
    // None of these arguments fits its directive, and each is shown as what it is. Reading them by
    // the letter, as plain printf does, would be undefined.
    ZQXDebug::DPF(0, ZQX_T("%d|%s|%f|%p|%c"), kHello, 7, 9, 2.5, "x");
    EXPECT_EQ(Only(), "hello|7|9|2.5|x");
    ZQXDebug::DPF(0, ZQX_T("%d and %s"), 1);
    EXPECT_EQ(Only(), "1 and (missing)");
    ZQXDebug::DPF(0, ZQX_T("%d"), 1, 2, kHello);
    EXPECT_EQ(Only(), "1");
    // The text is used up as the width, so 5 is left for the number.
    ZQXDebug::DPF(0, ZQX_T("%*d"), kHello, 5); // a text as width counts as 0
    EXPECT_EQ(Only(), "5");
}

TEST_F(DebugLog, NWritesNothingAndUnknownDirectivesShowAsWritten) {
    int target = 17;
    // %n prints and stores nothing but still uses up its argument; otherwise %d would get the
    // pointer instead of 5.
    ZQXDebug::DPF(0, ZQX_T("a%nb%d"), &target, 5);
    EXPECT_EQ(Only(), "ab5");
    EXPECT_EQ(target, 17);
    // Unknown directives take no argument, so the 4 is still there for %d.
    ZQXDebug::DPF(0, ZQX_T("%@ %-3k %d"), 4);
    EXPECT_EQ(Only(), "%@ %-3k 4");
    ZQXDebug::DPF(0, ZQX_T("end %-5"));
    EXPECT_EQ(Only(), "end %-5");
}

TEST_F(DebugLog, HugeWidthsAndPrecisionsAreBounded) {
    // Width stops at 1024, which puts the bar at index 1024. The size limit leaves room for the
    // precision, which is bounded as well.
    ZQXDebug::DPF(0, ZQX_T("%99999999999d|%.99999999999f"), 1, 0.5);
    std::string text = Only();
    EXPECT_LE(text.size(), 3000u);
    EXPECT_EQ(text.find('|'), 1024u);
    // A negative width means left alignment, but INT_MIN has no positive counterpart in int, so it
    // must not simply be negated.
    ZQXDebug::DPF(0, ZQX_T("%*d"), INT_MIN, 1);
    EXPECT_EQ(Only().size(), 1024u);
}

TEST_F(DebugLog, LinesFromManyThreadsArriveWhole) {
    const int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    // The thread number is also the channel, so a captured line can be traced to its writer.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                ZQXDebug::DPF(t, ZQX_T("thread %d line %d end"), t, i);
        });
    // The vector may be read only after all writers have finished.
    for (std::thread& th : threads)
        th.join();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Threads may interleave, but the lines of one thread have to arrive in order, so the next
    // expected number is kept for each.
    std::vector<int> next(kThreads, 0);
    for (const auto& l : lines) {
        int t = l.first;
        EXPECT_EQ(l.second, "thread " + std::to_string(t) + " line " + std::to_string(next[t]++) + " end");
    }
}

TEST_F(DebugLog, CheckedMacroTakesPlainAndUtf16Literals) {
    ZQXString name("terrain.hm");
    ZQX_DPF(3, "Ground load data error: %s", name);
    EXPECT_EQ(Only(), "Ground load data error: terrain.hm");
    ZQX_DPF(3, u"%d%% of %S, %5.1f, %p", 50, *name, 2.25, &name);
    // Searches for a part of the line, because the address at its end is not known beforehand.
    // 2.25 is exact in binary and rounds to the even digit, 2.2.
    EXPECT_NE(Only().find("50% of terrain.hm,   2.2"), std::string::npos);
    ZQX_DPF(3, "no arguments");
    EXPECT_EQ(Only(), "no arguments");
}

// What ZQX_DPF refuses to compile.
using ZQXDebugCheck::KindsOf;
using ZQXDebugCheck::Matches;
// The argument kinds are part of the type that KindsOf returns, so decltype gets them without a
// call and the check runs while compiling.
static_assert(Matches(u"%d %s %S %f %p %c %%", decltype(KindsOf(1, "a", kHello, 1.0, &kHello, 'c')){}));
// Length letters are accepted and ignored: %hu takes a plain int.
static_assert(Matches(u"%lld %hu %zx", decltype(KindsOf(1LL, 2, 3u)){}));
// The order is width, precision, value, and the first two have to be integers.
static_assert(Matches(u"%*.*f", decltype(KindsOf(5, 2, 1.5)){}));
static_assert(Matches(u"%p", decltype(KindsOf("text")){})); // a text is a pointer too
static_assert(!Matches(u"%d", decltype(KindsOf(1.5)){}));   // wrong kind
static_assert(!Matches(u"%f", decltype(KindsOf(1)){}));
static_assert(!Matches(u"%s", decltype(KindsOf(7)){}));
static_assert(
    !Matches(u"%s", decltype(KindsOf(static_cast<const ZQXString*>(nullptr))){})); // &str where str was meant
static_assert(!Matches(u"%d %d", decltype(KindsOf(1)){}));                         // missing argument
static_assert(!Matches(u"%d", decltype(KindsOf(1, 2)){}));                         // argument left over
static_assert(!Matches(u"%*d", decltype(KindsOf(1.0, 2)){}));                      // '*' takes an integer
static_assert(!Matches(u"%n", decltype(KindsOf(&kHello)){}));                      // never writes through
static_assert(!Matches(u"%k", decltype(KindsOf()){}));                             // unknown letter
static_assert(!Matches(u"50%", decltype(KindsOf()){}));                            // ends inside a directive
// Digits after a '*' width are no width: the line prints "%*5" as written and
// takes no argument for it, so the check refuses what it would misprint.
static_assert(!Matches(u"%*5d", decltype(KindsOf(4, 1)){}));
// These types have no kind and are refused as arguments. A u"" literal may be the format, but
// UTF-16 arguments have to be unsigned short pointers or a ZQXString.
static_assert(ZQXDebugCheck::KindOf<const char16_t*>() == ZQXDebugCheck::kRejected);
static_assert(ZQXDebugCheck::KindOf<const wchar_t*>() == ZQXDebugCheck::kRejected);
static_assert(ZQXDebugCheck::KindOf<std::string>() == ZQXDebugCheck::kRejected);

// Does not use the fixture, because with a capture installed nothing would have to reach standard
// error.
TEST(DebugLogOutput, WritesAStampedLineToStandardError) {
    TempDir dir;
    std::string path = dir / "stderr.txt";
    int file = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    // Keeps the real standard error so that it can be put back. Once dup2 has pointed it at the
    // file, the first descriptor is no longer needed and is closed.
    int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    close(file);
    ZQXDebug::DPF(6, ZQX_T("value %d"), 7);
    ZQXDebug::DPF(32, ZQX_T("never"));
    // Restored before the checks. The file is read straight after this, so DPF must have written
    // the line out by the time it returns.
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string out = TempDir::Read(path);
    // The test compares the end of the line alone and leaves what stands before the process number
    // open.
    std::string tail = "[" + std::to_string(getpid()) + "] ch6: value 7\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // The first line break is also the last character, so the call on channel 32 added nothing.
    EXPECT_EQ(out.find('\n'), out.size() - 1); // one line only
}

} // namespace

// Trace lines are off unless ZQX_LOG asks for them; the mask text adds or
// removes channels from the default, and a bad text changes nothing.
TEST_F(DebugLog, ChannelMaskTextAndTheTraceChannel) {
    // The mask outlives the test, so it is saved here and restored at the end.
    const uint32_t saved = ZQXDebug::Channels();
    const uint32_t byDefault = ~(1u << ZQXDebug::kTraceChannel);
    const struct {
        const char* text;
        bool ok;
        uint32_t mask;
    } rows[] = {
        {"all", true, 0xFFFFFFFFu},
        {"30", true, 0xFFFFFFFFu},
        {"-1,-2", true, byDefault & ~6u},
        {"+30,-0", true, 0xFFFFFFFEu},
        {"", true, byDefault},
        {"32", false, 7u},
        {"x", false, 7u},
        {"1,,2", false, 7u},
        {"-", false, 7u},
        {"123", false, 7u},
    };
    for (const auto& r : rows) {
        // 7 is none of the valid results, so it shows whether a bad text left the mask alone. It
        // also shows that a good text starts from the default and not from the value passed in:
        // "-1,-2" clears bits 1 and 2, which is 6, from the default.
        uint32_t mask = 7u;
        EXPECT_EQ(ZQXDebug::ParseChannels(r.text, mask), r.ok) << r.text;
        EXPECT_EQ(mask, r.mask) << r.text;
    }
    // Set explicitly, because the mask in force when the test starts may already have the trace
    // channel on.
    ZQXDebug::SetChannels(byDefault);
    ZQXDebug::DPF(ZQXDebug::kTraceChannel, ZQX_T("hidden"));
    EXPECT_TRUE(lines.empty());
    ZQXDebug::SetChannels(0xFFFFFFFFu);
    ZQXDebug::DPF(ZQXDebug::kTraceChannel, ZQX_T("shown"));
    EXPECT_EQ(Only(), "shown");
    ZQXDebug::SetChannels(saved);
}
