// The data channel from script: a script connects to an in-process game
// server, which checks the greeting and the bytes of script messages and
// sends messages back for the script's callback to read.
#include "ChannelPeer.h"
#include "NetScriptFixture.h"

namespace zqxjs_data_channel_test {

using namespace ChannelWire;

const std::string kGreeting = Frame(Int(1) + Str("b7e04c19"));

class JSDataChannel : public NetScriptTest {
protected:
    ChannelPeer iPeer;
    void SetUp() override {
        NetScriptTest::SetUp();
        ASSERT_GT(iPeer.Port(), 0);
        Run("var events = [], msgs = [], handlerThis = null;"
            "var ch = createDataChannel();"
            "var owner = {name: 'owner'};"
            "ch.setEventHandler(function (code) { events.push(code); handlerThis = this; }, owner);");
    }
    void Connect() {
        EXPECT_EQ("0", Run("ch.connect('" + iPeer.Address() + "')"));
        ASSERT_TRUE(PumpUntilScript("events.length == 1")) << iLog.Joined();
        ASSERT_EQ("[1]", Run("events"));
        ASSERT_TRUE(PumpUntil([&] { return iPeer.Received().size() >= kGreeting.size(); }));
        ASSERT_EQ(kGreeting, iPeer.Received());
        iPeer.ClearReceived();
    }
    // Waits for the server to hold exactly these bytes.
    bool ServerGot(const std::string& bytes) {
        bool ok = PumpUntil([&] { return iPeer.Received().size() >= bytes.size(); });
        return ok && iPeer.Received() == bytes;
    }
};

TEST_F(JSDataChannel, ScriptMessagesOnTheWire) {
    Connect();
    EXPECT_EQ("1", Run("handlerThis === owner ? 1 : 0"));
    Run("ch.packInt(7); ch.packInt(2.5); ch.packInt(-2.5); ch.packInt(NaN); ch.packFixed(1.5);"
        "ch.packFixed(300.00001); ch.packFixed(300); ch.packStr('h\\u00e9'); ch.packStr(12); ch.send();");
    // Integers round to the nearest (halves up); what does not convert packs 0.
    EXPECT_TRUE(ServerGot(Frame(Int(2) + Int(7) + Int(3) + Int(-2) + Int(0) + Int(98304) + Int(300 << 16) +
                                Int(300 << 16) + Str("h\xc3\xa9") + Str("12"))));
    iPeer.ClearReceived();
    Run("ch.send()"); // nothing packed: the type alone
    EXPECT_TRUE(ServerGot(Frame(Int(2))));
}

TEST_F(JSDataChannel, TheCallbackReadsType2MessagesFieldByField) {
    Connect();
    Run("var reader = {};"
        "ch.setCallback(function () {"
        "  msgs.push([this === reader, ch.readInt(), ch.readFixed(), ch.readStr(), ch.readStr(), "
        "ch.readInt()]);"
        "}, reader);");
    iPeer.Write(Plain(Int(5) + Int(1)));  // another type: not for scripts
    iPeer.Write(Plain(Int(3) + Int(44))); // a ping: answered, never shown
    iPeer.Write(Plain(Int(2) + Int(-9) + Int(-32768) + Str("z\xc3\xa9")));
    iPeer.Write(Packed(Int(2) + Int(1) + Int(98304) + Str("packed") + Int(3))); // packed: the same to scripts
    ASSERT_TRUE(PumpUntilScript("msgs.length == 2"));
    // The ping's answer is waited for: a loaded machine's peer thread may
    // not have read it yet.
    EXPECT_TRUE(ServerGot(Frame(Int(3) + Int(44)))) << iPeer.Received().size() << " bytes";
    Pump(20);
    EXPECT_EQ("[[1, -9, -0.5, \"z\xc3\xa9\", \"\", 0], [1, 1, 1.5, \"packed\", \"\", 0]]", Run("msgs"))
        << "reads past the end give 0 and \"\"";
    EXPECT_EQ(Frame(Int(3) + Int(44)), iPeer.Received());
    // Outside a callback there is nothing to read.
    EXPECT_EQ("[0, 0, \"\"]", Run("[ch.readInt(), ch.readFixed(), ch.readStr()]"));
}

TEST_F(JSDataChannel, SettingFunctions) {
    Run("ch.setCallback(function cb() {}, owner)");
    EXPECT_EQ("[\"cb\", \"owner\"]", Run("[ch.__callBack.name, ch.__callBackThis.name]"));
    // Anything but a function leaves no callback; the hidden properties stay.
    Run("ch.setCallback(42); var calls = 0;");
    EXPECT_EQ("\"cb\"", Run("ch.__callBack.name"));
    Connect();
    iPeer.Write(Plain(Int(2) + Int(1)));
    Pump(40);
    Run("ch.setCallback(function () { calls++; })");
    iPeer.Write(Plain(Int(2) + Int(1)));
    ASSERT_TRUE(PumpUntilScript("calls == 1"));
}

TEST_F(JSDataChannel, CloseIsSilentAndAServerHangupIsOneFailure) {
    Connect();
    EXPECT_EQ("0", Run("ch.close()"));
    ASSERT_TRUE(PumpUntil([&] { return iPeer.Ended() == 1; }));
    Pump(10);
    EXPECT_EQ("[1]", Run("events"));

    Run("events = []; ch.connect('" + iPeer.Address() + "')");
    ASSERT_TRUE(PumpUntilScript("events.length == 1"));
    ASSERT_TRUE(PumpUntil([&] { return iPeer.Accepted() == 2; }));
    iPeer.Hangup();
    ASSERT_TRUE(PumpUntilScript("events.length == 2"));
    Pump(20);
    EXPECT_EQ("[1, -1]", Run("events"));
}

TEST_F(JSDataChannel, CollectedChannelsCloseTheirConnection) {
    Connect();
    Run("ch = null; gc();");
    ASSERT_TRUE(PumpUntil([&] { return iPeer.Ended() == 1; }));
}

TEST_F(JSDataChannel, CollectionsDuringCallbacksLeaveTheChannelIntact) {
    Connect();
    // The callback drops the last script reference to its own channel and
    // collects: the channel object lives on until the callback has returned.
    Run("ch.setCallback(function () { msgs.push(ch.readInt()); ch = null; gc(); msgs.push('after'); });");
    iPeer.Write(Plain(Int(2) + Int(10) + Int(11)));
    ASSERT_TRUE(PumpUntilScript("msgs.length == 2"));
    EXPECT_EQ("[10, \"after\"]", Run("msgs"));
    Run("gc()");
    ASSERT_TRUE(PumpUntil([&] { return iPeer.Ended() == 1; }));
}

TEST_F(JSDataChannel, MethodsOnAForeignThisDoNothing) {
    EXPECT_EQ("\"undefined\"", Run("typeof ch.readInt.call({})"));
    EXPECT_EQ("\"undefined\"", Run("typeof ch.connect.call(dwr.engine, '" + iPeer.Address() + "')"));
    Pump(20);
    EXPECT_EQ(0, iPeer.Accepted());
}

} // namespace zqxjs_data_channel_test
