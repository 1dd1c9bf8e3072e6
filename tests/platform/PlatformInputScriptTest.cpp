/*
 * Checks a text script of timed input, in which a line gives a frame number, an event word and its
 * arguments. Parse turns the lines into events, keeps the good ones even when it returns -1, and
 * reports bad ones by source name and line number. TakeDue then hands out what is due by a given
 * frame, once and in file order. MoveNextTo brings the remaining lines forward, and a wait line
 * holds back those behind it until Passed is called.
 */
#include "PlatformInputScript.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace platform_input_script_test {

using T = PlatformEvent::Type;

struct Good {
    const char* line;
    int64_t frame;
    PlatformEvent event;
};

// Fields the event's type has no use for are compared too, so a pen event with a stray key code
// fails. The checks don't stop at the first mismatch, and the label tells which case it was.
void ExpectSame(const PlatformEvent& got, const PlatformEvent& want, const std::string& where) {
    EXPECT_EQ(got.type, want.type) << where;
    EXPECT_EQ(got.index, want.index) << where;
    EXPECT_EQ(got.x, want.x) << where;
    EXPECT_EQ(got.y, want.y) << where;
    EXPECT_EQ(got.key, want.key) << where;
    EXPECT_EQ(got.nav, want.nav) << where;
    EXPECT_EQ(got.text, want.text) << where;
    EXPECT_DOUBLE_EQ(got.ax, want.ax) << where;
    EXPECT_DOUBLE_EQ(got.ay, want.ay) << where;
    EXPECT_DOUBLE_EQ(got.az, want.az) << where;
}

TEST(PlatformInputScript, ReadsEveryKindOfEvent) {
    // In a script the touch number comes last and may be left out, while Pen() takes it first: "1
    // up 7 8 2" is touch 2 at (7, 8). Frame 9000000000 doesn't fit in 32 bits, so frames must stay
    // 64-bit all the way. "keyup down" shows that a key name works here as well and brings its
    // navigation code along.
    const Good cases[] = {
        {"0 down 10 20", 0, PlatformEvent::Pen(T::PenDown, 0, 10, 20)},
        {"0 move -5 300", 0, PlatformEvent::Pen(T::PenMove, 0, -5, 300)},
        {"1 up 7 8 2", 1, PlatformEvent::Pen(T::PenUp, 2, 7, 8)},
        {"2 keydown 37", 2, PlatformEvent::Key(T::KeyDown, 37)},
        {"2 keyrepeat 37", 2, PlatformEvent::Key(T::KeyRepeat, 37)},
        {"3 keyup 37", 3, PlatformEvent::Key(T::KeyUp, 37)},
        {"4 tilt 0.25 -1 -0.5e0", 4, PlatformEvent::TiltTo(0.25, -1, -0.5)},
        {"5 pause", 5, PlatformEvent::Simple(T::Pause)},
        {"6 resume", 6, PlatformEvent::Simple(T::Resume)},
        {"9000000000 quit", 9000000000LL, PlatformEvent::Simple(T::Quit)},
        {"7 keydown -2", 7, PlatformEvent::Key(T::KeyDown, -2)},
        {"7 keyup down", 7, PlatformEvent::Key(T::KeyUp, 40, -2)},
    };
    for (const Good& c : cases) {
        PlatformInputScript script;
        // Errors()[0] is evaluated only when the assertion fails, so the empty list of a good
        // parse is never indexed.
        ASSERT_EQ(script.Parse(c.line, "input.txt"), 0) << c.line << ": " << script.Errors()[0];
        ASSERT_EQ(script.Events().size(), 1u) << c.line;
        EXPECT_EQ(script.Events()[0].frame, c.frame) << c.line;
        ExpectSame(script.Events()[0].event, c.event, c.line);
    }
}

