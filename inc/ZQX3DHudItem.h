#pragma once
#include <jsapi.h>

#include "ZQX3DMath.h"
#include "ZQXGameValueSource.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQX3DNode;
class ZQX3DAdTMChain;
class ZQX3DTMAdjuster;
class ZQXJSDynaPSandFS;
class ZQXUI3DLayer;

// The base of every heads-up-display item drawn over a 3D layer's scene.
// Items form a tree (father, ordered children, id); the layer keeps the
// top-level items in its own list, linked through lpPreItem and lpNextItem
// like siblings, and updates, renders and feeds touches to them once per
// frame. Positions, sizes, alphas and factors are 16.16. The 3D HUD library
// (zqx_hud) implements the items and installs its maker (SetMaker); the
// layer's library sees only this declaration. Engine thread only.
class ZQX3DHudItem : public ZQXObject, public ZQXGameValueUIItem {
public:
    typedef ZQX3DHudItem* (*Maker)(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject description);
    static constexpr int kOne = 65536;

    ZQXString sId;
    ZQXUI3DLayer* lpLayer;  // not counted; null once the layer ended
    ZQX3DEnv* lpEnv;        // the layer's 3D environment
    ZQX3DHudItem* lpFather = nullptr;
    ZQX3DHudItem* lpHolder = nullptr; // the list box holding this item as an entry; not counted
    ZQX3DHudItem* lpPreItem = nullptr; // sibling links (also the layer's top-level list)
    ZQX3DHudItem* lpNextItem = nullptr;
    ZQX3DHudItem* lpFirstChild = nullptr;
    ZQX3DHudItem* lpLastChild = nullptr;
    ZQX3DHudItem* lpNextChild = nullptr; // next of a first-to-last walk in progress
    ZQX3DHudItem* lpPreChild = nullptr;  // next of a last-to-first walk in progress
    int iPlaced = 0;   // 1 once drawn after construction, SetPos or SetAnchorNode
    int iOnScreen = 0; // last reported on-screen state of an anchored item
    ZQXFXVECTOR iPos = {0, 0, 0};
    int iDisplay = 1;  // Render acts at exactly 1, touches at any non-zero value
    int iAnchorH = 0;  // 0 left, 1 centre, 2 right
    int iAnchorV = 0;  // 0 top, 1 centre, 2 bottom
    int iViewRange = 0; // 0 none, else 2^32 / range
    int iUIEvent = 0;  // non-zero: takes part in touch dispatch
    int iFade = 0;     // non-zero: alpha and size apply when drawing
    int iAlpha = kOne;
    int iSize = kOne;
    ZQXFXVECTOR iShowPos = {0, 0, 0};
    ZQXFXVECTOR iFadePos = {0, 0, 0};
    int iFadeSize = 0;
    int iFadeAlpha = 0;
    int iTgtAlpha = kOne;
    int iTgtSize = kOne;
    ZQXFXVECTOR iTgtPos = {0, 0, 0};
    int iProgress = 0;
    ZQXFXVECTOR iStartPos = {0, 0, 0};
    int iStartSize = 0;
    int iStartAlpha = 0;
    int iAnimating = 0;
    int iCounter = 0;
    int iFrames = 0;
    int iAniMode = 0; // 3: factor mode, else linear
    int iFactor = 0;  // factor mode's per-step factor; nothing sets it
    int iKind = 0;    // 0 plain, 1 fade in, 2 fade out
    int iFlash = 0;   // 0 off, 1 blink, 2 pulse
    int iFlashAlpha = 16384;
    ZQX3DTMAdjuster* lpFirstAdTM = nullptr; // one reference each
    ZQX3DTMAdjuster* lpLastAdTM = nullptr;
    ZQX3DTMAdjuster* lpNextAdTM = nullptr;
    ZQX3DTMAdjuster* lpPreAdTM = nullptr;
    int iCallbacks = 0; // non-zero: on-screen changes go to "onHUDEvent"
    ZQXJSRoot iJSObj;
    ZQX3DNode* lpAnchorNode = nullptr; // one reference
    ZQXFXVECTOR iPrjPos = {0, 0, 0};
    int iPrjDepth = 0;
    int iShade = 0, iShadeA = 0, iShadeR = 0, iShadeG = 0, iShadeB = 0;
    int iInLayer = 0; // set while the item is in a layer's top-level list
    int iJSHolds = 0; // "hold" calls not yet matched by "release"
    int iFreed = 0;   // Free has run: no new script object

    explicit ZQX3DHudItem(ZQXUI3DLayer* layer);
    ~ZQX3DHudItem() override;

    // The installed maker's item (one reference) of the description's type,
    // or null when none is installed or the type is unknown.
    static ZQX3DHudItem* CreateItem(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject description);
    static void SetMaker(Maker maker);
    // The 3D HUD library's factory (the maker the shell installs): applies
    // the description's style, matches its "type" (lower-cased; the key is
    // deleted), lets the item consume its keys and copies the leftovers onto
    // the item's script object without overwriting.
    static ZQX3DHudItem* MakeItem(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject description);

