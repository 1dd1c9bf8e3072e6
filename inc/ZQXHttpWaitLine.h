#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZQXRef.h"
#include "ZQXString.h"

class ZQXGenHttpHubStub;

// The pool lane's waiting requests in queue order, kept per machine so that
// adding one and taking the first one a worker may start cost the same
// however many wait: a take looks at the oldest request of each machine in
// turn and passes over only the machines its test refuses (those holding
// workers, a handful). Requests whose host name waits for its lookup wait
// apart, per name, until KeyName gives them their machine.
class ZQXHttpWaitLine {
public:
    using MayStart = std::function<bool(const ZQXString& machine)>;

    ZQXHttpWaitLine() = default;
    ZQXHttpWaitLine(const ZQXHttpWaitLine&) = delete;
    ZQXHttpWaitLine& operator=(const ZQXHttpWaitLine&) = delete;
    ~ZQXHttpWaitLine();

    int Num() const { return iCount; }
    // Holds a reference; the stub waits under its host key, or under its
    // host name while the key is empty.
    void Add(ZQXGenHttpHubStub* stub);
    // The first request in queue order whose machine may start, out of the
    // line; null when none. Cancelled requests met on the way are dropped.
    ZQXRef<ZQXGenHttpHubStub> Take(const MayStart& may) { return Find(may, true); }
    bool Waits(const MayStart& may) { return static_cast<bool>(Find(may, false)); }
    // The oldest host name whose requests wait for a lookup not started yet
    // (each name once); false when none.
    bool NextName(std::string& name);
    // The requests waiting for name's lookup wait under machine from now on.
    void KeyName(const std::string& name, const ZQXString& machine);
    // Every request, out of the line, in no particular order.
    std::vector<ZQXRef<ZQXGenHttpHubStub>> TakeAll();

private:
    using Bucket = std::map<uint64_t, ZQXGenHttpHubStub*>; // by serial, one reference each
    ZQXRef<ZQXGenHttpHubStub> Find(const MayStart& may, bool take);
    // Takes the bucket's oldest request out of the line.
    ZQXRef<ZQXGenHttpHubStub> PopFront(const std::string& machine, Bucket& bucket);
    std::unordered_map<std::string, Bucket> iMachines;
    std::map<uint64_t, std::string> iHeads; // each machine's oldest serial
    std::unordered_map<std::string, Bucket> iNames;
    std::deque<std::string> iNamesToLook;
    uint64_t iNextSerial = 0;
    int iCount = 0;
};
