// The application's input method: the calls answer 0 and are remembered;
// texts, typing and editing keys posted from any thread reach the open edit
// when the engine thread delivers them, and nothing reaches a closed one.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ZQXIMHook.h"
#include "ZQXIMObserver.h"

namespace {

// Test texts are ASCII.
std::string Text8(const ZQXString& s) {
    std::string out;
    for (int i = 0; i < s.Len(); ++i) out += char((*s)[i]);
    return out;
}

struct Client : ZQXIMObserver {
    std::vector<std::string> got;
    ZQXIMHook* closeOnChange = nullptr;
    int InputChange(const ZQXString& text) override {
        got.push_back(Text8(text));
        if (closeOnChange) closeOnChange->StopIM(this);
        return 0;
    }
};

TEST(ZQXIMHook, CallsAnswerZeroAndAreRecorded) {
    ZQXIMHook hook;
    Client c;
    EXPECT_EQ(0, hook.StartIM(&c, ZQXPoint(1, 2), ZQXPoint(30, 40), ZQXString("abc"), 2, 8, 9));
    EXPECT_EQ(0, hook.SetTextIM(&c, ZQXString("x")));
    EXPECT_EQ(0, hook.SetPosSizeIM(&c, ZQXPoint(5, 6), ZQXPoint(7, 8), 1));
    ASSERT_EQ(1u, hook.iStarts.size());
    const ZQXIMHook::Start& s = hook.iStarts[0];
    EXPECT_EQ(&c, s.observer);
    EXPECT_EQ(1, s.pos.x);
    EXPECT_EQ(40, s.size.h);
    EXPECT_EQ("abc", Text8(s.text));
    EXPECT_EQ(2, s.rows);
    EXPECT_EQ(8u, s.a);
    EXPECT_EQ(9u, s.b);
    EXPECT_EQ("x", Text8(hook.iSetTexts.at(0)));
    EXPECT_EQ(5, hook.iPosSizes.at(0).pos.x);
    EXPECT_EQ(&c, hook.Observer());
    EXPECT_EQ(0, hook.StopIM(&c));
    EXPECT_EQ(nullptr, hook.Observer());
}

TEST(ZQXIMHook, PostedTextsReachOnlyTheOpenEdit) {
    ZQXIMHook hook;
    Client a, b;
    hook.PostChange(ZQXString("early"));
    EXPECT_EQ(0, hook.Deliver()); // no edit open: dropped
    hook.StartIM(&a, ZQXPoint(), ZQXPoint(), ZQXString(), 1, 0, 0);
    std::thread poster([&] {
        hook.PostChange(ZQXString("one"));
        hook.PostChange(ZQXString("two"));
    });
    poster.join();
    EXPECT_TRUE(a.got.empty()); // only the engine thread's Deliver hands them on
    EXPECT_EQ(2, hook.Deliver());
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), a.got);
    // Closing another client leaves the open edit alone.
    hook.StopIM(&b);
    EXPECT_EQ(&a, hook.Observer());
    // A client that closes its edit on the first change gets no more.
    a.closeOnChange = &hook;
    hook.PostChange(ZQXString("three"));
    hook.PostChange(ZQXString("four"));
    EXPECT_EQ(1, hook.Deliver());
    EXPECT_EQ("three", a.got.back());
    // A second start moves the edit to the new client.
    hook.StartIM(&a, ZQXPoint(), ZQXPoint(), ZQXString(), 1, 0, 0);
    hook.StartIM(&b, ZQXPoint(), ZQXPoint(), ZQXString(), 1, 0, 0);
    hook.PostChange(ZQXString("five"));
    hook.Deliver();
    EXPECT_EQ((std::vector<std::string>{"five"}), b.got);
}

// Typing goes in at the caret; the editing keys move it or remove around
// it; each change reaches the client once, a key that changes nothing not
// at all.
TEST(ZQXIMHook, TypingAndEditingKeysChangeTheEditAtTheCaret) {
    ZQXIMHook hook;
    Client c;
    hook.StartIM(&c, ZQXPoint(), ZQXPoint(), ZQXString("ab"), 1, 0, 0);
    using K = PlatformTextEdit;
    hook.PostTyped("cd");         // abcd|
    hook.PostKey(K::kLeft);       // abc|d
    hook.PostKey(K::kLeft);       // ab|cd
    hook.PostKey(K::kBackspace);  // a|cd
    hook.PostKey(K::kHome);       // |acd
    hook.PostKey(K::kDelete);     // |cd
    hook.PostKey(K::kBackspace);  // nothing before the caret
    hook.PostTyped("x\n\ty");     // control characters are not typed
    hook.PostKey(K::kEnd);
    hook.PostTyped("\xC3\xA9");   // one character of two bytes
    hook.PostKey(K::kBackspace);  // removes it whole
    EXPECT_EQ(11, hook.Deliver());
    // Text8 gives each UTF-16 unit as one byte: U+00E9 reads as 0xE9.
    EXPECT_EQ((std::vector<std::string>{"abcd", "acd", "cd", "xycd", "xycd\xE9", "xycd"}), c.got);
    EXPECT_EQ("xycd", hook.Edit().Text());
    // The script's own text replaces the edit's.
    hook.SetTextIM(&c, ZQXString("new"));
    hook.PostTyped("!");
    hook.Deliver();
    EXPECT_EQ("new!", c.got.back());
}

