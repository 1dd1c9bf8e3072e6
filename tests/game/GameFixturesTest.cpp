// The level fixture files read back as the engine reads them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameFixtures.h"
#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQXStream.h"

namespace {

TEST(GameFixtures, TheUnitModelHasItsNodesAndLegAnimation) {
    // Made with null where GameFixture passes its harness's environment, so the model loads and
    // transforms here with no script context or engine started.
    ZQX3DEnv env(nullptr);
    const std::string bytes = gamefix::UnitModel();
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ZQXStream* s = ZQXMemStream::Create(buf, 0);
    ZQX3DNode* root = ZQX3DNode::Create(&env);
    ASSERT_EQ(0, root->LoadFmStream(s));
    s->Close();
    for (int id : {gamefix::kRoot, gamefix::kBody, gamefix::kLeg, gamefix::kTurret, gamefix::kMuzzle})
        EXPECT_NE(nullptr, root->FindNode(id)) << id;
    ZQX3DNode* muzzle = root->FindNode(gamefix::kMuzzle);
    root->Transform(1);
    ZQXFXVECTOR p = {0, 0, 0};
    muzzle->GetWorldPos(p);
    // Positions are 16.16 fixed point: 3 * 65536 / 4 = 49152 is 0.75, and 65536 + 8192 = 73728 is
    // 1.125.
    EXPECT_EQ(3 * 65536 / 4, p.x);
    EXPECT_EQ(65536 + 65536 / 8, p.z);
    // The leg swings: its axes differ half a cycle apart and come back.
    ZQX3DNode* leg = root->FindNode(gamefix::kLeg);
    // Takes a whole frame number; the shift makes it 16.16, so frame 1 is passed as 65536.
    auto yAxis = [&](int frame) {
        root->SetAniFrame(frame << 16, 1);
        ZQXFXVECTOR y = {0, 0, 0};
        leg->GetWorldYAxis(y);
        return y;
    };
    // Initialisers run left to right, so c samples frame 0 again after b has moved the leg.
    const ZQXFXVECTOR a = yAxis(0), b = yAxis(gamefix::kLegFrames / 2), c = yAxis(0);
    EXPECT_GT(std::abs(a.z - b.z), 65536 / 4);
    EXPECT_EQ(a.z, c.z);
    root->Release();
}

} // namespace
