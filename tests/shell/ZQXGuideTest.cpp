// The game developers' guide under docs/: every page and script it quotes
// is a file of docs/examples, and each of those runs in the real zqx (or
// zqx-js) headless and does what the guide says.
#include "FramePng.h"
#include "ShellRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDocs = ZQX_DOCS_DIR;
const std::string kExamples = kDocs + "/examples";

// The log of a run is its standard output and error together.
ShellRun Shell(const std::string& command) {
    return RunShell(command + " 2>&1");
}

// zqx on the example bundle, headless, with an entry page and more options.
ShellRun Page(const TempDir& dir, const std::string& page, const std::string& more) {
    return Shell(std::string(ZQX_EXE) + " --headless --bundle '" + kExamples + "' --home '" + dir / "home" +
                 "' --entry res://game/" + page + " " + more);
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \n");
    const size_t e = s.find_last_not_of(" \n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Loud samples (above 1000) in a 16-bit WAV file the engine wrote.
int LoudSamples(const std::string& wav) {
    const std::string bytes = TempDir::Read(wav);
    int loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        loud += std::abs(int(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8))) > 1000;
    return loud;
}

// The fenced blocks of a Markdown text whose language is one of langs.
std::vector<std::string> CodeBlocks(const std::string& text, const std::vector<std::string>& langs) {
    std::vector<std::string> blocks;
    size_t at = 0;
    while ((at = text.find("```", at)) != std::string::npos) {
        const size_t eol = text.find('\n', at);
        const size_t end = text.find("\n```", eol);
        if (eol == std::string::npos || end == std::string::npos) break;
        const std::string lang = text.substr(at + 3, eol - at - 3);
        for (const std::string& l : langs)
            if (lang == l) blocks.push_back(text.substr(eol + 1, end - eol - 1));
        at = text.find('\n', end + 4);
        if (at == std::string::npos) break;
    }
    return blocks;
}

} // namespace

// A quoted page, script or input file that no example holds would drift
// from the engine unseen.
TEST(ZQXGuide, EveryQuotedPageAndScriptIsAnExampleFile) {
    std::vector<std::string> examples;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kExamples))
        if (e.is_regular_file()) examples.push_back(TempDir::Read(e.path().string()));
    int quoted = 0;
    for (const auto& e : std::filesystem::directory_iterator(kDocs)) {
        if (e.path().extension() != ".md") continue;
        for (const std::string& block : CodeBlocks(TempDir::Read(e.path().string()), {"zml", "js", "input"})) {
            ++quoted;
            bool found = false;
            for (const std::string& file : examples)
                found = found || file.find(Trim(block)) != std::string::npos;
            EXPECT_TRUE(found) << e.path().filename() << " quotes what no example holds:\n" << block;
        }
    }
    EXPECT_GT(quoted, 10);
}

TEST(ZQXGuide, TutorialStepsRunAndTheScriptedPlayerScores) {
    TempDir dir;
    const std::string input = "--input '" + kExamples + "/input/play.txt'";
    const struct {
        const char* page;
        bool scores;
        bool sounds;
    } steps[] = {{"step1-hello.zml", false, false},
                 {"step2-keys.zml", false, false},
                 {"step3-score.zml", true, false},
                 {"step4-sound.zml", true, true},
                 {"step5-game.zml", true, true}};
    for (const auto& s : steps) {
        const std::string wav = dir / (std::string(s.page) + ".wav");
        ShellRun r = Page(dir, s.page, "--frames 40 " + input + " --audio 'wav:" + wav + "'");
        EXPECT_EQ(r.status, 0) << s.page << "\n" << r.out;
        // The catch is heard: the mix holds samples well above silence.
        const int loud = LoudSamples(wav);
        EXPECT_EQ(loud > 100, s.sounds) << s.page << ": " << loud << " loud samples";
        EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << s.page << "\n" << r.out;
        EXPECT_EQ(r.out.find("ch6: score 1") != std::string::npos, s.scores) << s.page << "\n" << r.out;
        EXPECT_EQ(r.out.find("ch6: score 2"), std::string::npos) << s.page << "\n" << r.out;
    }
}

