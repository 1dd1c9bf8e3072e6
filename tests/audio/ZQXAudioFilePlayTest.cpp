// Plays of sound files: waiting for the resource library, per-play commands
// on a play still waiting, and what a load's end does.
#include "AudioRig.h"
#include "FakeResLib.h"

namespace {

// The engine stands before the rig because the rig's device is created with its address; in
// reverse order the device is released while the library still exists. Blocks are 4 samples long
// and the channels are 0 to 3.
struct FileRig {
    ResLibEngine engine;
    AudioRig rig{4, 4, &engine};
    FakeResLib& lib = engine.iLib;

    // A file play with the default record of the script form.
    int Play(const std::string& url, ZQXAUDIOPLAYINFO info, int* playId = nullptr,
             ZQXResStub** stub = nullptr) {
        int id = -1;
        ZQXResStub* s = nullptr;
        // StartFile works on this function's own copy of info, so a test can reuse its record for
        // the next play. The result is the chosen channel, or -1 for a refused play.
        const int ch = rig.dev->StartFile(ZQXString(url.c_str()), info, id, &s);
        if (playId) *playId = id;
        if (stub) *stub = s;
        return ch;
    }
};

TEST(AudioFilePlay, PlaysOnceTheSoundHasLoaded) {
    FileRig f;
    int id = -1;
    ZQXResStub* stub = nullptr;
    // Channel 0 is chosen when the play is asked for, yet it stays idle until the load ends.
    EXPECT_EQ(f.Play("res://a.wav", Info(0, 100), &id, &stub), 0);
    EXPECT_EQ(f.lib.iAsked, (std::vector<std::string>{"res://a.wav"}));
    EXPECT_EQ(f.lib.iFlags, (std::vector<unsigned long>{0}));
    ASSERT_NE(stub, nullptr);
    FakeStub* fake = f.lib.Stub("res://a.wav");
    EXPECT_EQ(fake->iLocks, 1);
    EXPECT_EQ(fake->iRefCount, 2); // the library's and the waiting play's
    EXPECT_TRUE(f.rig.dev->lpChannels[0]->IsIdel());

    // The stub takes over the item's reference. Finish calls the listener before it returns, so
    // the play has already moved from iPending to its channel when the checks below run.
    f.lib.Finish("res://a.wav", MakeItem(8000, 0, {5, 6, 7}));
    EXPECT_EQ(f.rig.dev->lpChannels[0]->iPlayID, id);
    EXPECT_EQ(fake->iLocks, 0);
    EXPECT_EQ(fake->iRefCount, 1);
    EXPECT_EQ(f.rig.dev->iPending.Num(), 0);
    // Started only after the load, because Start mixes blocks ahead and those mixed earlier would
    // hold silence.
    f.rig.dev->Start();
    EXPECT_EQ(f.rig.Block(), (std::vector<int16_t>{5, 6, 7, 0}));
}

TEST(AudioFilePlay, DisabledGroupOrNoChannelLeavesNothingBehind) {
    FileRig f;
    f.rig.dev->SetGroupEnable(2, 0);
    ZQXAUDIOPLAYINFO muted = Info(ZQXAUDIO_CALLBACK);
    muted.iGroup = 2;
    muted.iCallback = 4;
    EXPECT_EQ(f.Play("res://a.wav", muted), -1);
    ZQXAUDIOPLAYINFO far = Info(ZQXAUDIO_CHANNEL);
    // One past the last channel, as the rig has four.
    far.iChannel = 4;
    EXPECT_EQ(f.Play("res://a.wav", far), -1);
    ZQXAUDIOPLAYINFO outside = Info(0);
    outside.iGroup = -3;
    EXPECT_EQ(f.Play("res://a.wav", outside), -1);
    EXPECT_EQ(f.rig.dev->iPending.Num(), 0);
    EXPECT_TRUE(f.lib.iAsked.empty());
    // A refused play still hands back its callback handle. Only the muted play carried one, so 4
    // is the whole list.
    EXPECT_EQ(f.rig.callbacks.dropped, (std::vector<int>{4}));

    // Without a resource library there is nothing to play files with.
    AudioRig bare(4, 4);
    int id = 0;
    ZQXAUDIOPLAYINFO info = Info(0);
    EXPECT_EQ(bare.dev->StartFile("res://a.wav", info, id, nullptr), -1);
}

TEST(AudioFilePlay, BusyChannelTakesTheWaitingPlaysPriority) {
    FileRig f;
    // Long enough to keep all four channels busy at priority 110, so the file plays below have to
    // choose among occupied ones.
    ZQXAudioItem* item = MakeItem(8000, 0, Repeat({1}, 100));
    for (int ch = 0; ch < 4; ++ch) {
        ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CHANNEL, 110);
        info.iChannel = ch;
        f.rig.dev->PlayItemEx(item, &info);
    }
    EXPECT_EQ(f.Play("res://a.wav", Info(0, 160)), 0);
    // The channel counts as 160 at once, although the old item is still on it and the file has not
    // loaded. Channels 1 to 3 remain at 110, which is why a play of 150 then gets channel 1.
    EXPECT_EQ(f.rig.dev->lpChannels[0]->GetPriority(), 160);
    // So the next choice passes it by.
    EXPECT_EQ(f.Play("res://b.wav", Info(0, 150)), 1);
    item->Release();
}

