#pragma once

// A recursive lock: the holder may enter again and leaves once per enter.
// Not reference-counted; it ends with Close(), which deletes it.
class ZQXMutex {
public:
    static ZQXMutex* Create();

    // Makes the lock in `slot` on first use. Safe when two threads race to
    // create it: exactly one lock survives and both see it.
    static ZQXMutex* CreateOnce(ZQXMutex*& slot);

    virtual int Enter() = 0;          // blocks until held; 0
    virtual int TryEnter(int ms) = 0; // 0 when taken, -1 when busy; never waits (ms unused)
    virtual int Leave() = 0;          // releases one level; 0
    virtual int Close() = 0;          // frees the lock and deletes this object; 0

protected:
    virtual ~ZQXMutex() = default;
};
