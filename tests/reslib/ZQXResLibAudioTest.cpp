// The audio device's file plays over the real library: the sound arrives on
// a later update (never inside the device's request), decoded while the
// play holds its lock, and both plays of one file get it.
#include "ResLibRig.h"

#include "../audio/AudioRig.h"

namespace {

// The library's fixture under this file's own suite name: each file's
// cases are a test of their own.
class ResLibAudioTest : public ResLibTest {};

TEST_F(ResLibAudioTest, FilePlaysStartOnceTheLibraryHasDecodedTheSound) {
    WriteRes("a.wav", wav::Canonical(1, 8000, {5, 6, 7}));
    AudioRig rig(4, 4, iEngine.get());
    int first = -1, second = -1;
    ZQXAUDIOPLAYINFO info = Info(ZQXAUDIO_CHANNEL);
    info.iChannel = 0;
    ASSERT_EQ(rig.dev->StartFile(ZQXString("res://a.wav"), info, first, nullptr), 0);
    info.iChannel = 1;
    ASSERT_EQ(rig.dev->StartFile(ZQXString("res://a.wav"), info, second, nullptr), 1);
    EXPECT_EQ(rig.dev->iPending.Num(), 2);
    ASSERT_TRUE(PumpUntil([&] { return rig.dev->iPending.Num() == 0; }));
    EXPECT_EQ(rig.dev->lpChannels[0]->iPlayID, first);
    EXPECT_EQ(rig.dev->lpChannels[1]->iPlayID, second);
    // The plays gave their locks back: the sound is collectable.
    ZQXGenResStub* stub = Find("res://a.wav");
    EXPECT_EQ(stub->iLockCount, 0);
    EXPECT_EQ(lib->iGCList.Num(), 1);

    // A play of the loaded sound waits for the next update all the same.
    int third = -1;
    info.iChannel = 2;
    ASSERT_EQ(rig.dev->StartFile(ZQXString("res://a.wav"), info, third, nullptr), 2);
    EXPECT_EQ(rig.dev->iPending.Num(), 1);
    Frame();
    EXPECT_EQ(rig.dev->iPending.Num(), 0);
    EXPECT_EQ(rig.dev->lpChannels[2]->iPlayID, third);
}

} // namespace