TEST(ZQXGuide, SectionsDialogsAndTheBrokenPageDoWhatTheGuideSays) {
    TempDir dir;
    ShellRun sections = Page(dir, "sections.zml", "--frames 20");
    EXPECT_EQ(sections.status, 0) << sections.out;
    for (const char* line : {"download done: res://game/img/coin.png", "download done: res://game/img/player.png",
                             "page res://game/sections.zml loaded from res://game/"})
        EXPECT_NE(sections.out.find(line), std::string::npos) << line << "\n" << sections.out;

    ShellRun dialogs = Page(dir, "dialogs.zml", "--frames 10 --answers '" + kExamples + "/input/answers.txt'");
    EXPECT_EQ(dialogs.status, 0) << dialogs.out;
    EXPECT_NE(dialogs.out.find("prompt answered 1, name Ada"), std::string::npos) << dialogs.out;

    ShellRun broken = Page(dir, "broken.zml", "--frames 100000");
    EXPECT_EQ(broken.status, 3) << broken.out;
    for (const char* line : {"Javascript error: SyntaxError", "Body of res://game/broken.zml",
                             "Sorry, load data error game will closed."})
        EXPECT_NE(broken.out.find(line), std::string::npos) << line << "\n" << broken.out;
    // The log lines the guide quotes for broken.zml are the engine's own.
    int quoted = 0;
    for (const auto& e : std::filesystem::directory_iterator(kDocs)) {
        if (e.path().extension() != ".md") continue;
        std::istringstream text(TempDir::Read(e.path().string()));
        for (std::string line; std::getline(text, line);) {
            const std::string shown = Trim(line);
            if (line.rfind("    ch", 0) != 0 || shown.find("broken.zml") == std::string::npos) continue;
            ++quoted;
            EXPECT_NE(broken.out.find(shown), std::string::npos) << e.path().filename() << " quotes\n" << shown
                                                                  << "\nbut the engine logs\n" << broken.out;
        }
    }
    EXPECT_GT(quoted, 0);
}

