// Input items: "startInput" modes and the recorded input-method calls,
// changes delivered through the application's hook, "onChange", closing
// the edit, and an edit left open when the item goes away.
#include "TestCaseName.h"
#include "UIFixture.h"
#include "ZQXIMObserver.h"
#include "ZQXUIInput.h"

namespace {

// The tests open an edit from script, then read what the hook recorded in iStarts, iSetTexts,
// iPosSizes and iStops, or send text back through it with Type.
class UIInput : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The row counts below rest on this line height, so the font is set before a test makes
        // its item.
        Env()->GetEngine()->GetAppContext()->SetFont(0, ZQXString(),
                                                     new FakeFont(6, 10)); // face "c0": lines 10 high
    }
    ZQXIMHook& Hook() { return h.app.iIMHook; }
    // An input item of 100 x 45 at (10, 20) in root with 10-pixel lines,
    // known to script as `inp`.
    ZQXUIInput* Input(const std::string& more = "") {
        // `more` runs in the same script after `inp` is set, so it can already use it for handlers
        // and calls.
        h.Eval("UIBody.setInnerItems([{type:'input', id:'inp', font:'c0', x:10, y:20, w:100, h:45, text:'abc'}]);"
               "var inp = UIBody.getElementById('inp');" + more);
        // Looks through the direct children of root and returns the first input. Null means the
        // script made none, so the tests assert on the result before they go on.
        for (ZQXUIItem* k = root->FirstChild(); k; k = k->GetNextItem())
            if (auto* in = dynamic_cast<ZQXUIInput*>(k)) return in;
        return nullptr;
    }
    std::string Text8(const ZQXString& s) { return Utf8(s); }
    // The text as the application reports a change: delivered on this
    // (the engine) thread.
    void Type(const std::string& text) {
        // Posting and delivering are separate steps of the hook. The tests look at the outcome
        // right after Type, so both are done here.
        Hook().PostChange(ZQXString(text.c_str()));
        Hook().Deliver();
    }
};

struct ModeCase {
    const char* call;
    unsigned long a;
    unsigned long b;
};

// Modes 1 and 3 give the words 8 and 8, modes 2 and 6 give 0 and 2, and the other values listed
// give zeros, as does a missing argument. The argument is taken as a 32-bit integer: '3' counts as
// 3, and 4294967297, which is 2^32 + 1, wraps to 1 and so gives 8 and 8.
const ModeCase kModes[] = {
    {"inp.startInput()", 0, 0},      {"inp.startInput(0)", 0, 0},  {"inp.startInput(1)", 8, 8},
    {"inp.startInput(2)", 0, 2},     {"inp.startInput(3)", 8, 8},  {"inp.startInput(4)", 0, 0},
    {"inp.startInput(5)", 0, 0},     {"inp.startInput(6)", 0, 2},  {"inp.startInput(7)", 0, 0},
    {"inp.startInput('3')", 8, 8},   {"inp.startInput(-1)", 0, 0}, {"inp.startInput(4294967297)", 8, 8},
};

class UIInputModes : public UIInput, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(UIInputModes, StartInputGivesTheOptionWords) {
    ZQXUIInput* in = Input();
    ASSERT_NE(nullptr, in);
    h.Eval(GetParam().call);
    ASSERT_EQ(1u, Hook().iStarts.size());
    const ZQXIMHook::Start& s = Hook().iStarts[0];
    EXPECT_EQ(static_cast<ZQXIMObserver*>(in), s.observer);
    EXPECT_EQ(GetParam().a, s.a) << GetParam().call;
    EXPECT_EQ(GetParam().b, s.b) << GetParam().call;
}

// The call's argument: NoArgument, Arg3, Text3 ('3'), Minus1 (-1).
INSTANTIATE_TEST_SUITE_P(Modes, UIInputModes, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& i) {
                             // Names in a gtest suite must differ, and the prefix keeps 3 apart
                             // from '3' and 1 apart from -1. The two cuts turn
                             // "inp.startInput('3')" into "'3'".
                             std::string arg = i.param.call;
                             arg = arg.substr(arg.find('(') + 1);
                             arg.pop_back();
                             if (arg.empty()) return std::string("NoArgument");
                             if (arg[0] == '\'') return "Text" + zqxTestCaseName(arg);
                             if (arg[0] == '-') return "Minus" + zqxTestCaseName(arg);
                             return "Arg" + zqxTestCaseName(arg);
                         });

