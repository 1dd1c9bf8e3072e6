/*
 * Runs the script purchase functions in a phone engine and checks three things that must stay in
 * step: the record file, the payment list in memory and the transactions the scripted store still
 * holds open. payPurchase writes a record and asks the store for a payment; Settle lets the result
 * come in and a frame hands it to the script's callback; finishPurchase then closes the
 * transaction and drops the matching record. Store replaces the engine, so a test calls it before
 * any script it depends on.
 */
#include "PhoneFixture.h"
#include "ZQXLogCapture.h"

namespace {

std::string Le(int v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return s;
}

// The length prefix counts UTF-8 bytes, not characters: "Grüße" is 5 characters but gets a 7.
std::string Text(const std::string& utf8) {
    return Le(static_cast<int>(utf8.size())) + utf8;
}

// With both texts empty a record is 12 bytes, three integers of 4; the damaged-file rows below
// rely on that smallest size.
std::string RecordOf(int count, const std::string& product, const std::string& user) {
    return Le(count) + Text(product) + Text(user);
}

class Purchases : public PhoneFixture {
protected:
    // The scripted store, enabled the way a test option does it.
    void Store(const std::string& text) {
        // The bridge's store is made with the engine: a new engine takes it.
        TearDown();
        auto script = std::make_shared<PlatformStoreScript>();
        script->Parse(text, "store");
        PlatformStore::EnableScripted(script);
        SetUp();
    }
    // Payments resolved on the main thread, then one frame.
    void Settle() {
        // The order matters: with the frame first, results drained afterwards would sit in the
        // queue until another frame.
        main.Drain();
        Frame();
    }
};

} // namespace

TEST_F(Purchases, RecordBytesFollowTheFileLayout) {
    EXPECT_EQ(Eval("payPurchase('abc', 2); 1"), "1");
    // The bundle identifier prefixes the product: org.zqx.test.abc.
    const std::string product = "org.zqx.test.abc";
    EXPECT_EQ(Record(), Le(0) + Le(1) + RecordOf(2, product, ""));

    // The record of the Part's example, written by the store itself.
    PurchaseStore& store = extras->iPurchaseStore;
    // NewPay writes the whole list out, so the record made by the script has to leave memory first
    // or it would appear in the bytes again.
    store.iPaymentList.Free();
    // The argument order differs from RecordOf: user data, count, product.
    store.NewPay(ZQXString(), 2, ZQXString("abc"));
    const std::string bytes = Record();
    // 8 bytes of header, 4 of count, 4 + 3 for "abc" and 4 for the empty user data make 23.
    ASSERT_EQ(bytes.size(), 23u);
    // The explicit 15 is needed because the literal contains zero bytes; without it the string
    // would end after the first byte.
    EXPECT_EQ(bytes.substr(8), std::string("\x02\0\0\0\x03\0\0\0abc\0\0\0\0", 15));
}

TEST_F(Purchases, PayPurchaseArgumentsAndTheRoundTrip) {
    Eval("payPurchase();"
         "payPurchase('gold', 2.5, 'half');"
         "payPurchase('gold', '3', 'text');"
         "payPurchase('gold', 3, 'Grüße');"
         "payPurchase('gold', -4);");
    const std::string p = "org.zqx.test.gold";
    // No arguments give count 1 and an empty product without the bundle prefix. 2.5 and '3' are
    // not accepted as counts and become 1, while -4 is kept as it is. The literal is split before
    // "e" because the hex escape would otherwise swallow that letter.
    EXPECT_EQ(Record(), Le(0) + Le(5) + RecordOf(1, "", "") + RecordOf(1, p, "half") + RecordOf(1, p, "text") +
                            RecordOf(3, p, "Gr\xc3\xbc\xc3\x9f" "e") + RecordOf(-4, p, ""));

    PurchaseStore& store = extras->iPurchaseStore;
    store.Load();
    ASSERT_EQ(store.iPaymentList.Num(), 5);
    EXPECT_EQ(ZQXToUtf8(store.iPaymentList[3].sUserData), "Grüße");
    EXPECT_EQ(store.iPaymentList[4].iCount, -4);
    // PayDone returns 1 when it removed a record and 0 when none matched, so the repeated call
    // finds nothing; the Load after it shows that the removal reached the file.
    EXPECT_EQ(store.PayDone(ZQXFromUtf8("half"), 1, ZQXFromUtf8(p)), 1);
    EXPECT_EQ(store.PayDone(ZQXFromUtf8("half"), 1, ZQXFromUtf8(p)), 0);
    store.Load();
    EXPECT_EQ(store.iPaymentList.Num(), 4);
}