TEST(ZQXGuide, ScriptExampleRunsInZqxJs) {
    ShellRun r = Shell(std::string(ZQX_JS_RUNNER) + " '" + kExamples + "/scripts/basics.js'");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* line : {"basics.js: 2", "saved {level: 2, coins: [1, 5]}, level 2, first roll ", "three ticks"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// The guide's order of promise reactions and timers, and an async function
// going on after the timer it awaits.
TEST(ZQXGuide, PromiseExampleLogsInTheGuidesOrder) {
    ShellRun r = Shell(std::string(ZQX_JS_RUNNER) + " '" + kExamples + "/scripts/promises.js'");
    EXPECT_EQ(r.status, 0) << r.out;
    size_t at = 0;
    for (const char* line : {"ch6: a\n", "ch6: b\n", "ch6: c\n", "ch6: d: after the timer\n"}) {
        const size_t next = r.out.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << " after offset " << at << "\n" << r.out;
        at = next;
    }
}

// The remote-call example: the guide's server (a Python script) serves the
// page and answers its calls; the callback gets the answer and a failing
// call without a handler reaches the error handler.
TEST(ZQXGuide, RemoteCallExampleTalksToTheGuidesServer) {
    TempDir dir;
    const std::string port = dir / "port";
    ShellRun r = Shell("{ python3 '" + kExamples + "/server/scores.py' 0 > '" + port + "' & server=$!; " +
                       "for i in $(seq 200); do grep -q serving '" + port + "' && break; sleep 0.05; done; " +
                       std::string(ZQX_EXE) + " --headless --bundle '" + kExamples + "' --home '" + dir / "home" +
                       "' --audio none --frames 120 --entry http://127.0.0.1:$(cut -d' ' -f3 '" + port +
                       "')/remote.zml; status=$?; kill $server; exit $status; }");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ch6: ada ranks 1 of 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ch6: remote call failed: NoSuchMethod no such method\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("submit failed"), std::string::npos) << r.out;
}

// A plain file name is a file of the save folder: the script writes it,
// reads its line back and finds it as the guide shows.
TEST(ZQXGuide, SaveExampleKeepsItsFileInTheSaveFolder) {
    TempDir dir;
    ShellRun r = Shell(std::string(ZQX_JS_RUNNER) + " --home '" + dir / "home" + "' '" + kExamples +
                       "/scripts/save.js'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("read back ada 10; listed scores.txt\n"), std::string::npos) << r.out;
    EXPECT_EQ(TempDir::Read(dir / "home/save/scores.txt"), "ada 10\r\n");
}

// The guide's menu takes keys and focuses its entry as it is made: the
// first Enter presses it.
TEST(ZQXGuide, TheMenuAnswersTheFirstEnter) {
    TempDir dir;
    ShellRun r = Page(dir, "menu.zml", "--frames 30 --input '" + kExamples + "/input/menu.txt'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ch6: play pressed"), std::string::npos) << r.out;
}

namespace {

// Whether any pixel of the box [x0, x1) x [y0, y1) passes the test.
template <class Test>
bool AnyPixel(const Picture& pic, int x0, int y0, int x1, int y1, Test test) {
    for (int y = y0; y < y1 && y < pic.h; ++y)
        for (int x = x0; x < x1 && x < pic.w; ++x)
            if (test(pic.At(x, y))) return true;
    return false;
}

} // namespace

// The 3D tutorial: each step's page plays headless with the scripted
// input; its log says what happened, its last frame shows the sky over the
// terrain (and the HUD's score and result once the page has them), and the
// steps with sound are heard.
TEST(ZQXGuide, ThreeDTutorialStepsPlayShowAndSound) {
    TempDir dir;
    const struct {
        const char* page;
        const char* input;
        std::vector<std::string> lines;
        bool score, result, sounds;
    } steps[] = {
        {"step1-menu.zml", "menu3d.txt", {"LoadPage: res://game3d/step7-win.zml", "ch6: level started: 0"}, true,
         false, false},
        {"step2-level.zml", "game3d.txt", {"ch6: level started: 0"}, false, false, false},
        {"step3-drive.zml", "game3d.txt", {"ch6: level started: 0", "ch6: player at 2.8 0"}, false, false, false},
        {"step4-shoot.zml", "game3d.txt", {"ch6: target 10 hit, hp 0", "ch6: target 11 hit, hp 0"}, false, false,
         false},
        {"step5-hud.zml", "game3d.txt", {"ch6: score 70 (target destroyed)", "ch6: score 140 (target destroyed)"},
         true, false, false},
        {"step6-sound.zml", "game3d.txt", {"ch6: score 140 (target destroyed)"}, true, false, true},
        {"step7-win.zml", "game3d.txt", {"ch6: game over: won (both targets destroyed)"}, true, true, true},
    };
    for (const auto& s : steps) {
        const std::string out = dir / s.page, wav = out + ".wav";
        const ShellRun r = Shell(std::string(ZQX_EXE) + " --headless --bundle '" + kExamples + "' --home '" +
                                 dir / "home" + "' --entry res://game3d/" + s.page + " --frames 220 --input '" +
                                 kExamples + "/input/" + s.input + "' --dump-frames '" + out + "' --every 220" +
                                 " --audio 'wav:" + wav + "'");
        EXPECT_EQ(r.status, 0) << s.page << "\n" << r.out;
        EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << s.page << "\n" << r.out;
        for (const std::string& line : s.lines)
            EXPECT_NE(r.out.find(line), std::string::npos) << s.page << ": no " << line << "\n" << r.out;
        EXPECT_EQ(LoudSamples(wav) > 100, s.sounds) << s.page;

        Picture frame;
        ASSERT_TRUE(ReadPng(out + "/frame-00220.png", frame)) << s.page;
        ASSERT_EQ(320, frame.w);
        // The sky above, the terrain's green below.
        const uint8_t* sky = frame.At(160, 60);
        EXPECT_GT(int(sky[2]), int(sky[0]) + 40) << s.page << ": the sky is not blue";
        const uint8_t* ground = frame.At(160, 420);
        EXPECT_GT(int(ground[1]), int(ground[0]) + 20) << s.page << ": the ground is not green";
        EXPECT_GT(int(ground[1]), int(ground[2]) + 20) << s.page << ": the ground is not green";
        // The score's green digits in the top left; the result's white text
        // in the middle.
        EXPECT_EQ(s.score, AnyPixel(frame, 8, 8, 120, 30, [](const uint8_t* p) { return p[1] > 200 && p[0] < 160; }))
            << s.page;
        EXPECT_EQ(s.result, AnyPixel(frame, 100, 135, 220, 170,
                                     [](const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }))
            << s.page;
    }
}

// A bullet type's model flies with fireNode once it has arrived: the frame
// read back shows the cube where the bullet has got to, right of the
// launcher's, and nothing says a model was missing.
TEST(ZQXGuide, AModelBulletFiredWithFireNodeIsDrawn) {
    TempDir dir;
    const std::string out = dir / "frames";
    const ShellRun r = Shell(std::string(ZQX_EXE) + " --headless --bundle '" + kExamples + "' --home '" + dir / "home" +
                             "' --entry res://game3d/model-shot.zml --frames 100 --every 100 --audio none" +
                             " --dump-frames '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ch6: crate fired: 268435456"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("draws nothing"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << r.out;
    Picture frame;
    ASSERT_TRUE(ReadPng(out + "/frame-00100.png", frame));
    // The launcher stands left of the middle; the bullet has flown 5 units
    // from it, to the right half. Its faces are the model's red and blue.
    const auto coloured = [](const uint8_t* p) { return p[0] > 200 || p[2] > 200; };
    EXPECT_TRUE(AnyPixel(frame, 170, 220, 220, 270, coloured)) << "no bullet model in the right half";
    EXPECT_FALSE(AnyPixel(frame, 100, 220, 140, 270, coloured)) << "the gap between launcher and bullet is drawn";
}

// The clocks stand paused until setPause(0); a byframe clock counts the
// layer's frame_time each frame: the count-down of two seconds at 50 ms a
// frame ends with one onTimeUp, the clock never started keeps its time.
// The frame shows both clocks' digits from the strip, and the list box's
// two entries (one from line_items, one from addItem) in their cells.
TEST(ZQXGuide, HudClocksAndTheListBoxDoWhatTheGuideSays) {
    TempDir dir;
    const std::string out = dir / "frames";
    const ShellRun r = Shell(std::string(ZQX_EXE) + " --headless --bundle '" + kExamples + "' --home '" + dir / "home" +
                             "' --entry res://game3d/hud-clock.zml --frames 80 --every 80 --audio none" +
                             " --dump-frames '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ch6: time up"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ch6: time up"), r.out.rfind("ch6: time up")) << "onTimeUp ran twice\n" << r.out;
    EXPECT_NE(r.out.find("ch6: countdown 0, idle clock 65000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ch6: entry added at 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not drawn"), std::string::npos) << r.out;
    Picture frame;
    ASSERT_TRUE(ReadPng(out + "/frame-00080.png", frame));
    const auto cyan = [](const uint8_t* p) { return p[2] > 200 && p[1] > 150 && p[0] < 150; };
    const auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const auto yellow = [](const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 80; };
    EXPECT_TRUE(AnyPixel(frame, 110, 20, 210, 52, cyan)) << "no count-down digits";
    EXPECT_TRUE(AnyPixel(frame, 130, 60, 190, 76, white)) << "no idle clock digits";
    // Two cells of 40 in the middle of the box's 120.
    EXPECT_FALSE(AnyPixel(frame, 115, 120, 195, 138, yellow)) << "the column is not in the middle";
    EXPECT_TRUE(AnyPixel(frame, 115, 145, 195, 165, yellow)) << "no first entry";
    EXPECT_TRUE(AnyPixel(frame, 115, 185, 195, 205, yellow)) << "no second entry";
    EXPECT_FALSE(AnyPixel(frame, 115, 215, 195, 240, yellow)) << "a third entry";
}

// An AI unit turns to its target by itself and fires once the page
// answers its AIMEDON event with fireOn: the target takes its hits until
// it is destroyed.
TEST(ZQXGuide, AnAIUnitFiresWhenThePageAnswersItsAim) {
    TempDir dir;
    const ShellRun r = Shell(std::string(ZQX_EXE) + " --headless --bundle '" + kExamples + "' --home '" + dir / "home" +
                             "' --entry res://game3d/ai-fire.zml --frames 300 --audio none");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* line : {"ch6: aimed, firing", "ch6: target hit, hp 20", "ch6: target hit, hp 10",
                             "ch6: target hit, hp 0"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << r.out;
}

namespace {

// The mean brightness (red + green + blue) of the box [x0, x1) x [y0, y1).
int MeanBrightness(const Picture& pic, int x0, int y0, int x1, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const uint8_t* p = pic.At(x, y);
            sum += p[0] + p[1] + p[2];
        }
    return n ? int(sum / n) : 0;
}

} // namespace

// A lit model (crate.j3d, "lit": 1) stays near-black with no light on;
// the default ambient raised lifts it only a little; a light switched on
// shows it.
TEST(ZQXGuide, ALitModelStaysDarkUntilALightIsOn) {
    TempDir dir;
    const std::string out = dir / "frames";
    const ShellRun r = Shell(std::string(ZQX_EXE) + " --headless --bundle '" + kExamples + "' --home '" + dir / "home" +
                             "' --entry res://game3d/lighting.zml --frames 90 --every 5 --audio none" +
                             " --dump-frames '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Javascript "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ch6: light on"), std::string::npos) << r.out;
    int mean[3] = {};
    const char* frames[3] = {"/frame-00025.png", "/frame-00055.png", "/frame-00085.png"};
    for (int i = 0; i < 3; ++i) {
        Picture frame;
        ASSERT_TRUE(ReadPng(out + frames[i], frame)) << frames[i];
        mean[i] = MeanBrightness(frame, 145, 225, 175, 255); // the crate's middle
    }
    EXPECT_LT(mean[0], 40) << "no light: near-black";
    EXPECT_LT(mean[1], 80) << "the ambient raised: still dark";
    EXPECT_GT(mean[1], mean[0]);
    EXPECT_GT(mean[2], 2 * mean[1]) << "a light on shows it";
}

// The tutorial says what each name its code uses is before the code uses
// it: a name its example pages define (var NAME, function NAME) is defined
// in the tutorial's code at or before the first block that uses it.
TEST(ZQXGuide, TheTutorialDefinesWhatItsCodeUsesFirst) {
    std::set<std::string> defined;
    const std::regex definition(R"((?:var|function)\s+([A-Za-z_][\w]*))");
    for (const auto& e : std::filesystem::directory_iterator(kExamples + "/res/game")) {
        if (e.path().extension() != ".zml") continue;
        const std::string text = TempDir::Read(e.path().string());
        for (std::sregex_iterator m(text.begin(), text.end(), definition), end; m != end; ++m)
            defined.insert((*m)[1]);
    }
    ASSERT_TRUE(defined.count("byId"));
    const std::vector<std::string> blocks = CodeBlocks(TempDir::Read(kDocs + "/tutorial.md"), {"zml", "js"});
    // Comments and texts hold no code; a function's parameters are defined
    // in its body.
    const std::regex words(R"(//[^\n]*|"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')");
    const std::regex parameters(R"(function\s*\w*\s*\(([^)]*)\))"), parameter(R"([A-Za-z_]\w*)");
    std::set<std::string> said;
    for (const std::string& block : blocks) {
        const std::string code = std::regex_replace(block, words, " ");
        for (std::sregex_iterator m(code.begin(), code.end(), definition), end; m != end; ++m)
            said.insert((*m)[1]);
        for (std::sregex_iterator m(code.begin(), code.end(), parameters), end; m != end; ++m) {
            const std::string list = (*m)[1];
            for (std::sregex_iterator p(list.begin(), list.end(), parameter); p != end; ++p)
                said.insert((*p)[0]);
        }
        for (const std::string& name : defined) {
            // A name followed by a colon is an object's key, not a use.
            const std::regex use("(^|[^\\w$.])" + name + "(?![\\w$]|\\s*:)");
            if (!said.count(name) && std::regex_search(code, use))
                ADD_FAILURE() << name << " is used before the tutorial says what it is:\n" << block;
        }
    }
}

// The input box's first argument is the field's starting text: the typing
// goes on after it.
TEST(ZQXGuide, TheInputBoxStartsWithItsText) {
    TempDir dir;
    const ShellRun r = Page(dir, "inputbox.zml", "--frames 10 --input '" + kExamples + "/input/inputbox.txt'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ch6: box answered 1, text player2"), std::string::npos) << r.out;
}
