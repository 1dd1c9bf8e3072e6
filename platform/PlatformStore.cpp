/*
 * Answers payments from a text script in place of a real store. Parse turns script lines into a
 * list of outcomes per product, and a store takes the script that is enabled when it is built.
 * AddPayment records a transaction and posts a task; that task, Resolve, draws the next outcome,
 * writes it into the transaction and tells the observers. The transaction stays owned by the store
 * until FinishTransaction. One lock guards the transactions and another the observers, so that
 * observers can call back into the transaction side while they are being told.
 */
#include "PlatformStore.h"

#include "PlatformText.h"

#include <algorithm>

namespace {

std::mutex gScriptedLock;
std::shared_ptr<PlatformStoreScript> gScripted;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FromHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// The receipt is the rest of the line after the outcome word, as written.
std::string RestAfter(const std::string& line, const std::string& word, size_t from) {
    // The search starts after the product name, so a product that is itself called "purchased" is
    // not taken for the outcome: in "purchased purchased abc" the word is found at 10 and the
    // receipt is "abc".
    size_t at = line.find(word, from) + word.size();
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

} // namespace

// Takes no lock, so parsing must be over before other threads call Next. Repeated calls add to the
// outcomes already read.
void PlatformStoreScript::Parse(const std::string& text, const std::string& name) {
    const std::vector<std::string> lines = PlatformText::Lines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        std::vector<std::string> w = PlatformText::Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string where = name + ":" + std::to_string(n + 1) + ": ";
        if (w.size() < 2) {
            iErrors.push_back(where + "a product needs an outcome (purchased, failed or restored)");
            continue;
        }
        Outcome o;
        if (w[1] == "purchased") {
            o.state = kPurchased;
            o.receipt = RestAfter(line, w[1], line.find(w[0]) + w[0].size());
            // substr makes a copy first, so FromHex may clear and refill o.receipt itself:
            // "hex:4142" becomes the two bytes "AB".
            if (o.receipt.compare(0, 4, "hex:") == 0 && !FromHex(o.receipt.substr(4), o.receipt)) {
                iErrors.push_back(where + "the receipt after \"hex:\" is not pairs of hex digits");
                continue;
            }
        } else if ((w[1] == "failed" || w[1] == "restored") && w.size() == 2) {
            o.state = w[1] == "failed" ? kFailed : kRestored;
        } else {
            iErrors.push_back(where + "unknown outcome \"" + w[1] + "\" (purchased, failed or restored; " +
                              "only purchased takes a receipt)");
            continue;
        }
        // Entries are created only here, together with an outcome, so no entry has an empty list;
        // Next relies on that when it subtracts 1 from the size.
        iProducts[w[0]].outcomes.push_back(o);
    }
}

PlatformStoreScript::Outcome PlatformStoreScript::Next(const std::string& product) {
    std::lock_guard<std::mutex> hold(iLock);
    auto it = iProducts.find(product);
    if (it == iProducts.end()) return Outcome();
    Entry& e = it->second;
    // next stops at the list's size and the index at the last element: with two outcomes,
    // successive calls use 0, 1, 1 and so on.
    const Outcome& o = e.outcomes[std::min(e.next, e.outcomes.size() - 1)];
    if (e.next < e.outcomes.size()) ++e.next;
    return o;
}

struct PlatformStore::State {
    std::mutex lock; // transactions and their fields
    std::shared_ptr<PlatformStoreScript> script;
    std::vector<std::unique_ptr<PlatformStoreTransaction>> transactions;
    std::mutex observerLock; // held while observers are told
    std::vector<PlatformStoreObserver*> observers;
};

void PlatformStore::EnableScripted(std::shared_ptr<PlatformStoreScript> script) {
    std::lock_guard<std::mutex> hold(gScriptedLock);
    gScripted = std::move(script);
}

std::shared_ptr<PlatformStoreScript> PlatformStore::Scripted() {
    std::lock_guard<std::mutex> hold(gScriptedLock);
    return gScripted;
}

PlatformStore::PlatformStore(Poster post) : iPost(std::move(post)), iState(std::make_shared<State>()) {
    iState->script = Scripted();
}

// Taking observerLock waits for any observer calls in progress. A Resolve that already holds the
// state then finds an empty list.
PlatformStore::~PlatformStore() {
    // Resolutions still queued for the main thread find the state gone.
    std::lock_guard<std::mutex> hold(iState->observerLock);
    iState->observers.clear();
}

bool PlatformStore::CanMakePayments() const {
    return iState->script != nullptr;
}

void PlatformStore::AddObserver(PlatformStoreObserver* observer) {
    std::lock_guard<std::mutex> hold(iState->observerLock);
    auto& list = iState->observers;
    if (observer && std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void PlatformStore::RemoveObserver(PlatformStoreObserver* observer) {
    std::lock_guard<std::mutex> hold(iState->observerLock);
    auto& list = iState->observers;
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

int PlatformStore::AddPayment(const std::string& product, int quantity) {
    // Resolve uses the script without a null check, so a payment must not be queued without one.
    if (!CanMakePayments() || !iPost) return -1;
    PlatformStoreTransaction* t = new PlatformStoreTransaction();
    t->product = product;
    t->quantity = quantity;
    {
        // Released before posting, so a poster that runs the task at once does not deadlock in
        // Resolve.
        std::lock_guard<std::mutex> hold(iState->lock);
        iState->transactions.emplace_back(t);
    }
    // A weak pointer keeps a queued task from prolonging the state's life after the store is
    // destroyed.
    std::weak_ptr<State> weak = iState;
    iPost([weak, t] {
        if (std::shared_ptr<State> state = weak.lock()) Resolve(state, t);
    });
    return 0;
}

// The raw pointer stays valid until the state is set below, because FinishTransaction refuses a
// transaction that is still purchasing.
void PlatformStore::Resolve(const std::shared_ptr<State>& state, PlatformStoreTransaction* t) {
    PlatformStoreScript::Outcome o = state->script->Next(t->product);
    {
        std::lock_guard<std::mutex> hold(state->lock);
        t->receipt = o.receipt;
        t->state = o.state;
    }
    // The transaction lock is free by now, so an observer may call FinishTransaction from its
    // callback. It must not add or remove observers there: this mutex is held and is not
    // recursive.
    std::lock_guard<std::mutex> hold(state->observerLock);
    const std::vector<PlatformStoreTransaction*> one(1, t);
    for (PlatformStoreObserver* o : state->observers)
        o->UpdatedTransactions(one);
}

int PlatformStore::FinishTransaction(const PlatformStoreTransaction* transaction) {
    std::lock_guard<std::mutex> hold(iState->lock);
    auto& list = iState->transactions;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Compared by address only, so a null or foreign pointer is never dereferenced.
        if (it->get() != transaction) continue;
        if ((*it)->state == PlatformStoreScript::kPurchasing) return -1;
        list.erase(it);
        return 0;
    }
    return -1;
}

int PlatformStore::Unfinished() const {
    std::lock_guard<std::mutex> hold(iState->lock);
    return static_cast<int>(iState->transactions.size());
}
