// Channel choice, groups, play ids and the output's life cycle.
#include "AudioRig.h"

#include <atomic>
#include <thread>

namespace {

struct Items {
    std::vector<ZQXAudioItem*> list;
    ZQXAudioItem* Make(std::vector<int16_t> samples = Repeat({1}, 1000)) {
        list.push_back(MakeItem(8000, 0, samples));
        return list.back();
    }
    ~Items() {
        for (ZQXAudioItem* i : list)
            i->Release();
    }
};

// Fills every channel with a play at the given priorities.
void FillChannels(AudioRig& rig, Items& items, const std::vector<int>& priorities) {
    for (size_t i = 0; i < priorities.size(); ++i) {
        ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CHANNEL, priorities[i]);
        info.iChannel = static_cast<int>(i);
        ASSERT_GE(rig.dev->PlayItemEx(items.Make(), &info), 0);
    }
}

TEST(ZQXGenAudioDevice, ChannelChoiceNeedsAStrictlyHigherPriority) {
    AudioRig rig;
    Items items;
    std::vector<int> priorities(16, 100);
    priorities[0] = 150;
    FillChannels(rig, items, priorities);

    ZQXAUDIOPLAYINFO same = Info(0, 100);
    EXPECT_EQ(rig.dev->PlayItemEx(items.Make(), &same), -1);
    ZQXAUDIOPLAYINFO higher = Info(0, 101);
    EXPECT_GE(rig.dev->PlayItemEx(items.Make(), &higher), 0);
    EXPECT_EQ(higher.iChannel, 1); // the lowest index among the lowest priority
    EXPECT_EQ(rig.dev->lpChannels[1]->GetPriority(), 101);

    ZQXAUDIOPLAYINFO next = Info(0, 101);
    EXPECT_GE(rig.dev->PlayItemEx(items.Make(), &next), 0);
    EXPECT_EQ(next.iChannel, 2);

    // PlayItem never takes a busy channel.
    EXPECT_EQ(rig.dev->PlayItem(items.Make(), 256), -1);
}

TEST(ZQXGenAudioDevice, FirstIdleChannelIsTakenWhateverThePriority) {
    AudioRig rig;
    Items items;
    FillChannels(rig, items, {200, 200});
    ZQXAUDIOPLAYINFO low = Info(0, 0);
    EXPECT_GE(rig.dev->PlayItemEx(items.Make(), &low), 0);
    EXPECT_EQ(low.iChannel, 2);
    EXPECT_EQ(rig.dev->lpChannels[2]->GetPriority(), 100); // raised to the floor
    EXPECT_EQ(rig.dev->PlayItem(items.Make(), 256), 3);
}

// A named channel takes over whatever plays there; the replaced play ends
// without an event and gives its callback back.
TEST(ZQXGenAudioDevice, NamedChannelReplacesItsPlay) {
    AudioRig rig;
    Items items;
    ZQXAUDIOPLAYINFO first = Info(ZQXAUDIO_CHANNEL | ZQXAUDIO_CALLBACK, 200);
    first.iChannel = 5;
    first.iCallback = 11;
    ASSERT_GE(rig.dev->PlayItemEx(items.Make(), &first), 0);
    ZQXAUDIOPLAYINFO second = Info(ZQXAUDIO_CHANNEL, 100);
    second.iChannel = 5;
    const int id = rig.dev->PlayItemEx(items.Make(), &second);
    ASSERT_GE(id, 0);
    EXPECT_EQ(rig.dev->lpChannels[5]->iPlayID, id);
    EXPECT_EQ(rig.callbacks.dropped, (std::vector<int>{11}));
    rig.dev->Update();
    EXPECT_TRUE(rig.callbacks.calls.empty());

    for (int bad : {-1, 16, 1000}) {
        ZQXAUDIOPLAYINFO out = Info(ZQXAUDIO_CHANNEL | ZQXAUDIO_CALLBACK);
        out.iChannel = bad;
        out.iCallback = 12;
        EXPECT_EQ(rig.dev->PlayItemEx(items.Make(), &out), -1) << bad;
        int playId = 0;
        EXPECT_EQ(rig.dev->StartItem(items.Make(), out, playId), -1) << bad;
    }
}

TEST(ZQXGenAudioDevice, GroupsAreEightUnsignedFlags) {
    AudioRig rig;
    EXPECT_EQ(rig.dev->GetGroup(), 0);
    EXPECT_EQ(rig.dev->SetGroup(7), 0);
    EXPECT_EQ(rig.dev->GetGroup(), 7);
    for (int bad : {8, -1, 1 << 30}) {
        EXPECT_EQ(rig.dev->SetGroup(bad), -1) << bad;
        EXPECT_EQ(rig.dev->IsGroupEnable(bad), 0) << bad;
        EXPECT_EQ(rig.dev->SetGroupEnable(bad, 0), 0) << bad;
    }
    EXPECT_EQ(rig.dev->GetGroup(), 7);
    for (int g = 0; g < 8; ++g)
        EXPECT_EQ(rig.dev->IsGroupEnable(g), 1) << g;
    EXPECT_EQ(rig.dev->SetGroupEnable(2, 0), 0);
    EXPECT_EQ(rig.dev->IsGroupEnable(2), 0);
}

