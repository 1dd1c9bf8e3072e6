// The compressed transform animation controller: key decoding, the frame
// program's opcodes, frame lookup and rounding, and the checks that keep a
// downloaded program inside its keys and bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "FixedOne.h"
#include "ZQXModelWriter.h"
#include "ZQXStream.h"
#include "ZQXTMAniCtrl.h"

namespace zqx_cmp_ani_ctrl_test {

// Writes animation records with zqxmodel, loads them into a ZQXCmpAniCtrl and checks the frames it
// then plays. Bytes go through StreamOf into Loaded, which keeps the load's result and the count
// of unread bytes beside the controller. The program's commands fill two tables: iFrames has an
// entry for each frame, iFrameTMs the matrices, and frames may share a matrix. Many checks compare
// only the x move, because Keys gives each key a different one.
ZQXStream* StreamOf(const std::string& bytes) {
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    return ZQXMemStream::Create(buf, 0);
}

// Loading happens in the constructor, and the destructor gives up the controller's reference, so a
// controller obtained from a Loaded must not outlive it.
struct Loaded {
    ZQXCmpAniCtrl* ctrl = ZQXCmpAniCtrl::Create();
    int result = 0;
    int left = 0; // bytes the stream still held afterwards
    explicit Loaded(const std::string& bytes) {
        ZQXStream* s = StreamOf(bytes);
        result = ctrl->LoadFmStream(s);
        // Read before Close, while the stream can still be asked.
        left = s->Remaining();
        s->Close();
    }
    ~Loaded() { ctrl->Release(); }
    // The x move of the matrix frame f plays (f a whole frame).
    int MoveX(int f) {
        // The matrix keeps its move in elements 12 to 14, so element 12 is x.
        ZQXFXMATRIX m;
        EXPECT_EQ(0, ctrl->GetFrameTM(f * kOne, m));
        return m.m[12];
    }
    std::vector<int> Moves() {
        // Counts frames rather than matrices, so a matrix that is held or repeated shows up once
        // for each frame that plays it.
        std::vector<int> out;
        for (int f = 0; f < ctrl->iFrames.Num(); ++f)
            out.push_back(MoveX(f));
        return out;
    }
};

std::string Record(const zqxmodel::Animation& a) {
    std::string out;
    zqxmodel::WriteAnimation(out, a);
    return out;
}

// Keys moved along x by 0, 2.0, 4.0 ... (key k at 2k).
zqxmodel::Animation Keys(int n) {
    zqxmodel::Animation a;
    for (int k = 0; k < n; ++k)
        a.keys.push_back(zqxmodel::Key::Moved({2 * k * kOne, 0, 0}));
    return a;
}

struct ProgramCase {
    const char* name;
    zqxmodel::Animation animation;
    std::vector<int> moves; // x move of every frame, in table order
    // Entries expected in iFrameTMs. Hold(1, 3) gives three moves but only one matrix.
    int matrices;
    // 0 when the program ran to its end, with unknown or premature commands skipped, and -1 when a
    // command stopped it.
    int result;
};

// A blend includes both of its ends: Blend(0, 1, 3) gives 0, 1.0 and 2.0. BlendOn(2, 3) after
// Blend(0, 1, 2) starts again at key 1, giving 2.0, 3.0 and 4.0, so 2.0 appears twice and there
// are 2 + 3 = 5 matrices.
std::vector<ProgramCase> ProgramCases() {
    // A hold of no frames still makes its matrix, which the following repeat plays. An unknown
    // opcode costs only its own byte, so the command right after it still runs.
    return {
        {"HoldRepeatsOneMatrix", Keys(2).Hold(1, 3), {2 * kOne, 2 * kOne, 2 * kOne}, 1, 0},
        {"HoldOfNoFramesThenRepeat", Keys(2).Hold(1, 0).Repeat(2), {2 * kOne, 2 * kOne}, 1, 0},
        {"BlendOfThreeHitsBothEnds", Keys(2).Blend(0, 1, 3), {0, kOne, 2 * kOne}, 3, 0},
        {"BlendOnStartsFromTheSecondKey", Keys(3).Blend(0, 1, 2).BlendOn(2, 3),
         {0, 2 * kOne, 2 * kOne, 3 * kOne, 4 * kOne}, 5, 0},
        {"RepeatAfterBlendHoldsItsLastMatrix", Keys(2).Blend(0, 1, 2).Repeat(2), {0, 2 * kOne, 2 * kOne, 2 * kOne},
         2, 0},
        {"UnknownOpcodeIsSkippedAlone", Keys(2).Op({9}).Hold(1, 1).Op({200}).Repeat(1), {2 * kOne, 2 * kOne}, 1, 0},
        {"BlendOfOneFrameIsTheFirstKey", Keys(2).Blend(1, 0, 1), {2 * kOne}, 1, 0},
        {"RepeatBeforeAnyKeyIsSkipped", Keys(2).Repeat(4).Hold(0, 1), {0}, 1, 0},
        {"BlendOnBeforeAnyKeyIsSkipped", Keys(2).BlendOn(1, 4).Hold(1, 1), {2 * kOne}, 1, 0},
        // Damaged programs stop at the bad command and keep what came before.
        {"KeyPastTheKeysStops", Keys(2).Hold(0, 1).Hold(2, 5).Hold(1, 1), {0}, 1, -1},
        {"BlendKeyPastTheKeysStops", Keys(2).Hold(1, 1).Blend(0, 7, 3), {2 * kOne}, 1, -1},
        {"CommandCutShortStops", Keys(2).Hold(1, 2).Op({2, 0}), {2 * kOne, 2 * kOne}, 1, -1},
    };
}

class AniProgramTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(AniProgramTest, BuildsTheFramesOfItsProgram) {
    const ProgramCase& c = GetParam();
    Loaded l(Record(c.animation));
    EXPECT_EQ(c.result, l.result);
    EXPECT_EQ(c.moves, l.Moves());
    EXPECT_EQ(c.matrices, l.ctrl->iFrameTMs.Num());
    // Loading leaves neither keys nor program behind.
    EXPECT_EQ(0, l.ctrl->iKeys.Num());
    EXPECT_EQ(0, l.ctrl->iCmdLength);
    // This holds for the damaged programs too: the whole record is consumed even when its program
    // stops early.
    EXPECT_EQ(0, l.left);
}

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Opcodes, AniProgramTest, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& i) { return std::string(i.param.name); });

