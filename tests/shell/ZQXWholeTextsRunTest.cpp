// UI texts and inputs in the real engine keep the whole text a page gives
// them: getText hands back every character of a 12.5-million-character
// text, however it came (setText, a description's "text"), while only its
// first 16,384 characters are laid out and drawn. Each item logs that once
// with the key, also when another item logged the same key just before
// (the input item's line was swallowed that way).
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct Road {
    const char* name;
    const char* give; // script giving LONG to the item named "item"
    const char* key;  // the key its layout cut is logged with
};

const Road kRoads[] = {
    {"TextSetText", "var item = createItemByType('text'); UIBody.appendChild(item); item.setText(LONG);", "setText"},
    {"InputSetText", "var item = createItemByType('input'); UIBody.appendChild(item); item.setText(LONG);", "setText"},
    {"TextDescription",
     "var d = createItemByType('div'); UIBody.appendChild(d); d.setInnerItems([{type: 'text', id: 'i', text: LONG}]);"
     " var item = d.getElementById('i');",
     "text"},
    {"InputDescription",
     "var d = createItemByType('div'); UIBody.appendChild(d); d.setInnerItems([{type: 'input', id: 'i', text: LONG}]);"
     " var item = d.getElementById('i');",
     "text"},
    {"InputWhileEditing",
     "var item = createItemByType('input'); UIBody.appendChild(item); item.startInput(0); item.setText(LONG);",
     "setText"},
};

void PrintTo(const Road& r, std::ostream* os) {
    *os << r.name;
}

class ZQXWholeTextsRun : public ::testing::TestWithParam<Road> {};

TEST_P(ZQXWholeTextsRun, KeepTheWholeTextAndLayOutItsStart) {
    const Road& r = GetParam();
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<html><body>{ body: { w: '100%', h: '100%', background: 0 } }</body>\n"
                          "<script>\n"
                          "var LONG = 'ab cd efg\\n'.repeat(1250000);\n"
                          "var first = createItemByType('text'); UIBody.appendChild(first);\n"
                          "first.setText(LONG); first.setText(LONG); // one line for the item\n") +
                  r.give + "\nDBOut('whole ' + item.getText().length + ' ' + (item.getText() === LONG));\n"
                           "DBOut('first ' + first.getText().length);\n"
                           "exitApp();\n"
                           "</script></html>\n");
    Result run = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                              "--frames", "30", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(1u, Occurrences(run.err, "whole 12500000 true")) << run.err;
    EXPECT_EQ(1u, Occurrences(run.err, "first 12500000")) << run.err;
    const std::string cut = ": a text of 12500000 characters, more than 16384: only its first 16384 are laid out";
    EXPECT_EQ(std::string(r.key) == "setText" ? 2u : 1u, Occurrences(run.err, std::string(r.key) + cut)) << run.err;
    EXPECT_EQ(2u, Occurrences(run.err, cut)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Roads, ZQXWholeTextsRun, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
