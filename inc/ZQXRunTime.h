#pragma once

class ZQXString;

// The process-wide run-time object with 32 pointer slots (all null at
// start). Slot 0 holds the network access point number scripts set.
class ZQXRunTime {
public:
    enum { SLOT_NUM = 32 };

    static ZQXRunTime* Static();

    virtual int Init() = 0;                            // 0
    virtual int Free() = 0;                            // 0
    virtual void SetProxy(const ZQXString& proxy) = 0; // no proxy on this platform
    virtual void GetProxy(ZQXString& proxy) = 0;       // leaves proxy unchanged
    // Slots outside 0..31 read as null and ignore writes.
    virtual void* GetPointer(int slot) = 0;
    virtual void SetPointer(int slot, void* ptr) = 0;

protected:
    virtual ~ZQXRunTime() = default;
};
