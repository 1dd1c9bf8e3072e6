/*
 * Keeps requests waiting for a worker, oldest first, with one bucket per machine. A request
 * without a host key waits in iNames until NextName has given out its name and KeyName brings the
 * machine; only then can Find see it. iHeads lists the oldest serial of each machine's bucket, so
 * Find looks at one request per machine instead of all. The line holds a reference to each stub
 * from Add until PopFront or TakeAll hands it on.
 */
#include "ZQXHttpWaitLine.h"

#include "ZQXGenHttpHub.h"
#include "ZQXShellText.h"

ZQXHttpWaitLine::~ZQXHttpWaitLine() {
    TakeAll();
}

void ZQXHttpWaitLine::Add(ZQXGenHttpHubStub* stub) {
    if (!stub) return;
    ++stub->iRefCount;
    ++iCount;
    const uint64_t serial = iNextSerial++;
    if (stub->sHostKey.Len() == 0) {
        const std::string name = ZQXToUtf8(stub->sHostName);
        Bucket& bucket = iNames[name];
        // Only the first request for a name queues it, so a name many requests wait for is looked
        // up once.
        if (bucket.empty()) iNamesToLook.push_back(name);
        bucket.emplace(serial, stub);
        return;
    }
    const std::string machine = ZQXToUtf8(stub->sHostKey);
    Bucket& bucket = iMachines[machine];
    // Serials only grow, so a new request is its machine's oldest only when the bucket was empty.
    if (bucket.empty()) iHeads.emplace(serial, machine);
    bucket.emplace(serial, stub);
}

ZQXRef<ZQXGenHttpHubStub> ZQXHttpWaitLine::PopFront(const std::string& machine, Bucket& bucket) {
    const auto first = bucket.begin();
    iHeads.erase(first->first);
    ZQXRef<ZQXGenHttpHubStub> stub = ZQXRef<ZQXGenHttpHubStub>::Adopt(first->second);
    bucket.erase(first);
    --iCount;
    // The bucket is gone after this erase, so a caller must not touch its reference again.
    if (bucket.empty())
        iMachines.erase(machine);
    else
        iHeads.emplace(bucket.begin()->first, machine);
    return stub;
}

ZQXRef<ZQXGenHttpHubStub> ZQXHttpWaitLine::Find(const MayStart& may, bool take) {
    for (auto head = iHeads.begin(); head != iHeads.end();) {
        // A copy, since PopFront erases the iHeads entry that holds this text and still needs the
        // name afterwards.
        const std::string machine = head->second;
        Bucket& bucket = iMachines[machine];
        ZQXGenHttpHubStub* stub = bucket.begin()->second;
        // A request cancelled while it waited never reaches a worker. The
        // machine's next request (younger) comes up later in this walk.
        if (stub->GetState() == ZQXGenHttpHubStub::STATE_CANCELLED) {
            const uint64_t serial = head->first;
            PopFront(machine, bucket);
            // PopFront made head invalid, so the walk resumes by serial. With heads 3 and 5,
            // dropping 3 may bring up 7 for the same machine; the walk goes on at 5 and meets 7
            // later.
            head = iHeads.upper_bound(serial);
            continue;
        }
        const ZQXString key = stub->sHostKey;
        if (!may(key)) {
            ++head;
            continue;
        }
        if (!take) return zqxProtect(stub);
        return PopFront(machine, bucket);
    }
    return ZQXRef<ZQXGenHttpHubStub>();
}

bool ZQXHttpWaitLine::NextName(std::string& name) {
    while (!iNamesToLook.empty()) {
        name = std::move(iNamesToLook.front());
        iNamesToLook.pop_front();
        // A name whose requests have left iNames since it was queued is skipped.
        if (iNames.count(name)) return true;
    }
    return false;
}

void ZQXHttpWaitLine::KeyName(const std::string& name, const ZQXString& machine) {
    const auto waiting = iNames.find(name);
    if (waiting == iNames.end()) return;
    Bucket moved = std::move(waiting->second);
    iNames.erase(waiting);
    const std::string key = ZQXToUtf8(machine);
    Bucket& bucket = iMachines[key];
    // The moved requests may be older than the machine's present head: with 9 waiting and 4 moved
    // in, the entry for 9 has to give way to 4.
    if (!bucket.empty()) iHeads.erase(bucket.begin()->first);
    for (auto& [serial, stub] : moved) {
        stub->sHostKey = machine;
        bucket.emplace(serial, stub);
    }
    if (!bucket.empty()) iHeads.emplace(bucket.begin()->first, key);
}

std::vector<ZQXRef<ZQXGenHttpHubStub>> ZQXHttpWaitLine::TakeAll() {
    std::vector<ZQXRef<ZQXGenHttpHubStub>> all;
    all.reserve(static_cast<size_t>(iCount));
    for (auto* buckets : {&iMachines, &iNames})
        for (auto& [key, bucket] : *buckets)
            for (auto& [serial, stub] : bucket)
                all.push_back(ZQXRef<ZQXGenHttpHubStub>::Adopt(stub));
    iMachines.clear();
    iNames.clear();
    iHeads.clear();
    iNamesToLook.clear();
    iCount = 0;
    return all;
}
