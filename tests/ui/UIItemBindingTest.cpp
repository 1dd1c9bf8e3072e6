/*
 * Runs the script methods of UI items and compares what the script gives back, as text, with the
 * expected literal. One table drives the methods on a live division, with a fresh item for each
 * row, and a separate test checks a list of method names against that table. A second table
 * repeats the calls on an item that has been released, where a call either raises an error naming
 * its method or quietly goes on. The remaining tests cover the free handler, a foreign `this`,
 * rotation and opacity, click handlers and page scrolling.
 */
#include "TestCaseName.h"
#include "UIFixture.h"

namespace ui_item_binding_test {

// A division whose rotation and opacity are its own, for the methods that
// read and write them.
class TurnDiv : public ZQXUIDiv {
public:
    // The rotation is in 16.16 fixed point, so 65536 stands for 1. The fields are public so that a
    // test can set them directly and see what a script call stored.
    int rotate = 0, opacity = 255;
    using ZQXUIDiv::ZQXUIDiv;
    int GetRotate() override { return rotate; }
    int SetRotate(int r) override {
        rotate = r;
        return 0;
    }
    int GetOpacity() override { return opacity; }
    int SetOpacity(int o) override {
        opacity = o;
        return 0;
    }
};

// A row stands alone: its script builds the children it needs and ends in the expression whose
// text is compared. A method may have several rows.
struct Row {
    const char* method; // the method the row is about
    const char* script; // runs with `o`, a fresh division in UIBody
    const char* result; // literal text; "<error>" when the script is ended
};

// Sizes are kept within their limits: with a maximum of 20, setW(50) leaves 20, and setMinW(15)
// raises a width of 0 to 15. A fraction is rounded, 12.5 to 13. Client sizes leave out the
// margins: 50 - 5 - 6 = 39, and a client width of 30 makes the item 41 wide. Screen points add
// position and margins: 1 + 10 + 1 = 12 across and 1 + 20 + 2 = 23 down. A plain division keeps no
// rotation or opacity, so those rows read 0 and 255 even after a set.
const Row kRows[] = {
    {"getW", "o.setW(30); o.getW()", "30"},
    {"setW", "o.setMaxW(20); o.setW(50); o.getW()", "20"},
    {"getH", "o.getH()", "0"},
    {"setH", "o.setH(12.5); o.getH()", "13"},
    {"getAutoW", "o.getAutoW()", "1"},
    {"setAutoW", "o.setAutoW(0); var a = o.getAutoW(); o.setAutoW('yes'); [a, o.getAutoW()]", "[0, 1]"},
    {"setAutoW", "o.setAutoW()", "<error>"},
    {"getAutoH", "o.setAutoH(false); o.getAutoH()", "0"},
    {"setAutoH", "o.setAutoH(0); o.setAutoH('yes'); var a = o.getAutoH(); o.setAutoH('fill'); [a, o.getAutoH()]",
     "[0, 1]"},
    {"getMaxW", "o.getMaxW()", "2147483647"},
    {"setMaxW", "o.setW(90); o.setMaxW(40); [o.getMaxW(), o.getW()]", "[40, 40]"},
    {"getMinW", "o.getMinW()", "0"},
    {"setMinW", "o.setMinW(15); [o.getMinW(), o.getW()]", "[15, 15]"},
    {"getMaxH", "o.setMaxH(7); o.getMaxH()", "7"},
    {"setMaxH", "o.setH(9); o.setMaxH(3); o.getH()", "3"},
    {"getMinH", "o.setMinH(4); o.getMinH()", "4"},
    {"setMinH", "o.setMinH(6); o.getH()", "6"},
    {"getX", "o.getX()", "0"},
    {"setX", "o.setX(-3); o.getX()", "-3"},
    {"getY", "o.setY(8); o.getY()", "8"},
    {"setY", "o.setY('9'); o.getY()", "9"},
    {"getId", "o.setId('abc'); o.getId()", "\"abc\""},
    {"setId", "o.setId('x'); o.setId(); o.getId()", "\"x\""},
    {"getName", "o.getName()", "\"\""},
    {"setName", "o.setName(5); o.getName()", "\"5\""},
    {"getDisplay", "o.getDisplay()", "\"\""},
    {"setDisplay", "o.setDisplay('hide'); var a = o.getDisplay(); o.setDisplay(2); [a, o.getDisplay()]",
     "[\"hidden\", \"none\"]"},
    {"getSelectable", "o.getSelectable()", "0"},
    {"setSelectable", "o.setSelectable(1); o.getSelectable()", "1"},
    {"getFocused", "o.getFocused()", "0"},
    {"setFocused", "o.setSelectable(true); o.setFocused(true); o.getFocused()", "1"},
    {"appendChild", "var c = createItemByType('div'); [o.appendChild(c), o.appendChild(c), o.appendChild({})]",
     "[0, -1, undefined]"},
    {"removeChild", "var c = createItemByType('div'); o.appendChild(c); [o.removeChild(c), o.removeChild(c)]",
     "[0, -1]"},
    {"getFather", "o.getFather() === UIBody", "true"},
    {"getFirstChild", "var c = createItemByType('div'); var e = o.getFirstChild(); o.appendChild(c);"
                      "[e, o.getFirstChild() === c]",
     "[null, true]"},
    {"insertBefore", "var a = createItemByType('div'), b = createItemByType('div'); o.appendChild(a);"
                     "[o.insertBefore(b, a), o.getFirstChild() === b, o.insertBefore(b, a)]",
     "[0, true, -1]"},
    {"getPre", "var a = createItemByType('div'), b = createItemByType('div'); o.appendChild(a); o.appendChild(b);"
               "[b.getPre() === a, a.getPre()]",
     "[true, null]"},
    {"getNext", "var a = createItemByType('div'), b = createItemByType('div'); o.appendChild(a); o.appendChild(b);"
                "[a.getNext() === b, b.getNext()]",
     "[true, null]"},
    {"getSpaces", "o.getSpaces()", "[0, 0, 0, 0]"},
    {"setSpaces", "o.setSpaces([1, 2, 3, 4]); o.getSpaces()", "[1, 2, 3, 4]"},
    {"setSpaces", "o.setSpaces([1, 2])", "<error>"},
    {"getOutter", "o.getOutter()", "[0, 0, 0, 0]"},
    {"setOutter", "o.setOutter([5, 6, 7, 8]); o.getOutter()", "[5, 6, 7, 8]"},
    {"setOutter", "o.setOutter('x')", "<error>"},
    {"getOnClick", "o.getOnClick()", "undefined"},
    {"setOnClick", "o.setOnClick(5); var a = o.getOnClick(); var f = function() {}; o.setOnClick(f);"
                   "[a, o.getOnClick() === f]",
     "[5, true]"},
    {"getClientW", "o.setW(50); o.setMargins([5, 0, 6, 0]); o.getClientW()", "39"},
    {"setClientW", "o.setMargins([5, 0, 6, 0]); o.setClientW(30); o.getW()", "41"},
    {"getClientH", "o.setH(50); o.setMargins([0, 1, 0, 2]); o.getClientH()", "47"},
    {"setClientH", "o.setAutoH(0); o.setH(50); o.setClientH(10); o.getH()", "50"},
    {"getRotate", "o.getRotate()", "0"},
    {"setRotate", "o.setRotate(3); o.getRotate()", "0"},
    {"getOpacity", "o.getOpacity()", "255"},
    {"setOpacity", "o.setOpacity(3); o.getOpacity()", "255"},
    {"layout", "var c = createItemByType('div'); c.setW(20); c.setH(20); o.appendChild(c); o.setMaxW(999);"
               "o.setMaxH(999); o.layout(); [o.getW(), o.getH()]",
     "[20, 20]"},
    {"getPage", "o.getPage() === UIBody", "true"},
    {"genPageURL", "[o.genPageURL('a/b.png'), o.genPageURL(4)]", "[\"res://app/a/b.png\", undefined]"},
    {"genAppURL", "o.genAppURL('c.png')", "\"res://app/c.png\""},
    {"client2Screen", "o.setX(10); o.setY(20); o.setMargins([1, 2, 0, 0]); var p = [1, 1]; o.client2Screen(p); p",
     "[12, 23]"},
    {"screen2Client", "o.setX(10); o.setY(20); var p = [15, 25]; o.screen2Client(p); o.screen2Client(3); p",
     "[5, 5]"},
    // At the edge of the range the sums wrap (as 32-bit arithmetic does)
    // and convert back to the point given.
    {"client2Screen", "o.setX(2147483647); o.setMargins([5, 0, 0, 0]); var p = [2147483647, -2147483648];"
                      " o.client2Screen(p); o.screen2Client(p); p",
     "[2147483647, -2147483648]"},
    {"local2Screen", "o.setX(10); o.setY(20); var p = [0, 0]; o.local2Screen(p); p", "[10, 20]"},
    {"local2Screen", "o.setX(-2147483648); var p = [-1, 0]; o.local2Screen(p); var s = p[0]; o.screen2Local(p);"
                     " [s > 0, p[0]]",
     "[true, -1]"},
    {"screen2Local", "o.setX(10); o.setY(20); var p = [10, 20]; o.screen2Local(p); p", "[0, 0]"},
    {"getHCellAlign", "o.getHCellAlign()", "\"left\""},
    {"setHCellAlign", "o.setHCellAlign('right'); var a = o.getHCellAlign(); o.setHCellAlign(7);"
                      "[a, o.getHCellAlign()]",
     "[\"right\", \"left\"]"},
    {"getVCellAlign", "o.getVCellAlign()", "\"bottom\""},
    {"setVCellAlign", "o.setVCellAlign('middle'); var a = o.getVCellAlign(); o.setVCellAlign('q');"
                      "[a, o.getVCellAlign()]",
     "[\"middle\", \"top\"]"},
    {"getYSort", "o.getYSort()", "false"},
    {"setYSort", "o.setYSort(true); o.getYSort()", "true"},
    {"applyCSS", "o.applyCSS({w: 33, h: 44}); [o.getW(), o.getH()]", "[33, 44]"},
    {"applyCSS", "o.applyCSS('wide'); o.getW()", "77"},
    {"applyCSS", "o.appendChild(createItemByType('div')); o.applyCSS({x: 1}, false); var a = o.getFirstChild();"
                 "o.applyCSS({x: 2}, true); [a !== null, o.getFirstChild(), o.getX()]",
     "[true, null, 2]"},
};

class UIItemBinding : public UIFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The row that calls applyCSS('wide') looks its class up in this sheet and expects the
        // width 77. The object is rooted so that a garbage collection cannot free or move it
        // unnoticed before it is stored.
        JS::RootedObject sheet(CX(), Obj("{wide:{w:77}}"));
        root->css.Set(CX(), sheet);
    }
};