// Commands reach a play that is still waiting by its id.
TEST(AudioFilePlay, CommandsBeforeTheLoad) {
    FileRig f;
    int paused = -1, resumed = -1, stopped = -1, louder = -1;
    f.Play("res://p.wav", Info(0), &paused);
    EXPECT_EQ(f.rig.dev->Pause(3, paused), 0); // the channel given does not matter
    f.Play("res://r.wav", Info(ZQXAUDIO_CHANNEL), &resumed);
    EXPECT_EQ(f.rig.dev->Pause(0, resumed), 0);
    EXPECT_EQ(f.rig.dev->Resume(0, resumed), 0);
    ZQXAUDIOPLAYINFO withCallback = Info(ZQXAUDIO_CALLBACK);
    withCallback.iCallback = 8;
    f.Play("res://s.wav", withCallback, &stopped);
    // Stopping a waiting play does all its cleanup at once: the listener is withdrawn, the stub
    // unlocked and the callback handle dropped.
    EXPECT_EQ(f.rig.dev->Stop(0, stopped), 0);
    EXPECT_EQ(f.lib.Stub("res://s.wav")->iCancels, 1);
    EXPECT_EQ(f.lib.Stub("res://s.wav")->iLocks, 0);
    EXPECT_EQ(f.rig.callbacks.dropped, (std::vector<int>{8}));
    f.Play("res://v.wav", Info(0), &louder);
    EXPECT_EQ(f.rig.dev->SetVolume(0, louder, 5000), 0);
    EXPECT_EQ(f.rig.dev->SetRate(0, louder, 16000), 0);
    // The plays of p, r and v still wait; s left the list when it was stopped.
    EXPECT_EQ(f.rig.dev->iPending.Num(), 3);

    // Every play chose idle channel 0, which stays idle while they wait:
    // each load plays there in turn, replacing the one before.
    f.lib.Finish("res://p.wav", MakeItem(8000, 0, Repeat({1}, 100)));
    ZQXAudioChannel* ch = f.rig.dev->lpChannels[0];
    EXPECT_EQ(ch->iPlayID, paused);
    EXPECT_EQ(ch->iPaused, 1);
    f.lib.Finish("res://r.wav", MakeItem(8000, 0, Repeat({1}, 100)));
    EXPECT_EQ(ch->iPlayID, resumed);
    EXPECT_EQ(ch->iPaused, 0);
    f.lib.Finish("res://v.wav", MakeItem(8000, 0, Repeat({1}, 100)));
    EXPECT_EQ(ch->iPlayID, louder);
    EXPECT_EQ(ch->iVolume, 5000); // given before the load: not clamped
    EXPECT_EQ(ch->iRate, 16000);
    // Cancel took the stopped play's listener off the stub, so this load has nobody to tell and
    // channel 0 keeps the play of v.
    f.lib.Finish("res://s.wav", MakeItem(8000, 0, {1}));
    EXPECT_EQ(ch->iPlayID, louder); // the stopped play never starts
    EXPECT_EQ(f.rig.dev->iPending.Num(), 0);
}

