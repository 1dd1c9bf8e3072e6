/*
 * Shows a running score as text. The count in iCount holds the number and moves the shown value in
 * Update; UpdateScoreText turns that value into a padded, decorated string and passes it to the
 * text item. A change to the sign mark, prefix or postfix rebuilds the string at once.
 */
#include "ZQX3DHudTxtScore.h"

#include "ZQX3DEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXJSTextCap.h"
#include "ZQXTextCap.h"

ZQX3DHudTxtScore* ZQX3DHudTxtScore::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudTxtScore(layer);
}

ZQX3DHudTxtScore::ZQX3DHudTxtScore(ZQXUI3DLayer* layer) : ZQX3DHudScoreOps(layer) {
    iCount.iDigit = 8;
}

ZQX3DHudTxtScore::~ZQX3DHudTxtScore() {
    // Free drops the count as well, so an item that is freed and then destroyed goes through Drop
    // twice.
    iCount.Drop(Engine(), this);
}

void ZQX3DHudTxtScore::Free() {
    iCount.Drop(Engine(), this);
    ZQX3DHudTextItem::Free();
}

ZQXEngine* ZQX3DHudTxtScore::Engine() const {
    // Null while the item has no environment, and the count's calls are then made with a null
    // engine.
    return lpEnv ? lpEnv->GetEngine() : nullptr;
}

int ZQX3DHudTxtScore::OnResError(ZQXResStub* stub, unsigned long) {
    iCount.OnResError(stub, Engine(), this);
    return 0;
}

int ZQX3DHudTxtScore::SetShowAddMark(int v) {
    iShowAdd = v;
    UpdateScoreText();
    return 0;
}

int ZQX3DHudTxtScore::SetPreFix(const ZQXString& s) {
    sPrefix = ZQXTextCap::Capped(s, "prefix");
    UpdateScoreText();
    return 0;
}

int ZQX3DHudTxtScore::SetPostFix(const ZQXString& s) {
    sPostfix = ZQXTextCap::Capped(s, "postfix");
    UpdateScoreText();
    return 0;
}

void ZQX3DHudTxtScore::UpdateScoreText() {
    const int s = iCount.iShown;
    // Zeros go in front (before a minus sign too) up to the digit count.
    ZQXString t(s, zqxScoreFill(iCount.iDigit));
    // These zeros are text only; the count is not multiplied. Score 42 padded to 5 digits, with
    // two fake zeros, the plus mark and prefix "x", becomes 00042, 0004200, +0004200, x+0004200.
    for (int i = zqxScoreFill(iCount.iFakeZero); i > 0; --i) t += ZQXString("0");
    if (iShowAdd && s >= 0) t = ZQXString("+") + t;
    if (sPrefix.Len()) t = sPrefix + t;
    if (sPostfix.Len()) t += sPostfix;
    SetText(t);
}

int ZQX3DHudTxtScore::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudTextItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    iCount.ApplyFrom(cx, obj, Engine(), this);
    zqxGetInt32Property(cx, obj, ZQXString("show_add"), iShowAdd);
    zqxGetCappedProperty(cx, obj, "prefix", sPrefix);
    zqxGetCappedProperty(cx, obj, "postfix", sPostfix);
    static const char* const kConsumed[] = {"postfix", "prefix", "show_add", "score", "digit", "grow", "fake_zero"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    // Runs after the last property is read, so one rebuild takes in the new count, mark, prefix
    // and postfix together.
    UpdateScoreText();
    return 0;
}

int ZQX3DHudTxtScore::Update() {
    UpdateAni();
    const int before = iCount.iShown;
    iCount.Step(Engine());
    // The string is rebuilt only when the shown number moved in this step.
    if (iCount.iShown != before) UpdateScoreText();
    return 0;
}
