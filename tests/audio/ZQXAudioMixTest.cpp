// Exact output samples of the mixer, block by block through the manual sink.
#include <algorithm>

#include "AudioRig.h"

namespace {

// (s * volume) >> 8, saturated.
std::vector<int16_t> Scaled(const std::vector<int16_t>& v, int volume) {
    std::vector<int16_t> out;
    for (int16_t s : v) {
        const int x = (s * volume) >> 8;
        out.push_back(static_cast<int16_t>(x > 32767 ? 32767 : x < -32768 ? -32768 : x));
    }
    return out;
}

TEST(AudioMix, VolumeScalesWithArithmeticShift) {
    const std::vector<int16_t> sound = {1000, -1000, 1, -1, 32767, -32768, 255, -255};
    const struct { int volume; } cases[] = {{256}, {128}, {64}, {512}, {1}};
    for (const auto& c : cases) {
        AudioRig rig(8);
        ZQXAudioItem* item = MakeItem(8000, 0, sound);
        ASSERT_EQ(rig.dev->PlayItem(item, c.volume), 0);
        ASSERT_EQ(rig.dev->Start(), 0);
        EXPECT_EQ(rig.Block(), Scaled(sound, c.volume)) << c.volume;
        item->Release();
    }
}

TEST(AudioMix, HalfVolumeKeepsMinusOne) {
    AudioRig rig(4);
    ZQXAudioItem* item = MakeItem(8000, 0, {-1, -1, 3, -3});
    rig.dev->PlayItem(item, 128);
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), (std::vector<int16_t>{-1, -1, 1, -2}));
    item->Release();
}

TEST(AudioMix, StereoItemIntoMonoOutputIsTheMean) {
    AudioRig rig(3);
    ZQXAudioItem* item = MakeItem(8000, 1, {100, 300, -5, 2, 32767, 32767});
    rig.dev->PlayItem(item, 256);
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), (std::vector<int16_t>{200, -2, 32767}));
    item->Release();
}

TEST(AudioMix, SumsSaturateToSixteenBits) {
    AudioRig rig(2);
    ZQXAudioItem* up = MakeItem(8000, 0, {30000, -30000});
    ZQXAudioItem* same = MakeItem(8000, 0, {30000, -30000});
    rig.dev->PlayItem(up, 256);
    rig.dev->PlayItem(same, 256);
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), (std::vector<int16_t>{32767, -32768}));
    up->Release();
    same->Release();

    // PlayItem does not clamp its volume: a loud play saturates alone.

    AudioRig loud(2);
    ZQXAudioItem* item = MakeItem(8000, 0, {2, -30000});
    loud.dev->PlayItem(item, 5000);
    loud.dev->Start();
    EXPECT_EQ(loud.Block(), (std::vector<int16_t>{39, -32768}));
    item->Release();
}