TEST_P(UIItemBinding, Method) {
    const Row& r = GetParam();
    // The item is attached before the row's script runs, because rows such as getFather and
    // getPage expect UIBody as the answer. The fixture is built anew for each row, so one row's
    // changes don't reach the next.
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o);");
    EXPECT_EQ(r.result, h.Eval(r.script)) << r.method << ": " << r.script;
}

INSTANTIATE_TEST_SUITE_P(Table, UIItemBinding, ::testing::ValuesIn(kRows), [](const ::testing::TestParamInfo<Row>& i) {
    // Methods such as setAutoW and applyCSS have more than one row, while gtest needs distinct
    // names, so the helper gets the whole table and the row's index as well as the method.
    return zqxTableCaseName(kRows, i.index, [](const Row& r) { return r.method; });
});

// Every item method is covered by the table.
TEST(UIItemBindingTable, CoversEveryMethod) {
    // This list is kept by hand. A new item method needs its name here, at least one row in kRows
    // and one in kFreed, and the count of 66 raised both here and in MethodsOnAFreedItem.
    const char* const methods[] = {
        "getW", "setW", "getH", "setH", "getAutoW", "setAutoW", "getAutoH", "setAutoH", "getMaxW", "setMaxW",
        "getMinW", "setMinW", "getMaxH", "setMaxH", "getMinH", "setMinH", "getX", "setX", "getY", "setY",
        "getId", "setId", "getName", "setName", "getDisplay", "setDisplay", "getSelectable", "setSelectable",
        "getFocused", "setFocused", "appendChild", "removeChild", "getFather", "getFirstChild", "insertBefore",
        "getPre", "getNext", "getSpaces", "setSpaces", "getOutter", "setOutter", "getOnClick", "setOnClick",
        "getClientW", "setClientW", "getClientH", "setClientH", "getRotate", "setRotate", "getOpacity",
        "setOpacity", "layout", "getPage", "genPageURL", "genAppURL", "client2Screen", "screen2Client",
        "local2Screen", "screen2Local", "getHCellAlign", "setHCellAlign", "getVCellAlign", "setVCellAlign",
        "getYSort", "setYSort", "applyCSS"};
    EXPECT_EQ(66u, sizeof(methods) / sizeof(methods[0]));
    for (const char* m : methods) {
        bool found = false;
        for (const Row& r : kRows)
            found = found || std::string(r.method) == m;
        EXPECT_TRUE(found) << m;
    }
}

