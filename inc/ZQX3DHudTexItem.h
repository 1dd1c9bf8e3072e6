#pragma once
#include "ZQX3DHudItem.h"
#include "ZQXResStub.h"

class ZQX3DTex;

// The base of the HUD items that draw from a texture image: the texture's
// URL, its request to the 3D environment's resource library, the loaded
// texture, the texture rectangle and a filter value. It draws nothing
// itself; the factory makes only its subclasses. Script class
// "ZQXHudTexItem".
class ZQX3DHudTexItem : public ZQX3DHudItem, public ZQXResListener {
public:
    ZQXString sTexURL;
    ZQXResStub* lpTexStub = nullptr; // one reference and a lock in the library
    ZQX3DTex* lpTexture = nullptr;   // null until the library reports it loaded
    int iTexU = 0, iTexV = 0, iTexW = 0, iTexH = 0; // 16.16, 1.0 = the full texture
    int iFilter = 0;                                 // 0 nearest, else linear

    explicit ZQX3DHudTexItem(ZQXUI3DLayer* layer) : ZQX3DHudItem(layer) {}
    ~ZQX3DHudTexItem() override;

    // Nothing for the current URL; else drops the old request (a late load
    // of it is not applied) and asks the library for the new one. 0.
    virtual int SetTexURL(const ZQXString& url);
    virtual const ZQXString& GetTexURL() { return sTexURL; }
    virtual int SetTexUV(const int* r); // u, v, w, h
    virtual int GetTexUV(int* r);
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;

    // "tex" (with "tex_u", "tex_v", "tex_w", "tex_h", "filter") only when
    // "tex" is text; the six keys go in every case.
    int ApplyFrom(JS::HandleObject description) override;
    void Free() override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    void DropTexture();
};
