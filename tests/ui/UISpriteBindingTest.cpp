// The script side of sprites: the "UISprite" class (construction, constants,
// finalizer and moving collections), the sprite-item methods, the sprite
// attribute, and the division's sprite pool ("addSprite", "freeSprite",
// "sprite_buf").
#include <js/GCAPI.h>

#include "UIFixture.h"
#include "ZQXLogCapture.h"
#include "ZQXJSUISprite.h"
#include "ZQXUISprite.h"
#include "ZQXUISpriteDIV.h"

namespace ui_sprite_binding_test {

class UISpriteBinding : public UIFixture {
protected:
    void Collect() { JS::NonIncrementalGC(CX(), JS::GCOptions::Shrink, JS::GCReason::API); }
    int PoolSize(ZQXUIDiv* d) {
        int n = 0;
        for (ZQXUISpriteDIV* p = d->lpSpritePool; p && n < 1000; p = p->lpNextFree)
            ++n;
        return n;
    }
    int Children(ZQXUIItem* d) {
        int n = 0;
        for (ZQXUIItem* k = d->FirstChild(); k; k = k->GetNextItem())
            ++n;
        return n;
    }
};

struct Row {
    const char* name;
    const char* script;
    const char* result;
};

// `it` is a sprite item in UIBody without a sprite; `s` a 16 x 8 sprite.
const Row kRows[] = {
    {"constants", "[s.STOP, s.GOTO, s.SHIFT, s.STAY, s.STAYFOR, s.NOTIFY]", "[-1, -2, -3, -4, -5, -6]"},
    {"constants_are_read_only", "s.NOTIFY = 5; UISprite.prototype.STOP = 3; delete s.NOTIFY; [s.NOTIFY, s.STOP]",
     "[-6, -1]"},
    {"constants_are_enumerable", "var k = []; for (var n in UISprite.prototype) k.push(n); k.indexOf('STAYFOR') >= 0",
     "true"},
    {"frame_size", "[s.getFrameW(), s.getFrameH()]", "[16, 8]"},
    {"unknown_words_land_on_the_object", "[s.w, s.frames, s.tag]", "[undefined, undefined, \"hero\"]"},
    {"no_arguments_no_sprite", "var e = new UISprite(); [e.getFrameW(), e.NOTIFY]", "[undefined, -6]"},
    {"a_non_object_argument_makes_an_empty_sprite", "new UISprite(5).getFrameW()", "0"},
    {"without_new_nothing_is_made", "UISprite({w:4})", "undefined"},
    {"getIndex_without_sprite", "[it.getIndex(), it.getState(), it.getSprite()]", "[null, null, null]"},
    {"getIndex_with_sprite", "it.setSprite(s); it.setIndex(2); [it.getIndex(), it.getState(), it.getSprite() === s]",
     "[2, 0, true]"},
    {"setSprite_with_index", "it.setSprite(s, '3'); [it.getIndex(), it.getW(), it.getH()]", "[3, 16, 8]"},
    {"setSprite_with_a_plain_object_changes_nothing", "it.setSprite({w:4, h:4, frames:[0]}); it.getSprite()", "null"},
    {"setState", "it.setSprite(s); [it.setState(1), it.getState()]", "[undefined, 1]"},
    {"setCallback_keeps_hidden_properties",
     "var f = function () {}; var t = {}; it.setCallback(f, t); [it.__Callback === f, it.__CallbackThis === t]",
     "[true, true]"},
    {"setCallback_non_function_clears", "it.setCallback(function () {}); it.setCallback(7); it.__Callback",
     "undefined"},
    {"methods_on_a_foreign_this_do_nothing", "it.getIndex.call({}); s.getFrameW.call(it)", "undefined"},
    {"item_methods_are_shared", "it.setX(4); it.setY(5); [it.getX(), it.getY(), it.getFather() === UIBody]",
     "[4, 5, true]"},
};

class UISpriteRows : public UISpriteBinding, public ::testing::WithParamInterface<Row> {};

TEST_P(UISpriteRows, Script) {
    h.Eval("var s = new UISprite({w:16, h:8, frames:[0, 1, 2, 3], tag:'hero'});"
           "var it = createItemByType('sprite'); UIBody.appendChild(it)");
    EXPECT_EQ(GetParam().result, h.Eval(GetParam().script)) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(Rows, UISpriteRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// The attribute "sprite" builds a "UISprite" from a plain object, where
// "setSprite" takes only "UISprite" objects.
TEST_F(UISpriteBinding, SpriteAttributeConstructsFromAPlainObject) {
    EXPECT_EQ("[true, 6, 6, 2, 1, 7]",
              h.Eval("UIBody.setInnerItems([{type:'sprite', id:'sp', sprite:{w:6, h:6, frames:[0, 1, 2]},"
                     " autofree:0, frame:2, transform:1, x:1, y:7}]);"
                     "var sp = UIBody.getElementById('sp');"
                     "[sp.getSprite() instanceof UISprite, sp.getSprite().getFrameW(), sp.getW(), sp.getIndex(),"
                     " sp.getX(), sp.getY()]"));
    ZQXUISpriteDIV* sp = static_cast<ZQXUISpriteDIV*>(root->FirstChild());
    ASSERT_NE(nullptr, sp->lpSprite);
    EXPECT_EQ(0, sp->iAutoFree);
    // Words the item took do not land on its script object.
    EXPECT_EQ("[undefined, undefined, undefined]", h.Eval("[sp.sprite, sp.autofree, sp.transform]"));
    // A "UISprite" object is used as it is; a value that is not an object is ignored.
    EXPECT_EQ("[true, null, null]",
              h.Eval("var u = new UISprite({w:2}); UIBody.setInnerItems([{type:'sprite', id:'a', sprite:u},"
                     " {type:'sprite', id:'b', sprite:'x'}]);"
                     "[UIBody.getElementById('a').getSprite() === u, UIBody.getElementById('b').getSprite(),"
                     " UIBody.getElementById('b').sprite === undefined ? null : 1]"));
}

TEST_F(UISpriteBinding, SpriteItemsBuildChildrenFromItems) {
    EXPECT_EQ("[\"kid\", true, 1]",
              h.Eval("var loaded = 0; UIBody.setInnerItems([{type:'sprite', items:[{type:'sprite', id:'kid',"
                     " onLoad:function () { if (this.getId() === 'kid') ++loaded; }}, {type:'nothing'}, 5]}]);"
                     "var k = UIBody.getFirstChild().getFirstChild();"
                     "[k.getId(), k.getNext() === null, loaded]"));
}

// The script object owns one reference; items hold their own. The
// finalizer leaves the sprite to its items and clears the back pointer.
TEST_F(UISpriteBinding, FinalizerLeavesTheSpriteToItsItems) {
    h.Eval("var it = createItemByType('sprite'); UIBody.appendChild(it);"
           "it.setSprite(new UISprite({w:3, h:3, frames:[0]}));"
           "for (var i = 0; i < 20; ++i) new UISprite({w:1, h:1, frames:[0], image:'x' + i + '.png'});");
    ZQXUISpriteDIV* it = static_cast<ZQXUISpriteDIV*>(root->FirstChild());
    ZQXUISprite* sprite = it->lpSprite;
    ASSERT_NE(nullptr, sprite);
    EXPECT_NE(nullptr, sprite->GetJSObject(0));
    h.Eval("it.getSprite() !== null"); // no script reference is kept
    Collect();
    Collect();
    EXPECT_EQ(1, sprite->iRefCount);
    EXPECT_EQ(nullptr, sprite->GetJSObject(0));
    EXPECT_EQ("[null, 3]", h.Eval("[it.getSprite(), it.getW()]"));
    // Sprites without items gave their pictures back.
    for (FakeResStub* stub : h.resLib->stubs)
        if (Utf8(stub->sName).rfind("fake://", 0) != 0) {
            EXPECT_EQ(0, stub->locks) << Utf8(stub->sName);
        }
    it->SetSprite(nullptr);
}

// A collection that moves objects keeps the back pointer on the object.
TEST_F(UISpriteBinding, BackPointerFollowsMovedObjects) {
    h.Eval("var keep = []; for (var i = 0; i < 200; ++i) keep.push(new UISprite({w:i}));"
           "var it = createItemByType('sprite'); UIBody.appendChild(it); it.setSprite(keep[151]);"
           "for (var i = 0; i < 200; i += 2) keep[i] = null;");
    Collect();
    Collect();
    EXPECT_EQ("[true, 151]", h.Eval("[it.getSprite() === keep[151], it.getSprite().getFrameW()]"));
}

TEST_F(UISpriteBinding, AddSpriteFillsThePoolWithEight) {
    EXPECT_EQ("null", h.Eval("UIBody.addSprite({w:1})"));
    EXPECT_EQ(0, Children(root));
    EXPECT_EQ("[true, 0, 0, 4, 4, 7]",
              h.Eval("var s = new UISprite({w:4, h:4, frames:[0, 1]}); var a = UIBody.addSprite(s, 9);"
                     "[a.getSprite() === s, a.getX(), a.getY(), a.getW(), a.getH(), 7]"));
    EXPECT_EQ(8, Children(root));
    EXPECT_EQ(7, PoolSize(root));
    EXPECT_EQ("[3, 5, \"\"]", h.Eval("var b = UIBody.addSprite(s, 3, 5); [b.getX(), b.getY(), b.getDisplay()]"));
    EXPECT_EQ(6, PoolSize(root));
}

TEST_F(UISpriteBinding, AddSpriteReorders) {
    h.Eval("var first = createItemByType('div'); UIBody.appendChild(first);"
           "var last = createItemByType('div'); UIBody.appendChild(last);"
           "var s = new UISprite({w:4, h:4, frames:[0]});");
    EXPECT_EQ("true", h.Eval("UIBody.addSprite(s, 0, 0, 1) === UIBody.getFirstChild().getNext().getNext()"
                             ".getNext().getNext().getNext().getNext().getNext().getNext().getNext()"));
    EXPECT_EQ("true", h.Eval("var c = UIBody.addSprite(s, 0, 0, 1, first); c.getNext() === first"));
    EXPECT_EQ("true", h.Eval("UIBody.getFirstChild() === c"));
}

TEST_F(UISpriteBinding, FreeSpriteTakesOnlyOwnChildrenOnce) {
    h.Eval("var s = new UISprite({w:4, h:4, frames:[0]}); var a = UIBody.addSprite(s, 1, 1);"
           "var other = createItemByType('div'); UIBody.appendChild(other);");
    EXPECT_EQ(7, PoolSize(root));
    h.Eval("other.freeSprite(a); UIBody.freeSprite(null); UIBody.freeSprite(other);");
    EXPECT_EQ(7, PoolSize(root));
    EXPECT_EQ("\"\"", h.Eval("a.getDisplay()")); // shown
    h.Eval("a.setCallback(function () {}); UIBody.freeSprite(a); UIBody.freeSprite(a)");
    EXPECT_EQ(8, PoolSize(root)); // a second free does not link it twice
    EXPECT_EQ("[\"hidden\", null, undefined]", h.Eval("[a.getDisplay(), a.getSprite(), a.__Callback]"));
}

TEST_F(UISpriteBinding, PoolHoldsOnlyCurrentChildren) {
    h.Eval("var s = new UISprite({w:4, h:4, frames:[0]}); UIBody.addSprite(s);"
           "var pooled = UIBody.getFirstChild().getNext(); UIBody.removeChild(pooled);");
    EXPECT_EQ(6, PoolSize(root));
    for (ZQXUISpriteDIV* p = root->lpSpritePool; p; p = p->lpNextFree) EXPECT_EQ(root, p->GetFather());
    h.Eval("UIBody.setInnerItems([])");
    EXPECT_EQ(0, PoolSize(root));
    EXPECT_EQ("true", h.Eval("UIBody.addSprite(s).getFather() === UIBody"));
    EXPECT_EQ(7, PoolSize(root));
}

TEST_F(UISpriteBinding, SpriteBufferFillsThePoolAhead) {
    h.Eval("UIBody.setInnerItems([{type:'div', id:'d', sprite_buf:3}]); var d = UIBody.getElementById('d');");
    ZQXUIDiv* d = static_cast<ZQXUIDiv*>(root->FirstChild());
    EXPECT_EQ(3, PoolSize(d));
    EXPECT_EQ(3, Children(d));
    EXPECT_EQ("[\"hidden\", undefined]", h.Eval("[d.getFirstChild().getDisplay(), d.sprite_buf]"));
    h.Eval("d.addSprite(new UISprite({frames:[0]}))");
    EXPECT_EQ(2, PoolSize(d));
    EXPECT_EQ(3, Children(d));
}

// "sprite_buf" sizes a native pool: held to the pool's bound with a line
// naming the key and the page's line, and the bound counts every item the
// pool made, shown or idle, until it leaves the division. (The pool's items
// are items its call builds: a call that also builds the division has one
// fewer to give, see the headless run's refusals.)
TEST_F(UISpriteBinding, SpriteBufferIsHeldToThePoolsBound) {
    const int most = ZQXUIDiv::kMaxPoolSprites;
    LogCapture log;
    h.Eval("UIBody.setInnerItems([{type:'div', id:'d'}]); var d = UIBody.getElementById('d');"
           "d.applyCSS({sprite_buf: 2000000000});");
    ZQXUIDiv* d = static_cast<ZQXUIDiv*>(root->FirstChild());
    EXPECT_EQ(most, Children(d));
    EXPECT_EQ(most, d->iPoolMade);
    EXPECT_EQ(1u, log.Count("sprite_buf 2000000000 is out of range 0 to 65536: 65536 used")) << log.Joined();
    // Full: more asked for are refused, once for a run of refusals.
    h.Eval("d.applyCSS({sprite_buf: 10}); var s = new UISprite({w:1, h:1, frames:[0]}), shown = 0;"
           "for (var i = 0; i < 65536 + 5; ++i) if (d.addSprite(s)) ++shown;");
    EXPECT_EQ("65536", h.Eval("shown"));
    EXPECT_EQ(most, Children(d));
    EXPECT_EQ(1u, log.Count("sprite_buf: more than 65536: refused")) << log.Joined();
    EXPECT_EQ(1u, log.Count("addSprite: more than 65536: refused")) << log.Joined();
    // An item that leaves the division leaves the count: the pool makes one more.
    h.Eval("d.removeChild(d.getFirstChild()); d.applyCSS({sprite_buf: 3});");
    EXPECT_EQ(most, d->iPoolMade);
    EXPECT_EQ(1u, log.Count("sprite_buf: a division's sprite pool holds at most 65536 items: 1 of 3 made"))
        << log.Joined();
    // Taken down at once, pool and all.
    h.Eval("d.setInnerItems([])");
    EXPECT_EQ(0, Children(d));
    EXPECT_EQ(0, d->iPoolMade);
    EXPECT_EQ(nullptr, d->lpSpritePool);
    h.Eval("d.applyCSS({sprite_buf: -5}); d.applyCSS({sprite_buf: 2});");
    EXPECT_EQ(2, PoolSize(d));
    EXPECT_EQ(1u, log.Count("sprite_buf -5 is out of range 0 to 65536: 0 used"));
}

// A pooled item removed from the middle of the pool leaves it at once; the
// rest stay linked both ways.
TEST_F(UISpriteBinding, AnItemLeavesThePoolFromAnyPlace) {
    h.Eval("UIBody.setInnerItems([{type:'div', id:'d', sprite_buf:5}]); var d = UIBody.getElementById('d');"
           "d.removeChild(d.getFirstChild().getNext().getNext());");
    ZQXUIDiv* d = static_cast<ZQXUIDiv*>(root->FirstChild());
    EXPECT_EQ(4, PoolSize(d));
    EXPECT_EQ(4, d->iPoolMade);
    ZQXUISpriteDIV* before = nullptr;
    for (ZQXUISpriteDIV* p = d->lpSpritePool; p; p = p->lpNextFree) {
        EXPECT_EQ(before, p->lpPrevFree);
        EXPECT_EQ(1, p->iPooled);
        EXPECT_EQ(d, p->GetFather());
        before = p;
    }
}

} // namespace ui_sprite_binding_test