// Every channel busy with a loud sound at once, in the shapes a level
// mixes (mono sounds, stereo sounds taken down to the mono output, at full
// and raised volume, in and out of phase): each output sample is the exact
// sum, held to 16 bits; a sum that wrapped would come out with the other
// sign.
TEST(AudioMix, ManyLoudSoundsAtOnceSaturateNeverWrap) {
    const int kChannels = 16;
    const std::vector<int16_t> loud = {32767, -32768, 32767, -32768, 30000, -30000, 12000, -12000, 1, -1, 0, 2500};
    const struct {
        const char* name;
        int itemStereo, volume;
        bool mixedSigns; // every third sound inverted
    } cases[] = {
        {"full volume", 0, 256, false},
        {"raised volume", 0, 4096, false},
        {"stereo sounds", 1, 512, false},
        {"out of phase", 0, 256, true},
        {"out of phase, far raised", 0, 1 << 20, true},
        {"stereo sounds out of phase, far raised", 1, 1 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = int(loud.size());
        AudioRig rig(frames, kChannels);
        std::vector<int64_t> exact(size_t(frames), 0);
        std::vector<ZQXAudioItem*> items;
        for (int i = 0; i < kChannels; ++i) {
            const int sign = c.mixedSigns && i % 3 == 2 ? -1 : 1;
            std::vector<int16_t> sound;
            for (int f = 0; f < frames; ++f) {
                // The right side a little off the left: the mean is no copy of either.
                const int64_t l = std::max(-32768, std::min(32767, sign * loud[size_t(f)]));
                const int64_t r = std::max(-32768, std::min(32767, sign * loud[size_t(f)] - 3));
                sound.push_back(int16_t(l));
                if (c.itemStereo) sound.push_back(int16_t(r));
                exact[size_t(f)] += c.itemStereo ? ((l + r) * c.volume) >> 9 : (l * c.volume) >> 8;
            }
            items.push_back(MakeItem(8000, c.itemStereo, sound));
            ASSERT_GE(rig.dev->PlayItem(items.back(), c.volume), 0) << "a channel for each sound";
        }
        ASSERT_EQ(rig.dev->Start(), 0);
        const std::vector<int16_t> got = rig.Block();
        int held = 0;
        for (int f = 0; f < frames; ++f) {
            const int64_t want = std::max<int64_t>(-32768, std::min<int64_t>(32767, exact[size_t(f)]));
            held += want != exact[size_t(f)];
            EXPECT_EQ(got[size_t(f)], want) << "sample " << f << " of the exact sum " << exact[size_t(f)];
        }
        EXPECT_GT(held, 0) << "the case reaches full scale";
        for (ZQXAudioItem* item : items)
            item->Release();
    }
}

TEST(AudioMix, SoundsPlayOnOverSeveralBlocksAndEnd) {
    AudioRig rig(200);
    const std::vector<int16_t> sound = Ramp(450, -200);
    ZQXAudioItem* item = MakeItem(8000, 0, sound);
    rig.dev->PlayItem(item, 256);
    rig.dev->Start();
    EXPECT_EQ(rig.Blocks(3), Concat(sound, Zeros(150)));
    EXPECT_EQ(rig.Block(), Zeros(200));
    item->Release();
}

TEST(AudioMix, OtherRateReadsTheItemFaster) {
    AudioRig rig(6);
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(8, 10));
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_RATE);
    info.iRate = 16000;
    ASSERT_GE(rig.dev->PlayItemEx(item, &info), 0);
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), (std::vector<int16_t>{10, 12, 14, 16, 0, 0}));
    item->Release();
}

// Loop flags: 1 alone repeats for ever, 1 + 2 plays loop-count times in
// all, 2 alone plays once.
TEST(AudioMix, LoopFlags) {
    const std::vector<int16_t> sound = {1, 2, 3};
    const struct {
        int flags;
        int loop;
        std::vector<int16_t> want;
    } cases[] = {
        {ZQXAUDIO_LOOP, 0, Repeat(sound, 20)},
        {ZQXAUDIO_LOOP | ZQXAUDIO_LOOPCOUNT, 3, Concat(Repeat(sound, 9), Zeros(11))},
        {ZQXAUDIO_LOOP | ZQXAUDIO_LOOPCOUNT, 1, Concat(sound, Zeros(17))},
        {ZQXAUDIO_LOOP | ZQXAUDIO_LOOPCOUNT, 0, Concat(sound, Zeros(17))},
        {ZQXAUDIO_LOOPCOUNT, 5, Concat(sound, Zeros(17))},
        {0, 0, Concat(sound, Zeros(17))},
    };
    for (const auto& c : cases) {
        AudioRig rig(20);
        ZQXAudioItem* item = MakeItem(8000, 0, sound);
        ZQXAUDIOPLAYINFO info = Info(c.flags);
        info.iLoop = c.loop;
        ASSERT_GE(rig.dev->PlayItemEx(item, &info), 0);
        rig.dev->Start();
        EXPECT_EQ(rig.Block(), c.want) << c.flags << " " << c.loop;
        item->Release();
    }
}

TEST(AudioMix, EndlessLoopGoesOnAcrossBlocks) {
    AudioRig rig(7);
    ZQXAudioItem* item = MakeItem(8000, 0, {1, 2, 3});
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_LOOP);
    rig.dev->PlayItemEx(item, &info);
    rig.dev->Start();
    EXPECT_EQ(rig.Blocks(3), Repeat({1, 2, 3}, 21));
    item->Release();
}

// An item without samples can never fill a block: a looping play of it ends
// (and reports) instead of spinning in the output thread.
TEST(AudioMix, EmptyItemLoopEnds) {
    AudioRig rig(10);
    ZQXWavAudioItem* empty = ZQXWavAudioItem::Create();
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_LOOP | ZQXAUDIO_CALLBACK);
    info.iCallback = 7;
    ASSERT_GE(rig.dev->PlayItemEx(empty, &info), 0);
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), Zeros(10));
    rig.dev->Update();
    EXPECT_EQ(rig.callbacks.calls, (std::vector<std::pair<int, int>>{{7, 1}}));
    EXPECT_TRUE(rig.dev->lpChannels[0]->IsIdel());
    empty->Release();
}

