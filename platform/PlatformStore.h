#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The products and outcomes the scripted store answers with, read from a
// file of lines
//   <product identifier> purchased [<receipt>]
//   <product identifier> failed
//   <product identifier> restored
// ('#' starts a comment line). A receipt written "hex:0a1b..." gives those
// bytes, any other text its own bytes. Payments of one product take that
// product's lines in order and the last one keeps answering; a product
// with no line fails.
class PlatformStoreScript {
public:
    // Transaction states, numbered as the phone's store numbers them.
    enum State { kPurchasing = 0, kPurchased = 1, kFailed = 2, kRestored = 3 };
    struct Outcome {
        State state = kFailed;
        std::string receipt;
    };

    // Bad lines are skipped and named in Errors().
    void Parse(const std::string& text, const std::string& name);
    const std::vector<std::string>& Errors() const { return iErrors; }
    // The outcome of the next payment of product (consumes it). Any thread.
    Outcome Next(const std::string& product);

private:
    std::mutex iLock; // stores share one script
    struct Entry {
        std::vector<Outcome> outcomes;
        size_t next = 0;
    };
    std::map<std::string, Entry> iProducts;
    std::vector<std::string> iErrors;
};

// One payment in the local store. Its fields do not change once it is
// resolved; the store frees it when it is finished.
struct PlatformStoreTransaction {
    std::string product;
    int quantity = 1;
    int state = PlatformStoreScript::kPurchasing;
    std::string receipt; // bytes, purchased transactions only
};

// Told about resolved transactions, on the thread that stands for the main
// thread.
class PlatformStoreObserver {
public:
    virtual ~PlatformStoreObserver() = default;
    virtual void UpdatedTransactions(const std::vector<PlatformStoreTransaction*>& transactions) = 0;
};

// The local store in place of the phone's payment queue. It refuses every
// payment unless the scripted store was enabled (by the command line or a
// test, never by a file a script can write); a payment it accepts is
// resolved by a task handed to the main thread, which tells the observers.
class PlatformStore {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // The scripted store every store made afterwards answers from; null
    // turns it off (payments refused).
    static void EnableScripted(std::shared_ptr<PlatformStoreScript> script);
    static std::shared_ptr<PlatformStoreScript> Scripted();

    // post hands a task to the main thread.
    explicit PlatformStore(Poster post);
    ~PlatformStore();
    PlatformStore(const PlatformStore&) = delete;
    PlatformStore& operator=(const PlatformStore&) = delete;

    bool CanMakePayments() const;
    // An observer is registered at most once.
    void AddObserver(PlatformStoreObserver* observer);
    // Once this returns, the observer is not being called and never will be.
    void RemoveObserver(PlatformStoreObserver* observer);

    // Queues a payment: 0, or -1 when payments are refused.
    int AddPayment(const std::string& product, int quantity);
    // Finishes and frees a resolved transaction of this store: 0, or -1
    // (nothing touched) for anything else.
    int FinishTransaction(const PlatformStoreTransaction* transaction);
    // Transactions not yet finished.
    int Unfinished() const;

private:
    struct State;
    static void Resolve(const std::shared_ptr<State>& state, PlatformStoreTransaction* transaction);

    Poster iPost;
    std::shared_ptr<State> iState;
};
