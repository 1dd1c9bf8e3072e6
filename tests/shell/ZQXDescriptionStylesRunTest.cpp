// A page's item descriptions written in the ordinary styles of script build
// the same items as an object literal: each key is found as a property read
// finds it, own or inherited, enumerable or not, and a description that
// cannot be changed is read like any other. Each case builds one division
// (id "it", 30 x 20, an onLoad that names it) and a sibling after it.
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct DescriptionStyle {
    const char* name;
    const char* setup;       // script that defines `made`, the description
};

const DescriptionStyle kStyles[] = {
    {"ObjectLiteral", "var made = { type: 'div', id: 'it', w: 30, h: 20, onLoad: loaded };"},
    {"KeysOnAPrototype",
     "function Button(id) { this.id = id; }\n"
     "Button.prototype.type = 'div'; Button.prototype.w = 30; Button.prototype.h = 20;\n"
     "Button.prototype.onLoad = loaded;\n"
     "var made = new Button('it');"},
    {"ClassInstanceWithGetters",
     "class Box { constructor(id) { this.id = id; } get type() { return 'div'; } get w() { return 30; }\n"
     "  get h() { return 20; } onLoad() { loaded.call(this); } }\n"
     "var made = new Box('it');"},
    {"NonEnumerableKeys",
     "var made = {}; Object.defineProperty(made, 'type', { value: 'div' });\n"
     "Object.defineProperty(made, 'id', { value: 'it' }); Object.defineProperty(made, 'w', { value: 30 });\n"
     "Object.defineProperty(made, 'h', { value: 20 }); Object.defineProperty(made, 'onLoad', { value: loaded });"},
    {"Frozen", "var made = Object.freeze({ type: 'div', id: 'it', w: 30, h: 20, onLoad: loaded });"},
    {"Sealed", "var made = Object.seal({ type: 'div', id: 'it', w: 30, h: 20, onLoad: loaded });"},
    {"ParsedFromJSON",
     "var made = JSON.parse('{\"type\": \"div\", \"id\": \"it\", \"w\": 30, \"h\": 20}'); made.onLoad = loaded;"},
    // The page's styles "wide" (w: 30) and "tall" (h: 20, its own chain
    // naming "wide" again, which is applied once).
    {"StyleNames", "var made = { type: 'div', id: 'it', css: ['wide', 'tall'], onLoad: loaded };"},
    {"FrozenWithStyleNames", "var made = Object.freeze({ type: 'div', id: 'it', css: ['wide', 'tall'], onLoad: loaded });"},
    {"SealedWithAStyleName", "var made = Object.seal({ type: 'div', id: 'it', w: 30, css: 'tall', onLoad: loaded });"},
    {"ObjectCreate",
     "var made = Object.create({ type: 'div', w: 30, onLoad: loaded }); made.id = 'it'; made.h = 20;"},
    // Styles read as descriptions are: the page's "inherited" and "built"
    // (w: 30, h: 20) hold their keys on a prototype and as class getters.
    {"InheritedStyleByName", "var made = { type: 'div', id: 'it', css: 'inherited', onLoad: loaded };"},
    {"ClassInstanceStyleByName", "var made = { type: 'div', id: 'it', css: 'built', onLoad: loaded };"},
    {"OwnStyleFromObjectCreate",
     "var made = { type: 'div', id: 'it', css: Object.create({ w: 30, h: 20 }), onLoad: loaded };"},
    {"OwnStyleAClassInstance",
     "class Size { get w() { return 30; } get h() { return 20; } }\n"
     "var made = { type: 'div', id: 'it', css: new Size(), onLoad: loaded };"},
    {"NonEnumerableStyleKeys",
     "var style = {}; Object.defineProperty(style, 'w', { value: 30 });\n"
     "Object.defineProperty(style, 'h', { value: 20 });\n"
     "var made = { type: 'div', id: 'it', css: style, onLoad: loaded };"},
};

// The page run headless in the real engine, with no script error.
Result RunPage(TempDir& dir, const std::string& page) {
    WriteFixtureBundle(dir, "5");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml", page);
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "60", "--entry", "dod://res/t/page.zml"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Javascript"), std::string::npos) << r.err;
    return r;
}

class ZQXDescriptionStylesRun : public ::testing::TestWithParam<DescriptionStyle> {};

TEST_P(ZQXDescriptionStylesRun, BuildTheItemsAnObjectLiteralBuilds) {
    const DescriptionStyle& s = GetParam();
    TempDir dir;
    Result r = RunPage(
        dir, std::string("<html><body>{ head: { css: { wide: { w: 30 }, tall: { h: 20, css: 'wide' },\n"
                         "  inherited: Object.create({ w: 30, h: 20 }),\n"
                         "  built: new (class { get w() { return 30; } get h() { return 20; } })() } },\n"
                         "  body: { w: '100%', h: '100%', items: [] } }</body>\n<script>\n"
                         "function loaded() { DBOut('loaded ' + this.getId()); }\n") +
                 s.setup +
                 "\nsetTimeout(0, function () {\n"
                 "  UIBody.setInnerItems([made, { type: 'div', id: 'after', w: 7, h: 7 }]);\n"
                 "  ['it', 'after'].forEach(function (id) {\n"
                 "    var i = UIBody.getElementById(id);\n"
                 "    DBOut(id + ' ' + (i ? i.getW() + 'x' + i.getH() : 'none'));\n"
                 "  });\n"
                 "  exitApp();\n"
                 "});\n</script></html>\n");
    EXPECT_NE(r.err.find("ch6: loaded it\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ch6: it 30x20\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ch6: after 7x7\n"), std::string::npos) << r.err;
}

// A text styled by a head style whose keys are inherited is drawn in the
// style's colour, and the page answers that style by its name.
TEST(ZQXInheritedStylesRun, ColourATextAndAreAnsweredByName) {
    TempDir dir;
    Result r = RunPage(
        dir,
        "<html><body>{ head: { css: { label: Object.create({ color: 0xffffff, size: 'medium' }) } },\n"
        "  body: { w: '100%', h: '100%', items: [{ type: 'text', id: 't', text: 'hi', css: 'label' }] } }"
        "</body>\n<script>\n"
        "setTimeout(0, function () {\n"
        "  var style = UIBody.getCSSObj('label');\n"
        "  DBOut('colour ' + (UIBody.getElementById('t').getColor() & 0xFFFFFF).toString(16) +\n"
        "        ', style ' + (style && style.color.toString(16)) + ' ' + (style && style.size));\n"
        "  exitApp();\n"
        "});\n</script></html>\n");
    EXPECT_NE(r.err.find("ch6: colour ffffff, style ffffff medium\n"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Styles, ZQXDescriptionStylesRun, ::testing::ValuesIn(kStyles),
                         [](const ::testing::TestParamInfo<DescriptionStyle>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
