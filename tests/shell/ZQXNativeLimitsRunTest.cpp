// What one native call may cost, in the real engine: a page hands natives a
// text of 600 MiB (below the 1 GiB memory limit) or an XML text of two
// million nodes, and each call returns within the limits: the process's
// memory stays within the script memory limit plus a tenth, and the run ends
// normally (such calls ended the engine "out of memory", or took gigabytes
// and tens of seconds). Errors the script API raises reach the page's
// catch, and a stop between promise jobs says so.
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace {

class NativeLimitsRun : public ::testing::Test {
protected:
    Result RunPage(const std::string& script, const std::string& properties = "") {
        WriteFixtureBundle(dir, "7", true,
                           "ScriptMemoryLimit=\"" + std::to_string(limits.scriptMemoryMiB) + "\" " + properties);
        MakeDirs(dir / "bundle/res/res/t");
        dir.Write("bundle/res/res/t/page.zml", "<html>\n<body>{}</body>\n<script>\n" + script + "</script>\n</html>\n");
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "40", "--entry", "dod://res/t/page.zml"});
    }
    const SweepLimits limits;
    TempDir dir;
};

struct HugeCall {
    const char* name;
    const char* call;   // page line 5; BIG is a text of 600 MiB
    const char* line;   // a line the call logs ("" for none)
};

const HugeCall kHugeCalls[] = {
    {"DBOut", "DBOut(BIG);", "ch6: xxxxxxxx"},
    {"GenURL", "UIBody.genURL(BIG);", "A text of 629145600 characters (at most 33554432 are read)"},
    {"ToJSON", "toJSON(BIG);", "A text of 629145600 characters (at most 33554432 are read)"},
    {"ToJSONOfTwoLongTexts",
     "try { toJSON([BIG.slice(0, 3e7), BIG.slice(0, 3e7)]); } catch (e) { DBOut('caught ' + e.message); }",
     "caught toJSON: the text would be longer than 33554432 characters: not written"},
    {"ToJSONOfAHollowArray",
     "var h = []; h.length = 4e9; try { toJSON(h); } catch (e) { DBOut('caught ' + e.message); }",
     "caught toJSON: the text would be longer than 33554432 characters: not written"},
    {"XMLHttpRequestSend",
     "var x = new XMLHttpRequest(); x.open('POST', 'http://127.0.0.1:9/', 1); x.send(BIG);",
     "A text of 629145600 characters (at most 33554432 are read)"},
    {"TextItemSetText", "var t = createItemByType('text'); UIBody.appendChild(t); t.setText(BIG);", ""},
    {"ParseXML",
     "BIG = null; var r = parseXML('<a>' + '<b/>'.repeat(2000000) + '</a>'); DBOut('children ' + r.children.length);",
     "parseXML: the text holds more than 65536 nodes: the first 65536 are read (dod://res/t/page.zml line 5)"},
    {"ParseWML",
     "BIG = null; var r = parseWML('<wml><card>' + '<p>x</p>'.repeat(2000000) + '</card></wml>', 'http://a/');"
     " DBOut('items ' + r.items.length);",
     "parseWML: the text holds more than 65536 nodes: the first 65536 are read (dod://res/t/page.zml line 5)"},
};

class HugeCalls : public NativeLimitsRun, public ::testing::WithParamInterface<HugeCall> {};

