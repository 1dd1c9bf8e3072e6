// The HUD item tree: result codes of the tree operations, links that
// refusals leave alone, removal and addition during walks, the
// description's keys, script holds and the item's end.
#include "HudFixture.h"

namespace {

class HudTree : public HudFixture {
protected:
    // The names of father's children, first to last, checked against the
    // backward links too.
    static std::string Children(ZQX3DHudItem* father) {
        std::string out, back;
        for (ZQX3DHudItem* c = father->FirstChild(); c; c = c->GetNextItem())
            out += static_cast<LogItem*>(c)->name;
        for (ZQX3DHudItem* c = father->lpLastChild; c; c = c->GetPreItem())
            back.insert(0, static_cast<LogItem*>(c)->name);
        return out == back ? out : out + " / " + back;
    }
};

TEST_F(HudTree, AppendAndInsertAnswerTheirCodesAndRefusalsChangeNoList) {
    LogItem* f = Log("f");
    LogItem* g = Log("g");
    LogItem* a = Log("a");
    LogItem* b = Log("b");
    LogItem* c = Log("c");
    LogItem* x = Log("x");
    EXPECT_EQ(f->InsertBefore(a, nullptr), -1); // no children yet
    EXPECT_EQ(f->AppendChild(a), 0);
    EXPECT_EQ(f->AppendChild(a), -1); // already has a father
    EXPECT_EQ(g->AppendChild(a), -1);
    EXPECT_EQ(f->InsertBefore(b, nullptr), -1);
    EXPECT_EQ(g->AppendChild(x), 0);
    EXPECT_EQ(f->InsertBefore(b, x), -2); // x is g's
    EXPECT_EQ(f->InsertBefore(x, a), -1); // x has a father
    EXPECT_EQ(f->InsertBefore(b, a), 0);  // the new first child
    EXPECT_EQ(f->InsertBefore(c, a), 0);
    EXPECT_EQ(Children(f), "bca");
    EXPECT_EQ(Children(g), "x");
    EXPECT_EQ(a->GetFather(), f);
    EXPECT_EQ(f->HasChild(a), 1);
    EXPECT_EQ(a->HasChild(f), 0);
    EXPECT_EQ(f->HasChild(nullptr), 0);
    EXPECT_EQ(a->iRefCount, 2); // the creator's and the tree's

    EXPECT_EQ(g->RemoveChild(a), -2);
    EXPECT_EQ(a->RemoveChild(b), -1); // a has no children
    EXPECT_EQ(f->RemoveChild(c), 0);
    EXPECT_EQ(c->GetFather(), nullptr);
    EXPECT_EQ(c->GetNextItem(), nullptr);
    EXPECT_EQ(Children(f), "ba");
    EXPECT_EQ(f->RemoveAllChild(), 0);
    EXPECT_EQ(Children(f), "");
    for (LogItem* i : {f, g, a, b, c, x})
        i->Release();
}

// An item linked under itself or a descendant would make every walk
// endless; a top-level item linked as a child would corrupt the layer's list.
TEST_F(HudTree, CyclesAndTheLayersTopLevelItemsAreRefused) {
    LogItem* a = Log("a");
    LogItem* b = Log("b");
    LogItem* c = Log("c");
    ASSERT_EQ(a->AppendChild(b), 0);
    ASSERT_EQ(b->AppendChild(c), 0);
    EXPECT_EQ(a->AppendChild(a), -1);
    EXPECT_EQ(c->AppendChild(a), -1);
    EXPECT_EQ(b->InsertBefore(a, c), -1);
    EXPECT_EQ(Children(c), "");

    ZQX3DHudItem* top = Top("{type:'shape', id:'top'}");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->iInLayer, 1);
    EXPECT_EQ(a->AppendChild(top), -1);
    EXPECT_EQ(layer->GetHudItem(ZQXString("top")), top);
    EXPECT_EQ(layer->RemoveHudItem(c), -1); // a nested item is not the layer's
    ++top->iRefCount;
    EXPECT_EQ(layer->RemoveHudItem(top), 0);
    EXPECT_EQ(top->iInLayer, 0);
    EXPECT_EQ(a->AppendChild(top), 0); // free to be linked now
    top->Release();
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(HudTree, ItemsRemovedOrAddedDuringAWalkAreSkippedOrVisited) {
    LogItem* f = Log("f");
    LogItem* a = Log("a");
    LogItem* b = Log("b");
    LogItem* c = Log("c");
    for (LogItem* i : {a, b, c}) {
        f->AppendChild(i);
        i->Release(); // the tree keeps them
    }
    a->onUpdate = [&] { f->RemoveChild(b); }; // the child the walk visits next: freed
    c->onUpdate = [&] {
        LogItem* d = Log("d"); // added at the end while the walk stands there
        f->AppendChild(d);
        d->Release();
        c->onUpdate = nullptr;
    };
    f->Update();
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"f update", "a update", "b freed", "c update", "d update"}));
    f->Release();
}