// On a freed item: the geometry, tree, identity, display and focus methods
// raise an error naming the method (try/catch sees it); the rest do nothing.
struct FreedRow {
    // Put after "f." to make the script. The part before the first parenthesis is also the method
    // name expected in the error message.
    const char* call;
    bool throws; // an error naming the method, which try/catch sees
};

// The arguments are ones the methods accept on a live item, such as four numbers for setSpaces,
// which ends the script when given two. What a row shows thus comes from the missing item and not
// from a bad argument. The two halves of a pair can differ: getOnClick raises the error,
// setOnClick does not.
const FreedRow kFreed[] = {
    {"getW()", true}, {"setW(1)", true}, {"getH()", true}, {"setH(1)", true}, {"getAutoW()", true},
    {"setAutoW(1)", true}, {"getAutoH()", true}, {"setAutoH(1)", true}, {"getMaxW()", true},
    {"setMaxW(1)", true}, {"getMinW()", true}, {"setMinW(1)", true}, {"getMaxH()", true}, {"setMaxH(1)", true},
    {"getMinH()", true}, {"setMinH(1)", true}, {"getX()", true}, {"setX(1)", true}, {"getY()", true},
    {"setY(1)", true}, {"getId()", true}, {"setId('a')", true}, {"getName()", true}, {"setName('a')", true},
    {"getDisplay()", true}, {"setDisplay(1)", true}, {"getSelectable()", true}, {"setSelectable(1)", true},
    {"getFocused()", true}, {"setFocused(1)", true}, {"appendChild(UIBody)", true},
    {"removeChild(UIBody)", true}, {"getFather()", true}, {"getFirstChild()", true},
    {"insertBefore(UIBody, UIBody)", true}, {"getPre()", true}, {"getNext()", true}, {"getSpaces()", true},
    {"setSpaces([1,2,3,4])", true}, {"getOutter()", true}, {"setOutter([1,2,3,4])", true},
    {"getOnClick()", true}, {"setOnClick(1)", false}, {"getClientW()", true}, {"setClientW(1)", true},
    {"getClientH()", true}, {"setClientH(1)", true}, {"getRotate()", false}, {"setRotate(1)", false},
    {"getOpacity()", false}, {"setOpacity(1)", false}, {"layout()", false}, {"getPage()", false},
    {"genPageURL('a')", false}, {"genAppURL('a')", false}, {"client2Screen([1,1])", false},
    {"screen2Client([1,1])", false}, {"local2Screen([1,1])", false}, {"screen2Local([1,1])", false},
    {"getHCellAlign()", false}, {"setHCellAlign(1)", false}, {"getVCellAlign()", false},
    {"setVCellAlign(1)", false}, {"getYSort()", false}, {"setYSort(true)", false}, {"applyCSS({w:1})", false},
};