TEST(AudioMix, EndEventReachesTheCallbackOnTheNextUpdate) {
    AudioRig rig(10);
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(15, 1));
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK);
    info.iCallback = 42;
    rig.dev->PlayItemEx(item, &info);
    rig.dev->Update();
    EXPECT_TRUE(rig.callbacks.calls.empty());
    rig.dev->Start(); // the second primed block ends the play
    rig.dev->Update();
    EXPECT_EQ(rig.callbacks.calls, (std::vector<std::pair<int, int>>{{42, 1}}));
    EXPECT_EQ(rig.callbacks.dropped, (std::vector<int>{42}));
    rig.dev->Update();
    EXPECT_EQ(rig.callbacks.calls.size(), 1u);
    // The channel's reference on the item goes on the engine thread.
    EXPECT_EQ(item->iRefCount, 1);
    item->Release();
}

// A play without the callback flag never reports, and its handle is handed
// back at once.
TEST(AudioMix, CallbackWithoutItsFlagIsDropped) {
    AudioRig rig(10);
    ZQXAudioItem* item = MakeItem(8000, 0, {1});
    ZQXAUDIOPLAYINFO info = Info(0);
    info.iCallback = 9;
    rig.dev->PlayItemEx(item, &info);
    EXPECT_EQ(rig.callbacks.dropped, (std::vector<int>{9}));
    rig.dev->Start();
    rig.dev->Update();
    EXPECT_TRUE(rig.callbacks.calls.empty());
    item->Release();
}

TEST(AudioMix, MutedGroupIsSilentButEndsOnTime) {
    AudioRig rig(10);
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(25, 1));
    ZQXAUDIOPLAYINFO muted = Info(ZQXAUDIO_CALLBACK);
    muted.iGroup = 3;
    muted.iCallback = 5;
    ZQXAudioItem* heard = MakeItem(8000, 0, Ramp(25, 1));
    ZQXAUDIOPLAYINFO loud = Info(ZQXAUDIO_CALLBACK);
    loud.iGroup = 0;
    loud.iCallback = 6;
    int id = 0;
    ASSERT_GE(rig.dev->StartItem(item, muted, id), 0);
    ASSERT_GE(rig.dev->StartItem(heard, loud, id), 0);
    rig.dev->SetGroupEnable(3, 0);
    rig.dev->Start();
    EXPECT_EQ(rig.Blocks(3), Concat(Ramp(25, 1), Zeros(5)));
    rig.dev->Update();
    // Both ended in the same block, in channel order.
    EXPECT_EQ(rig.callbacks.calls, (std::vector<std::pair<int, int>>{{5, 1}, {6, 1}}));
    item->Release();
    heard->Release();
}

TEST(AudioMix, PausedPlayHoldsItsPlace) {
    AudioRig rig(4);
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(40, 1));
    ZQXAUDIOPLAYINFO info = Info(0);
    const int id = rig.dev->PlayItemEx(item, &info);
    rig.dev->Start();                                     // blocks 1-16 mixed
    ASSERT_EQ(rig.dev->Pause(info.iChannel, id + 1), -1); // not this play
    ASSERT_EQ(rig.dev->Pause(info.iChannel, id), 0);
    EXPECT_EQ(rig.Blocks(4), Ramp(16, 1));
    EXPECT_EQ(rig.Blocks(2), Zeros(8));
    ASSERT_EQ(rig.dev->Resume(info.iChannel, id), 0);
    rig.Drain(); // silence mixed before the resume
    EXPECT_EQ(rig.Blocks(2), Ramp(8, 17));
    item->Release();
}

TEST(AudioMix, DevicePauseIsSilenceAndResumesWhereItStood) {
    AudioRig rig(5);
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(100, 1));
    rig.dev->PlayItem(item, 256);
    rig.dev->Start();
    rig.dev->PauseDevice();
    EXPECT_EQ(rig.Blocks(4), Ramp(20, 1));
    EXPECT_EQ(rig.Blocks(3), Zeros(15));
    rig.dev->ResumeDevice();
    rig.Drain(); // silence mixed before the resume
    EXPECT_EQ(rig.Blocks(2), Ramp(10, 21));
    item->Release();
}

