// The arguments rule of the script API in the real engine: a setter given
// nothing changes nothing (but the few the guide lists, which take their
// default), and a value no number can be read from gets a warning line
// naming the page and line that gave it. A page makes one object of every
// script class it can reach and calls each setter that has a getter twice,
// with nothing and with a text such as "fast7", reading the getter before
// and after (tests/data/script/setter_sweep.zml; the objects are made by
// tests/data/script/every_class.js).
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ZQXSetterArgumentsRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixture3DBundle(dir, "7");
    }
    Result Run(const std::string& page) {
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "300", "--entry", "dod://res/t/" + page});
    }
    TempDir dir;
};

// The setters that take a missing value as their default, as their entries
// in the guide say: the sweep's object, the setter, and the guide's words.
struct TakesNothingAsDefault {
    const char* object;
    const char* setter;
    const char* guide;
};
const TakesNothingAsDefault kTakeNothingAsDefault[] = {
    {"audio", "setGroup", "`audio.setGroup()` (group\n0)"},
    {"UIPage", "setPageMode", "`setPageMode()` (mode `\"ui\"`)"},
};

// Setters whose entries say they empty their value given nothing, and
// setters whose entries say they raise an error given nothing (or given a
// text): the setter, and the guide's words.
struct GuideSays {
    const char* setter;
    const char* guide;
};
const GuideSays kEmptiedByNothing[] = {
    {"setText", "A text or input item's `setText()`\nempties its text"},
};
const GuideSays kRaisesOnNothing[] = {
    {"setAutoW", "`setAutoW()`, and `setSpaces()` and\n`setOutter()`"},
    {"setSpaces", "`setAutoW()`, and `setSpaces()` and\n`setOutter()`"},
    {"setOutter", "`setAutoW()`, and `setSpaces()` and\n`setOutter()`"},
};
bool Lists(const GuideSays* begin, const GuideSays* end, const std::string& setter) {
    return std::any_of(begin, end, [&](const GuideSays& g) { return setter == g.setter; });
}

// Setters whose entries give a text its own meaning 0 (a text makes a
// background transparent).
const std::set<std::string> kTextMeansZero = {"setBackground"};

TEST_F(ZQXSetterArgumentsRun, EverySetterGivenNothingOrNoNumberKeepsTheRule) {
    dir.Write("bundle/res/res/t/setter_sweep.zml", ReadFile(ZQX_TEST_DATA_DIR "/script/setter_sweep.zml"));
    dir.Write("bundle/res/res/t/every_class.js", ReadFile(ZQX_TEST_DATA_DIR "/script/every_class.js"));
    Result r = Run("setter_sweep.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("SWEEP DONE"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ch6: NONE "), std::string::npos) << "the sweep missed a class\n" << r.err;
    EXPECT_EQ(r.err.find("Javascript error"), std::string::npos) << r.err;

    // Lines: "CALL <object>.<setter>(<value>)", the lines the call wrote,
    // then "CHANGED <object>.<setter>(<value>) <before> -> <after>" when the
    // getter answered otherwise.
    const std::regex call(R"(ch6: CALL (.*)$)");
    const std::regex changed(R"(ch6: CHANGED (.+)\.(set\w+)\((fast\d+)?\) (\S*) -> (\S*)$)");
    // A setter given nothing or a text raises nothing unless its entry says so.
    const std::regex raised(R"(ch6: RAISED (.*)$)");
    std::istringstream lines(r.err);
    std::string line;
    bool warned = false;
    std::string lastCall;
    size_t calls = 0;
    std::set<std::string> defaults;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, call)) {
            warned = false;
            lastCall = m[1];
            ++calls;
            continue;
        }
        if (line.find("Javascript warning: can't convert fast") != std::string::npos) warned = true;
        if (std::regex_search(line, m, raised)) {
            const std::string setter = lastCall.substr(lastCall.find('.') + 1, lastCall.find('(') - lastCall.find('.') - 1);
            EXPECT_TRUE(Lists(std::begin(kRaisesOnNothing), std::end(kRaisesOnNothing), setter))
                << lastCall << " raised " << m[1] << ", which its entry does not say";
        }
        if (!std::regex_search(line, m, changed)) continue;
        const std::string object = m[1], setter = m[2], value = m[3], after = m[5];
        if (value.empty()) {
            bool listed = after.empty() && Lists(std::begin(kEmptiedByNothing), std::end(kEmptiedByNothing), setter);
            for (const TakesNothingAsDefault& d : kTakeNothingAsDefault)
                listed = listed || (object == d.object && setter == d.setter);
            EXPECT_TRUE(listed) << object << "." << setter << "() changed its value: " << line;
            if (listed) defaults.insert(object + "." + setter);
        } else if (after == "0" && !kTextMeansZero.count(setter)) {
            EXPECT_TRUE(warned) << object << "." << setter << "(\"" << value << "\") took 0 without a line";
        }
    }
    EXPECT_GT(calls, 600u) << r.err;
    EXPECT_TRUE(defaults.count("audio.setGroup")) << r.err;
    // The guide lists exactly these.
    const std::string guide = ReadFile(ZQX_TEST_DATA_DIR "/../../docs/script-api.md");
    for (const TakesNothingAsDefault& d : kTakeNothingAsDefault)
        EXPECT_NE(guide.find(d.guide), std::string::npos) << d.guide;
    for (const GuideSays& g : kEmptiedByNothing) EXPECT_NE(guide.find(g.guide), std::string::npos) << g.guide;
    for (const GuideSays& g : kRaisesOnNothing) EXPECT_NE(guide.find(g.guide), std::string::npos) << g.guide;
}

