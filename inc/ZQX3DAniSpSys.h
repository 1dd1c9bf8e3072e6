#pragma once
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQX3DSpMesh;
class ZQX3DTex;

// A sprite animation type: an atlas texture, where its cells lie in texture
// space, how many cells make a row, the anchor of the quad, the blend, and
// per action the list of frame entries (cells 0 and up, negative commands)
// that a sprite mesh steps through. Owned by the registry; not counted.
class ZQX3DAniSpType : public ZQXResListener {
public:
    ZQXString sName;
    ZQXResStub* lpTexStub = nullptr; // one reference, locked
    unsigned int iTexture = 0;       // GL name once the texture has loaded
    int iU = 0, iV = 0;              // 16.16 corner of cell 0
    int iW = 65536, iH = 65536;      // 16.16 size of one cell
    int iAnchorX = 0, iAnchorY = 0;  // 16.16 fractions of the quad left of and below the origin
    int iBlend = 0;                  // 0 and 1 draw with render style 4
    int iStrip = 16;                 // cells per row, at least 1
    ZQXTCArray<ZQXTArray<int> > iActions;

    ZQX3DAniSpType() = default;
    ZQX3DAniSpType(const ZQX3DAniSpType&) = delete;
    ZQX3DAniSpType& operator=(const ZQX3DAniSpType&) = delete;
    virtual ~ZQX3DAniSpType() = default; // Clear first

    // Takes the texture when stub is the type's own and holds one (a stub
    // shared by URL may hold a model instead). 0.
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub*, unsigned long) override { return 0; }
    // Lets the texture go (unlocked, released, forgotten). 0.
    virtual int Clear(ZQX3DEnv* env);
    // Reads a description (keys only when present); "frames" appends its
    // actions after those the type has. 0, -1 without a description.
    virtual int ApplyFrom(ZQX3DEnv* env, JSContext* cx, JS::HandleObject desc);

    // The loaded texture, or null.
    ZQX3DTex* GetTex() const;
    int ActionNum() const { return iActions.Num(); }
};

// The sprite animation types of one render environment, which owns the
// registry. Types are appended or all removed at once; a type's index is its
// position. Sprites find their type through the registry's generation: a
// clear starts a new one, and a sprite whose type belongs to an older one
// drops it instead of reading freed memory.
class ZQX3DAniSpSys {
public:
    explicit ZQX3DAniSpSys(ZQX3DEnv* env);
    virtual ~ZQX3DAniSpSys();
    ZQX3DAniSpSys(const ZQX3DAniSpSys&) = delete;
    ZQX3DAniSpSys& operator=(const ZQX3DAniSpSys&) = delete;

    // Index of the first type named name, or -1.
    int GetType(const ZQXString& name);
    // The type at index, or null.
    ZQX3DAniSpType* TypeAt(int index);
    // A new type configured from desc; its index.
    int AddType(JSContext* cx, JS::HandleObject desc);
    // AddType for every object element of list, in order (others skipped):
    // the index of the first type added; -1 (nothing added) when list is
    // not an array.
    int AddTypes(JSContext* cx, JS::HandleObject list);
    // Every type cleared and deleted; storage released; a new generation.
    void ClearTypes();
    int GetGeneration() const { return iGeneration; }

    // Takes over the creation reference of a sprite made for a parent's
    // "items" or "appendNewChild": such sprites outlive their removal from
    // the parent (scripts re-append them) and go with the registry.
    void KeepSprite(ZQX3DSpMesh* sprite);

    // ---- Script object ("ZQX3DAniSpSys") ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

    ZQX3DEnv* lpEnv; // not owned
    ZQXTArray<ZQX3DAniSpType*> iTypes; // owned
    ZQXJSRoot iJSObj;

private:
    void DeleteTypes();

    int iGeneration = 0;
    ZQXTArray<ZQX3DSpMesh*> iKept; // one reference each
};
