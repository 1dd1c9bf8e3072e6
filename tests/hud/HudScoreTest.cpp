// HUD scores: the count toward the target frame by frame (both kinds share
// it), the jump of the digit score with grow above 200, targets from a
// bound game value, the digit cells drawn (recorded), the text of the text
// score, the loop and end sounds on a device double, and the script
// classes.
#include <chrono>
#include <thread>

#include "../audio/AudioFixtures.h"
#include "../graph2d/PictureFixtures.h"
#include "FixedOne.h"
#include "HudFixture.h"
#include "HudTextFont.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudScore.h"
#include "ZQX3DHudTxtScore.h"
#include "ZQX3DResLib.h"
#include "ZQXGenAudioDevice.h"

namespace {

// Records the plays and stops a score asks for.
class ScoreDevice : public ZQXGenAudioDevice {
public:
    // One entry per call in the order made, so a test can compare the whole sequence, including
    // sounds that must not have been asked for.
    std::vector<std::string> log;
    int refuse = 0; // loop plays answer -1
    explicit ScoreDevice(ZQXEngine* engine) : ZQXGenAudioDevice(engine) {}
    using ZQXGenAudioDevice::Stop;
    // Answers play id 42 on channel 3. A later "stop 3 42" in the log therefore shows that the
    // score kept both values from this call.
    int PlayItemEx(ZQXAudioItem*, ZQXAUDIOPLAYINFO* info) override {
        log.push_back("loop flags " + std::to_string(info->iFlags) + " priority " + std::to_string(info->iPriority) +
                      " volume " + std::to_string(info->iVolume) + " group " + std::to_string(info->iGroup));
        // The request is already logged here, so refused plays can be counted too; the channel in
        // the caller's info is left as it was.
        if (refuse) return -1;
        info->iChannel = 3;
        return 42;
    }
    int Stop(int channel, int playId) override {
        log.push_back("stop " + std::to_string(channel) + " " + std::to_string(playId));
        return 0;
    }
    int PlayItem(ZQXAudioItem*, int volume) override {
        log.push_back("end " + std::to_string(volume));
        return 0;
    }
};

class HudScore : public HudFixture {
protected:
    ScoreDevice* device = nullptr; // the engine's
    FixedFontLib font;
    void SetUp() override {
        realResLib = true;
        // The factory hands the new device to the engine and keeps a plain pointer, which tests
        // may use only while that engine lives.
        makeAudio = [this](ZQXEngine* e) { return device = new ScoreDevice(e); };
        HudFixture::SetUp();
        h.dir.Write("res/loop.wav", wav::Canonical(1, 8000, {100, -100, 50, -50}));
        h.dir.Write("res/end.wav", wav::Canonical(1, 8000, {1, 2, 3}));
        // White, 16 by 2 pixels: with tex_w 0.0625 one digit cell covers 16 * 0.0625 = 1 column.
        h.dir.Write("res/strip.png", fixtures::EncodeRgbaPng(16, 2, std::vector<unsigned char>(16 * 2 * 4, 255)));
    }
    // The cast is unchecked, so the description must name type 'score'.
    ZQX3DHudScore* Score(const std::string& desc) { return static_cast<ZQX3DHudScore*>(Make(desc)); }
    ZQX3DHudTxtScore* TxtScore(const std::string& desc) {
        auto* s = static_cast<ZQX3DHudTxtScore*>(Make(desc));
        // Make has already built the first text by now, without this font; the font matters for
        // the widths of later layouts. It belongs to the fixture, so each test releases its items
        // before it ends.
        if (s) s->lpFontLib = &font;
        return s;
    }
    static std::string Shown(ZQX3DHudTxtScore* s) {
        if (!s->iSegs.Num()) return "<none>";
        const ZQXString& t = s->iSegs[0].sText;
        return std::string((*t), (*t) + t.Len());
    }
    // Frames until the stubs have loaded (or failed).
    void WaitFor(std::initializer_list<ZQXResStub*> stubs) {
        // A null stub counts as done and a failed one as finished, so waiting ends on either
        // outcome.
        auto pending = [&] {
            for (ZQXResStub* s : stubs)
                if (s && s->iState != ZQXResStub::STATE_LOADED && s->iState != ZQXResStub::STATE_FAILED) return true;
            return false;
        };
        // Loading goes on beside the frames, hence the 1 ms pause; the bound of 20000 turns makes
        // a stuck load fail the test instead of hanging it.
        for (int i = 0; i < 20000 && pending(); ++i) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(pending());
    }
    // Polls the score's own texture pointer and answers false when the turns run out, so the
    // caller can stop its test with ASSERT_TRUE.
    bool TextureLoaded(ZQX3DHudScore* s) {
        for (int i = 0; i < 20000 && !s->lpTexture; ++i) {
            h.Step();
            layer->lp3DEnv->lpResLib->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return s->lpTexture != nullptr;
    }
};

// One course of the count: the starting state, then the number expected after each Update. The
// length of frames also sets how many updates run.
struct CountCase {
    const char* name;
    int grow, shown, target;
    std::vector<int> frames; // shown after each update
};

// A step is the distance times grow, shifted right by 8. At grow 64 the way from 0 to 1000 gives
// 250, then 750 * 64 >> 8 = 187, so 437. Counting down from 10 at 128 the shift rounds toward
// minus infinity: -5 * 128 >> 8 is -3, so 5 goes to 2. A step of 0, or one leading away from the
// target, becomes one unit toward it. For 2000000000 the product exceeds 32 bits, so it needs a
// wider type.
const CountCase kCounts[] = {
    {"GrowSixtyFourTakesAQuarterAFrame", 64, 0, 1000, {250, 437, 577, 682}},
    {"AZeroStepStillMovesOneUnit", 64, 998, 1000, {999, 1000, 1000}},
    {"CountsDownWithAnArithmeticShift", 128, 10, 0, {5, 2, 1, 0, 0}},
    {"ANegativeTargetCountsToZero", 256, 3, -50, {0, 0}},
    {"GrowOfTwoHundredAndFiftySixArrivesAtOnce", 256, 7, 900, {900}},
    {"GrowAboveOneNeverPassesTheTarget", 512, 0, 100, {100, 100}},
    {"ANegativeGrowStillArrives", -64, 0, 3, {1, 2, 3, 3}},
    {"LargeScoresDoNotOverflow", 128, 0, 2000000000, {1000000000, 1500000000}},
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of CountCase;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class HudScoreCount : public HudScore, public ::testing::WithParamInterface<CountCase> {};

TEST_P(HudScoreCount, BothScoresCountFrameByFrame) {
    const CountCase& c = GetParam();
    ZQX3DHudScore* digits = Score("{type:'score'}");
    ZQX3DHudTxtScore* text = TxtScore("{type:'txt_score'}");
    ZQX3DHudScoreCount* counts[] = {&digits->iCount, &text->iCount};
    for (ZQX3DHudScoreCount* count : counts) {
        // The fields are written directly because SetScore would make the digit score jump for a
        // grow above 200, and the two kinds would no longer start from the same shown number.
        count->iGrow = c.grow;
        count->iShown = c.shown;
        count->iScore = c.target;
    }
    std::vector<int> gotDigits, gotText;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        digits->Update();
        text->Update();
        gotDigits.push_back(digits->GetShowScore());
        gotText.push_back(text->GetShowScore());
    }
    EXPECT_EQ(gotDigits, c.frames);
    EXPECT_EQ(gotText, c.frames);
    // A target may be negative when set; Update raises it to 0, which the case with target -50
    // reaches here.
    EXPECT_GE(digits->GetScore(), 0);
    digits->Release();
    text->Release();
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Counts, HudScoreCount, ::testing::ValuesIn(kCounts),
                         [](const ::testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

// Above 200 the digit score's shown number takes a new target at once; at
// 200 or below it counts. The text score always counts.
TEST_F(HudScore, TheDigitScoreJumpsWithGrowAboveTwoHundred) {
    ZQX3DHudScore* s = Score("{type:'score', score:40, grow:201}");
    // The description's score sets target and shown number alike, 40 and 40. After the jump to
    // 500, adding 5 and subtracting 1 shows 504 at once. With grow 200 the target 600 leaves 504
    // on show, since no Update runs in between.
    EXPECT_EQ(EvalOn(s, "var a = [it.getScore(), it.getShowScore()]; it.setScore(500); a.push(it.getShowScore());"
                        "it.addScore(5); it.subScore(1); a.push(it.getShowScore()); it.setGrowFactor(200);"
                        "it.setScore(600); a.concat([it.getShowScore(), it.getScore(), it.getGrowFactor()])"),
              "[40, 40, 500, 504, 504, 600, 200]");
    ZQX3DHudTxtScore* t = TxtScore("{type:'txt_score', score:40, grow:256}");
    // Even at grow 256, which arrives in a single frame, the text score keeps showing 40 until an
    // Update.
    EXPECT_EQ(EvalOn(t, "it.setScore(500); [it.getShowScore(), it.getScore()]"), "[40, 500]");
    s->Release();
    t->Release();
}

// Adding or subtracting past the int range stops at its edge instead of
// wrapping the target round to the other sign, on both scores.
TEST_F(HudScore, AddingAndSubtractingStopAtTheIntRange) {
    // The sums would be 4000000000, -4147483647 and 5 + 2147483648 = 2147483653, each just or far
    // outside an int. The last one also catches a subtraction done by negating its argument, as
    // -2147483648 has no positive counterpart.
    const char* steps = "it.setScore(2000000000); it.addScore(2000000000); var a = [it.getScore()];"
                        "it.setScore(-2000000000); it.subScore(2147483647); a.push(it.getScore());"
                        "it.setScore(5); it.subScore(-2147483648); a.push(it.getScore()); a";
    ZQX3DHudScore* s = Score("{type:'score'}");
    ZQX3DHudTxtScore* t = TxtScore("{type:'txt_score'}");
    EXPECT_EQ(EvalOn(s, steps), "[2147483647, -2147483648, 2147483647]");
    EXPECT_EQ(EvalOn(t, steps), "[2147483647, -2147483648, 2147483647]");
    s->Release();
    t->Release();
}

// Descriptions give grow in 1/256 and fake_zero as a count, as the setters do.
TEST_F(HudScore, DescriptionKeysUseTheSettersUnitsAndAreConsumed) {
    ZQX3DHudScore* s = Score("{type:'score', score:7, digit:3, grow:64, fake_zero:2, audio:1, audio_group:4,"
                             " num_w:10, num_h:20.5, num_pad:1.5, color_r:1, keep:1}");
    EXPECT_EQ(s->GetGrowFactor(), 64);
    EXPECT_EQ(s->GetFakeZero(), 2);
    EXPECT_EQ(s->GetDigitNum(), 3);
    EXPECT_EQ(s->iCount.iAudioGroup, 4);
    // Sizes are held in 16.16 fixed point, so 20.5 is 20 * 65536 + 32768.
    EXPECT_EQ(s->iNumH, 20 * kOne + kOne / 2);
    EXPECT_EQ(s->iNumPad, kOne + kOne / 2);
    // Only red was given: its byte becomes 01 while alpha, green and blue keep 0xFF.
    EXPECT_EQ(s->dwColor, 0xFF01FFFFu);
    // Keys the score consumes, such as score and num_w, are undefined on the script object. Others
    // stay readable there, audio and audio_group among them although the score uses both. The two
    // zeros before 5 and 2 are the setters' answers.
    EXPECT_EQ(EvalOn(s, "[it.keep, it.audio, it.audio_group, it.score, it.num_w, it.isAudioEnable(),"
                        " it.setFakeZero(5), it.getFakeZero(), it.setDigitNum(2), it.getDigitNum()]"),
              "[1, 1, 4, undefined, undefined, 1, 0, 5, 0, 2]");
    s->Release();
}

// A source that reports what the test sets.
class ValueSource : public ZQXGameValueSource {
public:
    int value = 0;
    // Any index but 2 answers 99, so a score that asked for the wrong value would show it.
    int GetGameValue(int index) override { return index == 2 ? value : 99 << 16; }
    int GetGameFullValue(int) override { return 0; }
};

TEST_F(HudScore, ABoundValueSetsTheTargetWholeAndNeverBelowZero) {
    ZQX3DHudScore* s = Score("{type:'score'}");
    {
        // The inner block ends the source's life before the score's, which the checks after it
        // rely on.
        ValueSource source;
        source.BindToHud(s, 2);
        EXPECT_EQ(s->GetGameValueSource(), &source);
        // 12.75 becomes 12, the fraction dropped, and -3.5 becomes 0. With no grow in the
        // description the shown number arrives in the same update.
        for (int v : {12 * kOne + 3 * kOne / 4, -(3 * kOne + kOne / 2)}) {
            source.value = v;
            s->Update();
            EXPECT_EQ(s->GetScore(), v < 0 ? 0 : 12);
            EXPECT_EQ(s->GetShowScore(), s->GetScore());
        }
        EXPECT_EQ(EvalOn(s, "it.unbindValue()"), "0");
        EXPECT_TRUE(source.BoundItems().Num() == 0) << "the source lists the item no more";
        // Once unbound, the 50 must not reach the score, which keeps the 0 left by the negative
        // value.
        source.value = 50 << 16;
        s->Update();
        EXPECT_EQ(s->GetScore(), 0);
        // Bound again so that the source is destroyed while the score still points to it.
        source.BindToHud(s, 2);
    }
    EXPECT_EQ(s->GetGameValueSource(), nullptr) << "a source that goes unbinds the score";
    // An update after the source is gone would read a dead object if the score had kept its
    // pointer.
    s->Update();
    s->Release();
}

// Cells right to left, exactly "digit" of them, then on while digits remain.
TEST_F(HudScore, DigitCellsAreDrawnRightToLeftWithLeadingZeros) {
    struct Case {
        const char* desc;
        std::vector<std::string> quads; // "x,y" of each cell's top-left, in drawing order
    };
    // Cells are num_w less num_pad apart: 10 - 2 = 8, so two of them take 16. Anchor_h 2 moves
    // them left by all 16, from 0 and 8 to -16 and -8, and anchor_v 1 moves them up by half of 20.
    // Five cells of 10 with anchor_h 1 move by 25, so the rightmost goes from 40 to 15. With digit
    // 0 a score of 0 has no cell at all.
    const Case cases[] = {
        {"digit:3, score:7", {"20,0", "10,0", "0,0"}},
        {"digit:0, score:0", {}},
        {"score:1234", {"30,0", "20,0", "10,0", "0,0"}},
        {"digit:2, score:5, num_pad:2, anchor_h:2, anchor_v:1", {"-8,-10", "-16,-10"}},
        {"digit:5, score:12, anchor_h:1", {"15,0", "5,0", "-5,0", "-15,0", "-25,0"}},
    };
    for (const Case& c : cases) {
        ZQX3DHudScore* s = Score(std::string("{type:'score', tex:'res://strip.png', tex_w:0.0625, tex_h:1,"
                                             " num_w:10, num_h:20, ") +
                                 c.desc + "}");
        ASSERT_TRUE(TextureLoaded(s)) << c.desc;
        // Made after the texture has loaded and anew for each case, so it holds the draws of this
        // one Paint.
        ZQXGLRecorder rec;
        // Paint is called outside a frame here, so full opacity is put into the environment by
        // hand.
        layer->lp3DEnv->iHudAlpha = kOne;
        s->Paint();
        std::vector<std::string> quads;
        for (const ZQXGLDraw& d : rec.Draws()) {
            // Vertex 0 is the top-left corner and vertex 2 the opposite one; the shift turns 16.16
            // into whole pixels, negative ones included.
            quads.push_back(std::to_string(d.V(0, 0) >> 16) + "," + std::to_string(d.V(0, 1) >> 16));
            EXPECT_EQ(d.V(2, 0) - d.V(0, 0), 10 * kOne);
            EXPECT_EQ(d.V(2, 1) - d.V(0, 1), 20 * kOne);
        }
        EXPECT_EQ(quads, c.quads) << c.desc;
        s->Release();
    }
    // Without a texture nothing is drawn.
    ZQX3DHudScore* bare = Score("{type:'score', score:5, num_w:10, num_h:10}");
    ZQXGLRecorder rec;
    bare->Paint();
    EXPECT_TRUE(rec.Draws().empty());
    bare->Release();
}

TEST_F(HudScore, TheTextScoreWritesPaddedZerosSignAndAffixes) {
    struct Case {
        const char* desc;
        const char* text;
    };
    // Without a digit key the number is padded to 8 places. In the second case 42 becomes 0042,
    // two zeros are appended, and sign and affixes go round that. A digit count below the number's
    // length cuts nothing off, and unlike the digit cells a 0 with digit 0 is still written.
    const Case cases[] = {
        {"score:42", "00000042"},
        {"score:42, digit:4, fake_zero:2, show_add:1, prefix:'x', postfix:'pts'", "x+004200pts"},
        {"score:123456789, digit:2", "123456789"},
        {"score:0, digit:0, show_add:1", "+0"},
        {"score:7, digit:1000000000, fake_zero:1000000000", ""},
    };
    for (const Case& c : cases) {
        ZQX3DHudTxtScore* s = TxtScore(std::string("{type:'txt_score', ") + c.desc + "}");
        // An empty expected text marks the case with huge counts: 7 padded to 64 places is 63
        // zeros and the 7, followed by 64 appended zeros, 128 characters in all.
        if (*c.text)
            EXPECT_EQ(Shown(s), c.text) << c.desc;
        else // padding and appended zeros stop at 64 each
            EXPECT_EQ(Shown(s), std::string(63, '0') + "7" + std::string(64, '0')) << c.desc;
        s->Release();
    }
}

// Only the sign, prefix and postfix rebuild the text at once; the rest wait
// for the shown score to change.
TEST_F(HudScore, TheTextScoreRebuildsWhenTheShownScoreChanges) {
    ZQX3DHudTxtScore* s = TxtScore("{type:'txt_score', score:5, digit:2, grow:128}");
    EXPECT_EQ(Shown(s), "05");
    // Setting the shown score to the 5 it already has is no change, so the new digit count and
    // appended zero are stored but not yet seen.
    EXPECT_EQ(EvalOn(s, "it.setShowScore(5); it.setDigitNum(4); it.setFakeZero(1); [it.getDigitNum(), it.getText()]"),
              "[4, \"[{text:\"05\"}]\"]");
    s->Update();
    EXPECT_EQ(Shown(s), "05") << "the shown score did not change";
    EXPECT_EQ(EvalOn(s, "it.setShowAddMark(1); it.setPreFix('<'); it.setPostFix('>');"
                        "[it.getShowAddMark(), it.getPreFix(), it.getPostFix()]"),
              "[1, \"<\", \">\"]");
    // The sign and affix setters rebuild the text, which now also takes up the waiting settings:
    // 0005 and one appended zero.
    EXPECT_EQ(Shown(s), "<+00050>");
    // From 5 to 9 at grow 128 the steps are 2, 1 and 1, giving 7, 8 and 9; the fourth update
    // changes nothing.
    s->SetScore(9);
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i) {
        s->Update();
        texts.push_back(Shown(s));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"<+00070>", "<+00080>", "<+00090>", "<+00090>"}));
    // The eight characters of "<+00090>" at 10 each.
    EXPECT_EQ(s->GetTextW(), 80) << "laid out with the item's font";
    s->Release();
}

// The loop sound plays while the count runs and stops on arrival, then the
// end sound plays; a refused loop play is not taken for a playing one.
TEST_F(HudScore, LoopSoundWhileCountingThenTheEndSound) {
    ASSERT_NE(device, nullptr);
    ZQX3DHudScore* s = Score("{type:'score', audio:1, audio_group:2, grow:128, audio_loop:'res://loop.wav',"
                             " audio_end:'res://end.wav'}");
    ASSERT_NE(s->iCount.lpLoopSound, nullptr);
    // Both sounds must be loaded before counting starts, or the log would depend on how fast they
    // load.
    WaitFor({s->iCount.lpLoopSound, s->iCount.lpEndSound});
    s->SetScore(8);
    // The count runs 4, 6, 7, 8, so four updates arrive and two more show that neither sound is
    // repeated.
    for (int i = 0; i < 6; ++i) s->Update();
    EXPECT_EQ(device->log,
              (std::vector<std::string>{"loop flags 1 priority 255 volume 256 group 2", "stop 3 42", "end 256"}));
    // The channel is back at -1 after the stop, so the score holds no playing loop.
    EXPECT_EQ(s->iCount.iChannel, -1);

    device->log.clear();
    device->refuse = 1;
    s->SetScore(10);
    // From 8 the count shows 9 and 10: two counting frames, hence two refused requests, and
    // silence after arrival.
    for (int i = 0; i < 4; ++i) s->Update();
    EXPECT_EQ(device->log, std::vector<std::string>(2, "loop flags 1 priority 255 volume 256 group 2"))
        << "asked again each counting frame, never stopped, no end sound";

    // Freed while the loop plays: the loop stops.
    device->log.clear();
    device->refuse = 0;
    s->SetScore(20);
    // One update takes 10 to 15, short of 20, so the loop is still playing when the score is
    // released.
    s->Update();
    s->Release();
    EXPECT_EQ(device->log, (std::vector<std::string>{"loop flags 1 priority 255 volume 256 group 2", "stop 3 42"}));
}

TEST_F(HudScore, NoLoopSoundNoAudioFlagNoSound) {
    // This score has its audio flag and an end sound but no loop sound; the other has both sounds
    // but no flag. Neither may be heard, so the end sound depends on a loop having played.
    ZQX3DHudTxtScore* noLoop = TxtScore("{type:'txt_score', audio:1, grow:128, audio_end:'res://end.wav'}");
    ZQX3DHudTxtScore* muted = TxtScore("{type:'txt_score', grow:128, audio_loop:'res://loop.wav',"
                                       " audio_end:'res://end.wav'}");
    WaitFor({noLoop->iCount.lpEndSound, muted->iCount.lpLoopSound, muted->iCount.lpEndSound});
    for (ZQX3DHudTxtScore* s : {noLoop, muted}) {
        s->SetScore(6);
        for (int i = 0; i < 6; ++i) s->Update();
        EXPECT_EQ(s->GetShowScore(), 6);
    }
    // The streamed log entry is evaluated only when the check fails, when the log has at least
    // one.
    EXPECT_TRUE(device->log.empty()) << device->log[0];
    EXPECT_EQ(EvalOn(muted, "it.setAudioEnable(1); it.isAudioEnable()"), "1");
    muted->SetScore(9);
    for (int i = 0; i < 6; ++i) muted->Update();
    // From 6 to 9 the count takes three frames and leaves three entries: the loop's start, its
    // stop and the end sound.
    EXPECT_EQ(device->log.size(), 3u);
    noLoop->Release();
    muted->Release();
}

// A sound that cannot load is let go of; one freed before its load ends is
// never called back.
TEST_F(HudScore, FailedAndAbandonedSoundsAreLetGo) {
    ZQX3DHudScore* s = Score("{type:'score', audio:1, audio_loop:'res://missing.wav', audio_end:'res://end.wav'}");
    ASSERT_NE(s->iCount.lpLoopSound, nullptr);
    // Only the end sound is waited for by its stub. The score clears its loop field when that load
    // fails, so the loop below reads the field afresh on each turn.
    WaitFor({s->iCount.lpEndSound});
    for (int i = 0; i < 20000 && s->iCount.lpLoopSound; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s->iCount.lpLoopSound, nullptr);
    EXPECT_NE(s->iCount.lpEndSound, nullptr);
    // With the failed loop sound gone the score acts like one never given any: the loaded end
    // sound stays silent too.
    s->SetScore(3);
    for (int i = 0; i < 3; ++i) s->Update();
    EXPECT_TRUE(device->log.empty());
    s->Release();
    h.dir.Write("res/late.wav", wav::Canonical(1, 8000, {5, 6}));
    // The item is removed in the same script that makes it, before another frame runs, so its load
    // is still open when it is freed.
    EXPECT_EQ(h.Eval("var q = L.addHudItem({type:'txt_score', audio_loop:'res://late.wav'}); L.removeHudItem(q);"
                     " q.getScore()"),
              "undefined");
    // Gives the abandoned load twenty frames to end; a callback into the freed score would show up
    // here.
    h.Step(20);
}

} // namespace