TEST(AudioFilePlay, FailedOrUnplayableLoadsAreSilent) {
    FileRig f;
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK);
    info.iCallback = 3;
    f.Play("res://gone.wav", info);
    info.iCallback = 4;
    f.Play("res://page.wav", info);
    f.Play("res://empty.wav", Info(0));
    f.lib.Fail("res://gone.wav");
    // This load reports success with an object that is no sound, so the device has to check the
    // type itself. The null below is the other success without a playable result.
    f.lib.Finish("res://page.wav", new ZQXString("not a sound"));
    f.lib.Finish("res://empty.wav", nullptr);
    EXPECT_EQ(f.rig.dev->iPending.Num(), 0);
    for (const char* url : {"res://gone.wav", "res://page.wav", "res://empty.wav"}) {
        EXPECT_EQ(f.lib.Stub(url)->iLocks, 0) << url;
        // Only the library's reference is left, so each waiting play gave back both its lock and
        // its reference, however the load ended.
        EXPECT_EQ(f.lib.Stub(url)->iRefCount, 1) << url;
    }
    EXPECT_TRUE(f.rig.dev->lpChannels[0]->IsIdel());
    // Update delivers end events. A play that never started has none, so its callback is dropped
    // without being called.
    f.rig.dev->Update();
    EXPECT_TRUE(f.rig.callbacks.calls.empty());
    EXPECT_EQ(f.rig.callbacks.dropped, (std::vector<int>{3, 4}));
}

TEST(AudioFilePlay, ClearWithdrawsWaitingPlays) {
    FileRig f;
    f.Play("res://a.wav", Info(0));
    f.Play("res://a.wav", Info(0));
    f.Play("res://b.wav", Info(0));
    // Both plays of a.wav share one stub, and each holds its own lock on it.
    EXPECT_EQ(f.lib.Stub("res://a.wav")->iLocks, 2);
    EXPECT_EQ(f.rig.dev->Clear(), 0);
    EXPECT_EQ(f.rig.dev->iPending.Num(), 0);
    EXPECT_EQ(f.lib.Stub("res://a.wav")->iLocks, 0);
    // Each waiting play has to cancel its own entry, since one Cancel removes at most one pair of
    // listener and parameter.
    EXPECT_TRUE(f.lib.Stub("res://a.wav")->iWaiting.empty());
    EXPECT_EQ(f.lib.Stub("res://b.wav")->iCancels, 1);
}

TEST(AudioFilePlay, TwoPlaysOfOneFileBothStart) {
    FileRig f;
    // The channels are given because both plays would otherwise choose idle channel 0, where the
    // second would replace the first.
    ZQXAUDIOPLAYINFO first = Info(ZQXAUDIO_CHANNEL);
    first.iChannel = 1;
    ZQXAUDIOPLAYINFO second = Info(ZQXAUDIO_CHANNEL);
    second.iChannel = 2;
    int a = -1, b = -1;
    f.Play("res://a.wav", first, &a);
    f.Play("res://a.wav", second, &b);
    f.lib.Finish("res://a.wav", MakeItem(8000, 0, {1, 2}));
    EXPECT_EQ(f.rig.dev->lpChannels[1]->iPlayID, a);
    EXPECT_EQ(f.rig.dev->lpChannels[2]->iPlayID, b);
    f.rig.dev->Start();
    // Both channels play the same item from its start, so the samples add up: 1 + 1 = 2 and 2 + 2
    // = 4, then silence. A single play would give 1, 2.
    EXPECT_EQ(f.rig.Block(), (std::vector<int16_t>{2, 4, 0, 0}));
}

} // namespace
