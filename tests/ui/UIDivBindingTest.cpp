/*
 * Checks the script methods and description words of a division, and what they do to the native
 * object behind it. A table of one-line scripts covers the bound methods: a parameterized test
 * runs each row on a new division, and a plain test compares the table with a separate list of
 * method names. The remaining tests need more than one script and one answer, so they drive the
 * fixture's fake resource library, its frame steps and captured log. There script and native code
 * act on the same division, and effects are read from either side. Cases that depend on loading
 * follow the order request, complete or fail, step, then inspect.
 */
#include "TestCaseName.h"
#include "UIFixture.h"
#include "ZQXUIText.h"

namespace ui_div_binding_test {

struct Row {
    // Names the case and is what the coverage test searches for. It may repeat: setInnerZML,
    // setFrame and setInnerItems each have several rows.
    const char* method;
    // Several statements may stand here; the value of the last expression is what gets compared.
    const char* script; // runs with `o`, a fresh division in UIBody
    // The answer as text: strings keep their double quotes, array elements are separated by a
    // comma and a space, and a call without a value gives undefined.
    const char* result;
};

// Colours read back as signed 32-bit numbers. setBackground(0xff0000) fills in the alpha byte,
// giving 0xFFFF0000, which is -65536, and 0 becomes opaque black, -16777216; the text 'none'
// clears the value to 0. setBrdColor adds no alpha, so 0xff0000 returns as 16711680. In the first
// setFrame row the second call repeats the URL and its sizes 9 are ignored, leaving [1, 2, 3, 4];
// the third passes a different text, 'f.png', and its sizes 5 are taken.
const Row kRows[] = {
    {"getBrdColor", "o.getBrdColor()", "0"},
    {"setBrdColor", "o.setBrdColor(0xff0000); var a = o.getBrdColor(); o.setBrdColor(0xff00ff00); [a, o.getBrdColor()]",
     "[16711680, -16711936]"},
    {"getBrdSize", "o.getBrdSize()", "0"},
    {"setBrdSize", "o.setBrdSize(3); var a = o.getBrdSize(); o.setBrdSize('4'); [a, o.getBrdSize()]", "[3, 4]"},
    {"getBackground", "o.getBackground()", "0"},
    {"setBackground", "o.setBackground(0); var a = o.getBackground(); o.setBackground(0xff0000);"
                      "var b = o.getBackground(); o.setBackground('none'); [a, b, o.getBackground()]",
     "[-16777216, -65536, 0]"},
    {"getImageURL", "o.getImageURL()", "null"},
    {"setImageURL", "o.setImageURL('pic.png'); o.getImageURL()", "\"res://app/pic.png\""},
    {"getImageRpt", "o.getImageRpt()", "\"none\""},
    {"setImageRpt", "var r = []; ['scale', 'both', 'hv', 'repeat-x', 'REPEAT-Y', 'v'].forEach(function(t) {"
                    " o.setImageRpt(t); r.push(o.getImageRpt()); }); o.setImageRpt(9); r.push(o.getImageRpt()); r",
     "[\"scale\", \"both\", \"h\", \"h\", \"none\", \"v\", \"scale\"]"},
    {"getCorner", "o.getCorner()", "0"},
    {"setCorner", "o.setCorner(6); o.getCorner()", "6"},
    {"getClip", "o.getClip()", "false"},
    {"setClip", "o.setClip(true); var a = o.getClip(); o.setClip(0); [a, o.getClip()]", "[true, false]"},
    {"getHAlign", "o.getHAlign()", "\"left\""},
    {"setHAlign", "o.setHAlign('center'); var a = o.getHAlign(); o.setHAlign('Right'); var b = o.getHAlign();"
                  "o.setHAlign(9); [a, b, o.getHAlign()]",
     "[\"center\", \"center\", \"right\"]"},
    {"getVAlign", "o.getVAlign()", "\"top\""},
    {"setVAlign", "o.setVAlign('bottom'); var a = o.getVAlign(); o.setVAlign(-4); [a, o.getVAlign()]",
     "[\"bottom\", \"top\"]"},
    {"setInnerZML", "o.setInnerZML(\"[{type:'div', id:'a'}, {type:'div', id:'b'}]\");"
                    "[o.getFirstChild().getId(), o.getFirstChild().getNext().getId()]",
     "[\"a\", \"b\"]"},
    {"setInnerZML", "o.setInnerZML(\"[{type:'div'}]\"); o.setInnerZML(\"{type:'div'}\"); o.setInnerZML('(');"
                    "o.getFirstChild() !== null",
     "true"},
    {"applyZML", "o.appendChild(createItemByType('div')); o.applyZML(\"{id:'z', w:5}\");"
                 "[o.getId(), o.getW(), o.getFirstChild()]",
     "[\"z\", 5, null]"},
    {"getElementById", "var c = createItemByType('div'); c.setId('k'); o.appendChild(c); o.setId('k');"
                       "[o.getElementById('k') === o, o.getElementById('none')]",
     "[true, null]"},
    {"getElementsByName", "var c = createItemByType('div'); c.setName('n'); o.appendChild(c); o.setName('n');"
                          "var r = o.getElementsByName('n'); [r.length, r[0] === o, r[1] === c]",
     "[2, true, true]"},
    {"addSprite", "[o.addSprite({}), o.addSprite(o, 1, 2), o.getFirstChild()]", "[null, null, null]"},
    {"freeSprite", "o.freeSprite(o); o.freeSprite(null); o.getFather() === UIBody", "true"},
    {"pauseSprite", "o.pauseSprite(true)", "undefined"},
    {"getFrameURL", "o.getFrameURL()", "null"},
    {"getFrameSize", "o.getFrameSize()", "[0, 0, 0, 0]"},
    {"setFrame", "o.setFrame('res://app/f.png', [1, 2, 3, 4]); var a = o.getFrameSize();"
                 "o.setFrame('res://app/f.png', [9, 9, 9, 9]); var b = o.getFrameSize();"
                 "o.setFrame('f.png', [5, 5, 5, 5]); [o.getFrameURL(), a, b, o.getFrameSize()]",
     "[\"res://app/f.png\", [1, 2, 3, 4], [1, 2, 3, 4], [5, 5, 5, 5]]"},
    {"setFrame", "o.setFrame('g.png', 2, 7); o.getFrameURL()", "\"res://app/g.png\""},
    {"getKeyBlock", "o.getKeyBlock()", "false"},
    {"setKeyBlock", "o.setKeyBlock(1); o.getKeyBlock()", "true"},
    {"setInnerItems", "o.setInnerItems([{type:'div', w:30, h:5}, null, 7, {type:'none'}]);"
                      "[o.getFirstChild().getNext(), o.getW()]",
     "[null, 30]"},
    {"setInnerItems", "o.setInnerItems([{type:'div', w:30, h:5}], true); o.getW()", "0"},
    {"setInnerItems", "o.appendChild(createItemByType('div')); o.setInnerItems({}); o.getFirstChild() !== null",
     "true"},
    {"getMargins", "o.getMargins()", "[0, 0, 0, 0]"},
    {"setMargins", "o.setMargins([1, 2, 3, 4]); o.setMargins([9]); o.getMargins()", "[1, 2, 3, 4]"},
};

// The reference list for the coverage test, also used to call each method on a freed division. A
// new binding needs an entry here, a row in kRows and a higher count in that test.
const char* const kDivMethods[] = {
    "getBrdColor", "setBrdColor", "getBrdSize", "setBrdSize", "getBackground", "setBackground", "getImageURL",
    "setImageURL", "getImageRpt", "setImageRpt", "getCorner", "setCorner", "getClip", "setClip", "getHAlign",
    "setHAlign", "getVAlign", "setVAlign", "setInnerZML", "applyZML", "getElementById", "getElementsByName",
    "addSprite", "freeSprite", "pauseSprite", "getFrameURL", "getFrameSize", "setFrame", "getKeyBlock",
    "setKeyBlock", "setInnerItems", "getMargins", "setMargins"};

// One instance per row; the row arrives through GetParam().
class UIDivBinding : public UIFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(UIDivBinding, Method) {
    const Row& r = GetParam();
    // The variable is global, so the row's script, evaluated separately, still sees it. Attaching
    // the division gives it a father, which the freeSprite row checks.
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o);");
    EXPECT_EQ(r.result, h.Eval(r.script)) << r.method << ": " << r.script;
}

