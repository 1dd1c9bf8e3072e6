#pragma once
#include <cstdint>

#include <jsapi.h>

#include "ZQXUIItem.h"

class ZQXUISprite;

// The item that shows one sprite. Each paint draws the current program
// entry and then steps the program once; at the program's end it starts
// over (autofree 0) or gives itself back to its division's pool. Class
// identifier low word 3; placed where it is put, never by the flow.
class ZQXUISpriteDIV : public ZQXUIItem {
public:
    ZQXUISprite* lpSprite = nullptr; // one reference
    int32_t iIndex = 0;
    int32_t iState = 0; // 0 runs the program; anything else holds it
    int32_t iAutoFree = 1;
    int32_t iStayCount = 0;
    int32_t iRotate = 0;
    int32_t iOpacity = 255;
    // The callback and its `this`, rooted (they also live as the hidden
    // properties "__Callback" and "__CallbackThis" of the script object).
    JS::PersistentRootedValue iCallback;
    JS::PersistentRootedObject lpCallbackThis;
    // Links in the father's pool of idle items (both ways, so an item
    // leaves it at once), whether it is in the pool, and whether the pool
    // made it (the father counts those against its bound).
    ZQXUISpriteDIV* lpNextFree = nullptr;
    ZQXUISpriteDIV* lpPrevFree = nullptr;
    int32_t iPooled = 0;
    int32_t iPoolMade = 0;

    static ZQXUISpriteDIV* Create(ZQXGenUIEnv* env);
    explicit ZQXUISpriteDIV(ZQXGenUIEnv* env);
    ~ZQXUISpriteDIV() override;

    void Free() override;
    void Releasei() override { delete this; }
    int Reset() override;
    JSObject* GetJSObject(int create) override;
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int GetAttrApplyPass() override { return 4; }
    int ApplyFrom(JS::HandleObject obj) override { return ApplyWithItems(obj); }
    bool BuildsItems() override { return true; }
    bool ItemsOf(JSContext* cx, ZQXUIKeys& keys, JS::MutableHandleObject list) override;
    // Its items name their kind by "type" alone.
    ZQXUIItem* MakeChild(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject element, ZQXUIKeys& keys,
                         int logEmptyType, bool& more) override;
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) override;
    int IsDiv() override { return 0; }
    int IsPage() override { return 0; }
    int GetRotate() override { return iRotate; }
    int SetRotate(int v) override {
        iRotate = v;
        return 0;
    }
    int GetOpacity() override { return iOpacity; }
    int SetOpacity(int v) override {
        iOpacity = v;
        return 0;
    }

    // Holds sprite (index 0, automatic sizes follow its frame); null drops
    // the sprite and the callback.
    int SetSprite(ZQXUISprite* sprite);
    ZQXUISprite* GetSprite() const { return lpSprite; }
    // A function fn is kept with thisObj; anything else clears the callback.
    int SetCallback(JS::HandleValue fn, JS::HandleObject thisObj);
    int ClearCallback();
    // 1 when a callback (not undefined or null) is set.
    int HasCallback() const;
    // Calls the callback with no arguments; 0 with rval set, -1 without a
    // callback or when it failed (reported).
    int CallCallback(JS::MutableHandleValue rval);

private:
    void SetHidden(JSContext* cx, const char* name, JS::HandleValue v);
    // The program ended: back to the pool, or (without a division father)
    // hidden; the callback taken before is called once.
    void EndProgram();
};
