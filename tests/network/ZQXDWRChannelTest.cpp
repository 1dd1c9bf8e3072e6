// Remote calls over a data channel: the request as one packet of type 0,
// replies as packets the client consumes, and the channel shared with the
// script and with later observers.
#include "ChannelPeer.h"
#include "DWRServer.h"
#include "NetScriptFixture.h"

namespace zqxdwr_channel_test {

using namespace ChannelWire;

const std::string kGreeting = Frame(Int(1) + Str("b7e04c19"));
// The application's script session id (new for each application).
std::string gSession;

// Records what reaches an observer registered after the client.
class LaterObserver : public ZQXDataChannelObserver {
public:
    std::vector<int> iTypes;
    int Event(int) override { return 0; }
    int ReceiveData(ZQXDataBuf& packet) override {
        iTypes.push_back(packet.ReadInt());
        return 0;
    }
};

class DWRChannel : public NetScriptTest {
protected:
    ChannelPeer iPeer;
    void SetUp() override {
        NetScriptTest::SetUp();
        gSession = NetText(Dwr()->Settings().GetScriptSessionId());
        Run("var got = [], errs = [], events = [];"
            "function opts() { return {callback: function (d) { got.push(d); },"
            "                          exceptionHandler: function (t, d) { errs.push([t, d]); }}; }"
            "var ch = createDataChannel();"
            "ch.setEventHandler(function (c) { events.push(c); });"
            "ch.connect('" +
            iPeer.Address() +
            "');"
            "dwr.engine.setDataChannel(ch);");
        ASSERT_TRUE(PumpUntilScript("events.length == 1"));
        ASSERT_TRUE(PumpUntil([&] { return iPeer.Received().size() >= kGreeting.size(); }));
        ASSERT_EQ(kGreeting, iPeer.Received());
        iPeer.ClearReceived();
    }
    ZQXDataChannel* Channel() {
        JS::RootedValue v(cx);
        JS::RootedObject global(cx, iEngine->GetJSGlobalObj());
        EXPECT_TRUE(JS_GetProperty(cx, global, "ch", &v) && v.isObject());
        auto native = zqxJSNativeOf<ZQXJSDataChannel>(v);
        return native ? native->GetChannel() : nullptr;
    }
    void Reply(int batch, int status, const std::string& text) {
        iPeer.Write(Plain(Int(0) + Int(batch) + Int(status) + Str(text)));
    }
};

TEST_F(DWRChannel, TheBatchTravelsAsOnePacketAndItsReplyComesBackAsOne) {
    EXPECT_EQ("[0, 0]", Run("dwr.engine._execute('', 'Game', 'save', 5, opts())"));
    const std::string body =
        std::string("callCount=1\r\npage=\r\nhttpSessionId=\r\nscriptSessionId=") + gSession +
        "\r\nc0-scriptName=Game\r\nc0-methodName=save\r\nc0-scriptName=Game\r\nc0-id=0\r\n"
        "c0-param0=number:5\r\nbatchId=0\r\n";
    const std::string packet =
        Frame(Int(0) + Int(0) + Str("/dwr/call/plaincall/Game.save.dwr;jsessionid=;mid=") + Str(body));
    ASSERT_TRUE(PumpUntil([&] { return iPeer.Received().size() >= packet.size(); }));
    EXPECT_EQ(packet, iPeer.Received());

    Reply(0, 200, "//#DWR\r\ndwr.engine._remoteHandleCallback(0, 0, 'saved');");
    ASSERT_TRUE(PumpUntilScript("got.length == 1"));
    EXPECT_EQ("[\"saved\"]", Run("got"));
    EXPECT_EQ(0, OpenBatches());
}

TEST_F(DWRChannel, PackedRepliesWork) {
    Run("dwr.engine._execute('', 'G', 'm', opts())");
    iPeer.Write(
        Packed(Int(0) + Int(0) + Int(200) + Str("//#DWR\r\ndwr.engine._remoteHandleCallback(0, 0, 'z');")));
    ASSERT_TRUE(PumpUntilScript("got.length == 1"));
    EXPECT_EQ("[\"z\"]", Run("got"));
}

// Long replies compile apart as they lie in the packet, and run in the
// order they came; one only the engine's decoder reads is decoded a slice
// a frame first (this one over three frames), its marker looked for in
// what it decodes to.
TEST_F(DWRChannel, LongRepliesRunInTheOrderTheyCame) {
    const std::string pad = "//" + std::string(300 * 1024, 'p') + "\r\n";
    const std::string longPad = "//" + std::string(5 << 19, 'p') + "\r\n";
    Run("for (var i = 0; i < 4; ++i) dwr.engine._execute('', 'G', 'm', opts());");
    Reply(0, 200, "throw 'allowScriptTagRemoting is false.';\r\n//#DWR\r\n" + pad +
                      "var s0 = '\xe7\xad\x94'; dwr.engine._remoteHandleCallback(0, 0, s0);");
    Reply(1, 200, "throw 'allowScriptTagRemoting is false.';\r\n//#DWR\r\n//\xed\xa0\xbd\xed\xb8\x80\r\n" + longPad +
                      "dwr.engine._remoteHandleCallback(1, 0, 'b');");
    Reply(2, 200, "//#DWR\r\ndwr.engine._remoteHandleCallback(2, 0, 'c');");
    Reply(3, 200, "//\xed\xa0\xbd\xed\xb8\x80\r\n" + pad + "dwr.engine._remoteHandleCallback(3, 0, 'd');");
    ASSERT_TRUE(PumpUntil([&] { return OpenBatches() == 0; }));
    EXPECT_EQ("[\"\xe7\xad\x94\", \"b\", \"c\"]", Run("got"));
    EXPECT_EQ("[[\"Network error.\", \"Wrong operation detected!\"]]", Run("errs"));
    EXPECT_EQ("\"undefined\"", Run("typeof s0"));
}

// A reply to be decoded in slices that the peers' budget has no room for
// fails as a network error with one line, never decoded.
TEST_F(DWRChannel, ALongReplyWithoutRoomInThePeersBudgetFailsUndecoded) {
    const std::string reply = "//#DWR\r\n//\xed\xa0\xbd\xed\xb8\x80\r\n//" + std::string(1 << 20, 'p') +
                              "\r\ndwr.engine._remoteHandleCallback(0, 0, 'a');";
    const int64_t n = int64_t(reply.size());
    // Room for the frame as it comes and the copy kept, not for the units.
    ZQXPeerHold taken;
    ASSERT_TRUE(taken.Set(ZQXPeerBudget::Bound() - ZQXPeerBudget::Held() - n * 7 / 2));
    Run("dwr.engine._execute('', 'G', 'm', opts())");
    Reply(0, 200, reply);
    ASSERT_TRUE(PumpUntil([&] { return OpenBatches() == 0; }));
    EXPECT_EQ("[]", Run("got"));
    EXPECT_EQ("[[\"Network error.\", \"Network error.\"]]", Run("errs"));
    EXPECT_EQ(1u, iLog.Count("is refused: what peers hold would pass their bound"));
}

TEST_F(DWRChannel, BadRepliesFailTheirBatch) {
    struct Case {
        const char* what;
        std::string packet; // after the batch id
        const char* errs;
    } cases[] = {
        {"status 500", Int(500) + Str("//#DWR"),
         "[[\"Network error.\", \"Server return wrong status code: 500!\"]]"},
        {"status -1", Int(-1), "[[\"Network error.\", \"Server return wrong status code: -1!\"]]"},
        {"empty text", Int(200) + Str(""), "[[\"Network error.\", \"No operation to be executed!\"]]"},
        {"no marker", Int(200) + Str("x = 1"), "[[\"Network error.\", \"Wrong operation detected!\"]]"},
        {"text count beyond the packet", Int(200) + Int(1000) + "//#DWR",
         "[[\"Network error.\", \"No operation to be executed!\"]]"},
        {"negative text count", Int(200) + Int(-6) + "//#DWR",
         "[[\"Network error.\", \"No operation to be executed!\"]]"},
        {"packet ends after the id", "", "[[\"Network error.\", \"Server return wrong status code: 0!\"]]"},
    };
    int batch = 0;
    for (const Case& c : cases) {
        Run("got = []; errs = []; dwr.engine._execute('', 'G', 'm', opts())");
        iPeer.Write(Plain(Int(0) + Int(batch++) + c.packet));
        ASSERT_TRUE(PumpUntil([&] { return OpenBatches() == 0; })) << c.what;
        EXPECT_EQ(c.errs, Run("errs")) << c.what;
        EXPECT_EQ("[]", Run("got")) << c.what;
    }
}

TEST_F(DWRChannel, RepliesAreConsumedAndOtherTypesPassOn) {
    LaterObserver later;
    Channel()->AddObserver(&later);
    Run("var scriptSaw = 0; ch.setCallback(function () { scriptSaw++; });");
    Reply(42, 200, "//#DWR"); // no such batch: logged, still consumed
    iPeer.Write(Plain(Int(5) + Int(1)));
    iPeer.Write(Plain(Int(2) + Int(1)));
    ASSERT_TRUE(PumpUntil([&] { return later.iTypes.size() == 2; }));
    EXPECT_EQ((std::vector<int>{5, 2}), later.iTypes);
    EXPECT_EQ("1", Run("scriptSaw"));
    EXPECT_EQ(1u, iLog.Count("No such batch"));
    Channel()->RemoveObserver(&later);
}

TEST_F(DWRChannel, SetDataChannelTakesOnlyChannelsOrNull) {
    DWRServer server;
    server.SetAnswer([](const HttpExchange&) { return DWRServer::Answer(200, "//#DWR"); });
    ZQXDataChannel* channel = Channel();
    Run("dwr.engine.setDataChannel(); dwr.engine.setDataChannel({}); dwr.engine.setDataChannel(dwr.engine);"
        "dwr.engine.setDataChannel(42);");
    EXPECT_EQ(channel, Dwr()->lpDataChannel);
    Run("dwr.engine.setDataChannel(null); dwr.engine.setPath('" + server.Base() +
        "/dwr');"
        "dwr.engine._execute('', 'G', 'm', opts())");
    EXPECT_EQ(nullptr, Dwr()->lpDataChannel);
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 1; }));
    EXPECT_EQ("", iPeer.Received());

    // A channel that is not connected leaves requests to HTTP as well.
    Run("var idle = createDataChannel(); dwr.engine.setDataChannel(idle); dwr.engine._execute('', 'G', 'm', "
        "opts())");
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 2; }));
}

TEST_F(DWRChannel, TheClientKeepsItsChannelAfterTheScriptObjectIsCollected) {
    Run("ch = null; gc();");
    Pump(20);
    EXPECT_EQ(0, iPeer.Ended());
    EXPECT_NE(0, Dwr()->lpDataChannel->IsConnected());
    Run("dwr.engine._execute('', 'G', 'm', opts())");
    ASSERT_TRUE(PumpUntil([&] { return iPeer.Received().size() > 8; }));
    Reply(0, 200, "//#DWR\r\ndwr.engine._remoteHandleCallback(0, 0, 'still here');");
    ASSERT_TRUE(PumpUntilScript("got.length == 1"));
    // Letting go of the last reference closes the connection.
    Run("dwr.engine.setDataChannel(null)");
    ASSERT_TRUE(PumpUntil([&] { return iPeer.Ended() == 1; }));
}

} // namespace zqxdwr_channel_test