TEST_F(Purchases, DamagedRecordFilesLoadWhatTheyHoldAndNoMore) {
    const std::string good = RecordOf(1, "p", "u");
    // The count in the header is held against the bytes behind it, at 12 for the smallest record.
    // The good record is 14 bytes, room for 1 whatever the header claims; with 7 more bytes, 21 /
    // 12 is still 1 and the cut is logged. 24 zero bytes hold exactly 2 empty records, so nothing
    // is logged.
    const struct {
        const char* what;
        std::string bytes;
        int records;
        bool logged;
    } rows[] = {
        {"empty file", "", 0, false},
        {"header only", Le(0), 0, false},
        {"no records", Le(0) + Le(0), 0, false},
        {"negative count", Le(0) + Le(-5) + good, 0, false},
        {"hostile count", Le(0) + Le(0x7FFFFFFF) + good, 1, true},
        {"count past the bytes", Le(0) + Le(3) + good + std::string(7, '\0'), 1, true},
        {"short records within the bound", Le(0) + Le(2) + std::string(24, '\0'), 2, false},
        {"text running past the end", Le(0) + Le(1) + Le(7) + Le(1000) + "xyz" + std::string(8, 'q'), 1, false},
    };
    for (const auto& r : rows) {
        MakeDirs(dir / "home/save/security");
        dir.Write("home/save/security/list.dat", r.bytes);
        LogCapture capture;
        PurchaseStore& store = extras->iPurchaseStore;
        // The same store loads row after row, so Load must replace the list; if it appended, the
        // counts would add up.
        store.Load();
        EXPECT_EQ(store.iPaymentList.Num(), r.records) << r.what;
        EXPECT_EQ(capture.Has("purchase record"), r.logged) << r.what;
        // The count 7 is read, but a length of 1000 exceeds the 11 bytes left, so the product is
        // empty and the user data is not picked out of the leftovers.
        if (std::string(r.what) == "text running past the end") {
            EXPECT_EQ(store.iPaymentList[0].iCount, 7);
            EXPECT_EQ(store.iPaymentList[0].sProductID.Len(), 0);
            EXPECT_EQ(store.iPaymentList[0].sUserData.Len(), 0);
        }
        if (std::string(r.what) == "hostile count") {
            EXPECT_EQ(ZQXToUtf8(store.iPaymentList[0].sUserData), "u");
        }
    }
    std::remove((dir / "home/save/security/list.dat").c_str());
    extras->iPurchaseStore.Load();
    EXPECT_EQ(extras->iPurchaseStore.iPaymentList.Num(), 0) << "a missing file is an empty list";
}

TEST_F(Purchases, WithoutTheScriptedStoreEveryPaymentIsRefused) {
    LogCapture capture;
    EXPECT_EQ(Eval("var got = []; startPurchase(['gold'], function (p) { got.push(p.status); })"), "0");
    EXPECT_TRUE(capture.Has("payments are refused"));
    Eval("payPurchase('gold', 1, 'u')");
    Settle();
    EXPECT_EQ(Eval("got.length"), "0");
    EXPECT_EQ(extras->lpStoreBridge->Store().Unfinished(), 0);
    EXPECT_EQ(Record(), Le(0) + Le(1) + RecordOf(1, "org.zqx.test.gold", "u")) << "the request is still recorded";
}

TEST_F(Purchases, ResultsReachTheCallbackAsPayments) {
    // Lines for the same product answer its payments in turn, and hex: lets a receipt hold bytes
    // such as 00 and FF.
    Store("org.zqx.test.gold purchased hex:00ff41\n"
          "org.zqx.test.gold failed\n"
          "org.zqx.test.old restored\n");
    Eval("var self = {got: []};"
         "var n = startPurchase(['gold', 'old'], function (p) {"
         "  this.got.push([p.status, p.indentifier, p.count, p.userdata,"
         "                 Array.from(p.receipt).map(function (c) { return c.charCodeAt(0); })]);"
         "}, self)");
    EXPECT_EQ(Eval("n"), "1");
    Eval("payPurchase('gold', 2, 'first'); payPurchase('gold', 1, 'second'); payPurchase('old', 1)");
    Settle();
    // Status 1 is purchased, 0 failed and 2 restored. Product and count find the user data: count
    // 2 gives 'first', count 1 gives 'second'.
    EXPECT_EQ(Eval("self.got"), "[[1,\"org.zqx.test.gold\",2,\"first\",[0,255,65]],"
                                "[0,\"org.zqx.test.gold\",1,\"second\",[]],"
                                "[2,\"org.zqx.test.old\",1,\"\",[]]]");
    EXPECT_EQ(extras->QueuedPurchases(), 0);
    // The Payment's properties cannot be changed.
    Eval("var p0; startPurchase(['gold'], function (p) { p0 = p; p.count = 99; delete p.status; }, self);"
         "payPurchase('gold', 5)");
    Settle();
    // This third gold payment has no line of its own in the script and comes back as 0, like the
    // last one scripted for gold.
    EXPECT_EQ(Eval("[p0.count, p0.status, Object.keys(p0).join()]"),
              "[5,0,\"status,indentifier,count,userdata,receipt\"]");
}