// The full form refuses a disabled group; the script form plays it (muted).
TEST(ZQXGenAudioDevice, DisabledGroupRefusesOnlyTheFullForm) {
    AudioRig rig;
    Items items;
    rig.dev->SetGroupEnable(4, 0);
    ZQXAUDIOPLAYINFO info = Info(0);
    info.iGroup = 4;
    EXPECT_EQ(rig.dev->PlayItemEx(items.Make(), &info), -1);
    int id = -1;
    EXPECT_EQ(rig.dev->StartItem(items.Make(), info, id), 0);
    info.iGroup = 8;
    EXPECT_EQ(rig.dev->PlayItemEx(items.Make(), &info), -1);
    EXPECT_EQ(rig.dev->StartItem(items.Make(), info, id), -1);
    // PlayItem plays in the current group, enabled or not.
    rig.dev->SetGroup(4);
    const int ch = rig.dev->PlayItem(items.Make(), 256);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(rig.dev->lpChannels[ch]->iGroup, 4);
}

// Every attempt takes the next id, refused ones included; the first is 0.
TEST(ZQXGenAudioDevice, PlayIdsCountEveryAttempt) {
    AudioRig rig(200, 1);
    Items items;
    ZQXAUDIOPLAYINFO info = Info(0, 150);
    EXPECT_EQ(rig.dev->PlayItemEx(items.Make(), &info), 0);
    EXPECT_EQ(rig.dev->PlayItem(items.Make(), 256), -1); // id 1, refused
    EXPECT_EQ(rig.dev->PlayItem(nullptr, 256), -1);      // id 2
    EXPECT_EQ(rig.dev->PlayItemEx(nullptr, &info), -1);  // id 3
    int id = -1;
    ZQXAUDIOPLAYINFO low = Info(0, 100);
    EXPECT_EQ(rig.dev->StartItem(items.Make(), low, id), -1);
    EXPECT_EQ(id, 4);
    ZQXAUDIOPLAYINFO high = Info(0, 200);
    EXPECT_EQ(rig.dev->StartItem(items.Make(), high, id), 0);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(rig.dev->lpChannels[0]->iPlayID, 5);
}

TEST(ZQXGenAudioDevice, StartPrimesTheFourBuffersOnce) {
    AudioRig rig(3);
    Items items;
    rig.dev->PlayItem(items.Make(Ramp(30, 1)), 256);
    EXPECT_EQ(rig.dev->Start(), 0);
    EXPECT_EQ(rig.dev->Start(), 0);
    // Had the second Start primed again, frames 13-24 would be skipped.
    EXPECT_EQ(rig.Blocks(6), Concat(Ramp(18, 1), {}));
}

TEST(ZQXGenAudioDevice, StopStopsEveryChannelAndTheOutput) {
    AudioRig rig(3);
    Items items;
    rig.dev->PlayItem(items.Make(), 256);
    rig.dev->PlayItem(items.Make(), 256);
    EXPECT_EQ(rig.dev->Stop(), 0); // before Start: channels only
    EXPECT_TRUE(rig.dev->lpChannels[0]->IsIdel());
    EXPECT_TRUE(rig.dev->lpChannels[1]->IsIdel());

    rig.dev->PlayItem(items.Make(), 256);
    ASSERT_EQ(rig.dev->Start(), 0);
    EXPECT_EQ(rig.dev->Stop(), 0);
    short block[3];
    EXPECT_EQ(rig.sink->Pump(block), 0); // the output no longer runs
    EXPECT_TRUE(rig.dev->lpChannels[0]->IsIdel());
    ASSERT_EQ(rig.dev->Start(), 0);
    EXPECT_EQ(rig.Block(), Zeros(3));
}

TEST(ZQXGenAudioDevice, NoOutputStillResets) {
    for (const char* choice : {"bogus", "wav:", "wav:/no/such/folder/out.wav"}) {
        ZQXAudioDeviceiPhone* dev = ZQXAudioDeviceiPhone::Create(nullptr, choice);
        ZQXAUDIOFORMAT fmt{0, 0, 8000, 200, 16};
        EXPECT_EQ(dev->Reset(fmt), 0) << choice;
        EXPECT_EQ(dev->GetSink(), nullptr) << choice;
        EXPECT_EQ(dev->Start(), -1) << choice;
        EXPECT_EQ(dev->Stop(), 0) << choice;
        // The mixer itself works without an output.
        Items items;
        EXPECT_EQ(dev->PlayItem(items.Make(), 256), 0) << choice;
        dev->Release();
    }
}

