// A one-line field's caret: its blink on the caller's clock, and how far
// the text scrolls to keep it in view.
#include "PlatformCaretBlink.h"
#include "PlatformTextScroll.h"

#include <gtest/gtest.h>

#include <vector>

// Shown for half a second from an edit, hidden for the next half, and so
// on; an edit or move starts it shown again.
TEST(PlatformCaretBlink, ShownHalfASecondThenHiddenHalfASecondFromTheLastEdit) {
    PlatformCaretBlink blink;
    blink.Restart(10000);
    const std::vector<std::pair<int64_t, bool>> cases = {
        {10000, true}, {10499, true}, {10500, false}, {10999, false}, {11000, true}, {12600, false}, {9000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(blink.Shown(c.first), c.second) << "at " << c.first;
    EXPECT_EQ(blink.NextChangeIn(10000), 500);
    EXPECT_EQ(blink.NextChangeIn(10740), 260);
    blink.Restart(10740); // a key at 10740 shows it at once
    EXPECT_TRUE(blink.Shown(10741));
    EXPECT_TRUE(blink.Shown(11239));
    EXPECT_FALSE(blink.Shown(11240));
}

// The caret moves through a 100-pixel field over 300 pixels of text, ten
// pixels a character; the scroll after each step.
struct ScrollStep {
    int caret;
    int textWidth;
    int scroll;
    const char* why;
};

TEST(PlatformTextScroll, TheCaretAndTheTextBesideItStayInView) {
    const std::vector<ScrollStep> steps = {
        {0, 0, 0, "an empty field"},
        {90, 90, 0, "text that fits does not scroll"},
        {120, 120, 21, "typing past the end scrolls the end into view"},
        {300, 300, 201, "and on to the text's end"},
        {250, 300, 201, "moving left inside the field does not scroll"},
        {210, 300, 186, "near the left edge, text before the caret shows"},
        {0, 300, 0, "Home shows the start"},
        {70, 300, 0, "moving right inside the field does not scroll"},
        {300, 300, 201, "End shows the end"},
        {90, 90, 0, "text cut shorter scrolls back to show what is left"},
    };
    PlatformTextScroll scroll;
    for (const ScrollStep& s : steps) {
        EXPECT_EQ(scroll.Follow(s.caret, s.textWidth, 100), s.scroll) << s.why;
        EXPECT_GE(s.caret - scroll.Offset(), 0) << s.why;
        EXPECT_LT(s.caret - scroll.Offset(), 100) << s.why;
    }
    scroll.Reset();
    EXPECT_EQ(scroll.Offset(), 0);
    EXPECT_EQ(scroll.Follow(5, 10, 0), 5) << "a field with no room keeps the caret at its edge";
}