TEST_P(HugeCalls, StayWithinTheMemoryLimit) {
    const HugeCall& c = GetParam();
    // The engine's default time limit, as long again for each time the
    // sanitizer build runs slower: a walk the text bound ends takes its time.
    Result r = RunPage("var BIG = 'x'.repeat(600 * 1024 * 1024);\n" + std::string(c.call) +
                           "\nDBOut('call returned'); exitApp();\n",
                       "ScriptTimeLimit=\"" + std::to_string(10 * SweepLimits::slow) + "\"");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    EXPECT_EQ(Occurrences(r.err, "ch6: call returned"), 1u) << r.err.substr(0, 4000);
    if (*c.line) {
        EXPECT_EQ(Occurrences(r.err, c.line), 1u) << r.err.substr(0, 4000);
    }
    EXPECT_EQ(r.err.find("stopped"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_LE(r.peakResidentKiB, static_cast<long>(limits.scriptMemoryMiB) * 1024 * 11 / 10);
}

INSTANTIATE_TEST_SUITE_P(Natives, HugeCalls, ::testing::ValuesIn(kHugeCalls),
                         [](const ::testing::TestParamInfo<HugeCall>& info) { return info.param.name; });

// An XML text of two million nodes builds the first 65,536: the calls see
// what they got.
TEST_F(NativeLimitsRun, LongXMLTextsReadTheFirstItems) {
    Result r = RunPage("var r = parseXML('<a>' + '<b/>'.repeat(2000000) + '</a>'); DBOut('children ' + r.children.length);\n"
                       "var w = parseWML('<wml><card>' + '<p>x</p>'.repeat(2000000) + '</card></wml>', 'http://a/');"
                       " DBOut('items ' + w.items.length);\n"
                       "exitApp();\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The element <a> is the first node.
    EXPECT_EQ(Occurrences(r.err, "ch6: children 65535"), 1u) << r.err;
    // Each paragraph is two nodes (<p> and its text).
    EXPECT_EQ(Occurrences(r.err, "ch6: items 32767"), 1u) << r.err;
}

// Errors the script API raises are thrown: the page's catch sees them.
struct Raised {
    const char* name;
    const char* call;
    const char* message;
};

const Raised kRaised[] = {
    {"CloneTooDeep", "var o = {}; for (var i = 0; i < 200; ++i) o = {a: o}; System.cloneObject(o);",
     "cloneObject: nesting deeper than 128 levels: not cloned"},
    {"FromJSONTooDeep", "fromJSON('['.repeat(200) + ']'.repeat(200));",
     "fromJSON: nested deeper than 128 levels at offset 129: not read"},
    {"SetInnerItemsGetterThrows",
     "UIBody.setInnerItems([{type: 'div', get x() { throw new Error('x is unreadable'); }}]);", "x is unreadable"},
};

class RaisedErrors : public NativeLimitsRun, public ::testing::WithParamInterface<Raised> {};

TEST_P(RaisedErrors, ReachTheCatch) {
    const Raised& c = GetParam();
    Result r = RunPage("try { " + std::string(c.call) + " DBOut('no error'); } catch (e) { DBOut('caught ' + e.message); }\n" +
                       c.call + "\nDBOut('not reached');\nexitApp();\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, std::string("ch6: caught ") + c.message), 1u) << r.err;
    // Uncaught, it ends its script with one error line at the call.
    EXPECT_EQ(Occurrences(r.err, std::string("Javascript error: Error: ") + c.message +
                                     " in Post of dod://res/t/page.zml line 5"),
              1u)
        << r.err;
    EXPECT_EQ(Occurrences(r.err, "not reached"), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Calls, RaisedErrors, ::testing::ValuesIn(kRaised),
                         [](const ::testing::TestParamInfo<Raised>& info) { return info.param.name; });

// A chain of promise reactions that never ends is stopped, mostly between
// two of them, where no script line stands: the line then says a promise
// job was stopped; stopped inside a reaction, it names the reaction's line.
TEST_F(NativeLimitsRun, AStopBetweenPromiseJobsSaysSo) {
    Result r = RunPage("function f() { Promise.resolve().then(f); }\nf();\nsetTimeout(100, function () { exitApp(); });\n",
                       "ScriptTimeLimit=\"1\"");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stop = "Javascript error: Error: script ran longer than 1 s: stopped in ";
    EXPECT_EQ(Occurrences(r.err, stop), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, stop + "a promise job") + Occurrences(r.err, stop + "Post of dod://res/t/page.zml line 4"),
              1u)
        << r.err;
    EXPECT_EQ(r.err.find("line 0: <no data>"), std::string::npos) << r.err;
}

} // namespace
