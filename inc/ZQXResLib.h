#pragma once

class ZQXString;
class ZQXResListener;
class ZQXResStub;

// Loads and decodes resources (images, sounds, scripts, packages) by name
// over the file loader. The engine creates it after the file loader and
// deletes it in FreeEngine.
class ZQXResLib {
public:
    virtual ~ZQXResLib() = default;

    // Per-frame completion of queued loads and their listener callbacks.
    virtual int Update() = 0;
    // Empties the request lists and the resource table.
    virtual int Clear() = 0;

    virtual ZQXResStub* FindRes(const ZQXString& name) = 0;
    virtual ZQXResStub* LoadRes(const ZQXString& name, ZQXResListener* listener, unsigned long a,
                                unsigned long b, int c, unsigned long d) = 0;
    virtual int LockRes(ZQXResStub* res) = 0;
    virtual int UnlockRes(ZQXResStub* res) = 0;
};
