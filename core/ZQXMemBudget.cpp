#include "ZQXMemBudget.h"

#include <atomic>
#include <string>

#include "PlatformMemory.h"
#include "ZQXDebug.h"
#include "ZQXNesting.h"
#include "ZQXScriptPlace.h"

namespace ZQXMemBudget {

std::atomic<bool> gLookDue{false};

namespace {

std::atomic<unsigned> gRefusals{0};
std::atomic<int64_t> gLastRefused{0};
thread_local int64_t tLastRefused = 0;

std::atomic<int64_t> gLimit{int64_t(1) << 30};
// The key of the last refusal Room logged on this thread.
thread_local const char* tLastFull = nullptr;

// What the process held, and its writable memory, when the limit was set
// (the first look, before that).
std::atomic<int64_t> gStartResident{-1};
std::atomic<int64_t> gStartWritable{0};

void TakeStart() {
    int64_t resident = 0, writable = 0;
    if (!PlatformMemory::ProcessBytes(resident, writable)) return;
    gStartWritable.store(writable);
    gStartResident.store(resident);
}

} // namespace

void SetLimit(int64_t bytes) {
    if (bytes <= 0) return;
    gLimit.store(bytes);
    TakeStart();
}

int64_t Limit() {
    return gLimit.load();
}

int64_t ResidentBytes() {
    int64_t resident = 0, writable = 0;
    PlatformMemory::ProcessBytes(resident, writable);
    return resident;
}

// Writable memory is mapped as a block is allocated (every large block is
// a mapping of its own) but becomes resident only as it is written. What
// the process held when the limit was set plus the writable memory mapped
// since counts a block whole from its allocation on; thread stacks and
// reserves mapped before are left out, as they are not resident either.
int64_t HeldBytes() {
    if (gStartResident.load() < 0) TakeStart();
    int64_t resident = 0, writable = 0;
    if (!PlatformMemory::ProcessBytes(resident, writable)) return 0;
    int64_t base = gStartResident.load();
    int64_t mapped = base + (writable - gStartWritable.load());
    // A reserve mapped before the start and unmapped since takes the count
    // below what is resident: a block mapped since but not yet written
    // would count no more than resident, and blocks admitted on other
    // threads filled in past the limit. From here on every block mapped
    // counts over what is resident now.
    while (resident > mapped && !gStartResident.compare_exchange_weak(base, base + (resident - mapped)))
        mapped = base + (writable - gStartWritable.load());
    return resident > mapped ? resident : mapped;
}

int Clamp(const char* key, int value, int lo, int hi) {
    if (value >= lo && value <= hi) return value;
    const int bound = value < lo ? lo : hi;
    // Once a call: a description may give each of its items the same value.
    if (!ZQXNesting::FirstLine((std::string("range ") + key).c_str())) return bound;
    ZQX_DPF(kLogChannel, "%s %d is out of range %d to %d: %d used%s", key, value, lo, hi, bound,
            ZQXScriptPlace::Suffix("", std::to_string(value)).c_str());
    return bound;
}

bool Room(const char* key, int count, int max) {
    if (count < max) {
        if (tLastFull == key) tLastFull = nullptr;
        return true;
    }
    if (tLastFull != key && ZQXNesting::FirstLine((std::string("room ") + key).c_str()))
        ZQX_DPF(kLogChannel, "%s: more than %d: refused%s", key, max, ZQXScriptPlace::Suffix("").c_str());
    tLastFull = key;
    return false;
}

bool Fits(int64_t bytes) {
    return bytes >= 0 && bytes <= Limit() && HeldBytes() + bytes <= Limit();
}

void Refuse(int64_t bytes) {
    tLastRefused = bytes;
    gLastRefused.store(bytes);
    gRefusals.fetch_add(1);
    RaiseLook();
}

unsigned Refusals() {
    return gRefusals.load();
}

int64_t LastRefusedBytes() {
    return gLastRefused.load();
}

int64_t LastRefusedHere() {
    return tLastRefused;
}

bool Admit(const char* key, int64_t count, size_t size) {
    const int64_t limit = Limit();
    const bool fits = count >= 0 && size > 0 && uint64_t(count) <= uint64_t(limit) / size &&
                      HeldBytes() + count * int64_t(size) <= limit;
    if (!fits) Refused(key, count, size);
    return fits;
}

void Refused(const char* key, int64_t count, size_t size) {
    Refuse(count > 0 && size > 0 && uint64_t(count) <= uint64_t(INT64_MAX) / size ? count * int64_t(size)
                                                                                  : INT64_MAX);
    if (!ZQXNesting::FirstLine((std::string("memory ") + key).c_str())) return;
    ZQX_DPF(kLogChannel,
            "%s: %lld records of %lld bytes cannot be had within the memory limit (%lld MiB): refused%s", key,
            static_cast<long long>(count), static_cast<long long>(size), static_cast<long long>(Limit() >> 20),
            ZQXScriptPlace::Suffix("").c_str());
}

} // namespace ZQXMemBudget
