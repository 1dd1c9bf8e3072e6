#pragma once
#include <cstdint>

#include <jsapi.h>

#include "ZQXArrays.h"
#include "ZQXObject.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQXCanvas;
class ZQXGenUIEnv;
class ZQXUISpriteDIV;

// A frame animation cut from one image strip: frames of iFrameW x iFrameH
// side by side in one row, a hot spot placed at the item's origin, an extra
// pixel offset per program entry and a program of frame entries and
// commands. Shared by reference: the "UISprite" script object owns one,
// every sprite item showing it one more.
class ZQXUISprite : public ZQXObject, public ZQXResListener {
public:
    // Program commands (negative entries).
    enum { STOP = -1, GOTO = -2, SHIFT = -3, STAY = -4, STAYFOR = -5, NOTIFY = -6, SKIP = -7 };
    // A frame entry: the frame number in bits 0-15, the canvas transform
    // code in bits 16-18.
    static int FrameOf(int entry) { return entry & 0xFFFF; }
    static int TransformOf(int entry) { return (entry >> 16) & 7; }

    int32_t iFrameW = 0;
    int32_t iFrameH = 0;
    ZQXString sImageURL; // resolved
    ZQXResStub* lpResStub = nullptr; // one reference, locked in the library
    unsigned long dwLoadFlags = 0;
    ZQXGenUIEnv* lpUIEnv;
    // The owning "UISprite" object. Weak: the object's class moves it along
    // when the collector moves the object and clears it when it dies.
    JS::Heap<JSObject*> lpJSObject;
    int32_t iHotX = 0;
    int32_t iHotY = 0;
    // Program entries and offsets a sprite holds at most (a count no game
    // reaches; more are dropped with a log line).
    static constexpr int kMaxProgram = 65536;
    ZQXTArray<int> iProgram;
    ZQXTArray<ZQXPoint> iOffsets;

    static ZQXUISprite* Create(ZQXGenUIEnv* env, JSObject* owner);
    ZQXUISprite(ZQXGenUIEnv* env, JSObject* owner);
    ~ZQXUISprite() override;

    void Free() override;
    void Releasei() override { delete this; }
    int InstanceOf(const ZQXString& name) const override;

    // Applies every string- or number-named property of description through
    // ApplyAttr; the rest land on the script object. Offsets shorter than
    // the program are padded with (0, 0). Once the script run is stopped
    // (a getter past the time limit) nothing more is read and no script runs.
    int ApplyFrom(JS::HandleObject description);
    // 1 when key is one of the sprite's words.
    int ApplyAttr(const ZQXString& key, JS::HandleValue value);
    int SetImageURL(const ZQXString& url, unsigned long flags, int priority);
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;

    // Draws program entry index into the box (x, y, size).
    int DrawSprite(ZQXCanvas* canvas, int index, int x, int y, ZQXPoint size, int, int rotate, int);
    // The entry shown after entry i for item, or -1 when the program ends.
    int ToNext(int i, ZQXUISpriteDIV* item);
    JSObject* GetJSObject(int) { return lpJSObject; }

    // A step that jumps round commands this many times without reaching a
    // frame (or running off the program) ends the program.
    int StepLimit() const { return 2 * iProgram.Num() + 2; }

private:
    void DropResource(int cancel);
    // The entry at j when j lies in the program.
    bool Entry(int j, int& out) const;
};