TEST(AniCtrlTest, FramesRoundToTheNearestAndClampToTheTable) {
    Loaded l(Record(Keys(3).Hold(0, 1).Hold(1, 1).Hold(2, 1)));
    // 0x8000 is half a frame and rounds up to frame 1, while 0x7FFF stays on frame 0. INT32_MAX
    // matters because adding a half to it in 32 bits would overflow before any clamp to the last
    // frame.
    struct {
        int frame, move;
    } cases[] = {{0x7FFF, 0}, {0x8000, 2 * kOne}, {-5 * kOne, 0}, {INT32_MIN, 0},
                 {kOne + 0x7FFF, 2 * kOne}, {2 * kOne, 4 * kOne}, {90 * kOne, 4 * kOne}, {INT32_MAX, 4 * kOne}};
    for (const auto& c : cases) {
        ZQXFXMATRIX m;
        EXPECT_EQ(0, l.ctrl->GetFrameTM(c.frame, m)) << c.frame;
        EXPECT_EQ(c.move, m.m[12]) << c.frame;
    }
}

TEST(AniCtrlTest, MultFrameTMAppliesTheFrameFirst) {
    // Key 0 turns a quarter about Z and moves by 1.0 along x.
    zqxmodel::Animation a;
    zqxmodel::Key k = zqxmodel::Key::Moved({kOne, 0, 0});
    // 23170 / 32767 is about 0.7071, the sine and cosine of 45 degrees. A quaternion holds half
    // the angle, so z and w together make a turn of 90 degrees.
    k.rotation = {0, 0, 23170, 23170};
    a.keys.push_back(k);
    a.Hold(0, 1);
    Loaded l(Record(a));
    ZQXFXMATRIX tm = ZQX3DMath::TranslateMatrix({0, 0, 3 * kOne});
    EXPECT_EQ(0, l.ctrl->MultFrameTM(0, tm));
    ZQXFXMATRIX frame;
    l.ctrl->GetFrameTM(0, frame);
    // The frame's move is not turned by tm: tm only moves along z.
    EXPECT_EQ(kOne, tm.m[12]);
    EXPECT_EQ(3 * kOne, tm.m[14]);
    EXPECT_EQ(frame.m[1], tm.m[1]);
    // A full turn onto Y would give 65536. The bound leaves room for rounding, and abs leaves the
    // direction of the turn open.
    EXPECT_GT(std::abs(tm.m[1]), 65000); // the X axis turned onto the Y axis
}

TEST(AniCtrlTest, KeyRecordsDecodeRotationMoveAndScale) {
    struct {
        int16_t stored;
        int value;
    } cases[] = {{32767, 65536}, {-32767, -65536}, {16384, 32769}, {1, 2}, {0, 0}};
    for (const auto& c : cases) {
        std::string bytes;
        // A key is four shorts of rotation (x, y, z, w), three ints of move and three ints of
        // scale: 8 + 12 + 12 = 32 bytes.
        zqxmodel::WriteShort(bytes, c.stored);
        zqxmodel::WriteShort(bytes, 0);
        zqxmodel::WriteShort(bytes, 0);
        zqxmodel::WriteShort(bytes, c.stored);
        for (int v : {1, 2, 3, 4, 5, 6})
            zqxmodel::WriteInt(bytes, v);
        ZQXStream* s = StreamOf(bytes);
        ZQXCmpedMatrix key;
        EXPECT_EQ(0, key.LoadFmStream(s));
        s->Close();
        EXPECT_EQ(c.value, key.iRotation.x) << c.stored;
        EXPECT_EQ(c.value, key.iRotation.w) << c.stored;
        EXPECT_EQ(1, key.iMove.x);
        EXPECT_EQ(3, key.iMove.z);
        EXPECT_EQ(4, key.iScale.x);
        EXPECT_EQ(6, key.iScale.z);
    }
}