    // Runs the "onFree" handler, drops the script object, unbinds the game
    // value, removes the children and adjusters and the anchor node.
    void Free() override;

    // ---- Tree ----
    virtual int UpdateChildren();
    virtual int RenderChildren();
    // "onHUDEvent"(code) on the script object. 0.
    virtual int JSCallback(int code);
    // Reads the description's keys (absent ones leave fields unchanged) and
    // deletes what it consumed. 0.
    virtual int ApplyFrom(JS::HandleObject description);
    // The base updates its children only. 0.
    virtual int Update();
    // Draws the item and its children when display is 1. 0.
    virtual int Render();
    // The item's own content at the current transform; nothing here.
    virtual int Paint() { return 0; }
    virtual int GetDisplay() { return iDisplay; }
    virtual int SetDisplay(int display);
    virtual int GetPos(ZQXFXVECTOR& pos);
    virtual int SetPos(const ZQXFXVECTOR& pos); // clears the placed flag
    virtual int Scr2Local(ZQXFXVECTOR& v);      // minus own and ancestors' pos
    virtual int Local2Scr(ZQXFXVECTOR& v);      // plus own and ancestors' pos
    virtual int GetAniTgtPos(ZQXFXVECTOR& pos);
    virtual int SetAniTgtPos(const ZQXFXVECTOR& pos);
    virtual int GetAniTgtSize() { return iTgtSize; }
    virtual int SetAniTgtSize(int size);
    virtual int GetAniTgtAlpha() { return iTgtAlpha; }
    virtual int SetAniTgtAlpha(int alpha);
    // Starts an animation towards the targets; a plain one (kind 0) never
    // interrupts a running fade. 0.
    virtual int StartAni(int frames, int mode, int kind);
    virtual int StartAni_JS(int frames, int mode) { return StartAni(frames, mode, 0); }
    virtual int StartAniEx_JS(const ZQXFXVECTOR& pos, int size, int alpha, int frames, int mode);
    virtual ZQX3DNode* GetAnchorNode() { return lpAnchorNode; }
    // Follows node (null: none); the offset from it is the item's pos.
    virtual int SetAnchorNode(ZQX3DNode* node, const ZQXFXVECTOR& offset);
    // A script's hold and release; a release without an outstanding hold
    // does nothing (the tree's or the layer's reference is not a script's).
    virtual int Hold_JS();
    virtual int Release_JS();
    virtual ZQX3DHudItem* GetFather() { return lpFather; }
    virtual ZQX3DHudItem* FirstChild() { return lpFirstChild; }
    virtual ZQX3DHudItem* GetPreItem() { return lpPreItem; }
    virtual ZQX3DHudItem* GetNextItem() { return lpNextItem; }
    // Builds item(s) from a description (an array: each element, result
    // null) and links them; the tree keeps them.
    virtual ZQX3DHudItem* AppendNewChild(JS::HandleObject description);
    virtual ZQX3DHudItem* InsertNewBefore(JS::HandleObject description, ZQX3DHudItem* before);
    // 0, or -1 for an item that already has a father or sits in a layer's
    // top-level list, this item or one of its ancestors, or an item of
    // another layer.
    virtual int AppendChild(ZQX3DHudItem* item);
    // As AppendChild; also -1 without children or before, -2 when before is
    // not a child of this item.
    virtual int InsertBefore(ZQX3DHudItem* item, ZQX3DHudItem* before);
    // -1 without children, -2 when item is not a child; walks in progress
    // step past it.
    virtual int RemoveChild(ZQX3DHudItem* item);
    virtual int RemoveAllChild();
    virtual int HasChild(ZQX3DHudItem* item); // 1 when a proper ancestor of item
    // Items from the top one down to this one, through fathers and the list
    // boxes holding entries: 1 for a top item.
    int NestDepth() const;
    // Levels of items in this item's subtree, itself included (children,
    // and a list box's entries).
    virtual int NestHeight() const;
    // Whether item's subtree fits under this item within ZQXNesting's
    // bound; logged with key when not.
    bool NestFits(const ZQX3DHudItem* item, const char* key) const;
    virtual const ZQXString& GetId() { return sId; }
    virtual int SetId(const ZQXString& id);
    // This item or a descendant with exactly that id, or null.
    virtual ZQX3DHudItem* GetItemById(const ZQXString& id);
    // 0 while display is 0, else CastTouchEvent. type 0 press, 1 move,
    // 2 release; x, y in HUD units.
    virtual int OnTouchEvent(int type, int x, int y, int extra, int pass);
    // Offers the touch to the children taking touches: first to last for
    // pass 0, last to first otherwise; the first non-zero result.
    virtual int CastTouchEvent(int type, int x, int y, int extra, int pass);
    // One animation step.
    virtual int UpdateAni();
    virtual int FadeIn(int frames, int mode);
    virtual int FadeOut(int frames, int mode);
    virtual int GetFadePos(ZQXFXVECTOR& pos);
    virtual int SetFadePos(const ZQXFXVECTOR& pos);
    virtual int GetShowPos(ZQXFXVECTOR& pos);
    virtual int SetShowPos(const ZQXFXVECTOR& pos);
    virtual int GetFadeSize() { return iFadeSize; }
    virtual int SetFadeSize(int size);
    virtual int GetFadeAlpha() { return iFadeAlpha; }
    virtual int SetFadeAlpha(int alpha);
    virtual int IsFlash() { return iFlash ? 1 : 0; }
    virtual int SetFlash(int mode, int alpha);
    // An adjuster of kind "tm", "move", "rotate" or "scale" (any case), or null.
    virtual ZQX3DTMAdjuster* NewAdTM(const ZQXString& kind);
    virtual ZQX3DTMAdjuster* GetFirstAdTM() { return lpFirstAdTM; }
    virtual ZQX3DTMAdjuster* AddAdTMFirst(const ZQXString& kind);
    virtual ZQX3DTMAdjuster* AddAdTMLast(const ZQXString& kind);
    // In front of before, which must be in this chain (else null, nothing linked).
    virtual ZQX3DTMAdjuster* InsertAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before);
    // Unlinks and releases adj when it is in this chain; nothing otherwise.
    virtual int RemoveAdTM(ZQX3DTMAdjuster* adj);
    int HasAdTM(ZQX3DTMAdjuster* adj); // 1 when adj is in this chain
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

    // The script context of the layer's UI environment, or null.
    JSContext* JSCX() const;

    // ---- Script class "ZQX3DHudItem" ----
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    // Every HUD script class registers its record, so that base methods and
    // the layer's methods accept any HUD item object. Registering twice is
    // harmless.
    static void RegisterClass(const JSClass* clasp);

