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
};

class ZQXDescriptionStylesRun : public ::testing::TestWithParam<DescriptionStyle> {};

TEST_P(ZQXDescriptionStylesRun, BuildTheItemsAnObjectLiteralBuilds) {
    const DescriptionStyle& s = GetParam();
    TempDir dir;
    WriteFixtureBundle(dir, "5");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<html><body>{ head: { css: { wide: { w: 30 }, tall: { h: 20, css: 'wide' } } },\n"
                          "  body: { w: '100%', h: '100%', items: [] } }</body>\n<script>\n"
                          "function loaded() { DBOut('loaded ' + this.getId()); }\n") +
                  s.setup +
                  "\nsetTimeout(0, function () {\n"
                  "  UIBody.setInnerItems([made, { type: 'div', id: 'after', w: 7, h: 7 }]);\n"
                  "  ['it', 'after'].forEach(function (id) {\n"
                  "    var i = UIBody.getElementById(id); DBOut(id + ' ' + (i ? i.getW() + 'x' + i.getH() : 'none'));\n"
                  "  });\n"
                  "  exitApp();\n"
                  "});\n</script></html>\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "60", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ch6: loaded it\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ch6: it 30x20\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ch6: after 7x7\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Javascript"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Styles, ZQXDescriptionStylesRun, ::testing::ValuesIn(kStyles),
                         [](const ::testing::TestParamInfo<DescriptionStyle>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
