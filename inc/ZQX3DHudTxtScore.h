#pragma once
#include "ZQX3DHudScoreCount.h"
#include "ZQX3DHudTextItem.h"

// A counting score shown as HUD text: the shown number zero-padded to the
// digit count, then fake_zero appended zeros, an optional "+", a prefix and
// a postfix. It counts and sounds as the digit score does but follows no
// game value. Factory type "txt_score", script class "ZQXHudTxtScore".
class ZQX3DHudTxtScore : public ZQX3DHudTextItem, public ZQXResListener {
public:
    ZQX3DHudScoreCount iCount; // digit 8 by default
    int iShowAdd = 0;
    ZQXString sPrefix, sPostfix;

    static ZQX3DHudTxtScore* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudTxtScore(ZQXUI3DLayer* layer);
    ~ZQX3DHudTxtScore() override;

    int OnResLoad(ZQXResStub*, unsigned long) override { return 0; }
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    // The setters store; the text follows when the shown score next
    // changes, except for the "+" mark, prefix and postfix, which rebuild it.
    virtual int GetScore() { return iCount.iScore; }
    virtual int SetScore(int v);
    virtual int AddScore(int v);
    virtual int SubScore(int v);
    virtual int SetShowAddMark(int v);
    virtual int GetShowAddMark() { return iShowAdd; }
    virtual int SetPreFix(const ZQXString& s);
    virtual const ZQXString& GetPreFix() { return sPrefix; }
    virtual int SetPostFix(const ZQXString& s);
    virtual const ZQXString& GetPostFix() { return sPostfix; }
    virtual int IsAudioEnable() { return iCount.iAudio; }
    virtual int SetAudioEnable(int v);
    virtual int GetShowScore() { return iCount.iShown; }
    virtual int SetShowScore(int v);
    virtual int GetGrowFactor() { return iCount.iGrow; }
    virtual int SetGrowFactor(int v);
    virtual int GetFakeZero() { return iCount.iFakeZero; }
    virtual int SetFakeZero(int v);
    virtual int GetDigitNum() { return iCount.iDigit; }
    virtual int SetDigitNum(int v);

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