// Adds nothing to UIFixture. Its tests also cover live items that the one-line rows of the table
// don't suit.
class UIFreedItem : public UIFixture {};

TEST_F(UIFreedItem, MethodsOnAFreedItem) {
    ASSERT_EQ(66u, sizeof(kFreed) / sizeof(kFreed[0]));
    h.Eval("var f = createItemByType('div');");
    h.Step(); // never attached: released
    // The variable `f` outlives its item, so one released object serves all the rows.
    for (const FreedRow& r : kFreed) {
        const std::string call = r.call, name = call.substr(0, call.find('('));
        // The script ends in 'went on' if the call returns, whatever it returned, and in the
        // message if it threw. For "getW()" the expected message is "getW: its item was removed".
        const std::string script = "try { f." + call + "; 'went on' } catch (e) { e.message }";
        // Eval shows a string result with its quotes, so the expected texts carry them too.
        EXPECT_EQ(r.throws ? "\"" + name + ": its item was removed\"" : "\"went on\"", h.Eval(script)) << r.call;
    }
}

// The "onFree" handler runs while its item goes away (its count already 0):
// the item still answers the handler's calls, and is not revived by them.
TEST_F(UIFreedItem, OnFreeHandlerStillReachesItsItem) {
    // The handler stores its findings in the global `seen`, since the item can no longer be asked
    // once the step is over. "going true" means that the id was still readable and that the item
    // had no father.
    h.Eval("var seen = 'none'; var g = createItemByType('div'); g.setId('going');"
           "g.onFree = function () { seen = this.getId() + ' ' + (this.getFather() === null); };");
    h.Step(); // never attached: released
    EXPECT_EQ("\"going true\"", h.Eval("seen"));
    // Once the handler has run, the same getId call fails as on other released items.
    EXPECT_EQ("\"getId: its item was removed\"", h.Eval("try { g.getId(); 'went on' } catch (e) { e.message }"));
}

