#pragma once
#include "ZQXJSBinding.h"
#include "ZQXObject.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQX3DTex;
class ZQXStream;

// The surface a node draws its mesh with: blend mode, double faces, a
// lighting switch, three colours (16.16 red, green, blue, alpha; stored and
// copied, not sent to GL) and one texture loaded by URL through the render
// environment's 3D resource library. Shared by reference count between
// nodes that are clones of one another.
//
// A texture named by a model fetched over http(s) may only be a relative
// name that stays inside the model's folder, or an http(s) URL: a
// downloaded model must not open the device's own files.
class ZQX3DMtl : public ZQXObject, public ZQXResListener {
public:
    ZQX3DEnv* lpEnv; // not held
    int iBlend = 0;  // 0 opaque; 1 drawn through the depth-sorted render list; 2, 3 in scene order
    int iDoubleFace = 0;
    int iLightOn = 0;
    int iSavedLight = 0;
    int iAmbient[4] = {0, 0, 0, 65536};
    int iDiffuse[4] = {65536, 65536, 65536, 65536};
    int iSpecular[4] = {65536, 65536, 65536, 65536};
    int iMtlValue = 65536;
    ZQXString iTexURL;
    ZQXResStub* lpTexStub = nullptr; // one reference, locked in the library
    ZQX3DTex* lpTexture = nullptr;   // the stub's; null until loaded
    ZQXJSRoot iJSObj;                // made on demand, let go by Free

    static ZQX3DMtl* Create(ZQX3DEnv* env);

    // Gives up the texture request and empties the URL.
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQX3DMtl() override;

    // The material record; base is the folder URL the model came from. 0.
    virtual int LoadFmStream(ZQXStream* stream, const ZQXString& base);
    using ZQXObject::LoadFmStream;
    // A material on the same environment with this one assigned (lighting
    // off).
    virtual ZQX3DMtl* Clone();
    // Colours, value, texture URL, blend and double faces; not lighting.
    ZQX3DMtl& operator=(const ZQX3DMtl& other);

    // -1 for a layer other than 0. The same URL again changes nothing; a
    // new one drops the old request and, unless empty or refused, loads
    // base + url.
    virtual int SetTexURL(int layer, const ZQXString& url, const ZQXString& base);
    virtual ZQXString GetTexURL(int) { return iTexURL; }
    // Joins env, a material read without one (its texture, named then, is
    // asked for now). Engine thread.
    void AttachEnv(ZQX3DEnv* env);
    // Takes the texture when stub is this material's request and holds one.
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    // The material stays untextured.
    int OnResError(ZQXResStub*, unsigned long) override { return 0; }

    virtual int GetDoubleFace() { return iDoubleFace; }
    virtual int SetDoubleFace(int v) { return iDoubleFace = v, 0; }
    virtual int GetBlend() { return iBlend; }
    virtual int SetBlend(int v) { return iBlend = v, 0; }
    virtual int GetLightOn() { return iLightOn; }
    virtual int SetLightOn(int v) { return iLightOn = v, 0; }
    virtual int GetAmbient(int* out4);
    virtual int SetAmbient(int r, int g, int b, int a);
    virtual int GetDiffuset(int* out4);
    virtual int SetDiffuse(int r, int g, int b, int a);
    virtual int GetSpecular(int* out4);
    virtual int SetSpecular(int r, int g, int b, int a);

    // The render style for the blend mode and faces, the texture, and the
    // layer's lighting when this material switches it. 0.
    virtual int Active();
    virtual int RestoreLight();

    // ---- Script object ("ZQX3DMtl") ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

    // The render style Active selects.
    static int StyleOf(int blend, int doubleFace);

private:
    // The material behind obj when it is a "ZQX3DMtl" object, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DMtl* MtlOf(JSObject* obj);

protected:
    explicit ZQX3DMtl(ZQX3DEnv* env) : lpEnv(env) {}
    ZQX3DMtl(const ZQX3DMtl&) = delete;

    void DropRequest();
    // Asks the environment's library for iTexURL.
    void RequestTexture();

    bool bTexWanted = false; // a texture was named while the material had no environment
};
ZQXJS_TRAITS(ZQX3DMtl, ZQXJSOfTraits<ZQX3DMtl, &ZQX3DMtl::MtlOf, ZQXRef<ZQX3DMtl>>);
