// The caret of an input item's open edit and a masked (password) input,
// drawn on the headless OpenGL ES canvas and checked by pixels: the caret
// stands where the edit's cursor is, follows the editing keys, blinks on
// the engine's clock, goes with the edit; a one-line field slides its text
// to keep the caret in view; masks stand for the letters whatever their
// widths.
#include <cstdlib>
#include <vector>

#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXUIInput.h"

namespace {

class UIInputCaret : public UIFixture {
protected:
    void SetUp() override { BeginGL(320, 200); }
    ZQXUIInput* Input(const std::string& literal) {
        JS::RootedObject obj(CX(), Obj("Object.assign({x: 10, y: 10, w: 200, h: 60, size: 20, color: 0xff0000}, " +
                                       literal + ")"));
        ZQXUIInput* input = Add(root, ZQXUIInput::Create(h.env));
        input->ApplyFrom(obj);
        return input;
    }
    void Key(PlatformTextEdit::Key key) {
        h.app.iIMHook.PostKey(key);
        h.app.iIMHook.Deliver();
        h.Step();
    }
    static bool Red(Rgba c) { return c.r > 200 && c.g < 60 && c.b < 60; }
    // The columns of row y (x from 0 to 319) that are red.
    std::vector<int> RedColumns(int y) {
        std::vector<int> xs;
        for (int x = 0; x < 320; ++x)
            if (Red(h.Pixel(x, y))) xs.push_back(x);
        return xs;
    }
    // How many rows from y0 down column x stays red.
    int RedRun(int x, int y0) {
        int n = 0;
        while (y0 + n < 200 && Red(h.Pixel(x, y0 + n)))
            ++n;
        return n;
    }
    // The caret blinks on the engine's clock: it stands still here unless
    // a test moves it.
    ZQXScopedClock clock{1000000};
};

// Spaces draw nothing: what is red in the field is the caret alone.
TEST_F(UIInputCaret, TheCaretStandsAtTheCursorAndFollowsTheEditingKeys) {
    ZQXUIInput* input = Input("{text: '    '}");
    h.Step();
    const int lineH = input->GetLineHeight();
    ASSERT_GT(lineH, 10);
    const int mid = 10 + lineH / 2;
    EXPECT_TRUE(RedColumns(mid).empty()) << "no caret before the edit opens";

    input->StartInput(0);
    h.Step();
    const std::vector<int> atEnd = RedColumns(mid);
    ASSERT_EQ(1u, atEnd.size()) << "one caret, one pixel wide";
    EXPECT_GT(atEnd[0], 20) << "after the four spaces";
    EXPECT_EQ(lineH, RedRun(atEnd[0], 10)) << "the caret spans the line";

    Key(PlatformTextEdit::kLeft);
    const std::vector<int> oneLeft = RedColumns(mid);
    ASSERT_EQ(1u, oneLeft.size());
    EXPECT_LT(oneLeft[0], atEnd[0]);
    const int space = atEnd[0] - oneLeft[0];
    EXPECT_EQ(10 + 3 * space, oneLeft[0]);
    Key(PlatformTextEdit::kHome);
    EXPECT_EQ(std::vector<int>{10}, RedColumns(mid)) << "Home: before the first character";
    Key(PlatformTextEdit::kRight);
    EXPECT_EQ(std::vector<int>{10 + space}, RedColumns(mid));
    Key(PlatformTextEdit::kDelete);
    EXPECT_EQ(std::vector<int>{10 + space}, RedColumns(mid)) << "Delete leaves the caret where it is";
    Key(PlatformTextEdit::kEnd);
    EXPECT_EQ(std::vector<int>{10 + 3 * space}, RedColumns(mid));
    // It blinks: shown for half a second from the last key, hidden for the
    // next half, shown again; a key shows it at once.
    for (int ms = 100; ms <= 1100; ms += 100) {
        ZQXDate::AdvanceTime(100);
        h.Step();
        const bool shown = ms < 500 || ms >= 1000;
        EXPECT_EQ(shown ? std::vector<int>{10 + 3 * space} : std::vector<int>{}, RedColumns(mid))
            << ms << " ms after the last key";
    }
    ZQXDate::AdvanceTime(400);
    h.Step();
    ASSERT_TRUE(RedColumns(mid).empty());
    Key(PlatformTextEdit::kLeft);
    EXPECT_EQ(std::vector<int>{10 + 2 * space}, RedColumns(mid)) << "shown at once after a key";

    input->StopInput();
    h.Step();
    EXPECT_TRUE(RedColumns(mid).empty()) << "the caret goes with the edit";
}

// A one-line field being edited shows its text slid so that the caret and
// the text before it show, not the text cut with "...": after "W"s and
// four spaces the caret stands inside the field with nothing red in the
// spaces' width before it; Home slides back to the start.
TEST_F(UIInputCaret, AOneLineFieldSlidesItsTextToTheCaret) {
    ZQXUIInput* input = Input("{text: 'WWWWWWWWWWWWWWWWWWWW    ', wrap: 'n', w: 100}");
    input->StartInput(0);
    h.Step();
    const int lineH = input->GetLineHeight();
    auto caret = [&] {
        std::vector<int> xs;
        for (int x = 0; x < 320; ++x)
            if (RedRun(x, 10) == lineH) xs.push_back(x);
        return xs;
    };
    const std::vector<int> end = caret();
    ASSERT_EQ(1u, end.size());
    EXPECT_GT(end[0], 60);
    EXPECT_LT(end[0], 110) << "inside the field";
    int before = 0, red = 0;
    for (int y = 10; y < 10 + lineH; ++y)
        for (int x = 0; x < 320; ++x)
            if (Red(h.Pixel(x, y)) && x != end[0]) {
                ++red;
                before += x > end[0] - 12 && x < end[0];
            }
    EXPECT_EQ(0, before) << "the spaces typed last stand before the caret";
    EXPECT_GT(red, 100) << "the letters before them show";
    Key(PlatformTextEdit::kHome);
    EXPECT_EQ(std::vector<int>{10}, caret());
    EXPECT_TRUE(Red(h.Pixel(13, 10 + lineH / 2)) || Red(h.Pixel(14, 10 + lineH / 2))) << "the first W follows it";
}

// On a mirrored page a one-line field's text that fits stays at the
// field's right edge when its edit opens, with the caret after it.
TEST_F(UIInputCaret, AMirroredOneLineFieldKeepsItsTextAtTheRight) {
    Env()->SetMirror(1);
    ZQXUIInput* input = Input("{text: 'ab', wrap: 'n', w: 100}");
    h.Step();
    const int lineH = input->GetLineHeight();
    auto rightmostRed = [&] {
        int right = -1;
        for (int y = 10; y < 10 + lineH; ++y)
            for (int x = 0; x < 320; ++x)
                if (Red(h.Pixel(x, y))) right = std::max(right, x);
        return right;
    };
    const int textRight = rightmostRed();
    ASSERT_GT(textRight, 0);
    input->StartInput(0);
    h.Step();
    int caret = -1;
    for (int x = 0; x < 320; ++x)
        if (RedRun(x, 10) == lineH) caret = x;
    EXPECT_GE(caret, textRight - 1) << "the caret after the text at " << textRight;
    EXPECT_LE(caret, textRight + 3) << "the caret after the text at " << textRight;
    EXPECT_EQ(caret, rightmostRed());
}

// A caret at the end of a text broken over two lines stands on the second;
// typed text moves it on, Home takes it to the start of the first line.
// Dots are too low to be taken for it: the caret is the column red through
// a whole line.
TEST_F(UIInputCaret, TheCaretFollowsTheLinesOfAWrappedText) {
    ZQXUIInput* input = Input("{text: '...... ......', wrap: 'w', w: 60}");
    input->StartInput(0);
    h.Step();
    const int lineH = input->GetLineHeight();
    auto caretsAt = [&](int top) {
        std::vector<int> xs;
        for (int x = 0; x < 320; ++x)
            if (RedRun(x, top) >= lineH) xs.push_back(x);
        return xs;
    };
    const int second = 10 + lineH;
    EXPECT_TRUE(caretsAt(10).empty()) << "not on the first line";
    const std::vector<int> after = caretsAt(second);
    ASSERT_EQ(1u, after.size()) << "on the second line";
    EXPECT_GT(after[0], 10);
    h.app.iIMHook.PostTyped("..");
    h.app.iIMHook.Deliver();
    h.Step();
    const std::vector<int> moved = caretsAt(second);
    ASSERT_EQ(1u, moved.size());
    EXPECT_GT(moved[0], after[0]);
    Key(PlatformTextEdit::kHome);
    EXPECT_EQ(std::vector<int>{10}, caretsAt(10));
    EXPECT_TRUE(caretsAt(second).empty());
}

// A masked input shows one star for each character: four narrow letters
// and four wide ones look the same, with the caret after the fourth star.
// Another input's edit draws no caret in it.
TEST_F(UIInputCaret, AMaskedInputShowsAStarPerCharacterAndItsCaretAfterThem) {
    ZQXUIInput* narrow = Input("{text: 'iiii', mask: '*+'}");
    ZQXUIInput* wide = Input("{y: 100, text: 'WWWW', mask: '*'}");
    EXPECT_EQ("*", Utf8(narrow->sMask)) << "one character";
    narrow->StartInput(1);
    h.Step();
    const int lineH = narrow->GetLineHeight();
    int caretNarrow = -1;
    for (int x = 10; x < 210; ++x)
        if (RedRun(x, 10) == lineH) caretNarrow = x;
    ASSERT_GT(caretNarrow, 10) << "the caret after the stars";
    int redWide = 0;
    for (int x = 10; x < 210; ++x)
        redWide += RedRun(x, 100) == lineH;
    EXPECT_EQ(0, redWide) << "no caret in the input whose edit is not open";

    wide->StartInput(1);
    h.Step();
    for (int y = 0; y < lineH; ++y)
        for (int x = 10; x < 210; ++x)
            ASSERT_EQ(Red(h.Pixel(x, 10 + y)) && x != caretNarrow, Red(h.Pixel(x, 100 + y)) && x != caretNarrow)
                << "the same stars at " << x << "," << y;
    int caretWide = -1;
    for (int x = 10; x < 210; ++x)
        if (RedRun(x, 100) == lineH) caretWide = x;
    EXPECT_EQ(caretNarrow, caretWide);
}

// A star's advance is all ink: drawn edge to edge, stars run into one
// dotted line. Each stands apart, a clear column at least between two, at
// the evenly spaced places the caret steps over, at the sample's size and
// at larger ones.
TEST_F(UIInputCaret, MaskedStarsStandApartEvenlySpaced) {
    for (int size : {12, 15, 20, 32}) {
        SCOPED_TRACE(size);
        ZQXUIInput* input = Input("{text: 'abcd', mask: '*', size: " + std::to_string(size) + "}");
        input->StartInput(1);
        h.Step();
        const int lineH = input->GetLineHeight();
        // The ink of the line (the caret's full-height column left out),
        // as runs of columns.
        std::vector<std::pair<int, int>> runs;
        for (int x = 10; x < 210; ++x) {
            bool ink = false;
            for (int y = 10; y < 10 + lineH; ++y)
                ink = ink || h.Pixel(x, y).r > 40;
            if (RedRun(x, 10) == lineH) ink = false;
            if (!ink) continue;
            if (!runs.empty() && runs.back().second == x)
                runs.back().second = x + 1;
            else
                runs.push_back({x, x + 1});
        }
        ASSERT_EQ(4u, runs.size()) << "four stars, each alone";
        const int pitch = runs[1].first - runs[0].first;
        for (size_t i = 1; i < runs.size(); ++i) {
            EXPECT_EQ(pitch, runs[i].first - runs[i - 1].first) << "star " << i;
            EXPECT_GE(runs[i].first - runs[i - 1].second, 1) << "a clear column before star " << i;
        }
        EXPECT_EQ(lineH, RedRun(10 + 4 * pitch, 10)) << "the caret after the fourth star's place";
        input->StopInput();
        input->iVisible = 0;
        h.Step();
    }
}

// A password longer than its field slides with the caret: no star is drawn
// cut by the field's left edge (a sliver of one reads as a letter), so the
// first star shown is as wide as the others, however far the text slid.
TEST_F(UIInputCaret, ASlidPasswordShowsNoSliverOfAStarAtTheLeftEdge) {
    for (int length = 30; length < 42; ++length) {
        SCOPED_TRACE(length);
        ZQXUIInput* input =
            Input("{text: '" + std::string(size_t(length), 'x') + "', mask: '*', size: 15}");
        input->StartInput(1);
        h.Step();
        const int lineH = input->GetLineHeight();
        std::vector<std::pair<int, int>> runs; // ink columns [first, end)
        for (int x = 10; x < 210; ++x) {
            bool ink = false;
            for (int y = 10; y < 10 + lineH; ++y)
                ink = ink || h.Pixel(x, y).r > 40;
            if (RedRun(x, 10) == lineH) ink = false; // the caret
            if (!ink) continue;
            if (!runs.empty() && runs.back().second == x)
                runs.back().second = x + 1;
            else
                runs.push_back({x, x + 1});
        }
        ASSERT_GT(runs.size(), 5u);
        const int width = runs[2].second - runs[2].first;
        EXPECT_EQ(width, runs.front().second - runs.front().first)
            << "the first star shown, at " << runs.front().first << ", is cut";
        input->StopInput();
        input->iVisible = 0;
        h.Step();
    }
}

} // namespace