// "key" presses a key by name: down, then up, with its key code and the
// navigation code it also gives.
TEST(PlatformInputScript, KeysByNameArePressesWithTheirCodes) {
    // Several names share codes: select and enter are the same key, and tab navigates like down
    // while keeping its own key code. A nav of 0 means the key moves no focus.
    const struct {
        const char* name;
        int key, nav;
    } cases[] = {
        {"up", 38, -1},     {"down", 40, -2},    {"left", 37, -3},      {"right", 39, -4},
        {"select", 13, -5}, {"enter", 13, -5},   {"back", 27, -6},      {"escape", 27, -6},
        {"tab", 9, -2},     {"backspace", 8, 0}, {"delete", 46, 0},     {"home", 36, 0},
        {"end", 35, 0},     {"space", 32, 0},
    };
    for (const auto& c : cases) {
        PlatformInputScript script;
        ASSERT_EQ(script.Parse(std::string("3 key ") + c.name, "in"), 0) << c.name;
        ASSERT_EQ(script.Events().size(), 2u) << c.name;
        ExpectSame(script.Events()[0].event, PlatformEvent::Key(T::KeyDown, c.key, c.nav), c.name);
        ExpectSame(script.Events()[1].event, PlatformEvent::Key(T::KeyUp, c.key, c.nav), c.name);
        EXPECT_EQ(script.Events()[1].event.nav, c.nav) << c.name;
    }
    PlatformInputScript bad;
    // The two lines fail for different reasons, an unknown name and a missing argument, and the
    // errors come in line order.
    EXPECT_EQ(bad.Parse("1 key sideways\n2 key\n", "in"), -1);
    ASSERT_EQ(bad.Errors().size(), 2u);
    EXPECT_NE(bad.Errors()[0].find("bad key code \"sideways\" (a number, or one of up, down"), std::string::npos)
        << bad.Errors()[0];
    EXPECT_NE(bad.Errors()[1].find("\"key\" takes one key code or name"), std::string::npos) << bad.Errors()[1];
}

// "text" types the rest of its line as it stands: spaces, '#' and all.
TEST(PlatformInputScript, TextLinesTypeTheRestOfTheLine) {
    PlatformInputScript script;
    ASSERT_EQ(script.Parse("12 text alice\n13 text  two  spaces # not a comment\r\n14\ttext \xC3\xA9\n", "in"), 0)
        << script.Errors()[0];
    ASSERT_EQ(script.Events().size(), 3u);
    EXPECT_EQ(script.Events()[0].frame, 12);
    EXPECT_EQ(script.Events()[0].event.type, T::Text);
    EXPECT_EQ(script.Events()[0].event.text, "alice");
    EXPECT_EQ(script.Events()[1].event.text, " two  spaces # not a comment");
    EXPECT_EQ(script.Events()[2].event.text, "\xC3\xA9");
    PlatformInputScript bad;
    // The second line has its separator but nothing after it, so both texts are empty, and an
    // empty text is refused.
    EXPECT_EQ(bad.Parse("1 text\n2 text \n", "in"), -1);
    EXPECT_EQ(bad.Errors().size(), 2u);
}

TEST(PlatformInputScript, SkipsCommentsBlankLinesAndCarriageReturns) {
    PlatformInputScript script;
    // Tabs and runs of spaces separate words just as one space does, and the last line counts
    // without a newline at its end.
    ASSERT_EQ(script.Parse("# a tap\r\n\r\n   \n3\tdown  1 2   # finger\r\n4 up 1 2", "tap"), 0);
    ASSERT_EQ(script.Events().size(), 2u);
    ExpectSame(script.Events()[0].event, PlatformEvent::Pen(T::PenDown, 0, 1, 2), "down");
    ExpectSame(script.Events()[1].event, PlatformEvent::Pen(T::PenUp, 0, 1, 2), "up");
}

TEST(PlatformInputScript, ReportsEachBadLineByNumberAndKeepsTheGoodOnes) {
    // "why" is only a part of the expected message, since the file and line prefix is checked
    // apart from it. Numbers must be whole words in range: 99999999999 is too large for a
    // position, and 1e999 for a double.
    struct Bad {
        const char* line;
        const char* why;
    } cases[] = {
        {"x down 1 2", "expected a frame number, got \"x\""},
        {"-1 quit", "expected a frame number, got \"-1\""},
        {"7", "frame 7 has no event"},
        {"7 jump 1 2", "unknown event \"jump\""},
        {"7 down 1", "\"down\" takes x y and an optional touch number"},
        {"7 down 1 2 3 4", "\"down\" takes x y and an optional touch number"},
        {"7 move 1 2.5", "bad position \"1 2.5\""},
        {"7 up 1 99999999999", "bad position"},
        {"7 down 1 2 -1", "bad touch number \"-1\""},
        {"7 keydown", "\"keydown\" takes one key code"},
        {"7 keyup 0x25", "bad key code \"0x25\""},
        {"7 tilt 1 2", "\"tilt\" takes x y z"},
        {"7 tilt 1 nan 0", "bad tilt value \"nan\""},
        {"7 tilt 1 2 1e999", "bad tilt value \"1e999\""},
        {"7 quit now", "\"quit\" takes nothing"},
        {"7 wait", "\"wait\" takes the text of a log line to wait for"},
        {"7 wait ", "\"wait\" takes the text of a log line to wait for"},
    };
    for (const Bad& c : cases) {
        PlatformInputScript script;
        // The bad line stands between two good ones, at frames 1 and 8, so its frame 7 is in order
        // and can't add a second error. Both neighbours must survive, hence two events.
        std::string text = std::string("1 keydown 13\n") + c.line + "\n8 keyup 13\n";
        EXPECT_EQ(script.Parse(text, "in.txt"), -1) << c.line;
        ASSERT_EQ(script.Errors().size(), 1u) << c.line;
        // rfind with position 0 can only match at the very start, so this tests for a prefix.
        EXPECT_EQ(script.Errors()[0].rfind("in.txt line 2: ", 0), 0u) << script.Errors()[0];
        EXPECT_NE(script.Errors()[0].find(c.why), std::string::npos) << script.Errors()[0];
        EXPECT_EQ(script.Events().size(), 2u) << c.line;
    }
}

