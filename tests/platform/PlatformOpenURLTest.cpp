/*
 * Checks that a URL reaches the desktop's opener as one unaltered argument and that text which is
 * no URL is refused. A script named xdg-open, placed first on PATH, records its argument count and
 * arguments in a file, and the tests read that file back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "PlatformOpenURL.h"
#include "TempDir.h"

namespace {

// Puts a recording xdg-open first on PATH for one test.
class FakeOpener : public ::testing::Test {
protected:
    TempDir dir;
    std::string oldPath;
    void SetUp() override {
        // The script writes args.tmp and then renames it, so a reader polling for args never sees
        // a half-written record.
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + (dir / "args.tmp") +
                             "\"\nmv \"" + (dir / "args.tmp") + "\" \"" + (dir / "args") + "\"\n";
        std::string opener = dir.Write("xdg-open", script);
        chmod(opener.c_str(), 0700);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (dir.Path() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    // What the opener was given, once it has run (empty if it never did).
    std::string WaitForArgs() {
        // Up to 500 tries 10 ms apart, so an opener that never runs costs about five seconds.
        for (int i = 0; i < 500; ++i) {
            std::string got = TempDir::Read(dir / "args");
            if (!got.empty()) return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
};

TEST_F(FakeOpener, PassesTheURLAsOneArgument) {
    ASSERT_EQ(0, PlatformOpenURL::Open("http://x/a b;touch pwned $(id) `id`"));
    // The leading 1 is the script's $#: neither the space nor the semicolon split the text, and
    // $(id) arrived unexpanded.
    EXPECT_EQ("1\nhttp://x/a b;touch pwned $(id) `id`\n", WaitForArgs());
}

TEST_F(FakeOpener, RefusesWhatIsNotAURL) {
    const char* refused[] = {"-x http://a", "--help", "no scheme", "http://a\nb", "http://a\tb",
                             "", "1http://x", ":x", "http://a\x7f"};
    for (const char* text : refused) EXPECT_EQ(-1, PlatformOpenURL::Open(text)) << text;
    EXPECT_EQ(-1, PlatformOpenURL::Open(nullptr));
    EXPECT_EQ(1, PlatformOpenURL::IsOpenable("mailto:a@b"));
    EXPECT_EQ(1, PlatformOpenURL::IsOpenable("web+app.x-1:z"));
    // Nothing ran for the refused texts.
    EXPECT_EQ("", TempDir::Read(dir / "args"));
}

} // namespace
