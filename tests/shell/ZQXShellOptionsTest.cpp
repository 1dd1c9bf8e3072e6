/*
 * Checks how a command line becomes the fields of an options object, and how an install id is kept
 * under a path. The option tests go through one helper that adds the program name and two fallback
 * folders, then compare the returned code, the fields and the error text. 0 means the line was
 * accepted and -1 that it was refused, with a message naming the option at fault. Each test builds
 * its own objects, so the tests can run in any order.
 */
#include "PlatformInfo.h"
#include "TempDir.h"
#include "ZQXShellOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The list is taken by value, so putting the program name in front leaves the caller's list alone.
// The parser does not read that first entry as an option: an empty list still parses to 0. "/b"
// and "/h" are the bundle and home folders used when the line gives none.
int Parse(std::vector<const char*> args, ZQXShellOptions& out, std::string* error) {
    args.insert(args.begin(), "zqx");
    return out.Parse(static_cast<int>(args.size()), args.data(), "/b", "/h", error);
}

} // namespace

TEST(ZQXShellOptions, ReadsEveryOption) {
    ZQXShellOptions o;
    std::string error;
    ASSERT_EQ(
        Parse({"--headless", "--bundle", "/x/b/",         "--home",    "/x/h",    "--entry", "res://a.zml",
               "--size",     "480x320",  "--dump-frames", "out",       "--every", "5",       "--frames",
               "300",        "--input",  "in.txt",        "--answers", "ans.txt", "--audio", "wav:o.wav",
               "--realtime", "--microphone", "mic.wav"},
              o, &error),
        0)
        << error;
    EXPECT_TRUE(o.headless);
    // Given as "/x/b/": the trailing slash is dropped.
    EXPECT_EQ(o.bundle, "/x/b");
    EXPECT_EQ(o.home, "/x/h");
    EXPECT_EQ(o.entry, "res://a.zml");
    // "480x320" is split at the x, width first.
    EXPECT_EQ(o.width, 480);
    EXPECT_EQ(o.height, 320);
    EXPECT_EQ(o.dumpFrames, "out");
    EXPECT_EQ(o.every, 5);
    EXPECT_EQ(o.frames, 300);
    EXPECT_EQ(o.input, "in.txt");
    EXPECT_EQ(o.answers, "ans.txt");
    EXPECT_EQ(o.audio, "wav:o.wav");
    EXPECT_TRUE(o.realtime);
    EXPECT_EQ(o.microphone, "mic.wav");
}

TEST(ZQXShellOptions, DefaultsFillUnsetFolders) {
    ZQXShellOptions o;
    ASSERT_EQ(Parse({}, o, nullptr), 0);
    EXPECT_EQ(o.bundle, "/b");
    EXPECT_EQ(o.home, "/h");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 480);
    // -1 marks that no frame count was given. It cannot be mistaken for a value from the line,
    // since "--frames" refuses 0 and negative numbers.
    EXPECT_EQ(o.frames, -1);
    EXPECT_FALSE(o.help);
    EXPECT_TRUE(o.store.empty()) << "the store refuses payments unless asked";
    EXPECT_FALSE(o.tiltKeys);
    EXPECT_TRUE(o.audio.empty()) << "the shell picks sdl in a window, none headless";
    EXPECT_FALSE(o.realtime);
    ZQXShellOptions h;
    ASSERT_EQ(Parse({"--help"}, h, nullptr), 0);
    EXPECT_TRUE(h.help);
    EXPECT_NE(ZQXShellOptions::Usage().find("--dump-frames DIR"), std::string::npos);
}

TEST(ZQXShellOptions, StoreAndTiltKeysAreAskedForByName) {
    ZQXShellOptions o;
    ASSERT_EQ(Parse({"--store", "products.txt", "--tilt-keys"}, o, nullptr), 0);
    EXPECT_EQ(o.store, "products.txt");
    EXPECT_TRUE(o.tiltKeys);
    std::string error;
    // An option that takes a value fails when it is the last word of the line.
    EXPECT_EQ(Parse({"--store"}, o, &error), -1);
    EXPECT_NE(error.find("--store"), std::string::npos);
}