// GoogleTest requires a distinct name for every case, and the method alone would repeat, so the
// naming helper also receives the table and the row's index.
INSTANTIATE_TEST_SUITE_P(Table, UIDivBinding, ::testing::ValuesIn(kRows), [](const ::testing::TestParamInfo<Row>& i) {
    return zqxTableCaseName(kRows, i.index, [](const Row& r) { return r.method; });
});

TEST(UIDivBindingTable, CoversEveryMethod) {
    // The loop below only looks at names still in the list, so a name lost from it would go
    // unnoticed without this fixed count.
    EXPECT_EQ(33u, sizeof(kDivMethods) / sizeof(kDivMethods[0]));
    for (const char* m : kDivMethods) {
        bool found = false;
        // The flag stays true after the first matching row, and the std::string makes the
        // comparison one of text, not of pointers.
        for (const Row& r : kRows)
            found = found || std::string(r.method) == m;
        EXPECT_TRUE(found) << m;
    }
}

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class UIDivObjects : public UIFixture {};

// No division method ends the script, not even on a freed division.
TEST_F(UIDivObjects, MethodsOnAFreedDivisionGoOn) {
    // The division is never put under a father, so after the step only the script variable is left
    // to refer to it.
    h.Eval("var f = createItemByType('div');");
    h.Step();
    for (const char* m : kDivMethods) {
        // The numbers are deliberately passed to every method, including those that take text,
        // arrays or nothing. The closing string becomes the result only if the call before it
        // threw no exception.
        const std::string script = std::string("f.") + m + "(1, 2, 3); 'went on'";
        EXPECT_EQ("\"went on\"", h.Eval(script)) << m;
    }
    // Here the receiver is a plain object that never had a division behind it, a different case
    // from a freed one.
    EXPECT_EQ("\"went on\"", h.Eval("ZQXJSUIDiv.setBackground.call({}, 1); 'went on'"));
}

