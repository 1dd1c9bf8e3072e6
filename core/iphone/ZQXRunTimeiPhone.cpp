#include "ZQXRunTime.h"

namespace {

// The run-time object of this platform: 32 pointer slots, nothing else.
class ZQXRunTimeiPhone : public ZQXRunTime {
public:
    ~ZQXRunTimeiPhone() override = default;

    int Init() override { return 0; }
    int Free() override { return 0; }
    void SetProxy(const ZQXString&) override {}
    void GetProxy(ZQXString&) override {}
    void* GetPointer(int slot) override { return InRange(slot) ? iSlots[slot] : nullptr; }
    void SetPointer(int slot, void* ptr) override {
        if (InRange(slot)) iSlots[slot] = ptr;
    }

private:
    static bool InRange(int slot) { return slot >= 0 && slot < SLOT_NUM; }
    void* iSlots[SLOT_NUM] = {};
};

} // namespace

ZQXRunTime* ZQXRunTime::Static() {
    // Built on first use, which is before anything can read a slot.
    static ZQXRunTimeiPhone runTime;
    return &runTime;
}