// The calls a page author met, one by one: each gives its line (with the
// page and line that made the call) or keeps what it had.
struct NamedCall {
    const char* name;
    const char* statement; // run after the objects below are made
    const char* expect;    // a line of the log
};

const NamedCall kNamedCalls[] = {
    {"TimerDelayText", "setTimeout('fast1', function () {});",
     "Javascript warning: can't convert fast1 to a number; 0 used in Post of dod://res/t/calls.zml line "},
    {"TextColourName", "text.setColor('red'); DBOut('colour ' + text.getColor());",
     "Javascript warning: can't convert red to a number; 0 used in Post of dod://res/t/calls.zml line "},
    {"FontSizeWord", "text.setFont('s', 'b', 'huge');",
     "Javascript warning: can't convert huge to one letter; \"s\" used in Post of dod://res/t/calls.zml line "},
    {"ShadowOffsetWord", "text.setShadowX('far');", "can't convert far to a number; 0 used"},
    {"FlashWord", "text.setFlash('on');", "can't convert on to a number; 0 used"},
    {"ShadowWord", "text.setShadow('yes');", "can't convert yes to a boolean (true or false); nothing changed"},
    {"SeedFraction", "new ZQXRandom(5).setSeed(1.5);",
     "can't convert 1.5 to a whole number from -1073741824 to 1073741823; nothing changed"},
    {"TweenColideActionNothing", "tween.setColideAction(2); tween.setColideAction(); DBOut('action ' + tween.getColideAction());",
     "ch6: action 2"},
    {"ColideFlagsNothing", "stub.setFlags(4); stub.setFlags(); DBOut('flags ' + stub.getFlags());", "ch6: flags 4"},
    {"HudDisplayNothing", "icon.setDisplay(); DBOut('hud display ' + icon.getDisplay());", "ch6: hud display 1"},
    {"NodeDisplayNothing", "node.setDisplay(); DBOut('node display ' + node.getDisplay());", "ch6: node display 1"},
    {"HitPointsLifeNothing", "hp.setLife(7); hp.setLife(); DBOut('life ' + hp.getLife());", "ch6: life 7"},
    {"AudioGroupNothing", "audio.setGroup(3); audio.setGroup(); DBOut('group ' + audio.getGroup());",
     "ch6: group 0"},
    {"PageModeNothing", "UIBody.setPageMode('dialog'); UIBody.setPageMode(); DBOut('mode ' + UIBody.getPageMode());",
     "ch6: mode ui"},
};