// The caret its client draws: in UTF-16 units of the text (an accented
// letter is two bytes but one unit), only for the open edit's client.
TEST(ZQXIMHook, TheCaretIsCountedInTheClientsUnitsForItsOpenEditOnly) {
    ZQXIMHook hook;
    Client a, b;
    EXPECT_EQ(-1, hook.Caret(&a)) << "no edit open";
    EXPECT_EQ(-1, hook.Caret(nullptr));
    hook.StartIM(&a, ZQXPoint(), ZQXPoint(), ZQXString("ab"), 1, 0, 0);
    EXPECT_EQ(2, hook.Caret(&a)) << "an edit opens with the caret last";
    EXPECT_EQ(-1, hook.Caret(&b));
    using K = PlatformTextEdit;
    const struct {
        bool typed;
        K::Key key;
        const char* text;
        int caret;
    } steps[] = {
        {true, K::kEnd, "\xC3\xA9x", 4}, {false, K::kLeft, "", 3}, {false, K::kLeft, "", 2},
        {false, K::kHome, "", 0},          {false, K::kEnd, "", 4},  {false, K::kBackspace, "", 3},
    };
    for (const auto& s : steps) {
        if (s.typed)
            hook.PostTyped(s.text);
        else
            hook.PostKey(s.key);
        hook.Deliver();
        EXPECT_EQ(s.caret, hook.Caret(&a)) << hook.Edit().Text();
    }
    hook.StopIM(&a);
    EXPECT_EQ(-1, hook.Caret(&a)) << "closed";
}

TEST(ZQXIMHook, EnterKeepsTheTextEscapeBringsBackTheFirstAndBothEndTheEdit) {
    ZQXIMHook hook;
    Client c;
    std::vector<std::string> told;
    hook.SetListener([&](bool open, const ZQXRect& box) {
        told.push_back(std::string(open ? "open " : "closed ") + std::to_string(box.x) + "," +
                       std::to_string(box.width));
    });
    hook.StartIM(&c, ZQXPoint(5, 6), ZQXPoint(70, 20), ZQXString("old"), 1, 0, 0);
    EXPECT_TRUE(hook.EditOpen());
    hook.SetPosSizeIM(&c, ZQXPoint(5, 6), ZQXPoint(70, 20), 1); // unmoved: nothing to tell
    hook.SetPosSizeIM(&c, ZQXPoint(9, 6), ZQXPoint(70, 20), 1);
    hook.PostTyped("er");
    hook.PostEnd(false);
    hook.PostTyped("late"); // after the end: nobody to take it
    EXPECT_EQ(2, hook.Deliver());
    EXPECT_EQ((std::vector<std::string>{"older", "old"}), c.got);
    EXPECT_FALSE(hook.EditOpen());
    EXPECT_EQ(nullptr, hook.Observer());
    EXPECT_EQ((std::vector<std::string>{"open 5,70", "open 9,70", "closed 9,70"}), told);

    c.got.clear();
    hook.StartIM(&c, ZQXPoint(), ZQXPoint(), ZQXString("a"), 1, 0, 0);
    hook.PostTyped("b");
    hook.PostEnd(true);
    hook.Deliver();
    EXPECT_EQ((std::vector<std::string>{"ab"}), c.got);
    EXPECT_FALSE(hook.EditOpen());
}

// The position call comes with every paint of an open edit: a long edit
// keeps only the last few.
TEST(ZQXIMHook, RecordsStayBoundedHoweverLongTheEdit) {
    ZQXIMHook hook;
    Client c;
    for (int i = 0; i < 1000; ++i) {
        hook.StartIM(&c, ZQXPoint(i, 0), ZQXPoint(), ZQXString(), 1, 0, 0);
        hook.SetTextIM(&c, ZQXString("t"));
        hook.SetPosSizeIM(&c, ZQXPoint(i, 1), ZQXPoint(10, 10), 1);
    }
    EXPECT_EQ(ZQXIMHook::kKept, hook.iStarts.size());
    EXPECT_EQ(ZQXIMHook::kKept, hook.iSetTexts.size());
    EXPECT_EQ(ZQXIMHook::kKept, hook.iPosSizes.size());
    EXPECT_EQ(1000, hook.iPosSizeCount);
    EXPECT_EQ(999, hook.iPosSizes.back().pos.x);
    EXPECT_EQ(999, hook.iStarts.back().pos.x);
}

} // namespace