TEST_F(UIDivObjects, TheDivisionPrototypeCarriesItemMethodsFirst) {
    EXPECT_EQ("true", h.Eval("typeof ZQXJSUIDiv.getW === 'function' && typeof ZQXJSUIDiv.setMargins === 'function'"));
    // Being the very same object, not a copy, is what lets a script take a method straight from
    // ZQXJSUIDiv, as the setBackground call in the test above does.
    EXPECT_EQ("true", h.Eval("Object.getPrototypeOf(createItemByType('div')) === ZQXJSUIDiv"));
}

// Picture requests: the description word asks with type 4, the method with
// the numbers given; both words go to the library as its flags and priority.
TEST_F(UIDivObjects, PictureRequestsPassTypeAndFlagsThrough) {
    // Five different URLs give five requests in call order, so the indices below follow the
    // letters a to e. In the array form the second element replaces the default type and the third
    // sets the priority, which is 0 when left out.
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o); o.setImageURL('a.png');"
           "o.setImageURL('b.png', 3, 9); o.applyCSS({image: 'c.png'}); o.applyCSS({image: ['d.png', 5]});"
           "o.applyCSS({frame_image: ['e.png', 6, 8]});");
    // Stops the test on a wrong count, since the lines below index up to r[4].
    ASSERT_EQ(5u, h.resLib->requests.size());
    const auto& r = h.resLib->requests;
    EXPECT_EQ("res://app/a.png", r[0].url);
    EXPECT_EQ(0u, r[0].flags);
    EXPECT_EQ(0, r[0].priority);
    EXPECT_EQ(3u, r[1].flags);
    EXPECT_EQ(9, r[1].priority);
    EXPECT_EQ(0u, r[1].pixelFormat);
    EXPECT_EQ(0u, r[1].param);
    EXPECT_EQ(4u, r[2].flags);
    EXPECT_EQ(5u, r[3].flags);
    EXPECT_EQ(0, r[3].priority);
    EXPECT_EQ("res://app/e.png", r[4].url);
    EXPECT_EQ(6u, r[4].flags);
    EXPECT_EQ(8, r[4].priority);
}

TEST_F(UIDivObjects, TheSameCompletedURLIsRequestedOnceARelativeOneAgain) {
    // The second call repeats the URL already held and asks for nothing. The later 'x.png'
    // completes to that same URL but is still requested again, so the count goes from 1 to 2.
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o); o.setImageURL('res://app/x.png');"
           "o.setImageURL('res://app/x.png');");
    EXPECT_EQ(1u, h.resLib->requests.size());
    h.Eval("o.setImageURL('x.png');");
    EXPECT_EQ(2u, h.resLib->requests.size());
    FakeResStub* stub = h.resLib->Find("res://app/x.png");
    ASSERT_NE(nullptr, stub);
    // Two requests leave one lock: the division gives up its old hold when it takes the new one.
    EXPECT_EQ(1, stub->locks);
    EXPECT_EQ(1u, stub->waiters.size()); // the first request was withdrawn
    h.Eval("o.setImageURL('')");
    EXPECT_EQ(0, stub->locks);
    EXPECT_TRUE(stub->waiters.empty());
    EXPECT_EQ("null", h.Eval("o.getImageURL()"));
}

