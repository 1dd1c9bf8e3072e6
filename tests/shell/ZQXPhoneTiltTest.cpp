/*
 * Feeds readings to the shared accelerometer and checks the key events that bindings made with
 * addAccToKey turn them into. A reading is compared with the one before it; crossing a binding's
 * threshold queues a key down or up, and the next frame hands the queue over. The previous reading
 * carries on from step to step inside a test, so the order of the calls decides what is expected.
 */
#include <cmath>
#include <thread>

#include "PhoneFixture.h"
#include "ZQXAccelerometer.h"

namespace {

using Events = std::vector<std::string>;

class TiltKeys : public PhoneFixture {
protected:
    // One reading as the device delivers it, then one frame: the key
    // events the UI environment received.
    Events Reading(double x, double y, double z) {
        UIAccelerometer::sharedAccelerometer()->Deliver(x, y, z);
        return Frame();
    }
    Events X(double x) { return Reading(x, 0.0, 0.0); }
    bool Running() {
        UIAccelerometer* a = UIAccelerometer::sharedAccelerometer();
        return a->delegate() != nullptr && a->updateInterval() == 0.05;
    }
};

} // namespace

TEST_F(TiltKeys, RisingAndFallingThroughTheThreshold) {
    // Without a mode the threshold's sign picks one: 0.3 presses on the way up, and 0.1 to 0.5
    // crosses it.
    Eval("addAccToKey('x', 0.3, 37)");
    EXPECT_EQ(X(0.1), Events{});
    EXPECT_EQ(X(0.5), Events{"keydown 37 0"});
    EXPECT_EQ(X(0.2), Events{"keyup 37 0"});

    // A negative threshold goes down when the reading falls through it.
    Eval("addAccToKey('X', -0.3, 39)");
    EXPECT_EQ(X(0.0), Events{});
    EXPECT_EQ(X(-0.5), Events{"keydown 39 0"});
    EXPECT_EQ(X(0.0), Events{"keyup 39 0"});

    // A mode given explicitly wins over the threshold's sign.
    Eval("removeAccToKey('x', 0.3, 37); removeAccToKey('x', -0.3, 39); addAccToKey('y', 0.5, 40, 1)");
    // Mode 1 presses on the way down, so rising from 0 to 0.7 releases and falling to 0.1 presses.
    EXPECT_EQ(Reading(0, 0.7, 0), Events{"keyup 40 0"});
    EXPECT_EQ(Reading(0, 0.1, 0), Events{"keydown 40 0"});
}

TEST_F(TiltKeys, EachAxisReadsItsOwnValue) {
    Eval("addAccToKey('Y', 0.5, 1); addAccToKey('z', 0.5, 2); addAccToKey('x', 0.5, 3)");
    EXPECT_EQ(Reading(0, 1, 0), Events{"keydown 1 0"});
    EXPECT_EQ(Reading(0, 1, 1), Events{"keydown 2 0"});
    // The outer parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(Reading(1, 0, 1), (Events{"keyup 1 0", "keydown 3 0"})) << "in the order they were added";
}

TEST_F(TiltKeys, APreviousReadingOnTheThresholdQueuesNothing) {
    Eval("addAccToKey('x', 0.5, 37)");
    X(0.5); // rises through: down
    // Reaching 0.5 counts as rising through it, but leaving from exactly 0.5 is no crossing in
    // either direction, so no keyup follows.
    EXPECT_EQ(X(-2.0), Events{}) << "from exactly the threshold nothing fires";
    X(0.5);
    EXPECT_EQ(X(2.0), Events{});
}

TEST_F(TiltKeys, ShakeComparesThePreviousReadingsLength) {
    Eval("addAccToKey('shake', 1.5, 13)");
    EXPECT_EQ(Reading(2, 0, 0), Events{}) << "the previous reading (0, 0, 0) is 1 away from 1 g";
    // The squared length of (2, 0, 0) is 4, which is 3 away from 1 and beyond 1.5; its root, 2,
    // would be just 1 away and would not fire.
    EXPECT_EQ(Reading(0, 0, -1), (Events{"keydown 13 0", "keyup 13 0"})) << "x²+y²+z² of 4 was before";
    EXPECT_EQ(Reading(0, 0, -1), Events{});
}

TEST_F(TiltKeys, OtherAxesAndNaNNeverFire) {
    Eval("addAccToKey('w', 0.1, 5); addAccToKey('', 0.1, 6); addAccToKey('x', NaN, 7);"
         "addAccToKey('x', 'a', 9); addAccToKey('x', {valueOf: function () { throw 1; }}, 8)");
    // All five are stored, the NaN ones included; comparisons with NaN are false, so keys 7 and 9
    // stay silent.
    EXPECT_EQ(extras->Bindings(), 5);
    EXPECT_EQ(X(-1), Events{}) << "a threshold that fails to convert is 0 with mode 0: falling does nothing";
    EXPECT_EQ(X(1), Events{"keydown 8 0"});
    EXPECT_EQ(X(-1), Events{"keyup 8 0"});
}