TEST(ZQXShellOptions, BadOptionsAreNamed) {
    const std::vector<std::vector<const char*>> bad = {
        {"--nope"},          {"--bundle"},        {"--size", "320"},     {"--size", "0x480"},
        {"--size", "ax480"}, {"--frames", "-3"},  {"--frames", "0"},     {"--every", "two"},
        {"--audio", "mp3"},  {"--audio", "wav:"}, {"--frames", "12abc"}, {"--size", "99999x1"},
    };
    for (const auto& args : bad) {
        // Fresh options and a fresh error text for each row, so a message left by an earlier row
        // cannot satisfy the check. A number must be the whole word: "12abc" is refused, not read
        // as 12.
        ZQXShellOptions o;
        std::string error;
        EXPECT_EQ(Parse(args, o, &error), -1) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

// The ad network's two servers: ads and analytics, each https or http to
// this machine, trailing slashes dropped (the client adds its paths).
TEST(ZQXShellOptions, TheAdServerAndTheAnalyticsHostFollowOneRule) {
    ZQXShellOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--ad-server", "https://ads.example.com/", "--ad-analytics", "http://127.0.0.1:8080//"}, o,
                    &error),
              0)
        << error;
    EXPECT_EQ(o.adServer, "https://ads.example.com");
    EXPECT_EQ(o.adAnalytics, "http://127.0.0.1:8080");
    for (const char* bad : {"http://stats.example.com", "https://a.example/?x=1", "ftp://localhost", ""}) {
        ZQXShellOptions b;
        EXPECT_EQ(Parse({"--ad-analytics", bad}, b, &error), -1) << bad;
        EXPECT_NE(error.find("--ad-analytics wants an https URL"), std::string::npos) << error;
        // A refused address is not stored, so the field stays empty as if the option had not been
        // given.
        EXPECT_TRUE(b.adAnalytics.empty());
    }
    EXPECT_NE(ZQXShellOptions::Usage().find("--ad-analytics URL"), std::string::npos);
}

TEST(ZQXShellOptions, JoinAndPlayerGoTogether) {
    ZQXShellOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--join", "127.0.0.1:4100", "--player", "2"}, o, &error), 0) << error;
    EXPECT_EQ(o.join, "127.0.0.1:4100");
    EXPECT_EQ(o.player, 2);
    ZQXShellOptions named;
    // The two options may come in either order, and the host may be a name. 65535 is the highest
    // port taken; 65536 is refused below.
    ASSERT_EQ(Parse({"--player", "1", "--join", "relay-host.example:65535"}, named, &error), 0) << error;
    EXPECT_EQ(named.player, 1);
    ZQXShellOptions alone;
    ASSERT_EQ(Parse({}, alone, nullptr), 0);
    EXPECT_TRUE(alone.join.empty());
    // 0 stands for no player chosen, as only 1 and 2 are accepted.
    EXPECT_EQ(alone.player, 0);
    // Each wrong value names its option; one without the other names the
    // one missing.
    const std::vector<std::pair<std::vector<const char*>, std::string>> bad = {
        {{"--join", "127.0.0.1", "--player", "1"}, "--join"},
        {{"--join", "127.0.0.1:0", "--player", "1"}, "--join"},
        {{"--join", "127.0.0.1:65536", "--player", "1"}, "--join"},
        {{"--join", ":4100", "--player", "1"}, "--join"},
        {{"--join", "-e:4100", "--player", "1"}, "--join"},
        {{"--join", "a b:4100", "--player", "1"}, "--join"},
        {{"--join", "host:41x", "--player", "1"}, "--join"},
        {{"--join", "127.0.0.1:4100", "--player", "3"}, "--player"},
        {{"--join", "127.0.0.1:4100", "--player", "01"}, "--player"},
        {{"--join", "127.0.0.1:4100"}, "--player 1 or 2"},
        {{"--player", "1"}, "--join HOST:PORT"},
    };
    // The player is matched as exact text, so "01" fails although its number is 1. Every row has
    // at least two words, which lets args[1] label a failure.
    for (const auto& [args, named] : bad) {
        ZQXShellOptions b;
        EXPECT_EQ(Parse(args, b, &error), -1) << args[1];
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
    EXPECT_NE(ZQXShellOptions::Usage().find("--join HOST:PORT"), std::string::npos);
}

TEST(PlatformInfo, InstallIdIsKeptAcrossCalls) {
    TempDir dir;
    std::string first = PlatformInfo::InstallId(dir / "id");
    ASSERT_EQ(first.size(), 40u);
    EXPECT_EQ(PlatformInfo::InstallId(dir / "id"), first);
    dir.Write("other", "not an id\n");
    // Text that is no id is not handed back: a new id of 40 characters takes its place.
    std::string replaced = PlatformInfo::InstallId(dir / "other");
    EXPECT_EQ(replaced.size(), 40u);
    EXPECT_NE(replaced, first);
    // With its folder missing the id cannot be kept, and the answer is an empty string.
    EXPECT_EQ(PlatformInfo::InstallId(dir / "missing-folder/id"), "");
    EXPECT_TRUE(PlatformInfo::IsFolder(dir.Path()));
    EXPECT_FALSE(PlatformInfo::IsFolder(dir / "id"));
}
