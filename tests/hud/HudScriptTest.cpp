// The HUD factory and the script classes, from a page's script: type
// matching, leftovers, lazily made script objects, the tree methods' codes,
// numbers through single precision, and `this` and arguments of the wrong
// kind.
#include "../ui3d/ScriptCase.h"
#include "HudFixture.h"

namespace hud_script_test {

// Serves both TEST_P and TEST_F. The TEST_F bodies must not call GetParam, which has a value only
// in the parameterised runs.
class HudScript : public HudFixture, public ::testing::WithParamInterface<ScriptCase> {};

// The value of the script's last expression is compared as text, with strings in quotes and
// undefined spelled out inside arrays.
TEST_P(HudScript, Runs) {
    EXPECT_EQ(h.Eval(GetParam().script), GetParam().result) << GetParam().script;
}

// In the tree codes -1 refuses null, the item itself or one that already has a place, and -2
// answers a child or reference item that belongs to another father. An unknown type loses its type
// key though nothing is made, while its other keys stay. A leftover getId does not hide the
// method, but unknown keys such as mine become properties. In the position case the child at (1,
// 2) in a father at (10, 20) has its origin at (11, 22) on the screen, and scr2Local takes that
// back to 0.
const ScriptCase kCases[] = {
    {"TypesMatchInAnyCase", "var s = L.addHudItem({type:'SHAPE', id:'s'}); [typeof s, L.getHudItem('s') === s]",
     "[\"object\", true]"},
    {"UnknownTypesMakeNothingAndLoseTheirTypeKey",
     "var d = {type:'div', id:'x'}, e = {id:'y'}; [L.addHudItem(d), 'type' in d, L.addHudItem(e), d.id]",
     "[null, false, null, \"x\"]"},
    {"StylesApplyBeforeTheTypeIsRead",
     "var s = L.addHudItem({css:{type:'shape', face_a:9}, id:'c'}); var c = []; s.getFaceColor(c); c",
     "[0, 0, 0, 9]"},
    {"AppendNewChildTakesArraysAndAnswersNullForThem",
     "var s = L.addHudItem({type:'shape'});"
     "[s.appendNewChild([{type:'shape', id:'a'}, null, 5, {type:'shape', id:'b'}]), s.firstChild().getId(),"
     " s.firstChild().getNextItem().getId(), s.firstChild().getNextItem().getNextItem()]",
     "[null, \"a\", \"b\", null]"},
    {"InsertNewBeforeNeedsAChildToGoBefore",
     "var s = L.addHudItem({type:'shape'}); var b = s.appendNewChild({type:'shape', id:'b'});"
     "var a = s.insertNewBefore({type:'shape', id:'a'}, b);"
     "[a.getNextItem() === b, s.insertNewBefore({type:'shape'}, null), s.insertNewBefore({type:'shape'}, s),"
     " s.firstChild() === a, b.getNextItem()]",
     "[true, null, null, true, null]"},
    {"TreeCodesFromScript",
     "var s = L.addHudItem({type:'shape'}); var t = L.addHudItem({type:'shape'});"
     "var a = s.appendNewChild({type:'shape'}); var b = t.appendNewChild({type:'shape'});"
     "[s.appendChild(a), s.appendChild(t), s.appendChild(s), s.insertBefore(a, null), s.insertBefore(a, b),"
     " s.hasChild(a), a.hasChild(s), s.hasChild({}), t.removeChild(a), s.removeAllChild(), s.firstChild(),"
     " a.removeChild(b), s.appendChild(null)]",
     "[-1, -1, -1, -1, -2, 1, 0, 0, -2, 0, null, undefined, -1]"}, // a went with the tree's reference
    {"LeftoversDoNotOverwriteWhatTheScriptObjectHas",
     "var s = L.addHudItem({type:'shape', getId:5, mine:{n:1}, onHUDEvent:function () {}});"
     "[typeof s.getId, s.mine.n, typeof s.onHUDEvent]",
     "[\"function\", 1, \"function\"]"},
    {"NumbersCrossAsSinglePrecision",
     // 3/65536 less a little: single precision rounds it up to 3/65536, a
     // double would truncate to 2.
     "var s = L.addHudItem({type:'shape'}); var x = 4.5776367187499e-5; s.setFadeSize(x); s.setFadeAlpha(-2.5);"
     "s.setFadePos([x, 1e-6, 1000.5]); var p = []; s.getFadePos(p);"
     "[s.getFadeSize() * 65536, s.getFadeAlpha(), p[0] * 65536, p[1], p[2]]",
     "[3, -2.5, 3, 0, 1000.5]"},
    {"PositionsConvertThroughTheFathers",
     "var s = L.addHudItem({type:'shape', pos:[10, 20, 0]}); var a = s.appendNewChild({type:'shape', pos:[1, 2, 3]});"
     "var p = [0, 0, 0]; a.local2Scr(p); var q = [11, 22, 3]; a.scr2Local(q); a.setPos([5, 5, 5]); var r = [];"
     "a.getPos(r); [p, q, r]",
     "[[11, 22, 3], [0, 0, 0], [5, 5, 5]]"},
    {"FlashAndDisplay",
     "var s = L.addHudItem({type:'shape'}); var f0 = s.isFlash(); s.setFlash(1, 0.5); s.setDisplay(0);"
     "var id = s.getId(); s.setId(7); [f0, s.isFlash(), s.getDisplay(), id, s.getId()]",
     "[0, 1, 0, \"\", \"7\"]"},
    {"BaseMethodsTakeAnyHudClassButNoOtherThis",
     "var s = L.addHudItem({type:'shape', id:'s'}); var m = ZQX3DNode.createByCSS({});"
     "var r = [ZQXHudShape.getId.call(s), ZQXHudShape.getId.call(m), ZQXHudShape.getMode.call({}),"
     "         s.appendChild(m), s.removeChild(UIBody), ZQXHudShape.getId.call(ZQXHudShape)];"
     "m.release(); r",
     "[\"s\", undefined, undefined, -1, -1, undefined]"},
};

INSTANTIATE_TEST_SUITE_P(Script, HudScript, ::testing::ValuesIn(kCases), ScriptCaseName);

TEST_F(HudScript, AnItemWithoutLeftoversGetsItsScriptObjectOnFirstAsk) {
    ZQX3DHudItem* top = Make("{type:'shape', pos:[1, 2, 3], fade:0, items:[{type:'shape', id:'kid'}]}");
    ASSERT_NE(top, nullptr);
    // Asked with 0, the call makes no object. Each key of the top item is consumed, so nothing was
    // left over that needed one.
    EXPECT_EQ(top->GetJSObject(0), nullptr);
    ZQX3DHudItem* kid = top->FirstChild();
    ASSERT_NE(kid->GetJSObject(0), nullptr); // "id" is left over
    // The question goes through the kid, so it is getFather that makes the top's object. Comparing
    // two calls shows that the object is kept and not made anew each time.
    EXPECT_EQ(EvalOn(kid, "[it.getFather().getPos !== undefined, it.getFather() === it.getFather()]"),
              "[true, true]");
    EXPECT_NE(top->GetJSObject(0), nullptr);
    // Releasing the top also ends the kid, which needs no release of its own.
    top->Release();
}

// Results go back through single precision too.
TEST_F(HudScript, FixedResultsAreWidenedFromSinglePrecision) {
    ZQX3DHudItem* item = Make("{type:'shape'}");
    // Written to the field directly, since the script setter would already round the value on its
    // way in.
    item->iFadeAlpha = 16777217; // 256 + 1/65536: 25 significant bits
    // A float holds 24 significant bits, so 16777217 becomes 16777216, exactly 256. Widened
    // straight to a double the last bit would survive and the comparison would be false.
    EXPECT_EQ(EvalOn(item, "it.getFadeAlpha() === 256"), "true");
    item->Release();
}

TEST_F(HudScript, ALayerRemovesOnlyItsOwnTopLevelItems) {
    // The child is refused with -1 and stays with its father. Removing s answers 0 and frees a
    // along with it, so a second removal answers -1 and both script objects answer undefined.
    EXPECT_EQ(h.Eval("var s = L.addHudItem({type:'shape'}); var a = s.appendNewChild({type:'shape'});"
                     "[L.removeHudItem(a), a.getFather() === s, L.removeHudItem(s), L.removeHudItem(s),"
                     " s.getId(), a.getId()]"),
              "[-1, true, 0, -1, undefined, undefined]");
}

} // namespace hud_script_test
