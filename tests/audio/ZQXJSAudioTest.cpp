// The script objects "audio", "audioitem" and "ZQXAudioItem".
#include "AudioScriptFixture.h"

namespace {

const char* const kSound = "res://snd/beep.wav";

// A play whose sound has not arrived waits in the device's pending list and does not occupy its
// channel. That is why both plays answer channel 0 here, while the ids still advance from 0 to 1.
TEST_F(AudioScript, PlayAnswersWithAPlayObject) {
    EXPECT_EQ(Run("var a = audio.play('res://snd/beep.wav'); [a.channel, a.id]"), "[0,0]");
    EXPECT_EQ(Run("var b = audio.play('res://snd/beep.wav'); [b.channel, b.id]"), "[0,1]");
    // Both plays name the same sound, and the library is asked once for each play.
    EXPECT_EQ(Lib().iAsked, (std::vector<std::string>{kSound, kSound}));
    EXPECT_EQ(Lib().iFlags, (std::vector<unsigned long>{0, 0}));
    ASSERT_EQ(Device()->iPending.Num(), 2);
    const ZQXAUDIOPLAYINFO& info = Device()->iPending[0].iInfo;
    EXPECT_EQ(info.iPriority, 100);
    EXPECT_EQ(info.iVolume, 256);
    EXPECT_EQ(info.iGroup, 0);
    EXPECT_EQ(info.iFlags, 0);
    // "channel" and "id" cannot be changed or removed.
    EXPECT_EQ(Run("a.id = 7; delete a.channel; [a.channel, a.id, Object.keys(a).join()]"),
              "[0,0,\"channel,id\"]");
    EXPECT_EQ(Run("typeof a.lock + typeof a.unlock"), "\"functionfunction\"");
}

// The options carry no group, so the 3 expected in the record comes from the setGroup call that
// runs first. Priority and group are plain values without a flag, whereas channel, rate, volume,
// callback and loop each set a flag to mark the field as given.
TEST_F(AudioScript, OptionsFillThePlayRecord) {
    Run("audio.setGroup(3); audio.play('u', {priority: 150, channel: 2, rate: 11025, volume: 40,"
        " callback: 5, loop: 3})");
    ASSERT_EQ(Device()->iPending.Num(), 1);
    const ZQXAUDIOPLAYINFO& info = Device()->iPending[0].iInfo;
    EXPECT_EQ(info.iPriority, 150);
    EXPECT_EQ(info.iChannel, 2);
    EXPECT_EQ(info.iRate, 11025);
    EXPECT_EQ(info.iVolume, 40);
    EXPECT_EQ(info.iGroup, 3);
    EXPECT_EQ(info.iLoop, 3);
    EXPECT_EQ(info.iFlags, ZQXAUDIO_CHANNEL | ZQXAUDIO_RATE | ZQXAUDIO_VOLUME | ZQXAUDIO_CALLBACK |
                               ZQXAUDIO_LOOP | ZQXAUDIO_LOOPCOUNT);
    EXPECT_NE(info.iCallback, 0); // even a callback that is not a function is kept

    // Undefined values and a null options object are skipped.
    Run("audio.setGroup(0); audio.play('v', {priority: undefined, volume: undefined}); audio.play('w', "
        "null)");
    // A property that is present but undefined counts as absent: no volume flag is set and the
    // priority stays at its default of 100.
    EXPECT_EQ(Device()->iPending[1].iInfo.iFlags, 0);
    EXPECT_EQ(Device()->iPending[1].iInfo.iPriority, 100);
    EXPECT_EQ(Device()->iPending[2].iInfo.iFlags, 0);
}

// The loop flag and the count flag are independent. A value of -1 loops without a count, 2 loops
// with one, and 0, 1 and -5 set the count flag without asking for a loop.
TEST_F(AudioScript, LoopOptionCounts) {
    const struct {
        const char* loop;
        int flags;
    } cases[] = {
        {"-1", ZQXAUDIO_LOOP},      {"0", ZQXAUDIO_LOOPCOUNT},
        {"1", ZQXAUDIO_LOOPCOUNT},  {"2", ZQXAUDIO_LOOP | ZQXAUDIO_LOOPCOUNT},
        {"-5", ZQXAUDIO_LOOPCOUNT},
    };
    for (const auto& c : cases) {
        Run(std::string("audio.play('u', {loop: ") + c.loop + "})");
        // Every pass adds another waiting play, so the record to check is the last one in the
        // list.
        EXPECT_EQ(Device()->iPending[Device()->iPending.Num() - 1].iInfo.iFlags, c.flags) << c.loop;
    }
}

TEST_F(AudioScript, LoadedFilePlaysAndItsCallbackGetsOne) {
    Run("var got = []; audio.startDevice();"
        "var p = audio.play('res://snd/beep.wav', {callback: function (code) { got.push(code, this === "
        "window); }})");
    GC(); // the callback is kept alive by the device alone
    // The device was started while the play was still waiting, so its four primed blocks hold
    // silence. The sound can be heard no earlier than the fifth block.
    Lib().Finish(kSound, MakeItem(8000, 0, Ramp(300, 1)));
    for (int i = 0; i < 4; ++i)
        Block(); // silence primed before the load
    // The 300 samples fill one block of 200 and half of the next. The mixer has therefore reached
    // the end of the play while this block is being taken, yet the script has not been told.
    EXPECT_EQ(Block(), Ramp(200, 1));
    EXPECT_EQ(Run("got.length"), "0"); // delivered on an engine frame, not by the output
    Frame();
    EXPECT_EQ(Run("got"), "[1,true]");
    Frame();
    // One call pushes two values, so a length of 2 after another frame means the end was reported
    // once; a repeated event would make it 4.
    EXPECT_EQ(Run("got.length"), "2");
}

TEST_F(AudioScript, PerPlayFunctionsCheckTheirArguments) {
    ZQXAudioItem* item = MakeItem(8000, 0, Repeat({1}, 10000));
    Run("var p = audio.play('res://snd/beep.wav')");
    // Finishing the load moves the waiting play onto channel 0, which gives the calls below a live
    // channel to act on.
    Lib().Finish(kSound, item);
    ZQXAudioChannel* ch = Device()->lpChannels[0];
    // Each call breaks a single rule: the play object is missing, is not an object, or lacks a
    // channel or an id; a number is a string or a fraction; or the id belongs to another play. The
    // channel must come through all of them unchanged.
    const char* const refused[] = {
        "audio.pause()",
        "audio.pause(5)",
        "audio.pause('x')",
        "audio.pause({channel: '0', id: p.id})",
        "audio.pause({channel: 0.5, id: p.id})",
        "audio.pause({channel: 0})",
        "audio.pause({channel: 0, id: p.id + 1})",
        "audio.setVolume(p)",
        "audio.setVolume(p, 'loud')",
        "audio.setVolume(p, 2.5)",
        "audio.setRate(p)",
        "audio.stop({id: p.id})",
    };
    for (const char* script : refused) {
        EXPECT_EQ(Run(script), "false") << script;
        EXPECT_EQ(ch->iPaused, 0) << script;
        EXPECT_EQ(ch->iVolume, 256) << script;
        // The first play has id 0, so this shows that the refused stop left the play on its
        // channel.
        EXPECT_EQ(ch->iPlayID, 0) << script;
    }
    EXPECT_EQ(Run("audio.setVolume(p, 5000)"), "true");
    // A volume above the range is accepted and clamped, so 5000 becomes 1024 and the call still
    // answers true.
    EXPECT_EQ(ch->iVolume, 1024);
    EXPECT_EQ(Run("audio.setRate(p, 4000)"), "true");
    EXPECT_EQ(ch->iRate, 4000);
    EXPECT_EQ(Run("audio.pause(p)"), "true");
    EXPECT_EQ(ch->iPaused, 1);
    EXPECT_EQ(Run("audio.resume(p)"), "true");
    EXPECT_EQ(ch->iPaused, 0);
    EXPECT_EQ(Run("audio.stop(p)"), "true");
    EXPECT_TRUE(ch->IsIdel());
    EXPECT_EQ(Run("audio.pause(p)"), "false"); // the play has ended
}

// A wrong receiver makes the call answer undefined, which differs from the false or -1 given for
// bad arguments. It is checked before any work is done, so the play call does not reach the
// library.
TEST_F(AudioScript, FunctionsNeedTheDeviceAsThis) {
    EXPECT_EQ(Run("audio.getGroup.call({})"), "undefined");
    EXPECT_EQ(Run("audio.play.call(window, 'u')"), "undefined");
    EXPECT_EQ(Run("audio.pause.call(5, {channel: 0, id: 0})"), "undefined");
    EXPECT_TRUE(Lib().iAsked.empty());
}

TEST_F(AudioScript, Groups) {
    // The refused groups 8 and -1 leave the current group as it was, and 5 is then accepted.
    EXPECT_EQ(
        Run("[audio.getGroup(), audio.setGroup(8), audio.setGroup(-1), audio.setGroup(5), audio.getGroup()]"),
        "[0,-1,-1,0,5]");
    // The array is evaluated from left to right, so the order matters: group 2 is disabled first,
    // and the later call without a second argument enables it again.
    EXPECT_EQ(Run("[audio.setGroupEnable(2, 0), audio.isGroupEnable(2), audio.isGroupEnable(-1),"
                  " audio.setGroupEnable(9, 0), audio.setGroupEnable(2), audio.isGroupEnable(2), "
                  "audio.isGroupEnable()]"),
              "[0,0,0,0,0,1,1]");
    // With no argument the group becomes 0; it was 5 from the calls above.
    EXPECT_EQ(Run("audio.setGroup(); audio.getGroup()"), "0");
    Run("audio.setGroupEnable(4, 0)");
    // The group is checked before anything is queued, so a refused play leaves no waiting entry
    // behind.
    EXPECT_EQ(Run("audio.play('u', {group: 4})"), "undefined");
    EXPECT_EQ(Device()->iPending.Num(), 0);
}

// A second load on the same object replaces the first: the earlier request gives up its lock and
// its place among the waiting ones. A late arrival of the first file must then reach no handler.
TEST_F(AudioScript, SoundItemsLoadOnceAndPlay) {
    Run("var s = new ZQXAudioItem(); var loads = 0, errors = 0;"
        "s.onLoad = function () { loads++; this.seen = this === s; }; s.onLoadError = function () { "
        "errors++; };"
        "s.load('res://a.wav'); s.load('res://b.wav')");
    EXPECT_EQ(Lib().iAsked, (std::vector<std::string>{"res://a.wav", "res://b.wav"}));
    EXPECT_EQ(Lib().iFlags, (std::vector<unsigned long>{4, 4}));
    EXPECT_EQ(Lib().Stub("res://a.wav")->iLocks, 0); // the first load was withdrawn
    EXPECT_TRUE(Lib().Stub("res://a.wav")->iWaiting.empty());
    EXPECT_EQ(Run("audio.playItem(s)"), "-1"); // not loaded yet
    GC();
    Lib().Finish("res://a.wav", MakeItem(8000, 0, {9}));
    Lib().Finish("res://b.wav", MakeItem(8000, 0, Ramp(10, 1)));
    // Both files have now finished, but loads is 1 because the object was waiting for the second
    // file alone.
    EXPECT_EQ(Run("[loads, errors, s.seen]"), "[1,0,true]");
    EXPECT_EQ(Lib().Stub("res://b.wav")->iLocks, 0);
    EXPECT_EQ(Run("audio.playItem(s, 128)"), "0");
    EXPECT_EQ(Device()->lpChannels[0]->iVolume, 128);
    EXPECT_EQ(Run("audio.playItem(s)"), "1");
    EXPECT_EQ(Device()->lpChannels[1]->iVolume, 256);
    // An object that is no sound item answers -1, like an item that is not loaded. A missing or
    // non-object argument answers undefined.
    EXPECT_EQ(Run("audio.playItem({})"), "-1");
    EXPECT_EQ(Run("audio.playItem()"), "undefined");
    EXPECT_EQ(Run("audio.playItem(5)"), "undefined");
}

// A load fails in two ways: the library reports failure, or it delivers something that is not a
// sound. Both end in onLoadError, and an onLoad that is not a function does no harm.
TEST_F(AudioScript, FailedLoadsCallOnLoadError) {
    Run("var s = new ZQXAudioItem(), t = new ZQXAudioItem(), log = [];"
        "s.onLoadError = function () { log.push('s'); }; t.onLoadError = function () { log.push('t'); };"
        "t.onLoad = 'not a function'; s.load('res://gone.wav'); t.load('res://page.wav')");
    Lib().Fail("res://gone.wav");
    Lib().Finish("res://page.wav", new ZQXString("not a sound"));
    EXPECT_EQ(Run("log"), "[\"s\",\"t\"]");
    EXPECT_EQ(Run("audio.playItem(t)"), "-1");
    EXPECT_EQ(Lib().Stub("res://page.wav")->iLocks, 0);
}

// The prototype kept when the class was registered makes native-made
// objects whole, whatever scripts did to the global name.
TEST_F(AudioScript, NativeMadeObjectsHaveTheClassMethods) {
    Run("ZQXAudioItem = 5");
    auto* native = new ZQXJSAudioItem();
    JS::RootedObject obj(cx, native->CreateJSObject(cx));
    ASSERT_NE(obj, nullptr);
    // Asking again returns the same script object, so a native has one wrapper.
    EXPECT_EQ(native->CreateJSObject(cx), obj.get());
    JS::RootedObject global(cx, engine->GetJSGlobalObj());
    ASSERT_TRUE(JS_DefineProperty(cx, global, "made", obj, 0));
    EXPECT_EQ(Run("typeof made.load"), "\"function\"");
    // From here the global property keeps the object alive. The local root is cleared, so the
    // address has to be read back from the property after the collection.
    obj = nullptr;
    GC(); // a compacting collection may move the object: the native follows it
    JS::RootedValue now(cx);
    ASSERT_TRUE(JS_GetProperty(cx, global, "made", &now));
    EXPECT_EQ(native->GetJSObject(0), &now.toObject());
    // The trailing 1 makes the result independent of what load answers. The stub check that
    // follows proves the call reached this native.
    EXPECT_EQ(Run("made.load('res://n.wav'); 1"), "1");
    EXPECT_EQ(native->lpStub, Lib().Stub("res://n.wav"));
}

// Collected objects let go of what they held, without calling any script.
TEST_F(AudioScript, CollectedObjectsReleaseTheirResources) {
    ZQXAudioItem* item = MakeItem(8000, 0, {1});
    // The function wrapper leaves s and p unreachable once it returns, so the collection below can
    // take them.
    Run("(function () { var s = new ZQXAudioItem(); s.onLoad = function () { throw 1; };"
        " s.load('res://a.wav'); var p = audio.play('res://b.wav'); p.lock(); p.lock(); p.unlock(); })()");
    FakeStub* a = Lib().Stub("res://a.wav");
    FakeStub* b = Lib().Stub("res://b.wav");
    EXPECT_EQ(a->iLocks, 1);
    EXPECT_EQ(b->iLocks, 2); // the waiting play's and one of the object's
    // One reference each belongs to the library, the waiting play and the script object. The
    // collection takes it from 3 to 2, and the finished load from 2 to 1.
    EXPECT_EQ(b->iRefCount, 3);
    GC();
    EXPECT_EQ(a->iLocks, 0); // the load was withdrawn with the object
    EXPECT_TRUE(a->iWaiting.empty());
    EXPECT_EQ(a->iRefCount, 1);
    EXPECT_EQ(b->iRefCount, 2); // the play still waits for it
    Lib().Finish("res://b.wav", item);
    EXPECT_EQ(b->iLocks, 1); // the object's own lock outlives it, as scripts asked
    EXPECT_EQ(b->iRefCount, 1);
}

// Each call locks or unlocks once; calls need not pair up.
TEST_F(AudioScript, LockAndUnlockAreUnpaired) {
    Run("var p = audio.play('res://b.wav'); p.unlock(); p.unlock(); p.lock()");
    FakeStub* b = Lib().Stub("res://b.wav");
    // The count may pass below zero: 1, 0, -1, then 0. Stopping at zero would leave 1 here.
    EXPECT_EQ(b->iLocks, 0);                      // 1 for the waiting play, -2, +1
    Run("p.lock.call({}); p.unlock.call(audio)"); // not a play object: nothing
    EXPECT_EQ(b->iLocks, 0);
    Run("audio.stop(p); p.lock()");
    EXPECT_EQ(b->iLocks, 0); // the stopped play gave its lock back; the object took one
    EXPECT_EQ(b->iRefCount, 2);

    // An item play's object has no stub: lock and unlock do nothing.
    Run("var s = new ZQXAudioItem(); s.load('res://c.wav')");
    Lib().Finish("res://c.wav", MakeItem(8000, 0, {1}));
    EXPECT_EQ(Run("var i = audio.playItemEx(s); i.lock(); i.unlock(); i.channel"), "0");
    EXPECT_EQ(Lib().Stub("res://c.wav")->iLocks, 0);
}

TEST_F(AudioScript, PlayItemExAnswers) {
    ZQXAudioItem* item = MakeItem(8000, 0, Repeat({1}, 1000));
    Run("var s = new ZQXAudioItem(); s.load('res://c.wav')");
    Lib().Finish("res://c.wav", item);
    EXPECT_EQ(Run("audio.playItemEx(new ZQXAudioItem())"), "null");
    EXPECT_EQ(Run("audio.playItemEx(s, {group: 9})"), "null");
    // The id is 2 because the two refused calls above used up ids 0 and 1.
    EXPECT_EQ(Run("var e = audio.playItemEx(s, {priority: 120}); [e.channel, e.id]"), "[0,2]");
    EXPECT_EQ(Run("audio.playItemEx()"), "undefined");
    // Channels 1 to 15 now play at priority 200 and channel 0 at 120. A play at 110 beats none of
    // them, while 130 beats channel 0 alone.
    for (int ch = 1; ch < 16; ++ch)
        Run("audio.playItemEx(s, {priority: 200})");
    EXPECT_EQ(Run("audio.playItemEx(s, {priority: 110})"), "undefined"); // no channel
    EXPECT_EQ(Run("audio.playItemEx(s, {priority: 130}).channel"), "0");
    // The script form plays in a disabled group (muted).
    EXPECT_EQ(Run("audio.setGroupEnable(1, 0); audio.playItemEx(s, {group: 1, channel: 3}).channel"), "3");
}

TEST_F(AudioScript, CallbackMayStartAnotherPlay) {
    ZQXAudioItem* item = MakeItem(8000, 0, {1, 2, 3});
    Run("var s = new ZQXAudioItem(); s.load('res://c.wav'); var ends = 0;"
        "function again() { if (++ends < 3) audio.playItemEx(s, {callback: again}); }");
    Lib().Finish("res://c.wav", item);
    Run("audio.startDevice(); audio.playItemEx(s, {callback: again})");
    // Each play of three samples ends within one block, and the frame after it runs the callback
    // that starts the next. Three rounds bring ends to 3, and the other three show that no further
    // play begins.
    for (int i = 0; i < 6; ++i) {
        Block();
        Frame();
    }
    EXPECT_EQ(Run("ends"), "3");
}

// A new runtime drops the old one's callbacks: a play started there ends
// without calling anything.
TEST_F(AudioScript, RuntimeSwitchForgetsCallbacks) {
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(10, 1));
    Run("var s = new ZQXAudioItem(); s.load('res://c.wav')");
    Lib().Finish("res://c.wav", item);
    Run("var ended = 0; audio.playItemEx(s, {callback: function () { ended++; }})");
    Restart();
    // The new runtime has a fresh global, so ended is declared again. Starting the device mixes
    // four blocks at once, which is more than the ten samples need, so the end event is ready for
    // the next frame.
    Run("var ended = 0; audio.startDevice()");
    Frame();
    EXPECT_EQ(Run("ended"), "0");
}

} // namespace