// A handler that removes its own item (or its father) during that item's
// update must not free code that is still running.
TEST_F(HudTree, AnItemThatRemovesItselfDuringItsUpdateLivesToTheEndOfIt) {
    LogItem* f = Log("f");
    LogItem* a = Log("a");
    LogItem* b = Log("b");
    f->AppendChild(a);
    f->AppendChild(b);
    a->Release();
    b->Release();
    a->onUpdate = [&] {
        f->RemoveChild(a);
        HudLog().push_back(a->name + " still here");
    };
    f->Update();
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"f update", "a update", "a still here", "a freed", "b update"}));
    f->Release();
}

TEST_F(HudTree, ItemByIdFindsTheItemItselfBeforeItsChildren) {
    ZQX3DHudItem* top = Make("{type:'shape', id:'same', items:[{type:'shape', id:'same'},"
                             " {type:'shape', id:'kid', items:[{type:'shape', id:'deep'}]}]}");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetItemById(ZQXString("same")), top);
    ZQX3DHudItem* deep = top->GetItemById(ZQXString("deep"));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetFather()->GetId(), ZQXString("kid"));
    EXPECT_EQ(top->GetItemById(ZQXString("Deep")), nullptr); // exact match only
    top->Release();
}

struct KeysCase {
    const char* name;
    const char* desc;
    const char* check; // script over the description `d` and the item `it`
    const char* result;
};

class HudKeys : public HudFixture, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(HudKeys, DescriptionKeys) {
    const KeysCase& c = GetParam();
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval(std::string("var d = ") + c.desc + "; d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    ZQX3DHudItem* item = ZQX3DHudItem::MakeItem(layer, CX(), d);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(EvalOn(item, c.check), c.result);
    item->Release();
}

const KeysCase kKeys[] = {
    {"ConsumedKeysGoIdUIEventAndViewRangeStay",
     "{type:'shape', id:'x', ui_event:1, view_range:100, pos:[1, 2, 3], items:[], display:0, callbacks:1,"
     " anchor_h:1, anchor_v:2, fade:1, flash:1, flash_alpha:0.5, shade:1, shade_r:2}",
     "Object.keys(d).sort().join()", "\"id,ui_event,view_range\""},
    {"PosIsReadAsAVector", "{type:'shape', pos:[1.5, -2, 0.25]}", "var p = []; it.getPos(p); p",
     "[1.5, -2, 0.25]"},
    {"FadePosDefaultsToPos", "{type:'shape', pos:[1, 2, 3], fade:1, fade_size:0.5}",
     "var a = [], b = []; it.getFadePos(a); it.getShowPos(b); [a, b, it.getFadeSize()]",
     "[[1, 2, 3], [1, 2, 3], 0.5]"},
    {"FadePosIsIgnoredWithoutFade", "{type:'shape', pos:[1, 2, 3], fade_pos:[7, 7, 7], fade_alpha:0.5}",
     "var a = []; it.getFadePos(a); [a, it.getFadeAlpha(), 'fade_pos' in d]", "[[0, 0, 0], 0, false]"},
    {"FadeTakesItsOwnPos", "{type:'shape', pos:[1, 2, 3], fade:1, fade_pos:[4, 5, 6]}",
     "var a = []; it.getFadePos(a); a", "[4, 5, 6]"},
    {"LeftoversLandOnTheScriptObject", "{type:'shape', id:'k', note:'mine', onFree:null}",
     "[it.note, it.id, it.getId(), 'type' in it]", "[\"mine\", \"k\", \"k\", false]"},
};

INSTANTIATE_TEST_SUITE_P(Keys, HudKeys, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeysCase>& i) { return std::string(i.param.name); });

