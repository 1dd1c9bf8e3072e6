#pragma once
#include "ZQXResLib.h"
#include "ZQXUIItem.h"

class ZQXResStub;
class ZQXUISprite;
class ZQXUISpriteDIV;

// The container item: children built from "items", a background picture
// (tiled, repeated or stretched) or a nine-part frame picture from the
// resource library, background colour, border with rounded corners, extra
// border lines, margins around the client area, clipping of the children,
// line alignment for the flow layout, key blocking, and content replaced
// from ZML text. Its class identifier's low word is 1.
class ZQXUIDiv : public ZQXUIItem, public ZQXResListener {
public:
    enum { REPEAT_NONE = 0, REPEAT_H = 1, REPEAT_V = 2, REPEAT_BOTH = 3, REPEAT_SCALE = 4 };
    enum { EXBORDER_SOLID = 0, EXBORDER_DASH = 1, EXBORDER_DASH_DOT = 2 };

    ZQXString sImageURL; // completed; empty when none
    ZQXResStub* lpImageStub = nullptr;
    ZQXString sFrameURL;
    ZQXResStub* lpFrameStub = nullptr;
    ZQXRect iFrameSize; // left, top, right, bottom
    unsigned long dwBackGroundColor = 0;
    unsigned long dwBorderColor = 0;
    int32_t iBorderSize = 0;
    int32_t iCornerSize = 0;
    unsigned long dwExBorderColors[4] = {}; // left, top, right, bottom
    int32_t iExBorderStyles[4] = {};
    int32_t iClip = 0;
    int32_t iKeyBlock = 0;
    ZQXRect iMargins; // left, top, right, bottom
    int32_t iHAlign = 0;
    int32_t iVAlign = 0;
    int32_t iImageRepeat = REPEAT_NONE;
    ZQXRect iSavedClip;
    ZQXPoint iSavedOrigin;
    ZQXUISpriteDIV* lpSpritePool = nullptr; // idle sprite items (hidden children of this division)
    int32_t iPoolMade = 0;                  // children the sprite pool made, idle or shown
    int32_t iSpritePause = 0;

    // A new division with one reference.
    static ZQXUIDiv* Create(ZQXGenUIEnv* env);
    explicit ZQXUIDiv(ZQXGenUIEnv* env);
    ~ZQXUIDiv() override;

