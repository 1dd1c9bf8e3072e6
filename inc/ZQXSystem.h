#pragma once
#include <cstdint>

#include "ZQXString.h"

class ZQXEngine;

// The signed-in user of the running application and the codes that go with
// that user's requests. The short code of a text is the upper-case
// hexadecimal (no leading zeros) of the first 32-bit word of the SHA-1 digest
// over the low byte of each of its UTF-16 units.
//
// The password digest alone yields every code, so it is as secret as the
// password: nothing here logs it, and temporary texts holding it or the plain
// password are wiped before they are freed.
class ZQXSystem {
public:
    // A new ZQXGenSystem for the engine; the engine owns and deletes it.
    static ZQXSystem* Create(ZQXEngine* engine);

    virtual ~ZQXSystem() = default;

    // User id = userId, digest = short code of password. The sequence stays.
    virtual void SetLoginInfo(const ZQXString& userId, const ZQXString& password) = 0;
    // Code of one request: "" before any log-in (the sequence stays 0);
    // otherwise code(key-seq-text-digest), then the sequence moves on.
    virtual ZQXString GenUSPCode(const ZQXString& text) = 0;
    // Log-in code code(key-0-digest); the next request uses number 1.
    virtual ZQXString GenLoginString(const ZQXString& key) = 0;
    // The application's confirmation text for a catalog keyword, "" for an
    // unknown one.
    virtual ZQXString GetCatalogNotify(const ZQXString& name, const ZQXString& catalog) = 0;
    virtual int GetSeq() = 0;
    virtual void GC() = 0;
    virtual int CheckGC() = 0; // the GC request, which it clears
    // The stored user id and digest; callers read and overwrite them in place.
    virtual ZQXString& GetUserId() = 0;
    virtual ZQXString& GetPassword() = 0;
    // Whose log-in it is: the jar host of the public application that set
    // it, or empty for this machine's pages (ZQXAppRights).
    virtual ZQXString& GetLoginOwner() = 0;

    // The short code of text.
    static ZQXString ShortCode(const ZQXString& text);
    // Overwrites the units of a text that held a secret, then empties it.
    // Callers wipe their plain password this way after SetLoginInfo.
    static void WipeText(ZQXString& text);
};

class ZQXGenSystem : public ZQXSystem {
public:
    explicit ZQXGenSystem(ZQXEngine* engine);
    ~ZQXGenSystem() override;

    void SetLoginInfo(const ZQXString& userId, const ZQXString& password) override;
    ZQXString GenUSPCode(const ZQXString& text) override;
    ZQXString GenLoginString(const ZQXString& key) override;
    ZQXString GetCatalogNotify(const ZQXString& name, const ZQXString& catalog) override;
    int GetSeq() override { return iSeq; }
    void GC() override { iGCRequest = 1; }
    int CheckGC() override;
    ZQXString& GetUserId() override { return sUserId; }
    ZQXString& GetPassword() override { return sPassword; }
    ZQXString& GetLoginOwner() override { return sOwner; }

private:
    ZQXEngine* lpEngine;
    ZQXString sUserId;
    ZQXString sPassword; // the short code of the password, never the password
    ZQXString sLoginKey;
    ZQXString sOwner;
    int32_t iSeq = 0; // 0 until a log-in; then the next request's number
    int32_t iGCRequest = 0;
};