TEST_F(HudTree, FieldsTheDescriptionSets) {
    ZQX3DHudItem* item = Make("{type:'shape', view_range:100, display:2, anchor_h:1, anchor_v:2, callbacks:1,"
                              " ui_event:1, flash:2, flash_alpha:0.5, shade:1, shade_r:9, shade_a:4}");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->iViewRange, 655); // 2^32 / 6553600
    EXPECT_EQ(item->iDisplay, 2);
    EXPECT_EQ(item->iAnchorH, 1);
    EXPECT_EQ(item->iAnchorV, 2);
    EXPECT_EQ(item->iCallbacks, 1);
    EXPECT_EQ(item->iUIEvent, 1);
    EXPECT_EQ(item->iFlash, 2);
    EXPECT_EQ(item->iFlashAlpha, 32768);
    EXPECT_EQ(item->iShadeR, 9);
    EXPECT_EQ(item->iShadeA, 4);
    // A later description without "fade" turns fading off.
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("({fade:1})", &v));
    JS::RootedObject on(CX(), &v.toObject());
    item->ApplyFrom(on);
    EXPECT_EQ(item->iFade, 1);
    ASSERT_TRUE(h.Eval("({display:1})", &v));
    JS::RootedObject off(CX(), &v.toObject());
    item->ApplyFrom(off);
    EXPECT_EQ(item->iFade, 0);
    EXPECT_EQ(item->iFlash, 2); // absent keys leave the rest
    item->Release();
}

TEST_F(HudTree, ScriptReleasesNeedAnEarlierHold) {
    ZQX3DHudItem* top = Top("{type:'shape', items:[{type:'shape', id:'kid'}]}");
    ASSERT_NE(top, nullptr);
    ZQX3DHudItem* kid = top->GetItemById(ZQXString("kid"));
    EXPECT_EQ(kid->iRefCount, 1); // the tree's
    // Without a hold a release would free an item the tree still links.
    EXPECT_EQ(EvalOn(kid, "var k = it; k.release(); k.release(); k.getId()"), "\"kid\"");
    EXPECT_EQ(kid->iRefCount, 1);
    EXPECT_EQ(h.Eval("k.hold(); k.getFather().removeChild(k)"), "0");
    EXPECT_EQ(kid->iRefCount, 1); // the script's hold keeps it
    EXPECT_EQ(h.Eval("k.release(); [k.getId(), k.getFather(), k.getDisplay()]"), "[undefined, undefined, undefined]");
}

TEST_F(HudTree, FreeRunsOnFreeAndLeavesAKeptScriptObjectInert) {
    ZQX3DHudItem* item = Make("{type:'shape', id:'gone', items:[{type:'shape'}],"
                              " onFree:function () { freed = [this.getId(), this.firstChild() != null]; }}");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(EvalOn(item, "var kept = it; var freed = null; 0"), "0");
    item->Release();
    EXPECT_EQ(h.Eval("freed"), "[\"gone\", true]");
    EXPECT_EQ(h.Eval("[kept.getId(), kept.appendNewChild({type:'shape'}), kept.getDisplay()]"),
              "[undefined, undefined, undefined]");
}

} // namespace