    void Free() override;
    void Releasei() override { delete this; }
    int GetClientSize(ZQXPoint& out) override;
    int Reset() override;
    JSObject* GetJSObject(int create) override;
    int Client2Screen(ZQXPoint& p) override;
    int Screen2Client(ZQXPoint& p) override;
    int SetClientSize(const ZQXPoint& c) override;
    int GetMaxClientW() override;
    int GetMaxClientH() override;
    int GetMinClientW() override;
    int GetMinClientH() override;
    int DrawTree(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int EnterCQD(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int ExitCQD(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int ApplyFrom(JS::HandleObject obj) override { return ApplyWithItems(obj); }
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) override;
    bool BuildsItems() override { return true; }
    bool ItemsOf(JSContext* cx, ZQXUIKeys& keys, JS::MutableHandleObject list) override;
    ZQXUIItem* MakeChild(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject element, ZQXUIKeys& keys,
                         int logEmptyType, bool& more) override;
    int IsDiv() override { return 1; }
    int IsPage() override { return 0; }

    virtual ZQXString GetImageURL() { return sImageURL; }
    // A url equal to the stored completed URL changes nothing; otherwise the
    // old request is dropped and the completed url requested (type and flags
    // go to the resource library unchanged).
    virtual int SetImageURL(const ZQXString& url, unsigned long type, int flags);
    virtual ZQXString GetFrame3x3URL() { return sFrameURL; }
    virtual int SetFrameURL(const ZQXString& url, unsigned long type, int flags);
    virtual int SetFrame(const ZQXString& url, const ZQXRect& size, unsigned long type, int flags);
    virtual int GetFrame3x3Size(ZQXRect& out);
    virtual int GetHAlign() { return iHAlign; }
    virtual ZQXString GetHAlignStr();
    virtual int SetHAlign(int v);
    virtual int SetHAlign(const ZQXString& s);
    virtual int GetVAlign() { return iVAlign; }
    virtual ZQXString GetVAlignStr();
    virtual int SetVAlign(int v);
    virtual int SetVAlign(const ZQXString& s);
    virtual int GetImageRepeat() { return iImageRepeat; }
    virtual ZQXString GetImageRepeatStr();
    virtual int SetImageRepeat(unsigned long v);
    virtual int SetImageRepeat(const ZQXString& s);
    virtual int SetBackGroundColor(unsigned long argb);
    virtual unsigned long GetBackGroundColor() { return dwBackGroundColor; }
    virtual int SetBorderSize(int v);
    virtual int GetBorderSize() { return iBorderSize; }
    virtual int SetBorderColor(unsigned long argb);
    virtual unsigned long GetBorderColor() { return dwBorderColor; }
    virtual int SetCornerSize(int v);
    virtual int GetConerSize() { return iCornerSize; }
    virtual int SetClip(int v);
    virtual int IsClip() { return iClip; }
    // Also has the environment look for its topmost key-blocking division.
    virtual int SetKeyBlock(int v);
    virtual int IsKeyBlock() { return iKeyBlock; }
    virtual int SetMargins(const ZQXRect& r);
    virtual int GetMargins(ZQXRect& out);
    using ZQXUIItem::Reset;
    // Reset, apply obj, lay out. -1 for a null obj.
    virtual int Reset(JS::HandleObject obj);
    // text is one description object replacing this division's content.
    virtual int ApplyZML(const ZQXString& text);
    // text is an array literal of item descriptions replacing the children.
    virtual int SetInnerZML(const ZQXString& text);
    virtual int SetInnerItems(JS::HandleObject arr, int noLayout);
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;

    // Sprite pool. A division holds at most kMaxPoolSprites items its pool
    // made (a count no game reaches; each is a native item).
    static constexpr int kMaxPoolSprites = 65536;
    // Adds n hidden sprite items to the pool, fewer (logged) past the bound
    // or the memory limit; -1 when none could be made.
    virtual int PreAddSprites(int n);
    // A pooled sprite item (eight more are made when the pool is empty)
    // shown at (x, y) with sprite; reorder moves it last, or before before.
    // Null when the pool is empty and can make no more.
    virtual ZQXUISpriteDIV* AddSprite(ZQXUISprite* sprite, int x, int y, int reorder, ZQXUIItem* before);
    // Hides sd and takes it back into the pool; only for children.
    virtual int FreeSprite(ZQXUISpriteDIV* sd);
    // A pooled child leaves the pool as it leaves the children.
    int RemoveChild(ZQXUIItem* child) override;

    // Sprite items of this division do not advance while set.
    int IsSpritePaused() const { return iSpritePause; }
    // The pause flag of an item's father: 0 unless the father is a division.
    static int FatherPausesSprites(ZQXUIItem* father);

protected:
    // Removes every child (the sprite pool goes with them), the draw list
    // rebuilt once.
    void RemoveAllChildren();
    // Makes up to n pool items; key names what asked in the refusal lines.
    int FillPool(int n, const char* key);
    void PoolPush(ZQXUISpriteDIV* sd);
    void PoolUnlink(ZQXUISpriteDIV* sd);
    // Builds children from the elements of an array of descriptions.
    void BuildItems(JSContext* cx, JS::HandleObject arr, int logEmptyType);
    // Gives up a held request; cancel also withdraws this listener from it.
    void DropRequest(ZQXResStub*& stub, int cancel = 1);
    int Request(const ZQXString& url, ZQXString& stored, ZQXResStub*& stub, unsigned long type, int flags);
    int EvaluateZML(const ZQXString& text, JS::MutableHandleValue out);
    void PaintPicture(ZQXCanvas* canvas, const ZQXRect& box);
    void PaintExBorder(ZQXCanvas* canvas, const ZQXPoint& p);
    void ClipChildren(ZQXCanvas* canvas, const ZQXPoint& origin);
};
