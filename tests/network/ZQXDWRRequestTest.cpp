// Remote calls as requests: batching per path and frame, the exact URLs and
// bodies a scripted HTTP endpoint receives, parameter encoding, the proxy
// form and the session text (never logged).
#include "AddressSpaceRoom.h"
#include "ChannelPeer.h"
#include "DWRServer.h"
#include "NetScriptFixture.h"
#include "ZQXDomain.h"

#include <js/Object.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "ZQXDataChannel.h"
#include "ZQXGenDWREngine.h"
#include "ZQXMemBudget.h"
#include "ZQXPeerBudget.h"

// The UI toolkit's page, as far as these tests need one: its cookie jar,
// found through the binding layer's holding reader as the product's page
// access finds it.
class ZQXUIPage {
public:
    ZQXDomain* lpDomain = nullptr;
};
const JSClass kFakePageClass = ZQXJS_CLASS("FakePage");
ZQXJS_TRAITS(ZQXUIPage, ZQXJSSlotTraits<ZQXUIPage, kFakePageClass,
                                       ZQXJS_NO_HOLD(ZQXUIPage, "each test's page outlives every script naming it")>);

namespace zqxdwr_request_test {

// The application's script session id (new for each application).
std::string gSession;

std::string Head(int calls, const std::string& session = "") {
    return "callCount=" + std::to_string(calls) + "\r\npage=\r\nhttpSessionId=" + session +
           "\r\nscriptSessionId=" + gSession + "\r\n";
}

std::string CallLines(int i, const std::string& script, const std::string& method) {
    std::string p = "c" + std::to_string(i) + "-";
    return p + "scriptName=" + script + "\r\n" + p + "methodName=" + method + "\r\n" + p +
           "scriptName=" + script + "\r\n" + p + "id=" + std::to_string(i) + "\r\n";
}

class DWRRequest : public NetScriptTest {
protected:
    DWRServer iServer;
    void SetUp() override {
        NetScriptTest::SetUp();
        gSession = NetText(Dwr()->Settings().GetScriptSessionId());
        iServer.SetAnswer([](const HttpExchange&) { return DWRServer::Answer(200, "//#DWR"); });
        Run("dwr.engine.setPath('" + iServer.Base() + "/dwr')");
    }
    bool WaitRequests(size_t n) {
        return PumpUntil([&] { return iServer.Count() >= n; });
    }
    // The call lines a call adds to its batch, before the request is built.
    std::string FrameBody(const std::string& callScript) {
        Run(callScript);
        EXPECT_EQ(1, Dwr()->iFrameBatches.Num());
        auto* batch = static_cast<ZQXGenDWREngine::Batch*>(Dwr()->iFrameBatches[0]);
        std::string body = batch ? NetText(ZQXString(batch->iLines.Len(), batch->iLines.Units())) : "";
        iEngine->Update(); // sends it
        return body;
    }
};

TEST_F(DWRRequest, CallsOfOneFrameAndPathTravelInOneRequest) {
    EXPECT_EQ("[0, 0]", Run("dwr.engine.executeCall('', 'Game', 'save', 5, function () {})"));
    EXPECT_EQ("[0, 1]", Run("dwr.engine.executeCall('', 'Game', 'load', 'a b', {callback: function () {}})"));
    EXPECT_EQ("[0, 2]", Run("DWREngine.executeCall('', 'Other', 'x')"));
    ASSERT_TRUE(WaitRequests(1));
    HttpExchange r = iServer.Requests()[0];
    EXPECT_EQ("POST", r.method);
    EXPECT_EQ("/dwr/call/plaincall/Multiple.3.dwr;jsessionid=;mid=", r.target);
    EXPECT_EQ(Head(3) + CallLines(0, "Game", "save") + "c0-param0=number:5\r\n" +
                  CallLines(1, "Game", "load") + "c1-param0=string:a%20b\r\n" + CallLines(2, "Other", "x") +
                  "batchId=0\r\n",
              r.body);
    // No header of the client's own: the stub's lines only, no content type.
    EXPECT_EQ(std::string::npos, r.head.find("Content-Type"));
    EXPECT_NE(std::string::npos, r.head.find("Content-Length: " + std::to_string(r.body.size())));
}

TEST_F(DWRRequest, OneCallNamesScriptAndMethodInItsURL) {
    Run("dwr.engine.executeCall('', 'Game', 'save', 5, function () {})");
    ASSERT_TRUE(WaitRequests(1));
    HttpExchange r = iServer.Requests()[0];
    EXPECT_EQ("/dwr/call/plaincall/Game.save.dwr;jsessionid=;mid=", r.target);
    EXPECT_EQ(Head(1) + CallLines(0, "Game", "save") + "c0-param0=number:5\r\nbatchId=0\r\n", r.body);
}

TEST_F(DWRRequest, PathsOfOneFrameLeaveInTheOrderFirstUsed) {
    const std::string other = iServer.Base() + "/other";
    Run("dwr.engine.executeCall('" + other + "', 'A', 'a')");
    Run("dwr.engine.executeCall('', 'B', 'b')");
    Run("dwr.engine.executeCall('" + other + "', 'C', 'c')");
    iEngine->Update();
    ASSERT_TRUE(WaitRequests(2));
    std::vector<HttpExchange> r = iServer.Requests();
    // The hub's pool may start both in one frame: match them by path.
    const HttpExchange& first = r[0].target.find("/other/") == 0 ? r[0] : r[1];
    const HttpExchange& second = &first == &r[0] ? r[1] : r[0];
    EXPECT_EQ("/other/call/plaincall/Multiple.2.dwr;jsessionid=;mid=", first.target);
    EXPECT_NE(std::string::npos, first.body.find("batchId=0\r\n"));
    EXPECT_EQ("/dwr/call/plaincall/B.b.dwr;jsessionid=;mid=", second.target);
    EXPECT_NE(std::string::npos, second.body.find("batchId=1\r\n"));
}

TEST_F(DWRRequest, ExecuteSendsAtOnceInABatchOfItsOwn) {
    EXPECT_EQ("[0, 0]", Run("dwr.engine._execute('', 'G', 'm', 1, null)"));
    EXPECT_EQ("[1, 0]", Run("dwr.engine._execute('', 'G', 'm', 2, null)"));
    EXPECT_EQ(0, Dwr()->iFrameBatches.Num());
    ASSERT_TRUE(WaitRequests(2));
    for (const HttpExchange& r : iServer.Requests()) {
        EXPECT_EQ(0u, r.body.find("callCount=1\r\n"));
        EXPECT_EQ("/dwr/call/plaincall/G.m.dwr;jsessionid=;mid=", r.target);
    }
}

TEST_F(DWRRequest, TooFewArgumentsMakeNoCall) {
    EXPECT_EQ("[-1, -1]", Run("dwr.engine.executeCall('', 'G')"));
    EXPECT_EQ("[-1, -1]", Run("dwr.engine._execute()"));
    EXPECT_EQ(0, OpenBatches());
}

TEST_F(DWRRequest, ParametersAndTheirMembers) {
    struct Case {
        const char* params;
        const char* lines;
    } cases[] = {
        {"[1, 'x y'], {a: true}",
         "c0-e1=number:1\r\nc0-e2=string:x%20y\r\nc0-param0=Array:[reference:c0-e1,reference:c0-e2]\r\n"
         "c0-e3=boolean:true\r\nc0-param1=Object_Object:{a:reference:c0-e3}\r\n"},
        {"'a #&=%+\\u4e2d;/?:@,$'", "c0-param0=string:a%20%23%26%3d%25%2b%e4%b8%ad%3b%2f%3f%3a%40%2c%24\r\n"},
        {"null, undefined, false, 1.5, -0, 1e21",
         "c0-param0=null:null\r\nc0-param1=null:null\r\nc0-param2=boolean:false\r\nc0-param3=number:1.5\r\n"
         "c0-param4=number:0\r\nc0-param5=number:1e+21\r\n"},
        {"function () {}, 3", "c0-param1=number:3\r\n"},
        {"{n: null, f: function () {}, u: undefined, 'k y': 'v'}",
         "c0-e1=null:null\r\nc0-e2=string:v\r\nc0-param0=Object_Object:{u:reference:c0-e1, "
         "k%20y:reference:c0-e2}\r\n"},
        {"[], {}", "c0-param0=Array:[]\r\nc0-param1=Object_Object:{}\r\n"},
        {"[[7]], {o: {p: 1}}",
         "c0-e2=number:7\r\nc0-e1=Array:[reference:c0-e2]\r\nc0-param0=Array:[reference:c0-e1]\r\n"
         "c0-e4=number:1\r\nc0-e3=Object_Object:{p:reference:c0-e4}\r\nc0-param1=Object_Object:{o:reference:"
         "c0-e3}\r\n"},
        // A cycle is cut where an object meets itself again.
        {"(function () { var o = {}; o.self = o; return o; })()",
         "c0-e1=null:null\r\nc0-param0=Object_Object:{self:reference:c0-e1}\r\n"},
    };
    for (const Case& c : cases) {
        std::string body =
            FrameBody(std::string("dwr.engine.executeCall('', 'S', 'm', ") + c.params + ", null)");
        EXPECT_EQ(CallLines(0, "S", "m") + c.lines, body) << c.params;
    }
}

TEST_F(DWRRequest, MemberNumbersRunAcrossCallsOfABatchAndRestartInTheNext) {
    Run("dwr.engine.executeCall('', 'S', 'a', [1], null)");
    std::string body = FrameBody("dwr.engine.executeCall('', 'S', 'b', [2], null)");
    EXPECT_NE(std::string::npos, body.find("c0-e1=number:1\r\nc0-param0=Array:[reference:c0-e1]\r\n"));
    EXPECT_NE(std::string::npos, body.find("c1-e2=number:2\r\nc1-param0=Array:[reference:c1-e2]\r\n"));
    body = FrameBody("dwr.engine.executeCall('', 'S', 'c', [3], null)");
    EXPECT_NE(std::string::npos, body.find("c0-e1=number:3\r\n"));
}

TEST_F(DWRRequest, TheLastArgumentIsAlwaysTheOptions) {
    // A plain object last is taken as options, never as a parameter.
    std::string body = FrameBody("dwr.engine.executeCall('', 'S', 'm', 1, {a: 2})");
    EXPECT_EQ(CallLines(0, "S", "m") + "c0-param0=number:1\r\n", body);
    // So is anything else: a number last is no parameter either.
    body = FrameBody("dwr.engine.executeCall('', 'S', 'm', 1, 2)");
    EXPECT_EQ(CallLines(0, "S", "m") + "c0-param0=number:1\r\n", body);
}

TEST_F(DWRRequest, ThroughTheProxyTheBatchTravelsInsideABinaryBody) {
    Run("dwr.engine.setProxy('" + iServer.Base() + "/proxy')");
    iServer.SetAnswer([](const HttpExchange&) {
        std::string text = "//#DWR\r\ndwr.engine._remoteHandleCallback(0, 0, 'via proxy');";
        return DWRServer::Answer(200, ChannelWire::Int(200) +
                                          ChannelWire::Int(static_cast<int32_t>(text.size())) +
                                          ChannelWire::Int(0) + text);
    });
    Run("var got = []; dwr.engine._execute('', 'G', 'm', 'p', function (d) { got.push(d); })");
    ASSERT_TRUE(WaitRequests(1));
    HttpExchange r = iServer.Requests()[0];
    EXPECT_EQ("/proxy", r.target);
    const std::string url = iServer.Base() + "/dwr/call/plaincall/G.m.dwr;jsessionid=;mid=";
    const std::string body = Head(1) + CallLines(0, "G", "m") + "c0-param0=string:p\r\nbatchId=0\r\n";
    EXPECT_EQ(ChannelWire::Str(url) + ChannelWire::Str(body), r.body);
    ASSERT_TRUE(PumpUntilScript("got.length == 1")) << iLog.Joined();
    EXPECT_EQ("[\"via proxy\"]", Run("got"));
}

TEST_F(DWRRequest, SessionOfThePageGoesOnTheWireButNeverIntoTheLog) {
    ZQXUIPage page;
    page.lpDomain = ZQXDomain::Create();
    page.lpDomain->sSession = ZQXString("S3CR3T-77");
    ZQXGenDWREngine::SetPageAccess({[](JSObject* obj, const std::function<void(ZQXUIPage*)>& use) {
                                        if (auto p = zqxJSNativeOf<ZQXUIPage>(obj)) use(p);
                                    },
                                    [](ZQXUIPage* p) { return p->lpDomain; }});
    {
        JS::RootedObject global(cx, iEngine->GetJSGlobalObj());
        JS::RootedObject obj(cx, JS_NewObject(cx, &kFakePageClass));
        zqxJSSetNative(obj, &page);
        ASSERT_TRUE(JS_DefineProperty(cx, global, "page", obj, 0));
    }
    // Objects of other classes never name a page.
    Run("dwr.engine.setPage({}); dwr.engine.setPage(dwr.engine); dwr.engine.setPage(createDataChannel());");
    EXPECT_EQ(nullptr, Dwr()->lpPage);
    Run("dwr.engine.setPage(page)");
    EXPECT_EQ(&page, Dwr()->lpPage);

    iServer.SetAnswer([](const HttpExchange&) {
        return DWRServer::Answer(
            200, "//#DWR ;jsessionid=S3CR3T-77\r\ndwr.engine._remoteHandleCallback(0, 0, 1);");
    });
    Run("var got = 0; dwr.engine._execute('', 'G', 'm', function () { got++; })");
    ASSERT_TRUE(WaitRequests(1));
    HttpExchange r = iServer.Requests()[0];
    EXPECT_EQ("/dwr/call/plaincall/G.m.dwr;jsessionid=S3CR3T-77;mid=S3CR3T-77", r.target);
    EXPECT_EQ(Head(1, "S3CR3T-77") + CallLines(0, "G", "m") + "batchId=0\r\n", r.body);
    ASSERT_TRUE(PumpUntilScript("got == 1")) << iLog.Joined();

    const std::string log = iLog.Joined();
    EXPECT_NE(std::string::npos, log.find("URL :"));
    EXPECT_NE(std::string::npos, log.find("DWR Map :"));
    EXPECT_NE(std::string::npos, log.find("DWR response:"));
    EXPECT_EQ(std::string::npos, log.find("S3CR3T")) << log;
    ZQXGenDWREngine::SetPageAccess({nullptr, nullptr});
    Dwr()->SetPage(nullptr);
    page.lpDomain->Release();
}

// The client takes the page's cookie jar when the page is named: a page
// freed afterwards is never reached again.
TEST_F(DWRRequest, APageGoneAfterSetPageLeavesTheSessionOfItsJar) {
    auto* page = new ZQXUIPage();
    page->lpDomain = ZQXDomain::Create();
    page->lpDomain->sSession = ZQXString("KEPT-1");
    ZQXGenDWREngine::SetPageAccess({[](JSObject* obj, const std::function<void(ZQXUIPage*)>& use) {
                                        if (auto p = zqxJSNativeOf<ZQXUIPage>(obj)) use(p);
                                    },
                                    [](ZQXUIPage* p) { return p->lpDomain; }});
    {
        JS::RootedObject global(cx, iEngine->GetJSGlobalObj());
        JS::RootedObject obj(cx, JS_NewObject(cx, &kFakePageClass));
        zqxJSSetNative(obj, page);
        ASSERT_TRUE(JS_DefineProperty(cx, global, "page", obj, 0));
        Run("dwr.engine.setPage(page)");
        zqxJSSetNative(obj, nullptr);
    }
    page->lpDomain->Release();
    delete page;
    Run("dwr.engine.executeCall('', 'G', 'm')");
    ASSERT_EQ(1, Dwr()->iFrameBatches.Num());
    EXPECT_EQ("KEPT-1", NetText(static_cast<ZQXGenDWREngine::Batch*>(Dwr()->iFrameBatches[0])->sHttpSessionId));
    Dwr()->SetPage(nullptr);
    ZQXGenDWREngine::SetPageAccess({nullptr, nullptr});
}

TEST(DWRLogSafe, HidesSessionValuesWhereverTheyStand) {
    struct Case {
        const char* text;
        const char* safe;
    } cases[] = {
        {"/dwr/x.dwr;jsessionid=abc;mid=abc", "/dwr/x.dwr;jsessionid=\u2026;mid=\u2026"},
        {"callCount=1\r\nhttpSessionId=abc\r\nc0-id=0", "callCount=1\r\nhttpSessionId=\u2026\r\nc0-id=0"},
        {"httpSessionId=\r\nnothing to hide", "httpSessionId=\r\nnothing to hide"},
        {"var u = 'a;jsessionid=zz';", "var u = 'a;jsessionid=\u2026';"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.safe), NetText(zqxDWRLogSafe(ZQXString(c.text)))) << c.text;
}

// A long text is copied and searched only as far as a log line keeps it,
// its length told; a value cut there stays hidden.
TEST(DWRLogSafe, KeepsOnlyTheLoggedPart) {
    const std::string text = std::string(4090, 'a') + "mid=s3cret;" + std::string(100000, 'b');
    EXPECT_EQ(std::string(4090, 'a') + "mid=\u2026\u2026 (104101 characters)",
              NetText(zqxDWRLogSafe(ZQXString(text.c_str()))));
}

} // namespace zqxdwr_request_test