TEST(AniCtrlTest, ScaleStretchesTheRotatedRows) {
    zqxmodel::Animation a;
    zqxmodel::Key k = zqxmodel::Key::Moved({5, 6, 7});
    // The key has no turn, so the three scales appear unchanged on the diagonal. The move is not
    // scaled: 5 stays 5.
    k.scale = {2 * kOne, kOne / 2, 3 * kOne};
    a.keys.push_back(k);
    a.Hold(0, 1);
    Loaded l(Record(a));
    ZQXFXMATRIX m;
    l.ctrl->GetFrameTM(0, m);
    EXPECT_EQ(2 * kOne, m.m[0]);
    EXPECT_EQ(kOne / 2, m.m[5]);
    EXPECT_EQ(3 * kOne, m.m[10]);
    EXPECT_EQ(5, m.m[12]);
    EXPECT_EQ(7, m.m[14]);
    EXPECT_EQ(kOne, m.m[15]);
}

TEST(AniCtrlTest, AnEmptyTableAnswersIdentityAndFails) {
    // There is a key but no command, and keys alone make no frames.
    Loaded l(Record(Keys(1)));
    // Starting from a moved matrix shows that the failing call overwrites it with the identity
    // instead of leaving it alone.
    ZQXFXMATRIX m = ZQX3DMath::TranslateMatrix({kOne, kOne, kOne});
    EXPECT_EQ(-1, l.ctrl->MultFrameTM(0, m));
    const ZQXFXMATRIX identity = ZQX3DMath::IdentityMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(identity.m[i], m.m[i]) << i;
    // A stray value, so that the 0 read below must have been written by GetFrameTM.
    m.m[12] = 9;
    EXPECT_EQ(-1, l.ctrl->GetFrameTM(3 * kOne, m));
    EXPECT_EQ(0, m.m[12]);
    EXPECT_EQ(0, l.ctrl->GetAniRange());
}

TEST(AniCtrlTest, CloneCopiesTheFramesAndSharesNothing) {
    Loaded l(Record(Keys(2).Blend(0, 1, 3)));
    ZQXTMAniCtrlBase* copy = l.ctrl->Clone();
    auto* c = static_cast<ZQXCmpAniCtrl*>(copy);
    ASSERT_EQ(3, c->iFrames.Num());
    // Separate storage lets the copy and the original be released independently, as happens here.
    EXPECT_NE(c->iFrameTMs.Data(), l.ctrl->iFrameTMs.Data());
    ZQXFXMATRIX m;
    c->GetFrameTM(kOne, m);
    // Frame 1 is the middle of the blend, halfway between 0 and 2.0.
    EXPECT_EQ(kOne, m.m[12]);
    EXPECT_EQ(0, c->GetAniRange());
    copy->Release();
}

TEST(AniCtrlTest, CountsLargerThanTheBytesLeftEndTheRecord) {
    std::string keys;
    zqxmodel::WriteInt(keys, 1000); // 32000 bytes promised
    keys += std::string(64, '\0');
    Loaded a(keys);
    EXPECT_EQ(-1, a.result);
    EXPECT_EQ(0, a.ctrl->iFrames.Num());
    // The 64 bytes would be enough for two keys, but the false count ends the record and the rest
    // of the stream is consumed.
    EXPECT_EQ(0, a.left);

    std::string program = Record(Keys(1));
    // A record without commands ends in its 4-byte program length, which is cut off here so that a
    // false one can take its place.
    program.resize(program.size() - 4);
    zqxmodel::WriteInt(program, 50); // 50 program bytes promised, 3 there
    // The length is passed explicitly because the literal starts with zero bytes and would
    // otherwise give an empty string.
    program += std::string("\0\0\1", 3);
    Loaded b(program);
    EXPECT_EQ(-1, b.result);
    EXPECT_EQ(0, b.ctrl->iFrames.Num());

    std::string negative;
    // -1 is below any number of bytes left, so an upper bound alone would let it through.
    zqxmodel::WriteInt(negative, -1);
    Loaded c(negative);
    EXPECT_EQ(-1, c.result);
}

TEST(AniCtrlTest, AProgramCannotBuildMoreFramesThanAFrameNumberReaches) {
    // Each 4-byte blend asks for 255 matrices: 200 of them would be 51000.
    zqxmodel::Animation a = Keys(2);
    for (int i = 0; i < 200; ++i)
        a.Blend(0, 1, 255);
    Loaded l(Record(a));
    EXPECT_EQ(-1, l.result);
    // 128 blends give 32640 frames and one more would make 32895. A signed 16.16 frame number
    // reaches only 32767, so the table may hold at most 32768 frames, and the blend that would
    // pass this adds none.
    EXPECT_EQ(128 * 255, l.ctrl->iFrames.Num());
    EXPECT_LE(l.ctrl->iFrameTMs.Num(), 32768);
}

} // namespace zqx_cmp_ani_ctrl_test