TEST_F(UIDivObjects, ALoadedImageSizesOnlyAutomaticDimensions) {
    // Only the width is automatic, so the 40 x 30 picture changes it to 40 while the height keeps
    // the 7 set here.
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o); o.setAutoW(1); o.setAutoH(0); o.setH(7);"
           "var seen = null; o.onImageLoad = function(w, h) { seen = [w, h, this === o]; };"
           "o.setImageURL('p.png');");
    ZQXRawImage* pic = ZQXRawImage::Create();
    pic->Reset(40, 30, ZQXImage::ARGB8888, 0);
    h.resLib->Complete("res://app/p.png", pic);
    // Drops the test's own reference before the size is checked; from here the picture lives only
    // through whoever else holds it.
    pic->Release();
    h.Step();
    EXPECT_EQ("[40, 30, true]", h.Eval("seen"));
    EXPECT_EQ("[40, 7]", h.Eval("[o.getW(), o.getH()]"));
}

TEST_F(UIDivObjects, AFailedImageIsDroppedAndReported) {
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o); var failed = 0;"
           "o.onImageError = function() { failed++; }; o.setImageURL('bad.png'); o.setFrame('badf.png', [1,1,1,1]);");
    h.resLib->Fail("res://app/bad.png");
    h.resLib->Fail("res://app/badf.png");
    h.Step();
    // Two loads failed but the handler ran once: it reports the image, not the frame.
    EXPECT_EQ("1", h.Eval("failed"));
    // The fake library still finds a stub nobody holds, which is why a lock count of 0 can be
    // read.
    EXPECT_EQ(0, h.resLib->Find("res://app/bad.png")->locks);
    EXPECT_EQ(1, h.resLib->Find("res://app/badf.png")->locks); // a failed frame stays held
    // Dropping the picture does not clear the URL.
    EXPECT_EQ("\"res://app/bad.png\"", h.Eval("o.getImageURL()"));
}

TEST_F(UIDivObjects, AResourceThatIsNotAPictureIsDropped) {
    h.Eval("var o = createItemByType('div'); UIBody.appendChild(o); o.setImageURL('t.txt'); o.setFrame('f.txt', [1,1,1,1]);");
    ZQXString* text = ZQXString::Create();
    h.resLib->Complete("res://app/t.txt", text, 2);
    h.resLib->Complete("res://app/f.txt", text, 2);
    text->Release();
    h.Step();
    EXPECT_EQ(0, h.resLib->Find("res://app/t.txt")->locks);
    // Unlike a failed frame, which stays held in the test above, a frame that loads as something
    // other than a picture is let go.
    EXPECT_EQ(0, h.resLib->Find("res://app/f.txt")->locks);
}

TEST_F(UIDivObjects, TextElementsBecomeWrappedTextItems) {
    // Rooted, because later evaluations may trigger garbage collection while native code still
    // uses the array.
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("var items = [{text:'hello'}, {type:'TEXT'}, {type:'div', id:'d', onLoad:function() {"
                       " this.setName('loaded'); }}]; items",
                       &v));
    JS::RootedObject arr(CX(), &v.toObject());
    ZQXUIDiv* d = Add(root, Div());
    LogCapture log;
    d->SetInnerItems(arr, 0);
    // The wrap setting is written back into the script's own description object, not just into the
    // new item.
    EXPECT_EQ("2", h.Eval("items[0].wrap"));
    ZQXUIText* first = dynamic_cast<ZQXUIText*>(d->FirstChild());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("hello", Utf8(first->GetText()));
    EXPECT_EQ(2, first->iWrap);
    ZQXUIItem* second = first->GetNextItem();
    // The type word was given in capitals and still produced a text item.
    ASSERT_NE(nullptr, dynamic_cast<ZQXUIText*>(second));
    ZQXUIItem* third = second->GetNextItem();
    ASSERT_NE(nullptr, third);
    EXPECT_TRUE(third->IsDiv());
    EXPECT_EQ(nullptr, third->GetNextItem());
    // The onLoad handler has already run by the time SetInnerItems returns, with the new item as
    // its receiver.
    EXPECT_EQ("loaded", Utf8(third->GetName()));
    EXPECT_EQ(0u, log.Count("Can't find UIItem type"));
    // This element has neither text nor type. The capture has counted none of these messages so
    // far, so the single one below comes from the second call.
    h.Eval("items.push({w:1})");
    d->SetInnerItems(arr, 0);
    EXPECT_EQ(1u, log.Count("Can't find UIItem type: "));
}

