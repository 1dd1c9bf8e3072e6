/*
 * Checks how log lines are formatted, where they go and how a watch on their text behaves.
 * FormatLine is tested directly with fixed times and process numbers. WriteLine is observed
 * through CaptureStderr, which reads back what reached standard error, or through Record, which a
 * capture calls with the message. Capture and watch outlast a single call, so a test that sets a
 * capture removes it again.
 */
#include "PlatformDebugLog.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform_debug_log_test {

// Runs fn with standard error sent to a file; returns what was written.
template <class Fn> std::string CaptureStderr(Fn fn) {
    TempDir dir;
    std::string path = dir / "stderr.txt";
    int file = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    // Keeps a second descriptor on the real standard error, since dup2 closes the one it replaces.
    int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    close(file);
    fn();
    dup2(saved, STDERR_FILENO);
    close(saved);
    return TempDir::Read(path);
}

struct Seen {
    std::vector<std::pair<int, std::string>> lines;
};

// The context is the Seen whose address was given to SetCapture. The text is copied by its length,
// so it needs no terminating zero.
void Record(void* context, int channel, const char* text, size_t length) {
    static_cast<Seen*>(context)->lines.emplace_back(channel, std::string(text, length));
}

TEST(PlatformDebugLog, LineCarriesStampProcessAndChannel) {
    // Tests run with TZ=UTC0, so local time is UTC.
    EXPECT_EQ(PlatformDebugLog::FormatLine(0, "zqx", 42, 6, "hello", 5),
              "1970-01-01 00:00:00.000 zqx[42] ch6: hello\n");
    EXPECT_EQ(PlatformDebugLog::FormatLine(1700000000123LL, "zqx", 1, 31, "", 0),
              "2023-11-14 22:13:20.123 zqx[1] ch31: \n");
    // One millisecond before the epoch must round down to second -1 plus 999 ms; dividing toward
    // zero would give second 0 and -1 ms.
    EXPECT_EQ(PlatformDebugLog::FormatLine(-1, "zqx", 1, 0, "x", 1),
              "1969-12-31 23:59:59.999 zqx[1] ch0: x\n");
}

TEST(PlatformDebugLog, LineBreaksInsideAMessageStayOnOneLine) {
    EXPECT_EQ(PlatformDebugLog::FormatLine(0, "p", 1, 2, "a\nb\r\n", 5),
              "1970-01-01 00:00:00.000 p[1] ch2: a\\nb\\r\\n\n");
}

TEST(PlatformDebugLog, AHugeMessageIsCutAtACharacterAndItsLengthTold) {
    // Two-byte characters put the cut inside one.
    std::string text;
    for (int i = 0; i < 500000; ++i)
        text += "\xC3\xA9";
    // The leading byte puts each two-byte character at an odd offset, so a prefix of whole
    // characters has an odd length. The total is 1 + 500000 * 2 = 1000001 bytes.
    text = "x" + text;
    const std::string line = PlatformDebugLog::FormatLine(0, "zqx", 7, 6, text.data(), text.size());
    const std::string tail = "... (1000001 bytes)\n";
    ASSERT_GT(line.size(), tail.size());
    EXPECT_LT(line.size(), PlatformDebugLog::kMostBytes + 100);
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    const std::string kept = line.substr(line.find("ch6: ") + 5, line.size() - tail.size() - line.find("ch6: ") - 5);
    EXPECT_EQ(kept, text.substr(0, kept.size()));
    EXPECT_EQ(kept.size() % 2, 1u) << "cut inside a character";
    const std::string small = PlatformDebugLog::FormatLine(0, "zqx", 7, 6, "short", 5);
    EXPECT_EQ(small.find("bytes)"), std::string::npos);
}

TEST(PlatformDebugLog, WritesOneLineToStandardError) {
    std::string out = CaptureStderr([] { PlatformDebugLog::WriteLine(4, "ready", 5); });
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find('\n'), out.size() - 1);
    std::string tail = "[" + std::to_string(getpid()) + "] ch4: ready\n";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // The time is the real one, so only the stamp's shape is checked: a dash after the four-digit
    // year and a space after its 23 characters.
    EXPECT_EQ(out[4], '-');
    EXPECT_EQ(out[23], ' ');
}

TEST(PlatformDebugLog, CaptureTakesTheLinesInsteadOfStandardError) {
    Seen seen;
    std::string out = CaptureStderr([&] {
        PlatformDebugLog::SetCapture(Record, &seen);
        PlatformDebugLog::WriteLine(1, "one", 3);
        PlatformDebugLog::WriteLine(2, "two\nlines", 9);
        // The capture holds the address of a local, so it must be removed before the test returns.
        PlatformDebugLog::SetCapture(nullptr, nullptr);
    });
    EXPECT_EQ(out, "");
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0], std::make_pair(1, std::string("one")));
    // A capture gets the bare message, without stamp or channel mark and with its line break not
    // escaped.
    EXPECT_EQ(seen.lines[1], std::make_pair(2, std::string("two\nlines")));

    std::string after = CaptureStderr([] { PlatformDebugLog::WriteLine(3, "back", 4); });
    EXPECT_NE(after.find("ch3: back\n"), std::string::npos);
}

// A watch sees every message, captured or written, from the moment it is
// set; setting it again forgets what was seen.
TEST(PlatformDebugLog, AWatchTellsWhetherAMessageHeldItsText) {
    Seen seen;
    PlatformDebugLog::SetCapture(Record, &seen);
    PlatformDebugLog::WriteLine(4, "banner drawn", 12);
    PlatformDebugLog::Watch("drawn");
    EXPECT_FALSE(PlatformDebugLog::Seen()) << "only messages after the watch count";
    PlatformDebugLog::WriteLine(4, "banner dra", 10);
    EXPECT_FALSE(PlatformDebugLog::Seen());
    PlatformDebugLog::WriteLine(4, "<AdNet> banner drawn from frame 3", 33);
    EXPECT_TRUE(PlatformDebugLog::Seen());
    PlatformDebugLog::WriteLine(4, "other", 5);
    EXPECT_TRUE(PlatformDebugLog::Seen()) << "seen stays seen";
    PlatformDebugLog::Watch("drawn");
    EXPECT_FALSE(PlatformDebugLog::Seen());
    PlatformDebugLog::SetCapture(nullptr, nullptr);
    CaptureStderr([] { PlatformDebugLog::WriteLine(2, "x drawn y", 9); });
    EXPECT_TRUE(PlatformDebugLog::Seen()) << "written to standard error too";
    PlatformDebugLog::Watch("");
    CaptureStderr([] { PlatformDebugLog::WriteLine(2, "drawn", 5); });
    EXPECT_FALSE(PlatformDebugLog::Seen());
    // These are the four lines written while the capture was set; the last two went to standard
    // error.
    EXPECT_EQ(seen.lines.size(), 4u);
}

} // namespace platform_debug_log_test
