// On-screen keys: their looks on press, slide and release, the key events
// that reach script key handlers as device keys do, check boxes, buttons,
// gray styles, size easing and the key sound on the engine's audio device.
// Touches go through the OS event queue of the headless engine.
#include <chrono>
#include <thread>

#include "../audio/AudioFixtures.h"
#include "FixedOne.h"
#include "HudFixture.h"
#include "HudKeyLog.h"
#include "ZQX3DHudKeyItem.h"
#include "ZQXGenAudioDevice.h"

namespace {

class HudKey : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        layer->MakeTop();
        ASSERT_EQ(h.Eval("var log = []; addEventHandler('key', L, function (k, c, p) {"
                         " log.push(Array.prototype.join.call(arguments, ',')); }); log.length"),
                  "0");
    }
    // A key of 40 x 20 at (20, 20), known to script as K.
    ZQX3DHudKeyItem* Key(const std::string& extra) {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("var K = L.addHudItem({type:'key', pos:[20, 20, 0], w:40, h:20, key:65, ui_event:1,"
                           " state_up:{color_r:0}, state_down:{color_g:0, w:44}" +
                               extra + "}); K",
                           &v));
        return v.isObject() ? static_cast<ZQX3DHudKeyItem*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get()) : nullptr;
    }
    std::string Log() {
        std::string out = h.Eval("log.join(' ')");
        h.Eval("log = []");
        return out;
    }
    void Pen(int type, int x, int y) {
        h.Pen(type, x, y);
        h.Step();
    }
    // What a device key's down and up give the same handlers.
    std::string DeviceKey(int down) {
        h.Key(down ? 4 : 6, 65);
        h.Step();
        return Log();
    }
};

TEST_F(HudKey, APlainKeyReportsEverySlideAsADeviceKeyWouldAndChangesItsLook) {
    const std::string down = DeviceKey(1), up = DeviceKey(0);
    ASSERT_NE(down, "\"\"");
    ASSERT_NE(down, up);
    ZQX3DHudKeyItem* k = Key("");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->dwColor, 0xFF00FFFFu);
    Pen(2, 30, 30);
    EXPECT_EQ(Log(), down);
    EXPECT_EQ(k->iState, 1);
    EXPECT_EQ(k->dwColor, 0xFFFF00FFu);
    EXPECT_EQ(k->iTgtW, 44 * kOne);
    Pen(1, 80, 30); // off the key
    EXPECT_EQ(Log(), up);
    EXPECT_EQ(k->iState, 0);
    Pen(1, 40, 30); // back on
    EXPECT_EQ(Log(), down);
    Pen(3, 40, 30);
    EXPECT_EQ(Log(), up);
    EXPECT_EQ(k->iPressed, 0);
    EXPECT_EQ(k->iState, 0);
}

TEST_F(HudKey, AButtonSendsOnlyItsPressAndRelease) {
    Key(", button:1");
    Pen(2, 30, 30);
    const std::string down = Log();
    EXPECT_NE(down, "\"\"");
    Pen(1, 80, 30);
    Pen(1, 40, 30);
    EXPECT_EQ(Log(), "\"\"");
    Pen(3, 40, 30);
    EXPECT_NE(Log(), "\"\"");
    // Slid off and released outside: the press only.
    Pen(2, 30, 30);
    EXPECT_EQ(Log(), down);
    Pen(1, 80, 30);
    Pen(3, 80, 30);
    EXPECT_EQ(Log(), "\"\"");
}

TEST_F(HudKey, PenJumpsOfAHundredAreIgnoredAndTypeThreeEndsWithoutKeyUp) {
    ZQX3DHudKeyItem* k = Key("");
    EXPECT_EQ(k->OnTouchEvent(0, 21, 21, 0, 1), 1);
    Log();
    EXPECT_EQ(k->OnTouchEvent(1, 121, 21, 0, 1), 0); // a step of 100
    EXPECT_EQ(k->iState, 1);
    EXPECT_EQ(k->OnTouchEvent(1, 120, 21, 0, 1), 1); // 99: off the key
    EXPECT_EQ(k->iState, 0);
    EXPECT_EQ(k->OnTouchEvent(1, 30, 25, 0, 1), 1);
    Log();
    EXPECT_EQ(k->OnTouchEvent(3, 190, 90, 0, 0), 0); // ends the touch, however far
    EXPECT_EQ(k->iState, 0);
    EXPECT_EQ(k->iPressed, 0);
    EXPECT_EQ(Log(), "\"\"");
    // Hidden or gray keys take nothing.
    k->SetEnabled(0);
    EXPECT_EQ(k->OnTouchEvent(0, 30, 25, 0, 1), 0);
}

// A finger that lifts far from its last point still ends the press: the
// key goes up once and takes no later move.
TEST_F(HudKey, AReleaseFarFromTheLastPointStillEndsThePress) {
    const std::string up = DeviceKey(0);
    ZQX3DHudKeyItem* k = Key("");
    Pen(2, 30, 30);
    Log();
    Pen(3, 190, 90); // a jump of 220
    EXPECT_EQ(Log(), up);
    EXPECT_EQ(k->iPressed, 0);
    EXPECT_EQ(k->iState, 0);
    Pen(1, 30, 30);
    EXPECT_EQ(Log(), "\"\"");
}

