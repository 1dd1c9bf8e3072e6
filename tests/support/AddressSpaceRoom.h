#pragma once
// Holds the process's address space to what it has mapped now and `room`
// more, so the allocator itself refuses a larger block (the memory budget
// set out of the way); the limit is as it was again when this ends. The
// sanitizers' shadow memory does not live under such a limit: tests using
// this skip under them.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

class AddressSpaceRoom {
public:
    explicit AddressSpaceRoom(size_t room) {
        long pages = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm) return;
        const bool read = std::fscanf(statm, "%ld", &pages) == 1;
        std::fclose(statm);
        if (!read || getrlimit(RLIMIT_AS, &was_) != 0) return;
        const rlimit low{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(room), was_.rlim_max};
        held_ = setrlimit(RLIMIT_AS, &low) == 0;
    }
    ~AddressSpaceRoom() {
        if (held_) setrlimit(RLIMIT_AS, &was_);
    }
    AddressSpaceRoom(const AddressSpaceRoom&) = delete;
    AddressSpaceRoom& operator=(const AddressSpaceRoom&) = delete;

    // Whether the limit was set.
    bool Held() const { return held_; }

private:
    rlimit was_{};
    bool held_ = false;
};
