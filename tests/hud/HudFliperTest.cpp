// Swipe keys: the cross pad's angle windows and blank size, its default
// codes and sub keys, the flip pad's repeats, and the description rules.
// Key events are recorded by a script key handler as (kind:code).
#include "HudFixture.h"
#include "ZQX3DHudFliper.h"

namespace {

class HudFliper : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        layer->MakeTop();
        ASSERT_EQ(h.Eval("var log = []; addEventHandler('key', L, function (kind, code, phase) {"
                         " if (phase == 0) log.push(kind + ':' + code); }); log.length"),
                  "0");
    }
    // A pad of 100 x 100 at (0, 0), known to script as F.
    ZQX3DHudFliper* Pad(const std::string& extra) {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("var F = L.addHudItem({type:'fliper', w:100, h:100, ui_event:1" + extra + "}); F", &v));
        return v.isObject() ? static_cast<ZQX3DHudFliper*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get()) : nullptr;
    }
    std::string Log() {
        std::string out = h.Eval("log.join(' ')");
        h.Eval("log = []");
        return out;
    }
};

TEST_F(HudFliper, ModesCodesAndKeysOfTheDescription) {
    struct Case {
        const char* mode;
        int want;
    };
    for (const Case& c : {Case{"'Cross'", 2}, Case{"'flip'", 1}, Case{"'x'", 0}}) {
        ZQX3DHudFliper* f = Pad(std::string(", fliper_mode:") + c.mode);
        EXPECT_EQ(f->iFliperMode, c.want) << c.mode;
        h.Eval("L.removeHudItem(F)");
    }
    ZQX3DHudFliper* f = Pad("");
    EXPECT_EQ(std::vector<int>(f->iCrossCodes, f->iCrossCodes + 4), (std::vector<int>{-1, -2, -3, -4}));
    EXPECT_EQ(f->iBlankSize, 20);
    f = Pad(", crosskey_codes:[38, 40], blank_size:10, min_delta:5");
    EXPECT_EQ(std::vector<int>(f->iCrossCodes, f->iCrossCodes + 4), (std::vector<int>{38, 40, -3, -4}));
    EXPECT_EQ(h.Eval("[F.getMinDelta(), F.crosskey_codes, F.blank_size].join()"), "\"5,,\"");
}

TEST_F(HudFliper, TheCrossPadTurnsDirectionsOnAndOffByAngle) {
    ZQX3DHudFliper* f = Pad(", fliper_mode:'cross'");
    EXPECT_EQ(f->OnTouchEvent(0, 55, 55, 0, 1), 1); // inside the blank size of the centre
    EXPECT_EQ(Log(), "\"\"");
    EXPECT_EQ(f->OnTouchEvent(1, 90, 50, 0, 1), 0); // straight +x
    EXPECT_EQ(Log(), "\"0:-4\"");
    EXPECT_EQ(f->OnTouchEvent(1, 90, 90, 0, 1), 0); // the diagonal, beyond 1.5 x blank size: +y joins
    EXPECT_EQ(Log(), "\"0:-2\"");
    EXPECT_EQ(f->OnTouchEvent(1, 50, 10, 0, 1), 0); // a jump of more than 100: ignored
    EXPECT_EQ(f->OnTouchEvent(1, 60, 20, 0, 1), 0); // mostly -y
    EXPECT_EQ(Log(), "\"0:-1 1:-2 1:-4\"");
    EXPECT_EQ(f->OnTouchEvent(1, 10, 60, 0, 1), 0); // near -x
    EXPECT_EQ(Log(), "\"1:-1 0:-3\"");
    EXPECT_EQ(f->OnTouchEvent(2, 10, 60, 0, 0), 0); // release: every direction goes off
    EXPECT_EQ(Log(), "\"1:-3\"");
    EXPECT_EQ(f->iPressed, 0);
}

TEST_F(HudFliper, SubKeysShowDirectionsAndOnlyChildKeysAreTaken) {
    ZQX3DHudFliper* f = Pad(", fliper_mode:'cross', items:[{type:'key', id:'right'}, {type:'icon', id:'pic'}]");
    EXPECT_EQ(h.Eval("F.setSubKeyItem(3, F.getItemById('right')); F.setSubKeyItem(2, F.getItemById('pic'));"
                     "F.setSubKeyItem(1, L.addHudItem({type:'key'})); F.setSubKeyItem(7, F.getItemById('right'));"
                     "[F.gSubKeyItem(3) === F.getItemById('right'), F.gSubKeyItem(2), F.gSubKeyItem(1), F.gSubKeyItem(-1)].join()"),
              "\"true,,,\"");
    auto* right = static_cast<ZQX3DHudKeyItem*>(f->GSubKeyItem(3));
    f->OnTouchEvent(0, 95, 50, 0, 1);
    EXPECT_EQ(right->iState, 1);
    f->SetDisplay(0); // hiding sends the ups
    EXPECT_EQ(right->iState, 0);
    EXPECT_EQ(Log(), "\"0:-4 1:-4\"");
    // A removed sub key is forgotten, not driven after it is freed.
    h.Eval("F.removeChild(F.getItemById('right'))");
    EXPECT_EQ(f->GSubKeyItem(3), nullptr);
    f->SetDisplay(1);
    f->OnTouchEvent(0, 95, 50, 0, 1);
    EXPECT_EQ(Log(), "\"0:-4\"");
}

TEST_F(HudFliper, TheFlipPadRepeatsForStrokesAboveItsMinimumAndTakesStepsOfAHundred) {
    ZQX3DHudFliper* f = Pad(", fliper_mode:'flip', key:70, min_delta:10");
    EXPECT_EQ(f->OnTouchEvent(0, 10, 10, 0, 1), 1);
    EXPECT_EQ(Log(), "\"0:70\"");
    f->OnTouchEvent(1, 15, 10, 0, 1); // a step of 5
    EXPECT_EQ(Log(), "\"\"");
    f->OnTouchEvent(1, 15, 30, 0, 1);
    EXPECT_EQ(Log(), "\"2:70\"");
    f->OnTouchEvent(1, 115, 30, 0, 1); // a step of exactly 100 is taken here
    EXPECT_EQ(f->iLastX, 115 - 0);
    f->OnTouchEvent(2, 80, 30, 0, 0); // a release after a stroke: up, then a repeat
    EXPECT_EQ(Log(), "\"2:70 1:70 2:70\"");
}

} // namespace