// A proxy's packed answer names the size it inflates to (up to a packet's
// 16 MiB): the peers' budget looks at the process before the block is had,
// and the block itself is refused when the allocator cannot give it: the
// answer fails for want of memory (-5, the request's own line), the body
// as it came. The engine ended there (the abort of a block it must have).
// Run in a process of its own: blocks other tests freed would be had again
// under the address space limit that makes the allocator refuse.
int UnpackUnderAnAddressSpaceLimit() {
    // Packed from a small piece of zeros: no block of the answer's size is
    // had and freed before.
    const int plain = ZQXDATACHANNEL_MAX_PACKET - 12;
    const std::vector<unsigned char> piece(1 << 16, 0);
    std::string packed(1 << 16, '\0');
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return 10;
    z.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    z.avail_out = uInt(packed.size());
    for (int left = plain; left > 0;) {
        const int n = left < int(piece.size()) ? left : int(piece.size());
        z.next_in = const_cast<Bytef*>(piece.data());
        z.avail_in = uInt(n);
        left -= n;
        deflate(&z, left > 0 ? Z_NO_FLUSH : Z_FINISH);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    ZQXDataBuf body;
    for (int v : {200, plain, int(packed.size())})
        body.PackInt(v);
    body.PackData(packed.data(), int(packed.size()));
    const int before = body.iBufSize;
    ZQXPeerHold hold;
    if (!hold.Set(body.iBufMax)) return 11;
    ZQXMemBudget::SetLimit(int64_t(1) << 40); // only the allocator refuses
    const unsigned refusals = ZQXMemBudget::Refusals();
    int rc;
    {
        // Room for small blocks, not for the answer's 16 MiB.
        AddressSpaceRoom room(size_t(8) << 20);
        if (!room.Held()) return 12;
        rc = ZQXGenDWREngine::UnpackProxyAnswer(body, hold);
    }
    if (rc != -5) return 1;
    if (ZQXMemBudget::Refusals() != refusals + 1) return 2;
    if (body.iBufSize != before) return 3; // the answer as it came
    // With room it is unpacked as before.
    if (ZQXGenDWREngine::UnpackProxyAnswer(body, hold) != 0 || body.iBufSize != 12 + plain) return 4;
    return 0;
}

TEST(DWRProxyAnswer, APackedAnswerTheAllocatorRefusesFailsForWantOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not live under an address space limit";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the binary run anew for this test alone
    EXPECT_EXIT(std::_Exit(UnpackUnderAnAddressSpaceLimit()), ::testing::ExitedWithCode(0), "");
}