TEST_F(UIDivObjects, InnerZMLIsEvaluatedUnderItsOwnName) {
    ZQXUIDiv* d = Add(root, Div());
    LogCapture log;
    // The unknown name makes the whole evaluation fail, so even the valid first element adds no
    // child.
    d->SetInnerZML(ZQXString("[{type:'div'}, oops]"));
    EXPECT_EQ(1u, log.Count("Page_Body_ZML"));
    EXPECT_EQ(1u, log.Count("setInnerZML:"));
    EXPECT_EQ(nullptr, d->FirstChild());
}

// Given nothing (or blanks), inner ZML changes nothing and logs no error.
TEST_F(UIDivObjects, InnerZMLOfNothingChangesNothing) {
    ZQXUIDiv* d = Add(root, Div());
    d->SetInnerZML(ZQXString("[{type:'div'}]"));
    ASSERT_NE(nullptr, d->FirstChild());
    // Capturing starts after the valid markup, so the count covers the blank texts alone.
    LogCapture log;
    for (const char* text : {"", " \n\t "}) {
        d->SetInnerZML(ZQXString(text));
        EXPECT_EQ(0, d->ApplyZML(ZQXString(text)));
    }
    EXPECT_EQ(0u, log.Count("Page_Body_ZML"));
    EXPECT_NE(nullptr, d->FirstChild());
}

TEST_F(UIDivObjects, DescriptionWords) {
    JS::RootedObject obj(CX(), Obj("{clip:1, align_h:'Center', align_v:'middle', margins:[1,2,3,4],"
                                   " img_repeat:'REPEAT-Y', frame_size:[5,6,7,8], exborder_color:[1,2,3,0x7f000004],"
                                   " exborder_style:[0,1,2,3], key_block:true, background:0x112233, bordercolor:0,"
                                   " bordersize:2, corner:4, sprite_buf:8, frame_image:'fr.png'}"));
    ZQXUIDiv* d = Add(root, Div());
    d->ApplyFrom(obj);
    EXPECT_EQ(1, d->iClip);
    // 'Center' is not recognised and leaves the default, left.
    EXPECT_EQ(0, d->iHAlign); // prefix tests are case-sensitive
    EXPECT_EQ(1, d->iVAlign);
    EXPECT_EQ(4, d->iMargins.bottom);
    // The description word accepts REPEAT-Y in capitals, whereas setImageRpt turns the same text
    // into "none" in the table above. The two routes read the word differently.
    EXPECT_EQ(ZQXUIDiv::REPEAT_V, d->iImageRepeat);
    EXPECT_EQ(0xFF000001ul, d->dwExBorderColors[0]);
    // The alpha byte is replaced, not kept: 0x7f000004 becomes 0xFF000004.
    EXPECT_EQ(0xFF000004ul, d->dwExBorderColors[3]);
    EXPECT_EQ(3, d->iExBorderStyles[3]);
    EXPECT_EQ(1, d->iKeyBlock);
    EXPECT_EQ(0xFF112233ul, d->dwBackGroundColor);
    // A border colour from a description is made opaque, while the setBrdColor method stores the
    // number as given.
    EXPECT_EQ(0xFF000000ul, d->dwBorderColor);
    EXPECT_EQ(2, d->iBorderSize);
    EXPECT_EQ(4, d->iCornerSize);
    EXPECT_EQ(8, d->iFrameSize.bottom); // the frame took the size given in the same description
    EXPECT_EQ("res://app/fr.png", Utf8(d->sFrameURL));
    EXPECT_EQ(4u, h.resLib->requests.back().flags);
    JS::RootedObject self(CX(), d->GetJSObject(1));
    // Starts as true so that a property lookup that fails without setting it cannot pass the check
    // below.
    bool has = true;
    JS_HasProperty(CX(), self, "sprite_buf", &has);
    EXPECT_FALSE(has);
}

// Only a division father has a sprite-pause flag; any other father never
// pauses its sprite items.
TEST_F(UIDivObjects, OnlyDivisionFathersPauseSprites) {
    ZQXUIDiv* d = Add(root, Div());
    // Added second, so that getFirstChild() in the scripts below still returns the division.
    TestItem* notDiv = Add(root, Item("i"));
    EXPECT_EQ(0, ZQXUIDiv::FatherPausesSprites(d));
    h.Eval("UIBody.getFirstChild().pauseSprite(true)");
    EXPECT_EQ(1, ZQXUIDiv::FatherPausesSprites(d));
    EXPECT_EQ(0, ZQXUIDiv::FatherPausesSprites(notDiv));
    EXPECT_EQ(0, ZQXUIDiv::FatherPausesSprites(nullptr));
    h.Eval("UIBody.getFirstChild().pauseSprite(0)");
    EXPECT_EQ(0, d->IsSpritePaused());
}

} // namespace ui_div_binding_test