TEST_F(Purchases, ResultsWaitForACallbackAcrossRuntimes) {
    Store("org.zqx.test.gold purchased R\n");
    EXPECT_EQ(Eval("startPurchase(['gold'])"), "1"); // no callback
    Eval("payPurchase('gold', 1, 'kept')");
    Settle();
    EXPECT_EQ(extras->QueuedPurchases(), 1);

    Eval("var seen = 0; startPurchase([], function (p) { seen = 1; })");
    // The callback belongs to this runtime; a new one starts without it.
    engine->FreeJSEngine();
    engine->InitJSEngine(4194304);
    EXPECT_FALSE(engine->HasPurchaseCallback());
    Frame();
    // A frame without a callback must leave the result queued, or a paid purchase would be lost
    // when the runtime is replaced.
    EXPECT_EQ(extras->QueuedPurchases(), 1);

    Eval("var got = ''; startPurchase([], function (p) { got = p.userdata + ':' + p.receipt; })");
    GC(); // the stored callback is rooted
    Frame();
    EXPECT_EQ(Eval("got"), "kept:R");
    EXPECT_EQ(extras->QueuedPurchases(), 0);
}

TEST_F(Purchases, TheCallbackAndItsThisSurviveCollection) {
    Store("org.zqx.test.gold purchased\n");
    Eval("(function () {"
         "  var holder = {hits: 0};"
         "  globalThis.check = function () { return holder.hits; };"
         "  startPurchase(['gold'], function () { this.hits++; }, holder);"
         "})()");
    GC();
    Eval("payPurchase('gold', 1)");
    Settle();
    GC();
    // A later start without a this-object keeps the one given before.
    Eval("startPurchase(['gold'], function () { this.hits += 10; }); payPurchase('gold', 1)");
    Settle();
    // 1 from the first callback and 10 from the second: a new start replaces the callback, since
    // running both on the second payment would give 12.
    EXPECT_EQ(Eval("check()"), "11");
}

TEST_F(Purchases, UserDataComesFromTheFirstMatchingRecord) {
    Store("org.zqx.test.gold purchased\n");
    Eval("var got = []; startPurchase(['gold'], function (p) { got.push(p); })");
    Eval("payPurchase('gold', 2, 'A'); payPurchase('gold', 2, 'B')");
    Settle();
    // The lookup goes by product and count, which both payments share, so the second result also
    // gets A.
    EXPECT_EQ(Eval("got.map(function (p) { return p.userdata; }).join()"), "A,A");

    // Only the record whose user data also matches goes.
    Eval("finishPurchase({indentifier: 'org.zqx.test.gold', count: 2, userdata: 'B'})"); // not a Payment
    EXPECT_EQ(extras->iPurchaseStore.iPaymentList.Num(), 2);
    // got[1] carries the first record's user data, so A goes and B stays.
    Eval("finishPurchase(got[1])");
    EXPECT_EQ(extras->lpStoreBridge->Store().Unfinished(), 1);
    EXPECT_EQ(Record(), Le(0) + Le(1) + RecordOf(2, "org.zqx.test.gold", "B"));
    EXPECT_EQ(ZQXToUtf8(extras->iPurchaseStore.iPaymentList[0].sUserData), "B");
}