TEST(AudioMix, SetVolumeClampsAndSetRateStopsAtZero) {
    AudioRig rig(2);
    ZQXAudioItem* item = MakeItem(8000, 0, Repeat({100}, 100));
    ZQXAUDIOPLAYINFO info = Info(0);
    const int id = rig.dev->PlayItemEx(item, &info);
    ZQXAudioChannel* ch = rig.dev->lpChannels[info.iChannel];
    const struct { int asked, kept; } volumes[] = {{0, 1}, {-50, 1}, {5000, 1024}, {300, 300}};
    for (const auto& v : volumes) {
        EXPECT_EQ(rig.dev->SetVolume(info.iChannel, id, v.asked), 0);
        EXPECT_EQ(ch->iVolume, v.kept);
    }
    EXPECT_EQ(rig.dev->SetRate(info.iChannel, id, -5), 0);
    EXPECT_EQ(ch->iRate, 0);
    EXPECT_EQ(rig.dev->SetVolume(info.iChannel, id + 1, 5), -1);
    EXPECT_EQ(rig.dev->SetVolume(16, id, 5), -1);
    EXPECT_EQ(rig.dev->SetVolume(-1, id, 5), -1);
    EXPECT_EQ(ch->iVolume, 300);
    item->Release();
}

// A rate changed during a play goes on from the frame the play had reached,
// faster or slower (the position once kept its count at the old rate: the
// play jumped back or skipped ahead).
TEST(AudioMix, SetRateGoesOnFromTheFrameReached) {
    AudioRig rig(4);
    ZQXAudioItem* item = MakeItem(8000, 0, Ramp(200, 0));
    ZQXAUDIOPLAYINFO info = Info(0);
    const int id = rig.dev->PlayItemEx(item, &info);
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), (std::vector<int16_t>{0, 1, 2, 3}));
    // Twice as fast from the frame after the last one mixed before.
    ASSERT_EQ(rig.dev->SetRate(info.iChannel, id, 16000), 0);
    std::vector<int16_t> before = rig.Blocks(ZQXAudioDeviceiPhone::kBuffers);
    int16_t v = before.back();
    EXPECT_EQ(rig.Block(), (std::vector<int16_t>{int16_t(v + 1), int16_t(v + 3), int16_t(v + 5), int16_t(v + 7)}));
    // Half as fast: each frame twice, from the one the play had reached.
    ASSERT_EQ(rig.dev->SetRate(info.iChannel, id, 4000), 0);
    before = rig.Blocks(ZQXAudioDeviceiPhone::kBuffers);
    v = before.back();
    EXPECT_EQ(rig.Block(), (std::vector<int16_t>{int16_t(v + 2), int16_t(v + 2), int16_t(v + 3), int16_t(v + 3)}));
    item->Release();
}

TEST(AudioMix, RateZeroEndsThePlay) {
    AudioRig rig(4);
    ZQXAudioItem* item = MakeItem(8000, 0, Repeat({5}, 100));
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK | ZQXAUDIO_LOOP);
    info.iCallback = 2;
    const int id = rig.dev->PlayItemEx(item, &info);
    ASSERT_EQ(rig.dev->SetRate(info.iChannel, id, 0), 0);
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), Zeros(4));
    rig.dev->Update();
    EXPECT_EQ(rig.callbacks.calls, (std::vector<std::pair<int, int>>{{2, 1}}));
    item->Release();
}

TEST(AudioMix, PriorityChangesOnlyWhilePlaying) {
    AudioRig rig(2);
    ZQXAudioChannel* ch = rig.dev->lpChannels[0];
    ch->SetPriority(150);
    EXPECT_EQ(ch->GetPriority(), 0);
    EXPECT_TRUE(ch->IsIdel());
    ZQXAudioItem* item = MakeItem(8000, 0, {1});
    rig.dev->PlayItem(item, 256);
    EXPECT_EQ(ch->GetPriority(), 100);
    ch->SetPriority(500);
    EXPECT_EQ(ch->GetPriority(), 200);
    ch->SetPriority(5);
    EXPECT_EQ(ch->GetPriority(), 100);
    item->Release();
}

TEST(AudioMix, StopEndsThePlayWithoutAnEvent) {
    AudioRig rig(4);
    ZQXAudioItem* item = MakeItem(8000, 0, Repeat({7}, 100));
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CALLBACK);
    info.iCallback = 3;
    const int id = rig.dev->PlayItemEx(item, &info);
    EXPECT_EQ(rig.dev->Stop(info.iChannel, id + 1), -1);
    EXPECT_EQ(rig.dev->Stop(info.iChannel, id), 0);
    EXPECT_EQ(rig.dev->Stop(info.iChannel, id), -1);
    EXPECT_EQ(rig.callbacks.dropped, (std::vector<int>{3}));
    rig.dev->Start();
    EXPECT_EQ(rig.Block(), Zeros(4));
    rig.dev->Update();
    EXPECT_TRUE(rig.callbacks.calls.empty());
    EXPECT_EQ(item->iRefCount, 1);
    item->Release();
}

} // namespace
