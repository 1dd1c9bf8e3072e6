/*
 * Drives the payment store from a text script instead of a real shop. The script lists outcomes
 * per product; AddPayment creates a transaction and posts its resolution to the main thread, where
 * observers are told the outcome, and the transaction stays with the store until
 * FinishTransaction. Tests therefore drain the main thread, or run the held task themselves,
 * before they look at what an observer saw.
 */
#include "PlatformStore.h"

#include <gtest/gtest.h>

#include "TaskThread.h"

namespace platform_store_test {

using S = PlatformStoreScript;

// A copy of a transaction's fields, taken during the callback, because the transaction itself is
// gone once it is finished.
struct Seen {
    std::string product;
    int quantity, state;
    std::string receipt;
    std::thread::id thread;
};

class Recorder : public PlatformStoreObserver {
public:
    void UpdatedTransactions(const std::vector<PlatformStoreTransaction*>& list) override {
        for (PlatformStoreTransaction* t : list) {
            iSeen.push_back({t->product, t->quantity, t->state, t->receipt, std::this_thread::get_id()});
            iLast = t;
        }
    }
    std::vector<Seen> iSeen;
    // Points at a transaction the store owns, so it may be used only until that transaction is
    // finished.
    const PlatformStoreTransaction* iLast = nullptr;
};

std::shared_ptr<S> Script(const std::string& text) {
    auto s = std::make_shared<S>();
    s->Parse(text, "store.txt");
    return s;
}

class ScriptedStore : public ::testing::Test {
protected:
    // The enabled script is shared by all stores made later, so it is cleared here to keep one
    // test's script out of the next.
    void TearDown() override { PlatformStore::EnableScripted(nullptr); }
    TaskThread main;
};

TEST(PlatformStoreScript, ReadsOutcomesAndNamesBadLines) {
    auto s = Script("# products\n"
                    "a.gold purchased R-1 two words\n"
                    "a.gold failed\n"
                    "a.bin purchased hex:00ff7F\n"
                    "a.old restored\n"
                    "\n"
                    "a.x\n"
                    "a.x bought\n"
                    "a.x failed now\n"
                    "a.x purchased hex:abc\n");
    ASSERT_EQ(s->Errors().size(), 4u);
    EXPECT_EQ(s->Errors()[0].rfind("store.txt:7: ", 0), 0u) << s->Errors()[0];
    EXPECT_NE(s->Errors()[3].find("hex"), std::string::npos);

    // The order of the rows matters, since each Next call moves a product on to its next outcome:
    // a.gold gives purchased, then failed, then failed again.
    const struct {
        const char* product;
        S::State state;
        std::string receipt;
    } rows[] = {
        {"a.gold", S::kPurchased, "R-1 two words"},
        {"a.gold", S::kFailed, ""},
        {"a.gold", S::kFailed, ""}, // the last outcome keeps answering
        {"a.bin", S::kPurchased, std::string("\x00\xff\x7f", 3)},
        {"a.old", S::kRestored, ""},
        {"a.x", S::kFailed, ""}, // only bad lines: unknown
        {"", S::kFailed, ""},
    };
    for (const auto& r : rows) {
        S::Outcome o = s->Next(r.product);
        EXPECT_EQ(o.state, r.state) << r.product;
        EXPECT_EQ(o.receipt, r.receipt) << r.product;
    }
}

TEST(PlatformStore, RefusesEveryPaymentUnlessTheScriptedStoreIsEnabled) {
    PlatformStore::EnableScripted(nullptr);
    TaskThread main;
    PlatformStore store(main.Poster());
    EXPECT_FALSE(store.CanMakePayments());
    // A refused payment leaves no transaction behind, so Unfinished stays 0 even after the main
    // thread has run.
    EXPECT_EQ(store.AddPayment("a.gold", 1), -1);
    main.Drain();
    EXPECT_EQ(store.Unfinished(), 0);
}

TEST_F(ScriptedStore, ResolvesOnTheMainThreadAndFinishesOnce) {
    PlatformStore::EnableScripted(Script("a.gold purchased hex:0001\na.old restored\n"));
    PlatformStore store(main.Poster());
    PlatformStore::EnableScripted(nullptr); // a store keeps the script it was made with
    ASSERT_TRUE(store.CanMakePayments());
    Recorder seen;
    store.AddObserver(&seen);
    store.AddObserver(&seen); // once only

    ASSERT_EQ(store.AddPayment("a.gold", 3), 0);
    ASSERT_EQ(store.AddPayment("a.old", 1), 0);
    // A product the script does not name is still accepted as a payment; it fails only when it is
    // resolved.
    ASSERT_EQ(store.AddPayment("a.none", 1), 0);
    main.Drain();
    // Three payments give three records, so the observer added twice was called once for each.
    ASSERT_EQ(seen.iSeen.size(), 3u);
    EXPECT_EQ(seen.iSeen[0].product, "a.gold");
    EXPECT_EQ(seen.iSeen[0].quantity, 3);
    EXPECT_EQ(seen.iSeen[0].state, S::kPurchased);
    EXPECT_EQ(seen.iSeen[0].receipt, std::string("\x00\x01", 2));
    EXPECT_EQ(seen.iSeen[0].thread, main.Id());
    EXPECT_EQ(seen.iSeen[1].state, S::kRestored);
    EXPECT_EQ(seen.iSeen[2].state, S::kFailed);

    // Failed and restored transactions must be finished as well, not just purchased ones.
    EXPECT_EQ(store.Unfinished(), 3);
    PlatformStoreTransaction stranger;
    EXPECT_EQ(store.FinishTransaction(&stranger), -1);
    EXPECT_EQ(store.FinishTransaction(nullptr), -1);
    EXPECT_EQ(store.FinishTransaction(seen.iLast), 0);
    EXPECT_EQ(store.FinishTransaction(seen.iLast), -1) << "freed: never finished twice";
    EXPECT_EQ(store.Unfinished(), 2);

    store.RemoveObserver(&seen);
    // The payment is still made and resolved, but the count stays at 3 because no observer is left
    // to hear of it.
    store.AddPayment("a.gold", 1);
    main.Drain();
    EXPECT_EQ(seen.iSeen.size(), 3u);
}

TEST_F(ScriptedStore, AnUnresolvedPaymentCannotBeFinished) {
    PlatformStore::EnableScripted(Script("a.gold purchased\n"));
    // Tasks are collected rather than run, which lets the test stop between the payment and its
    // resolution.
    std::vector<std::function<void()>> held; // the main thread has not run yet
    PlatformStore store([&held](std::function<void()> task) { held.push_back(std::move(task)); });
    Recorder seen;
    store.AddObserver(&seen);
    store.AddPayment("a.gold", 1);
    ASSERT_EQ(held.size(), 1u);
    // The transaction counts as unfinished from AddPayment on, before any observer has heard of
    // it.
    EXPECT_EQ(store.Unfinished(), 1);
    held[0]();
    ASSERT_EQ(seen.iSeen.size(), 1u);
    EXPECT_EQ(store.FinishTransaction(seen.iLast), 0);
}

TEST_F(ScriptedStore, AResolutionAfterTheStoreIsGoneDoesNothing) {
    PlatformStore::EnableScripted(Script("a.gold purchased\n"));
    std::vector<std::function<void()>> held;
    // Declared outside the block so that the observer and the held tasks outlive the store.
    Recorder seen;
    {
        PlatformStore store([&held](std::function<void()> task) { held.push_back(std::move(task)); });
        store.AddObserver(&seen);
        store.AddPayment("a.gold", 1);
    }
    ASSERT_EQ(held.size(), 1u);
    // The task runs after its store was destroyed, so it must notice that and return without
    // calling the observer.
    held[0]();
    EXPECT_TRUE(seen.iSeen.empty());
}

} // namespace platform_store_test