TEST_F(Purchases, AResultWithoutARecordHasEmptyUserData) {
    Store("org.zqx.test.gold purchased\norg.zqx.test.gem purchased\n");
    // A record written before a restart: startPurchase loads it, whatever
    // its first argument is.
    MakeDirs(dir / "home/save/security");
    dir.Write("home/save/security/list.dat", Le(0) + Le(1) + RecordOf(1, "org.zqx.test.gold", "saved"));
    Eval("var got = []; startPurchase('gold', function (p) { got.push(p.indentifier + '=' + p.userdata); })");
    EXPECT_EQ(extras->iPurchaseStore.iPaymentList.Num(), 1);
    // Both payments reach the store; only the gold one has a record.
    extras->lpStoreBridge->Pay(ZQXFromUtf8("org.zqx.test.gold"), 1);
    // Going straight to the bridge skips the recording that payPurchase does, which leaves gem
    // without a record.
    extras->lpStoreBridge->Pay(ZQXFromUtf8("org.zqx.test.gem"), 1);
    Settle();
    EXPECT_EQ(Eval("got.join()"), "org.zqx.test.gold=saved,org.zqx.test.gem=");
}

TEST_F(Purchases, EveryRuntimeGetsTheSixFunctionsAsFixedGlobals) {
    const char* check = "['startPurchase', 'stopPurchase', 'payPurchase', 'finishPurchase', 'addAccToKey',"
                        " 'removeAccToKey'].map(function (n) {"
                        "  var d = Object.getOwnPropertyDescriptor(window, n);"
                        "  return typeof d.value + d.enumerable + d.writable + d.configurable;"
                        "}).join()";
    // Type, then enumerable, writable and configurable: scripts can list the functions but not
    // overwrite or delete them.
    const std::string fixed = "functiontruefalsefalse";
    std::string all = fixed;
    for (int i = 1; i < 6; ++i)
        all += "," + fixed;
    EXPECT_EQ(Eval(check), all);
    engine->FreeJSEngine();
    engine->InitJSEngine(4194304);
    EXPECT_EQ(Eval(check), all);
}

TEST_F(Purchases, FinishPurchaseFinishesOnceAndOnlyPayments) {
    Store("org.zqx.test.gold purchased\n");
    Eval("var got = []; startPurchase(['gold'], function (p) { got.push(p); })");
    Eval("payPurchase('gold', 1, 'u'); payPurchase('gold', 1, 'v')");
    Settle();
    PlatformStore& store = extras->lpStoreBridge->Store();
    EXPECT_EQ(store.Unfinished(), 2);

    // Other objects, native-backed ones included, are left alone.
    Eval("finishPurchase(window); finishPurchase(zqxEngine); finishPurchase(null); finishPurchase(1);"
         "finishPurchase()");
    EXPECT_EQ(store.Unfinished(), 2);
    EXPECT_EQ(extras->iPurchaseStore.iPaymentList.Num(), 2);

    Eval("finishPurchase(got[0])");
    EXPECT_EQ(store.Unfinished(), 1);
    EXPECT_EQ(extras->iPurchaseStore.iPaymentList.Num(), 1);
    // Finished already: the store is not asked again, the record part runs.
    extras->iPurchaseStore.NewPay(ZQXFromUtf8("u"), 1, ZQXFromUtf8("org.zqx.test.gold"));
    Eval("finishPurchase(got[0])");
    EXPECT_EQ(store.Unfinished(), 1);
    EXPECT_EQ(extras->iPurchaseStore.iPaymentList.Num(), 1);
    EXPECT_EQ(ZQXToUtf8(extras->iPurchaseStore.iPaymentList[0].sUserData), "v");

    // A Payment whose user data matches no record still finishes its
    // transaction and leaves the file as it was.
    Eval("startPurchase(['gold'], function (p) { got.push(p); }); payPurchase('gold', 7)");
    Settle();
    // Takes the record away beforehand, so finishPurchase meets a Payment that matches nothing in
    // the list.
    extras->iPurchaseStore.PayDone(ZQXString(), 7, ZQXFromUtf8("org.zqx.test.gold"));
    const std::string without = Record();
    Eval("finishPurchase(got[2])");
    EXPECT_EQ(Record(), without);
    // Of the three payments the first and third are finished; the open one is 'v'.
    EXPECT_EQ(store.Unfinished(), 1);
}

TEST_F(Purchases, StopForgetsTheCallbackAndForeignThisStillFindsTheEngine) {
    Store("org.zqx.test.gold purchased\n");
    Eval("var got = 0; startPurchase.call(zqxEngine, ['gold'], function () { got++; })");
    EXPECT_TRUE(engine->HasPurchaseCallback());
    Eval("stopPurchase.call(Math)");
    EXPECT_FALSE(engine->HasPurchaseCallback());
    Eval("payPurchase('gold', 1)");
    Settle();
    EXPECT_EQ(Eval("got"), "0");
    EXPECT_EQ(extras->QueuedPurchases(), 0) << "no longer observing: nothing arrives";
}
