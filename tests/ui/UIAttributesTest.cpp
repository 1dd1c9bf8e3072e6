/*
 * Checks how a script object literal turns into the fields, flags and leftover script properties
 * of a UI item. Each test builds a division under a father of fixed size, passes the literal to
 * ApplyFrom, then reads the C++ fields directly or the script object through Prop. Two
 * parameterised suites run tables of single words through the same path, one comparing flag words
 * and the other integer fields. The style tests first place a sheet on the root, because names in
 * css are looked up while the description is being applied.
 */
#include "TestCaseName.h"
#include "UIFixture.h"
#include "ZQXJSHelper.h"

namespace {

class UIAttributes : public UIFixture {
protected:
    ZQXUIDiv* father = nullptr;
    void SetUp() override {
        UIFixture::SetUp();
        father = Add(root, Div());
        // With automatic sizing off, 200 x 100 stays put and gives percentages a known base: '50%'
        // of the height is 50, '10%' of the width is 20.
        father->iAutoW = father->iAutoH = 0;
        father->SetSize(200, 100);
    }
    // A division under `father` configured from a description.
    ZQXUIDiv* Apply(const std::string& literal) {
        // The division joins the father before ApplyFrom runs, because percentages are worked out
        // against the father's size during that call.
        ZQXUIDiv* d = Add(father, Div());
        JS::RootedObject obj(CX(), Obj(literal));
        EXPECT_TRUE(obj) << literal;
        d->ApplyFrom(obj);
        return d;
    }
    // A property of the item's script object, as literal text.
    std::string Prop(ZQXUIItem* item, const char* name) {
        // Values come back as JSON text, so a string keeps its quotes: kept is returned as "kept"
        // with quotes around it. An absent property gives undefined and a failed read gives
        // <error>, so the two can be told apart.
        JS::RootedObject self(CX(), item->GetJSObject(1));
        JS::RootedValue v(CX());
        if (!JS_GetProperty(CX(), self, name, &v)) return "<error>";
        if (v.isUndefined()) return "undefined";
        ZQXString text;
        zqxToJASON(CX(), v, text);
        return Utf8(text);
    }
};

TEST_F(UIAttributes, PercentOfTheFathersClientLessOwnSpaces) {
    // The two 10s in spaces come off the father's 200 before the percentage is taken: (200 - 20) /
    // 2 = 90. Giving a width or an x also switches off the automatic mode for that axis. A name
    // the item doesn't know is stored on the script object with its case unchanged.
    ZQXUIDiv* d = Apply("{width:'50%', x:10, spaces:[10,0,10,0], Unknown:'kept'}");
    EXPECT_EQ(90, d->iSize.w);
    EXPECT_EQ(10, d->iPos.x);
    EXPECT_EQ(0, d->iAutoW);
    EXPECT_EQ(0, d->iAutoX);
    EXPECT_EQ("\"kept\"", Prop(d, "Unknown"));
    EXPECT_EQ("undefined", Prop(d, "unknown"));
    EXPECT_EQ("undefined", Prop(d, "width")); // consumed
}

TEST_F(UIAttributes, SwitchesComeAfterSizes) {
    // An explicit width clears iAutoW, so the switch must be applied after it, although the
    // literal names autow first. The height has no switch, so '30%' of 100 gives 30 and iAutoH
    // ends at 0.
    ZQXUIDiv* d = Apply("{autow:true, width:100, h:'30%'}");
    EXPECT_EQ(100, d->iSize.w);
    EXPECT_EQ(1, d->iAutoW);
    EXPECT_EQ(30, d->iSize.h);
    EXPECT_EQ(0, d->iAutoH);
}

TEST_F(UIAttributes, OnClickRegistersAClickItemAndStaysOnTheObject) {
    ZQXUIDiv* d = Apply("{onclick:function() {}}");
    EXPECT_EQ(1, d->HasOnClick());
    EXPECT_TRUE(Env()->iClickItems.Contains(d));
    EXPECT_NE("undefined", Prop(d, "onclick"));
}

TEST_F(UIAttributes, MaximumHeightSwitchesOnTheAutomaticHeight) {
    // Alone, a maximum turns the automatic height on. With h:500 the automatic height ends off and
    // the height is cut to 300. A minimum works the other way and raises the width to 20, which is
    // 10% of 200.
    ZQXUIDiv* c = Apply("{maxh:300}");
    EXPECT_EQ(1, c->iAutoH);
    EXPECT_EQ(300, c->iMaxSize.h);
    ZQXUIDiv* d = Apply("{h:500, maxh:300}"); // the given height comes later
    EXPECT_EQ(0, d->iAutoH);
    EXPECT_EQ(300, d->iSize.h);
    ZQXUIDiv* e = Apply("{minw:'10%'}");
    EXPECT_EQ(20, e->iMinSize.w);
    EXPECT_EQ(20, e->iSize.w);
}

TEST_F(UIAttributes, PositionsAutoAndPercent) {
    ZQXUIDiv* d = Apply("{x:'auto', y:'50%'}");
    EXPECT_EQ(1, d->iAutoX);
    EXPECT_EQ(0, d->iAutoY);
    EXPECT_EQ(50, d->iPos.y);
    // The names left and top set the same fields as x and y, and a numeric string such as '8' is
    // converted.
    ZQXUIDiv* e = Apply("{left:7, top:'8'}");
    EXPECT_EQ(7, e->iPos.x);
    EXPECT_EQ(8, e->iPos.y);
}

struct FlagCase {
    const char* literal;
    // The complete flag word expected after ApplyFrom, not only the bits that were added.
    unsigned long set;
    // Flags given to the item beforehand, which lets a row show that a word removes a bit or
    // leaves it alone.
    unsigned long clear;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base next to the one from the fixture.
class UIFlagAttributes : public UIAttributes, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(UIFlagAttributes, LineBreaksAndSorting) {
    const FlagCase& c = GetParam();
    ZQXUIDiv* d = Add(father, Div());
    d->SetFlags(c.clear);
    JS::RootedObject obj(CX(), Obj(c.literal));
    d->ApplyFrom(obj);
    EXPECT_EQ(c.set, d->GetFlags()) << c.literal;
}

// The type of the value matters: line_break:1 sets 0x1, while line_break:true removes it. The
// 'yes' row starts at 0x11 and ends at 0x10, so only the low bit goes. For 'fill', autow:1 drops
// 0x40 but autoh:0 leaves 0x80 standing. GoogleTest needs unique names within a suite, so no
// literal may appear twice.
INSTANTIATE_TEST_SUITE_P(
    Words, UIFlagAttributes,
    ::testing::Values(FlagCase{"{line_break:1}", 0x1, 0}, FlagCase{"{line_break:true}", 0, 0x1},
                      FlagCase{"{line_break:2}", 0x10, 0x1}, FlagCase{"{line_break:'Auto'}", 0x10, 0x1},
                      FlagCase{"{line_break:'yes'}", 0x10, 0x11}, FlagCase{"{line_end:1}", 0x2, 0},
                      FlagCase{"{line_end:'auto'}", 0x20, 0x2}, FlagCase{"{line_end:0}", 0, 0x2},
                      FlagCase{"{ysort:1}", 0x4, 0}, FlagCase{"{ysort:''}", 0, 0x4},
                      FlagCase{"{autow:'fill'}", 0x40, 0}, FlagCase{"{autow:1}", 0, 0x40},
                      FlagCase{"{autoh:'fill'}", 0x80, 0}, FlagCase{"{autoh:0}", 0x80, 0x80}),
    [](const ::testing::TestParamInfo<FlagCase>& i) { return zqxTestCaseName(i.param.literal); });

struct IntCase {
    const char* literal;
    // A pointer to member lets one test body read a different field for each row; it can name only
    // int members.
    int ZQXUIItem::*field;
    int want;
};

class UIIntAttributes : public UIAttributes, public ::testing::WithParamInterface<IntCase> {};

TEST_P(UIIntAttributes, Words) {
    const IntCase& c = GetParam();
    ZQXUIDiv* d = Apply(c.literal);
    EXPECT_EQ(c.want, d->*c.field) << c.literal;
}

// Alignment words are case sensitive, so 'Left' ends at -1 just as the number 7 does. Layout and
// focus_mode also take plain numbers, which are stored as given.
INSTANTIATE_TEST_SUITE_P(
    Words, UIIntAttributes,
    ::testing::Values(IntCase{"{ch_align:'left'}", &ZQXUIItem::iCellHAlign, 0},
                      IntCase{"{ch_align:'right'}", &ZQXUIItem::iCellHAlign, 2},
                      IntCase{"{ch_align:'center'}", &ZQXUIItem::iCellHAlign, 1},
                      IntCase{"{ch_align:'Left'}", &ZQXUIItem::iCellHAlign, -1},
                      IntCase{"{cv_align:'top'}", &ZQXUIItem::iCellVAlign, 0},
                      IntCase{"{cv_align:'bottom'}", &ZQXUIItem::iCellVAlign, 2},
                      IntCase{"{cv_align:'middle'}", &ZQXUIItem::iCellVAlign, 1},
                      IntCase{"{cv_align:7}", &ZQXUIItem::iCellVAlign, -1},
                      IntCase{"{layout:'only'}", &ZQXUIItem::iLayoutMode, 1},
                      IntCase{"{layout:'auto'}", &ZQXUIItem::iLayoutMode, 0},
                      IntCase{"{layout:'none'}", &ZQXUIItem::iLayoutMode, 2},
                      IntCase{"{layout:2}", &ZQXUIItem::iLayoutMode, 2},
                      IntCase{"{focus_mode:'none'}", &ZQXUIItem::iFocusMode, 1},
                      IntCase{"{focus_mode:'default'}", &ZQXUIItem::iFocusMode, 0},
                      IntCase{"{focus_mode:3}", &ZQXUIItem::iFocusMode, 3},
                      IntCase{"{tree_mode:1}", &ZQXUIItem::iTreeMode, 1},
                      IntCase{"{select:true}", &ZQXUIItem::iCanSelect, 1},
                      IntCase{"{display:'hidden'}", &ZQXUIItem::iDisplay, 0},
                      IntCase{"{display:2}", &ZQXUIItem::iDisplay, 2},
                      IntCase{"{autox:0}", &ZQXUIItem::iAutoX, 0},
                      IntCase{"{autoy:''}", &ZQXUIItem::iAutoY, 0}),
    [](const ::testing::TestParamInfo<IntCase>& i) { return zqxTestCaseName(i.param.literal); });

// Kept words act and still reach the script object.
TEST_F(UIAttributes, KeptWordsReachTheScriptObject) {
    // By contrast, id, type and css are taken out of the description and don't appear on the
    // script object.
    ZQXUIDiv* d = Apply("{tree_mode:1, display:'hidden', id:'i', type:'div', css:{}}");
    EXPECT_EQ("1", Prop(d, "tree_mode"));
    EXPECT_EQ("\"hidden\"", Prop(d, "display"));
    EXPECT_EQ("undefined", Prop(d, "id"));
    EXPECT_EQ("undefined", Prop(d, "type"));
    EXPECT_EQ("undefined", Prop(d, "css"));
}

TEST_F(UIAttributes, AValueWithoutAnIntegerChangesNothing) {
    LogCapture log;
    // None of the three values yields an integer, so each field keeps what a new division has,
    // including iAutoX at 1. At least one log line per value is expected; further lines are
    // allowed.
    ZQXUIDiv* d = Apply("{x:NaN, w:'wide', bordersize:Infinity}");
    EXPECT_EQ(1, d->iAutoX);
    EXPECT_EQ(0, d->iSize.w);
    EXPECT_EQ(0, d->iBorderSize);
    EXPECT_GE(log.Lines().size(), 3u);
}

class UIStyles : public UIAttributes {
protected:
    void Sheet(const std::string& literal) {
        JS::RootedObject sheet(CX(), Obj(literal));
        root->css.Set(CX(), sheet);
    }
};

TEST_F(UIStyles, NamedStylesMergeWithTheObjectWinning) {
    Sheet("{big:{w:150, h:40, css:'tall'}, tall:{h:90, maxh:80}}");
    // Nearer definitions win: h is 10 from the object, not 40 from big or 90 from tall. The chain
    // still supplies what nobody nearer has set, here maxh 80.
    ZQXUIDiv* d = Apply("{css:'big', h:10}");
    EXPECT_EQ(150, d->iSize.w);
    EXPECT_EQ(10, d->iSize.h);
    EXPECT_EQ(80, d->iMaxSize.h); // from the chained style
}

TEST_F(UIStyles, ArraysOfStylesApplyInOrder) {
    Sheet("{a:{w:11}, b:{w:22, h:33}}");
    // The earlier entry wins, so w stays 11 and b adds only its h. Names and inline objects may be
    // mixed, and the key is accepted in capitals too.
    ZQXUIDiv* d = Apply("{CSS:['a', 'b', {x:5}]}");
    EXPECT_EQ(11, d->iSize.w);
    EXPECT_EQ(33, d->iSize.h);
    EXPECT_EQ(5, d->iPos.x);
}

// A style that names itself, or a ring of styles, is applied once each.
TEST_F(UIStyles, CyclicStylesStop) {
    Sheet("{self:{w:12, css:'self'}, a:{h:21, css:'b'}, b:{x:3, css:'a'}}");
    LogCapture log;
    ZQXUIDiv* d = Apply("{css:'self'}");
    EXPECT_EQ(12, d->iSize.w);
    ZQXUIDiv* e = Apply("{css:'a'}");
    EXPECT_EQ(21, e->iSize.h);
    EXPECT_EQ(3, e->iPos.x);
    // One line comes from the style that names itself and one from the ring a, b, a.
    EXPECT_EQ(2u, log.Count("names itself"));
}

TEST_F(UIStyles, SelfReferringStyleObjectsStopAtTheDepthLimit) {
    LogCapture log;
    JS::RootedValue v(CX());
    // The loop is made of objects without names, so a check on names can't end it; only the depth
    // limit does, and it logs once.
    ASSERT_TRUE(h.Eval("var loop = {w:7}; loop.css = loop; ({css: loop})", &v));
    ZQXUIDiv* d = Add(father, Div());
    JS::RootedObject obj(CX(), &v.toObject());
    d->ApplyFrom(obj);
    EXPECT_EQ(7, d->iSize.w);
    EXPECT_EQ(1u, log.Count("Style chain deeper than 16"));
}

TEST_F(UIStyles, AStyleNameOutsideAnyPageIsSkipped) {
    // This division has no parent, hence no sheet to search. The name is passed over, the rest of
    // the description still applies, and the test gives up its own reference at the end.
    ZQXUIDiv* loose = Div();
    JS::RootedObject obj(CX(), Obj("{css:'x', w:4}"));
    loose->ApplyFrom(obj);
    EXPECT_EQ(4, loose->iSize.w);
    loose->Release();
}

// A description nested far deeper than any page builds items down to the
// depth limit and logs once where it stops, instead of overflowing the stack.
TEST_F(UIAttributes, DeeplyNestedDescriptionsStopAtTheDepthLimit) {
    LogCapture log;
    JS::RootedValue v(CX());
    // The nesting is built by a loop in script, so making the 20000 levels needs no recursion;
    // only ApplyFrom has to cope with the depth.
    ASSERT_TRUE(h.Eval("var d = {type:'div', id:'leaf'};"
                       "for (var i = 0; i < 20000; ++i) d = {type:'div', items:[d]};"
                       "({items:[d]})",
                       &v));
    ZQXUIDiv* d = Add(father, Div());
    JS::RootedObject obj(CX(), &v.toObject());
    d->ApplyFrom(obj);
    int levels = 1; // the root page
    // Each level has a single child, so following FirstChild counts the whole chain. The root and
    // father are included, which shows that the limit counts from the root and not from the
    // described item.
    for (ZQXUIItem* it = root; it->FirstChild(); it = it->FirstChild())
        ++levels;
    EXPECT_EQ(ZQXGenUIEnv::kMaxItemDepth, levels);
    EXPECT_EQ(1u, log.Count("Items nested deeper than"));
    // Layout has to get through a tree of the greatest permitted depth as well.
    d->Layout(nullptr, 1, 0);
}

} // namespace