private:
    // The item behind obj when obj is an object of a HUD class whose item
    // is alive, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DHudItem* ItemOf(JSObject* obj);

protected:
    // A new script object of clasp for this item, registering the class with
    // initClass on first use.
    JSObject* NewJSObject(JSContext* cx, const JSClass& clasp,
                          JSObject* (*initClass)(JSContext*, JS::HandleObject));
    // Calls the script object's handler name(value), or name(), when it is
    // a function (a throwing handler is reported).
    void CallHandler(const char* name, int value);
    void CallHandler(const char* name);
    // Multiplies the environment's alpha by the item's alpha (and scales x
    // and y by its size) when fade is on, then, with flash true, by the
    // flash's phase; returns the alpha to put back afterwards.
    int ApplyFadeAndFlash(bool flash);
    // Deletes the named keys from the description.
    static void DeleteKeys(JSContext* cx, JS::HandleObject description, const char* const* names, int count);

private:
    ZQX3DAdTMChain AdTMChain();
    ZQX3DTMAdjuster* LinkNewAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before);
    void FinishAni();
    // 1 when item may be linked under this item; a subtree too deep to fit
    // is logged with key.
    int CanAdopt(ZQX3DHudItem* item, const char* key);
    // Whether item is this item or stands above it, through fathers and the
    // list boxes holding entries.
    bool Under(const ZQX3DHudItem* item) const;
    void Link(ZQX3DHudItem* item, ZQX3DHudItem* before);
    ZQX3DHudItem* NewChild(JS::HandleObject description, ZQX3DHudItem* before, bool append);
    void NewChildren(JSContext* cx, JS::HandleObject array, ZQX3DHudItem* before, bool append);
    // Placement of an anchored item; 0 when it is skipped this frame.
    int PlaceAnchored();
};

// A HUD item's call holds the item, and its layer while the item's tree is
// in the layer's list: a value the call reads may remove the item, or take
// the layer and with it every item away. An item whose "onFree" handler
// runs (count 0) still answers its handler's calls, without being revived.
struct ZQX3DHudItemHold {
    ZQXRef<ZQX3DHudItem> item;
    ZQXRef<ZQXObject> layer;
    static ZQX3DHudItemHold Protect(ZQX3DHudItem* item);
    explicit operator bool() const { return true; }
};

// Every HUD script class finds its item through ItemOf (one lookup over the
// registered HUD records); derived classes narrow it (ZQXJSDerivedTraits).
ZQXJS_TRAITS(ZQX3DHudItem, ZQXJSOfTraits<ZQX3DHudItem, &ZQX3DHudItem::ItemOf, ZQX3DHudItemHold>);

// The class functions of HUD script class T (record clasp, methods from
// T::SetupDynaPSandFS): CreateJSObject and InitClass, both registering the
// record with the HUD's lookup.
#define ZQX_HUD_CLASS_FUNCTIONS(T, clasp)                                                                    \
    JSObject* T::CreateJSObject(JSContext* cx) {                                                             \
        return NewJSObject(cx, clasp, &T::InitClass);                                                        \
    }                                                                                                        \
    ZQXJS_DEFINE_DYNA_INIT_CLASS(T, clasp, RegisterClass(&(clasp)))                                          \
    ZQXJS_BOUND_CLASS(T, clasp)