TEST_F(HudKey, ModeRulesAndGrayStyles) {
    ZQX3DHudKeyItem* k = Key(", check:0, button:1");
    EXPECT_EQ(k->iKeyMode, 0); // "check" present wins
    EXPECT_EQ(h.Eval("[K.button, K.check, K.key].join()"), "\"1,,\""); // kept and consumed keys
    // Gray styles: the up look at half alpha; the down look with the gray colour.
    EXPECT_EQ(k->iStyles[ZQX3DHudKeyItem::kStyleGray].color, 0x7F00FFFFu);
    EXPECT_EQ(k->iStyles[ZQX3DHudKeyItem::kStyleGrayCheck].color, 0x7F00FFFFu);
    EXPECT_EQ(k->iStyles[ZQX3DHudKeyItem::kStyleGrayCheck].w, 44 * kOne);
    h.Eval("L.removeHudItem(K)");
    k = Key(", check:1, checked:1");
    EXPECT_EQ(k->iKeyMode, 1);
    EXPECT_EQ(k->iState, 1);
    EXPECT_EQ(h.Eval("K.setEnabled(0); K.getEnabled()"), "0");
    EXPECT_EQ(k->iState, 2);
    EXPECT_EQ(h.Eval("K.setChecked(0); K.isChecked()"), "0");
    EXPECT_EQ(k->iState, 3);
    EXPECT_EQ(h.Eval("K.setEnabled(1); K.setStateStyle(0, {color_b:7}); K.setStateStyle(4, {color_b:9}); 0"), "0");
    EXPECT_EQ(k->dwColor, 0xFFFFFF07u);
}

TEST_F(HudKey, ACheckBoxTogglesOnPressesInsideItOnly) {
    ZQX3DHudKeyItem* k = Key(", check:1");
    EXPECT_EQ(k->OnTouchEvent(0, 150, 90, 0, 1), 0); // outside: passes on, no toggle
    EXPECT_EQ(k->iChecked, 0);
    EXPECT_EQ(Log(), "\"\"");
    Pen(2, 30, 30);
    Pen(3, 30, 30);
    EXPECT_EQ(k->iChecked, 1);
    EXPECT_EQ(k->iState, 1);
    const std::string on = Log();
    Pen(2, 30, 30);
    Pen(3, 30, 30);
    EXPECT_EQ(k->iChecked, 0);
    EXPECT_NE(Log(), on); // the flag differs: 1 checking, 0 unchecking
}

TEST_F(HudKey, SizeEasingClosesAQuarterOfTheRestEachFrame) {
    ZQX3DHudKeyItem* k = Key(", size_ani:1");
    EXPECT_EQ(k->iW, 40 * kOne);
    k->SetState(1);
    k->Paint();
    EXPECT_EQ(k->iW, 40 * kOne + kOne);
    k->iW = k->iTgtW - 3;
    k->Paint();
    EXPECT_EQ(k->iW, k->iTgtW - 3); // a positive rest below 4 never closes
    k->iW = k->iTgtW + 3;
    k->Paint();
    EXPECT_EQ(k->iW, k->iTgtW + 2);
}

} // namespace

namespace {

class HudKeySound : public HudFixture {
protected:
    RecordingDevice* device = nullptr; // the engine's
    void SetUp() override {
        realResLib = true;
        makeAudio = [this](ZQXEngine* e) { return device = new RecordingDevice(e); };
        HudFixture::SetUp();
        layer->MakeTop();
        h.dir.Write("res/click.wav", wav::Canonical(1, 8000, {100, -100, 50, -50}));
    }
};

TEST_F(HudKeySound, EveryGoingDownPlaysTheLoadedSoundInTheKeysGroup) {
    ASSERT_NE(device, nullptr);
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("L.addHudItem({type:'key', pos:[20, 20, 0], w:40, h:20, key:65, audio:'res://click.wav',"
                       " audio_group:3, check:1, ui_event:1})",
                       &v));
    auto* k = static_cast<ZQX3DHudKeyItem*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get());
    ASSERT_NE(k->lpAudioStub, nullptr);
    for (int i = 0; i < 20000 && k->lpAudioStub && k->lpAudioStub->iState != ZQXResStub::STATE_LOADED; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(k->lpAudioStub->iState, ZQXResStub::STATE_LOADED);
    device->SetGroup(1);
    h.Pen(2, 30, 30);
    h.Step();
    ASSERT_EQ(device->plays.size(), 1u); // checking the box goes down
    EXPECT_EQ(device->plays[0], std::make_pair(256, 3));
    EXPECT_EQ(device->GetGroup(), 1);
    k->SetStateStyle(CX(), 1, nullptr); // re-applies the down state
    EXPECT_EQ(device->plays.size(), 2u);
    // Freed before a load finishes: the request is withdrawn, nothing calls back.
    h.dir.Write("res/click2.wav", wav::Canonical(1, 8000, {1, 2}));
    EXPECT_EQ(h.Eval("var Q = L.addHudItem({type:'key', audio:'res://click2.wav'}); L.removeHudItem(Q); Q.getKey()"),
              "undefined");
    h.Step(20);
    EXPECT_EQ(device->plays.size(), 2u);
}

} // namespace