TEST_F(ZQXSetterArgumentsRun, NamedCallsWarnOrKeepTheirValue) {
    std::string page = "<html><body>{ body: { w: '100%', h: '100%', items: [\n"
                       "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"
                       "<script>\n"
                       "var w = UIBody.getElementById('world');\n"
                       "setTimeout(0, function () {\n"
                       "var text = createItemByType('text'), div = createItemByType('div');\n"
                       "UIBody.appendChild(text); UIBody.appendChild(div);\n"
                       "var tween = startAni(div, 50, 60, 100000), stub = UIColide.addColide(div, 1, 5, 0);\n"
                       "var icon = w.addHudItem({ type: 'icon', tex: 'dod://res/t/atlas.png', w: 10, h: 10 });\n"
                       "var node = ZQX3DNode.createByCSS({ url: 'dod://res/t/cube.j3d', flags: 1 }); w.addNode(node);\n"
                       "var g = w.initGame({ type: 'sgame', unitmap: { x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4 } });\n"
                       "g.waitForLoad();\n"
                       "var unit = g.addUnit({ type: 'static', size: 0.5, height: 1, pos: [1, 1, 0], hp: [{ full: 100 }] }, 1);\n"
                       "var hp = unit.getHP(0);\n";
    for (const NamedCall& c : kNamedCalls)
        page += std::string("try { ") + c.statement + " } catch (e) { DBOut('threw: " + c.name + " ' + e); }\n";
    page += "exitApp();\n});\n</script></html>\n";
    dir.Write("bundle/res/res/t/calls.zml", page);
    Result r = Run("calls.zml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ch6: threw: "), std::string::npos) << r.err;
    for (const NamedCall& c : kNamedCalls)
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.name << ": " << c.statement << "\n" << r.err;
}

// What the guide says these calls answer is what a page gets: the call, what
// the page prints of its answer, and the guide's words for it.
struct GuideAnswer {
    const char* call;
    const char* printed;
    const char* guide;
};

const GuideAnswer kGuideAnswers[] = {
    {"fromJSON('{a: ')", "undefined", "undefined, with an error line, when the text is no literal"},
    {"fromJSON(5)", "null", "null when the argument is no string"},
    {"SocialNet.logout()", "undefined", "| `logout` | `()` | ends the session; answers nothing |"},
    {"typeof audio.play('dod://res/t/missing.wav')", "object", "a missing file, or a call without a URL, still answers a play object"},
    {"typeof audio.play()", "object", "a missing file, or a call without a URL, still answers a play object"},
};

TEST_F(ZQXSetterArgumentsRun, CallsAnswerWhatTheGuideSays) {
    std::string page = "<html><body>{}</body>\n<script>\naudio.startDevice();\n";
    for (size_t i = 0; i < std::size(kGuideAnswers); ++i)
        page += "DBOut('answer " + std::to_string(i) + ": ' + " + kGuideAnswers[i].call + ");\n";
    page += "setTimeout(100, exitApp);\n</script></html>\n";
    dir.Write("bundle/res/res/t/answers.zml", page);
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "wav:" + (dir / "out.wav"), "--frames", "60", "--entry", "dod://res/t/answers.zml"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string guide = ReadFile(ZQX_TEST_DATA_DIR "/../../docs/script-api.md");
    for (size_t i = 0; i < std::size(kGuideAnswers); ++i) {
        const GuideAnswer& a = kGuideAnswers[i];
        EXPECT_NE(r.err.find("answer " + std::to_string(i) + ": " + a.printed + "\n"), std::string::npos)
            << a.call << "\n" << r.err;
        EXPECT_NE(guide.find(a.guide), std::string::npos) << a.call << ": the guide does not say " << a.guide;
    }
}

} // namespace
