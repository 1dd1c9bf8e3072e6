#pragma once
#include "ZQX3DHudScoreCount.h"
#include "ZQX3DHudTextItem.h"

// A counting score shown as HUD text: the shown number zero-padded to the
// digit count, then fake_zero appended zeros, an optional "+", a prefix and
// a postfix. It counts and sounds as the digit score does but follows no
// game value. Factory type "txt_score", script class "ZQXHudTxtScore".
class ZQX3DHudTxtScore : public ZQX3DHudScoreOps<ZQX3DHudTextItem>, public ZQXResListener {
public:
    int iShowAdd = 0;
    ZQXString sPrefix, sPostfix;

    static ZQX3DHudTxtScore* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudTxtScore(ZQXUI3DLayer* layer);
    ~ZQX3DHudTxtScore() override;

    int OnResLoad(ZQXResStub*, unsigned long) override { return 0; }
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    // The score's setters store (digit 8 by default); the text follows
    // when the shown score next changes. The "+" mark, prefix and postfix
    // rebuild it at once.
    virtual int SetShowAddMark(int v);
    virtual int GetShowAddMark() { return iShowAdd; }
    virtual int SetPreFix(const ZQXString& s);
    virtual const ZQXString& GetPreFix() { return sPrefix; }
    virtual int SetPostFix(const ZQXString& s);
    virtual const ZQXString& GetPostFix() { return sPostfix; }

    // The text of the shown score, laid out.
    void UpdateScoreText();

    int ApplyFrom(JS::HandleObject description) override;
    // The animation step and the count; no read-out, no children.
    int Update() override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    ZQXEngine* Engine() const;
};