TEST(PlatformInputScript, FramesMustNotGoBackwards) {
    PlatformInputScript script;
    // Equal frames are fine, as the two lines at 5 show. The line at 3 is dropped and leaves the
    // mark at 5, so the line at 6 is still accepted.
    EXPECT_EQ(script.Parse("5 keydown 1\n5 keyup 1\n3 keydown 2\n6 quit\n", "s"), -1);
    ASSERT_EQ(script.Errors().size(), 1u);
    EXPECT_EQ(script.Errors()[0], "s line 3: frame 3 comes before frame 5 of an earlier line");
    EXPECT_EQ(script.Events().size(), 3u);
}

TEST(PlatformInputScript, HandsOutDueEventsOnceInFileOrder) {
    PlatformInputScript script;
    ASSERT_EQ(script.Parse("0 down 1 1\n2 move 2 2\n2 move 3 3\n5 up 3 3\n", "s"), 0);
    // TakeDue appends and never clears, so the sizes below are running totals.
    std::vector<PlatformEvent> out;
    script.TakeDue(0, out);
    ASSERT_EQ(out.size(), 1u);
    script.TakeDue(1, out);
    EXPECT_EQ(out.size(), 1u);
    script.TakeDue(4, out); // both moves of frame 2, in order
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].x, 2);
    EXPECT_EQ(out[2].x, 3);
    EXPECT_FALSE(script.Finished());
    script.TakeDue(4, out);
    EXPECT_EQ(out.size(), 3u) << "nothing is handed out twice";
    script.TakeDue(100, out); // a skipped frame still delivers what was due
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[3].type, T::PenUp);
    EXPECT_TRUE(script.Finished());
}

TEST(PlatformInputScript, MovingTheNextLineForwardKeepsTheSpacingOfTheRest) {
    PlatformInputScript script;
    ASSERT_EQ(script.Parse("1 pause\n100 resume\n100 keydown 37\n110 quit\n", "moved"), 0);
    std::vector<PlatformEvent> out;
    script.TakeDue(1, out);
    ASSERT_EQ(out.size(), 1u);
    // Lines only ever move to an earlier frame: the next one stands at 100, so moving it to 100
    // changes nothing and returns false.
    EXPECT_FALSE(script.MoveNextTo(100)) << "the next line is due by then already";
    // The line at 100 goes to 2, and all the rest move by the same 98 frames, so the quit goes
    // from 110 to 12.
    ASSERT_TRUE(script.MoveNextTo(2));
    script.TakeDue(2, out);
    ASSERT_EQ(out.size(), 3u); // the resume and the key of its frame
    EXPECT_EQ(out[1].type, PlatformEvent::Resume);
    EXPECT_EQ(out[2].type, PlatformEvent::KeyDown);
    script.TakeDue(11, out);
    EXPECT_EQ(out.size(), 3u);
    script.TakeDue(12, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[3].type, PlatformEvent::Quit);
    EXPECT_FALSE(script.MoveNextTo(50)) << "nothing left to move";
}

