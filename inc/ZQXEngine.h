#pragma once
// Provisional: the few engine operations the HTTP layer needs, until the
// engine interface itself lands; then this file gives way to it.

class ZQXHttpHub;
class ZQXDomain;
class ZQXString;
class ZQXObject;
struct JSContext;
class JSObject;

// An object stepped once per frame on the engine thread.
class ZQXUpdateable {
public:
    virtual int Update() = 0;
    virtual ~ZQXUpdateable() = default;
};

class ZQXEngine {
public:
    virtual ~ZQXEngine() = default;
    virtual ZQXHttpHub* GetHttpHub() = 0;
    virtual ZQXDomain* GetDomain(const ZQXString& host) = 0;
    virtual JSContext* GetJSCX() = 0;
    virtual JSObject* GetJSGlobalObj() = 0;
    virtual int AddUpdate(ZQXUpdateable* u) = 0;
    virtual int RemoveUpdate(ZQXUpdateable* u) = 0;
};