TEST(ZQXGenAudioDevice, OutputIsMonoWhateverTheFormatSays) {
    ZQXAudioDeviceiPhone* dev = ZQXAudioDeviceiPhone::Create(nullptr, "manual");
    ZQXAUDIOFORMAT fmt{0, 1, 8000, 200, 16};
    ASSERT_EQ(dev->Reset(fmt), 0);
    EXPECT_EQ(dev->iBufferBytes, 400);
    EXPECT_EQ(dev->lpChannels[0]->iOutStereo, 0);
    dev->Release();
}

// The generic device mixes stereo when asked: mono items go to both sides.
TEST(ZQXGenAudioDevice, StereoOutputTakesMonoItemsOnBothSides) {
    ZQXGenAudioDevice* dev = new ZQXGenAudioDevice(nullptr);
    ZQXAUDIOFORMAT fmt{0, 1, 8000, 2, 2};
    ASSERT_EQ(dev->Reset(fmt), 0);
    ZQXAudioItem* mono = MakeItem(8000, 0, {100, -7});
    ZQXAudioItem* stereo = MakeItem(8000, 1, {1, 2, 3, 4});
    dev->PlayItem(mono, 128);
    dev->PlayItem(stereo, 256);
    short out[4];
    dev->RenderBlock(out);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{51, 52, -1, 0}));
    dev->Release();
    mono->Release();
    stereo->Release();
}

TEST(ZQXGenAudioDevice, ResetAgainDropsEverything) {
    AudioRig rig(4);
    Items items;
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK);
    info.iCallback = 21;
    rig.dev->PlayItemEx(items.Make(Ramp(3, 1)), &info);
    rig.dev->Start(); // ends the play: one event queued
    ZQXAUDIOPLAYINFO other = Info(ZQXAUDIO_CALLBACK);
    other.iCallback = 22;
    rig.dev->PlayItemEx(items.Make(), &other);
    ZQXAUDIOFORMAT fmt{0, 0, 8000, 4, 2};
    ASSERT_EQ(rig.dev->Reset(fmt), 0);
    EXPECT_EQ(rig.dev->iChannelNum, 2);
    rig.sink = dynamic_cast<ZQXAudioManualSink*>(rig.dev->GetSink());
    rig.dev->Update();
    EXPECT_TRUE(rig.callbacks.calls.empty()); // undelivered events are dropped
    std::vector<int> dropped = rig.callbacks.dropped;
    std::sort(dropped.begin(), dropped.end());
    EXPECT_EQ(dropped, (std::vector<int>{21, 22}));
    for (ZQXAudioItem* i : items.list)
        EXPECT_EQ(i->iRefCount, 1);
}

// The output thread mixes while the engine thread plays, stops and runs
// end callbacks that start new plays. Run under the sanitizers, this is the
// check that the two threads share their data only under the locks.
TEST(ZQXGenAudioDevice, OutputThreadAndEngineThreadShareSafely) {
    AudioRig rig(50, 8);
    Items items;
    ZQXAudioItem* shortSound = items.Make(Ramp(30, 1));
    ZQXAudioItem* longSound = items.Make(Ramp(500, 1));

    struct Replay : ZQXAudioCallbacks {
        ZQXGenAudioDevice* dev = nullptr;
        ZQXAudioItem* item = nullptr;
        int calls = 0;
        int next = 1;
        void Call(int, int) override {
            ++calls;
            ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK, 120);
            info.iCallback = next++;
            dev->PlayItemEx(item, &info); // a callback starting a play
        }
        void Drop(int) override {}
    };
    Replay& replay = *new Replay();
    replay.dev = rig.dev;
    replay.item = shortSound;
    rig.dev->SetCallbacks(&replay);
    ASSERT_EQ(rig.dev->Start(), 0);

    std::atomic<bool> done{false};
    std::thread output([&] {
        short block[50];
        while (!done)
            rig.sink->Pump(block);
    });
    // Until enough plays have ended on the output thread and called back.
    for (int round = 0; round < 2000 || (replay.calls < 100 && round < 10000000); ++round) {
        ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK, 100 + round % 100);
        info.iCallback = replay.next++;
        const int id = rig.dev->PlayItemEx(round % 3 ? shortSound : longSound, &info);
        if (round % 5 == 0 && id >= 0) rig.dev->Stop(info.iChannel, id);
        if (round % 7 == 0 && id >= 0) rig.dev->SetVolume(info.iChannel, id, round);
        if (round % 11 == 0) rig.dev->SetGroupEnable(0, round % 2);
        rig.dev->Update();
        std::this_thread::yield();
    }
    done = true;
    output.join();
    rig.dev->Update();
    EXPECT_GE(replay.calls, 100);
}

} // namespace