TEST_F(TiltKeys, RemovalMatchesTheExactThresholdAndStopsOnAnEmptyList) {
    EXPECT_FALSE(Running());
    Eval("addAccToKey('x', 0.3, 37)");
    EXPECT_TRUE(Running()) << "the first binding starts the accelerometer";
    Eval("addAccToKey('x', 0.3, 37)"); // the same binding twice
    EXPECT_EQ(extras->Bindings(), 2);

    extras->RemoveAccToKey(ZQXString("x"), std::nextafter(0.3, 1.0), 37);
    Eval("removeAccToKey('x', 0.1 + 0.2, 37)"); // 0.30000000000000004: one bit off
    Eval("removeAccToKey('x', 0.3); removeAccToKey('y', 0.3, 37); removeAccToKey('x', 0.3, 38)");
    EXPECT_EQ(extras->Bindings(), 2);
    Eval("removeAccToKey('X', 0.3, 37, 1)"); // the mode is not compared
    // One call removes one of the two equal bindings, so the accelerometer has to go on for the
    // other.
    EXPECT_EQ(extras->Bindings(), 1);
    EXPECT_TRUE(Running());
    Eval("removeAccToKey('x', 0.3, 37)");
    EXPECT_FALSE(Running());

    // Fewer than three arguments add nothing; a removal on an empty list
    // still stops the accelerometer.
    Eval("addAccToKey('x', 0.3)");
    EXPECT_EQ(extras->Bindings(), 0);
    UIAccelerometer::sharedAccelerometer()->setDelegate(extras->lpAccelerometer);
    Eval("removeAccToKey('z', 1, 1)");
    EXPECT_FALSE(Running());
}

TEST_F(TiltKeys, AnApplicationSwitchDropsBindingsButKeepsTheSource) {
    Eval("addAccToKey('x', 0.3, 37)");
    engine->FreeJSEngine();
    engine->InitJSEngine(4194304);
    EXPECT_EQ(extras->Bindings(), 0);
    EXPECT_TRUE(Running());
    EXPECT_EQ(X(0.9), Events{}); // only the previous reading moves
    Eval("addAccToKey('x', 0.3, 37)");
    // 0.9 to 0.1 falls through 0.3, so the fresh binding sends a keyup without a keydown before
    // it.
    EXPECT_EQ(X(0.1), Events{"keyup 37 0"}) << "compared with the reading taken while unbound";
}

TEST_F(TiltKeys, AGoneEngineIsNoLongerTheDelegate) {
    Eval("addAccToKey('x', 0.3, 37)");
    EXPECT_TRUE(Running());
    engine->FreeEngine();
    engine->FreeJSEngine();
    engine.reset();
    // The accelerometer is shared and outlives the engine; a delegate left behind could point at a
    // destroyed object.
    EXPECT_EQ(UIAccelerometer::sharedAccelerometer()->delegate(), nullptr);
    UIAccelerometer::sharedAccelerometer()->Deliver(1, 1, 1); // reaches nobody
    engine.reset(new ZQXEngineiPhone(app, &factory));
}

TEST_F(TiltKeys, ReadingsFromTheMainThreadWhileScriptsBindAndUnbind) {
    Eval("addAccToKey('x', 0.5, 1)");
    std::thread device([] {
        for (int i = 0; i < 2000; ++i)
            UIAccelerometer::sharedAccelerometer()->Deliver(i % 2 ? 1.0 : 0.0, 0, 0);
    });
    // Key 1 stays bound throughout, so removing key 2 never empties the list and the accelerometer
    // keeps running.
    for (int i = 0; i < 200; ++i) {
        Eval("addAccToKey('x', 0.5, 2); removeAccToKey('x', 0.5, 2)");
        engine->Update();
    }
    device.join();
    Frame();
    // Key 1 alternates up and down: every reading crosses the threshold.
    log.Clear();
    // The device thread ended on 1.0 (i = 1999), so the first 0.0 here is a fall and gives the
    // keyup.
    for (int i = 0; i < 4; ++i)
        UIAccelerometer::sharedAccelerometer()->Deliver(i % 2 ? 1.0 : 0.0, 0, 0);
    engine->Update();
    Events keys;
    for (const std::string& c : log.iCalls)
        if (c.find(" 1 0") != std::string::npos) keys.push_back(c);
    EXPECT_EQ(keys, (Events{"keyup 1 0", "keydown 1 0", "keyup 1 0", "keydown 1 0"}));
}