// A wait holds the lines behind it until its text was logged; they then
// come at their own frames, or as much later as the text came after the
// wait's frame. Later waits move with them; each is waited for in turn.
TEST(PlatformInputScript, AWaitHoldsTheLinesBehindItUntilItsTextWasLogged) {
    PlatformInputScript script;
    // Waits are not events: five lines give three.
    ASSERT_EQ(script.Parse("1 keydown 1\n10 wait ad # shown\n12 keyup 1\n20 wait done\n21 quit\n", "w"), 0);
    EXPECT_EQ(script.Events().size(), 3u);
    std::vector<PlatformEvent> out;
    // The wait is reported from the start, before its frame and even before the keydown ahead of
    // it has been handed out.
    ASSERT_NE(script.WaitingFor(), nullptr);
    EXPECT_EQ(*script.WaitingFor(), "ad # shown") << "read whole, '#' included";
    script.TakeDue(1000, out);
    ASSERT_EQ(out.size(), 1u) << "the line before the wait only";
    EXPECT_FALSE(script.Finished());
    // The wait stood at frame 10, so all behind it moves 40 on: the keyup from 12 to 52, the
    // second wait from 20 to 60, the quit from 21 to 61.
    script.Passed(50); // 40 frames late
    ASSERT_NE(script.WaitingFor(), nullptr);
    EXPECT_EQ(*script.WaitingFor(), "done");
    script.TakeDue(51, out);
    EXPECT_EQ(out.size(), 1u);
    script.TakeDue(52, out);
    ASSERT_EQ(out.size(), 2u) << "two frames behind the wait, as in the file";
    EXPECT_EQ(out[1].type, T::KeyUp);
    // An early text doesn't pull lines forward, so the quit stays at 61.
    script.Passed(3); // logged before its (moved) frame of 60: nothing moves
    EXPECT_EQ(script.WaitingFor(), nullptr);
    script.TakeDue(60, out);
    EXPECT_EQ(out.size(), 2u);
    script.TakeDue(61, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].type, T::Quit);
    EXPECT_TRUE(script.Finished());

    // A wait with nothing behind it still keeps the script from finishing,
    // and a paused run moves a wait forward as it moves an event.
    ASSERT_EQ(script.Parse("1 pause\n100 wait saved\n105 resume\n", "end"), 0);
    script.TakeDue(1, out);
    // With the pause handed out, the wait is the next line. It moves from 100 to 2 and takes the
    // resume from 105 to 7. Passing it at 2 is not late and adds nothing.
    ASSERT_TRUE(script.MoveNextTo(2));
    script.Passed(2);
    script.TakeDue(6, out);
    EXPECT_EQ(out.size(), 4u);
    script.TakeDue(7, out);
    EXPECT_EQ(out.size(), 5u) << "the wait moved to frame 2, the resume 5 frames on";
    EXPECT_EQ(out.back().type, T::Resume);
    ASSERT_EQ(script.Parse("1 pause\n5 wait saved\n", "end"), 0);
    script.TakeDue(100, out);
    EXPECT_FALSE(script.Finished());
    script.Passed(100);
    EXPECT_TRUE(script.Finished());

    // A line at the largest frame stays there, however late the wait.
    ASSERT_EQ(script.Parse("0 wait a\n9223372036854775800 quit\n", "far"), 0);
    script.Passed(1000);
    script.TakeDue(INT64_MAX - 1, out);
    EXPECT_FALSE(script.Finished());
    script.TakeDue(INT64_MAX, out);
    EXPECT_TRUE(script.Finished());
}

TEST(PlatformInputScript, LoadsAFileAndReportsAMissingOne) {
    TempDir dir;
    PlatformInputScript script;
    std::string path = dir.Write("input.txt", "0 down 4 5\n1 up 4 5\n");
    ASSERT_EQ(script.Load(path), 0);
    EXPECT_EQ(script.Events().size(), 2u);

    // A failed load also drops what the earlier one read. The script is then empty and counts as
    // finished, so a caller must look at the return value to tell it from one that has played out.
    EXPECT_EQ(script.Load(dir / "missing.txt"), -1);
    ASSERT_EQ(script.Errors().size(), 1u);
    // The slash binds tighter than the plus, so the path is joined first and the text put before
    // it.
    EXPECT_NE(script.Errors()[0].find("cannot open " + dir / "missing.txt"), std::string::npos);
    EXPECT_TRUE(script.Events().empty());
    EXPECT_TRUE(script.Finished());
}

TEST(PlatformInputScript, BadLinesNameTheFileTheyCameFrom) {
    TempDir dir;
    PlatformInputScript script;
    std::string path = dir.Write("input.txt", "0 down 4 5\nbad\n");
    EXPECT_EQ(script.Load(path), -1);
    ASSERT_EQ(script.Errors().size(), 1u);
    // Load hands its path on as the source name, so the message begins with the whole path.
    EXPECT_EQ(script.Errors()[0].rfind(path + " line 2: ", 0), 0u) << script.Errors()[0];
}

} // namespace platform_input_script_test