TEST_F(UIFreedItem, ForeignThisAndThePrototypeDoNothing) {
    // The prototype has no item behind it, and neither does a plain object or a number. Unlike a
    // released item, these give undefined and raise no error, so the two cases must stay apart.
    EXPECT_EQ("undefined", h.Eval("ZQXJSUIDiv.getW()"));
    EXPECT_EQ("undefined", h.Eval("ZQXJSUIDiv.getW.call({})"));
    EXPECT_EQ("undefined", h.Eval("ZQXJSUIDiv.setW.call(7, 3)"));
    // At the top level of a script `this` is the global object, which is what the page's `zqx` has
    // to be.
    EXPECT_EQ("true", h.Eval("UIBody.zqx === this"));
}

TEST_F(UIFreedItem, RotationAndOpacityGoThroughTheItem) {
    // A plain division would read 0 and 255 whatever is set, so a TurnDiv is needed to see the
    // values pass through. It is the first child of the page, which is how the script finds it.
    TurnDiv* t = Add(root, new TurnDiv(Env()));
    t->rotate = 98304; // 1.5 in 16.16
    h.Eval("var t = UIBody.getFirstChild();");
    // Reading drops the fraction toward zero: 98304 / 65536 = 1.5 gives 1, and -1.5 gives -1,
    // where rounding down would give -2.
    EXPECT_EQ("1", h.Eval("t.getRotate()"));
    t->rotate = -98304;
    EXPECT_EQ("-1", h.Eval("t.getRotate()"));
    h.Eval("t.setRotate(2.75); t.setOpacity(128)");
    // Setting keeps the fraction: 2.75 * 65536 = 180224. Opacity is passed on unscaled.
    EXPECT_EQ(180224, t->rotate);
    EXPECT_EQ(128, t->opacity);
    EXPECT_EQ("128", h.Eval("t.getOpacity()"));
}

TEST_F(UIFreedItem, OnClickWithANonFunctionMarksNoHandler) {
    ZQXUIDiv* d = Add(root, Div());
    h.Eval("var d = UIBody.getFirstChild(); d.setOnClick(function() {});");
    // The flag follows the kind of value last set: a function turns it on, and the text set next
    // turns it off again.
    EXPECT_EQ(1, d->HasOnClick());
    h.Eval("d.setOnClick('text')");
    EXPECT_EQ(0, d->HasOnClick());
    // The value itself is stored even though it cannot be called, so script reads back what it
    // set.
    EXPECT_EQ("\"text\"", h.Eval("d.onClick"));
}

TEST_F(UIFreedItem, SetYOnAPageScrollsIt) {
    // On the page setY asks for a scroll instead of placing an item, and the test's root records
    // the target. The sign is kept: -40 arrives as -40.
    h.Eval("UIBody.setY(-40)");
    ASSERT_EQ(1u, root->scrollTargets.size());
    EXPECT_EQ(-40, root->scrollTargets[0].y);
}

} // namespace ui_item_binding_test