TEST_F(UIInput, StartInputTellsWhereTheItemIsAndWhatItHolds) {
    ZQXUIInput* in = Input();
    ASSERT_NE(nullptr, in);
    ASSERT_EQ(10, in->GetLineHeight());
    h.Eval("inp.startInput(1)");
    const ZQXIMHook::Start& s = Hook().iStarts.at(0);
    ZQXPoint p(0, 0);
    // The expected position is the item's client origin turned into screen coordinates.
    in->Client2Screen(p);
    EXPECT_EQ(p.x, s.pos.x);
    EXPECT_EQ(p.y, s.pos.y);
    EXPECT_EQ(100, s.size.w);
    EXPECT_EQ(45, s.size.h);
    EXPECT_EQ("abc", Text8(s.text));
    // Only whole lines count: 45 / 10 gives 4.
    EXPECT_EQ(4, s.rows);
    EXPECT_EQ(1, in->iInputting);
}

TEST_F(UIInput, ABoxLowerThanOneLineOpensWithZeroRows) {
    // The height changes before the edit opens, and 9 / 10 gives 0 rows; the edit must still open.
    ZQXUIInput* in = Input("inp.setH(9)");
    ASSERT_NE(nullptr, in);
    h.Eval("inp.startInput()");
    EXPECT_EQ(0, Hook().iStarts.at(0).rows);
    EXPECT_EQ(0, in->iRows);
}

TEST_F(UIInput, AChangeCallsOnChangeOnceAndAnEqualTextNever) {
    ZQXUIInput* in = Input("var changes = []; inp.onChange = function () { changes.push(this.getText()); };"
                           "inp.startInput()");
    ASSERT_NE(nullptr, in);
    // The item starts with "abc". Each report is compared with the text held now, not with the one
    // the edit opened with, so going back to "abc" counts as a change.
    Type("abcd");
    Type("abcd");
    Type("abc");
    EXPECT_EQ("[\"abcd\", \"abc\"]", h.Eval("changes"));
    // The application is not told back what it reported.
    EXPECT_TRUE(Hook().iSetTexts.empty());
}

TEST_F(UIInput, WhileOpenSetTextAndPaintTellTheApplication) {
    ZQXUIInput* in = Input("inp.startInput()");
    ASSERT_NE(nullptr, in);
    h.Eval("inp.setText('new')");
    ASSERT_EQ(1u, Hook().iSetTexts.size());
    EXPECT_EQ("new", Text8(Hook().iSetTexts[0]));
    // The step paints the item, and painting reports its place and size.
    h.Step();
    ASSERT_FALSE(Hook().iPosSizes.empty());
    EXPECT_EQ(100, Hook().iPosSizes.back().size.w);
    EXPECT_EQ(in->iRows, Hook().iPosSizes.back().rows);
}

TEST_F(UIInput, StopInputSilencesTheApplication) {
    ZQXUIInput* in = Input("var changes = 0; inp.onChange = function () { ++changes; }; inp.startInput(); inp.stopInput()");
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(1, Hook().iStops);
    EXPECT_EQ(0, in->iInputting);
    // Reports may have been recorded before the stop, so the count is compared instead of
    // expecting none.
    const size_t posSizes = Hook().iPosSizes.size();
    h.Eval("inp.setText('x')");
    h.Step();
    EXPECT_TRUE(Hook().iSetTexts.empty());
    EXPECT_EQ(posSizes, Hook().iPosSizes.size());
    // Text arriving after the stop must neither call onChange nor replace the "x" set by script.
    Type("typed after the edit closed");
    EXPECT_EQ("0", h.Eval("changes"));
    EXPECT_EQ("\"x\"", h.Eval("inp.getText()"));
}

// An item that goes away with its edit open closes the edit first, so no
// later change reaches freed memory.
TEST_F(UIInput, FreeingAnItemWithAnOpenEditClosesIt) {
    ZQXUIInput* in = Input("inp.startInput()");
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(static_cast<ZQXIMObserver*>(in), Hook().Observer());
    h.Eval("UIBody.removeChild(inp)");
    h.Step(); // the release list lets the item go
    EXPECT_EQ(nullptr, Hook().Observer());
    EXPECT_EQ(1, Hook().iStops);
    // No check follows: with no observer left, the delivery just has to return.
    Type("late");
}

TEST_F(UIInput, InputsKeepTheTextMethods) {
    ASSERT_NE(nullptr, Input());
    EXPECT_EQ("[\"abc\", \"function\", \"function\"]",
              h.Eval("[inp.getText(), typeof inp.startInput, typeof inp.getLineHeight]"));
    // Eval gives the value of the last expression, here that of stopInput. That startInput did
    // nothing on a plain object shows in iStarts.
    EXPECT_EQ("undefined", h.Eval("inp.startInput.call({}); inp.stopInput.call(UIBody)"));
    EXPECT_TRUE(Hook().iStarts.empty());
}

} // namespace
