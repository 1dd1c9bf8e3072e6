#include "ZQXLogCapture.h"
#include "ZQXTypeAhead.h"

#include <gtest/gtest.h>

namespace {

// Armed by a key or tap at frame 10: text is held through frame 13, not
// after; releasing it ends the wait.
TEST(ZQXTypeAhead, HoldsTextForThreeFramesAfterAKeyOrTap) {
    ZQXTypeAhead ahead;
    EXPECT_FALSE(ahead.Hold(10, "x")) << "nothing armed it";
    ahead.Arm(10);
    EXPECT_TRUE(ahead.Hold(10, "al"));
    EXPECT_TRUE(ahead.Hold(13, "ice"));
    EXPECT_FALSE(ahead.Hold(14, "late"));
    EXPECT_TRUE(ahead.Holding());
    EXPECT_EQ(ahead.Release(), "alice");
    EXPECT_FALSE(ahead.Holding());
    EXPECT_FALSE(ahead.Armed(11)) << "the edit it waited for has its text";
}

// A flood of typed text is held up to its bound, cut at a character's
// start, and the cut is said once.
TEST(ZQXTypeAhead, HeldTextIsBoundedAtACharactersStart) {
    LogCapture log;
    ZQXTypeAhead ahead;
    ahead.Arm(0);
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    std::string text;
    while (text.size() < ZQXTypeAhead::kMostBytes + 10)
        text += euro;
    EXPECT_TRUE(ahead.Hold(0, "a"));
    EXPECT_TRUE(ahead.Hold(0, text));
    EXPECT_TRUE(ahead.Hold(0, text));
    const std::string held = ahead.Release();
    EXPECT_LE(held.size(), ZQXTypeAhead::kMostBytes);
    EXPECT_GT(held.size(), ZQXTypeAhead::kMostBytes - euro.size());
    EXPECT_EQ((held.size() - 1) % euro.size(), 0u) << "whole characters only";
    EXPECT_EQ(log.Count("the rest dropped"), 1u);
}

} // namespace
