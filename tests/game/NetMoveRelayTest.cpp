// Position messages through the test relay: a device's stone move reaches
// the other device's networked unit as it was sent, and its AI unit in the
// AI layout (position and speed vector), each read by the unit it names;
// received messages are not sent on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../network/ChannelPeer.h"
#include "ChannelRelay.h"
#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "RecordingChannel.h"
#include "RelayClient.h"
#include "ZQXMath.h"
#include "ZQXSGameAIUnit.h"
#include "ZQXSGameNTUnit.h"
#include "ZQXStream.h"

namespace net_move_relay_test {

using namespace ChannelWire;

std::string Words(const std::vector<int>& words) {
    std::string s;
    for (int w : words)
        s += Int(w);
    return s;
}

// The integers of a relay frame (length, marker 0, message).
std::vector<int> Message(const std::string& frame) {
    std::vector<int> out;
    for (size_t at = 8; at + 4 <= frame.size(); at += 4)
        out.push_back(ReadInt(frame, at));
    return out;
}

TEST(NetMoveRelay, EachUnitGetsTheLayoutItReads) {
    GameHarness g;
    ASSERT_EQ("", g.Start());
    ZQXS3DGame* game = g.InitGame("{type: 'sgame', unitmap: {w: 16, h: 16, cell_w: 4, cell_h: 4}, groups: [{}, {}]}");
    ASSERT_NE(nullptr, game);
    g.Eval("var nt = game.addUnit({type: 'ntmove', map_kind: 'active', unit_id: 4, pos: [10, 10, 0]}, 1);"
           "var ai = game.addUnit({type: 'ai', map_kind: 'active', unit_id: 7, pos: [20, 10, 0]}, 1);");
    auto* nt = dynamic_cast<ZQXSGameNTUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("nt")).get());
    auto* ai = dynamic_cast<ZQXSGameAIUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("ai")).get());
    ASSERT_NE(nullptr, nt);
    ASSERT_NE(nullptr, ai);

    ChannelRelay relay;
    relay.SetAIUnits({7});
    ASSERT_GT(relay.Port(), 0);
    RelayClient a(relay.Port()), b(relay.Port());
    ASSERT_TRUE(a.Ready());
    ASSERT_TRUE(b.Ready());
    a.Put(Frame(Int(1) + Str("zqx!")));
    relay.WaitLog(1);
    b.Put(Frame(Int(1) + Str("zqx!")));
    relay.WaitLog(2);
    // Device a's units 4 and 7 move: along +x at 0.1, and along +y at 0.1.
    const int up = ZQXMath::ATan2(0, kOne);
    a.Put(Frame(Words({6, 0x10000002, 4, 11 * kOne, 10 * kOne, 0, 0, 6553, kOne / 2})));
    a.Put(Frame(Words({6, 0x10000002, 7, 20 * kOne, 11 * kOne, 0, up, 6553, up})));
    const std::string stone = Plain(Words({6, 0x20000002, 4, 11 * kOne, 10 * kOne, 0, 0, 6553, kOne / 2}));
    const std::vector<int> aiMove = {6, 0x20000002, 7, 20 * kOne, 11 * kOne, 0, int((int64_t(6553) * ZQXMath::CosA(up)) >> 16),
                                     int((int64_t(6553) * ZQXMath::SinA(up)) >> 16), 0};
    const std::string got = b.Take(stone.size() + Plain(Words(aiMove)).size());
    ASSERT_EQ(stone + Plain(Words(aiMove)), got);

    // Device b's world reads them; what it receives it does not send on.
    auto* channel = new RecordingChannel();
    game->SetDataChannel(channel);
    for (const std::string& frame : {got.substr(0, stone.size()), got.substr(stone.size())}) {
        ZQXDataBuf* buf = Packet(Message(frame));
        EXPECT_EQ(1, game->ReceiveData(*buf));
        buf->Release();
    }
    EXPECT_EQ(11 * kOne + 5 * 6553, nt->iTgtPos.x);
    EXPECT_EQ(kOne / 2, nt->iTgtHead);
    EXPECT_EQ(ZQXSGameAIUnit::MODE_GOTO, ai->iMode);
    EXPECT_EQ(11 * kOne + 5 * aiMove[7], ai->iGotoPos.y);
    EXPECT_EQ(20 * kOne + 5 * aiMove[6], ai->iGotoPos.x);
    EXPECT_TRUE(channel->sent.empty());
    channel->Release(); // the world lets go of it when it goes
}

} // namespace net_move_relay_test
