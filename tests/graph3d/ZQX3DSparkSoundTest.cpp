// Spark sounds: a WAV file loaded through the engine's resource library,
// played on the engine's audio device by distance from the layer's camera,
// in the system's audio group; objects of another kind never play.
#include <chrono>
#include <thread>

#include "../audio/AudioFixtures.h"
#include "../graph2d/PictureFixtures.h"
#include "ParticleLayer.h"
#include "Scene3DFixture.h"
#include "ZQXGenAudioDevice.h"
#include "ZQXGenResLib.h"

namespace {

// Records the plays of sound items (item, volume, the group at the time).
class RecordingDevice : public ZQXGenAudioDevice {
public:
    struct Play {
        ZQXAudioItem* item;
        int volume, group;
    };
    std::vector<Play> plays;

    explicit RecordingDevice(ZQXEngine* engine) : ZQXGenAudioDevice(engine) {}
    int PlayItem(ZQXAudioItem* item, int volume) override {
        // The group is read during the call: the spark system puts the former group back
        // afterwards, so a later read would not tell which group the sound played in.
        plays.push_back({item, volume, GetGroup()});
        return 0;
    }
};

class SparkSound : public ::testing::Test {
protected:
    UIHarness h;
    RecordingDevice* device = nullptr; // the engine's
    std::unique_ptr<ZQX3DEnv> env;
    std::unique_ptr<ParticleLayer> layer;
    std::unique_ptr<ZQX3DSparkSys> sparks;
    RecOwner owner;

    void SetUp() override {
        UIHarness::Options options;
        options.network = true;
        options.realResLib = true;
        // The assignment keeps a pointer to the very device handed to the engine, so the tests can
        // read its plays. It is set while Start runs, which is why device is checked only after
        // that.
        options.makeAudio = [this](ZQXEngine* engine) { return device = new RecordingDevice(engine); };
        ASSERT_EQ(h.Start(options), "");
        h.LoadApp("res://app/main.zml");
        ASSERT_NE(device, nullptr);
        env.reset(new ZQX3DEnv(h.env));
        layer.reset(new ParticleLayer(env.get()));
        layer->audioRange2 = 16 << 16; // 4.0 squared
        owner.pos = {0, 0, 0};
        sparks.reset(new ZQX3DSparkSys(layer.get()));
        h.dir.Write("res/boom.wav", wav::Canonical(1, 8000, {100, -100, 50, -50}));
        h.dir.Write("res/pic.png", fixtures::EncodeRgbaPng(1, 1, {1, 2, 3, 255}));
    }
    void TearDown() override {
        // Let go in the reverse of the order they were made: the system was built on the layer's
        // pointer and the layer on the environment's.
        sparks.reset();
        layer.reset();
        env.reset();
    }
    ZQX3DSparkType* Type(const std::string& literal) {
        JS::RootedValue v(h.CX());
        // The parentheses make the script read the braces as an object literal and not as a block.
        // The result must be an object, since toObject has no answer for other values.
        EXPECT_TRUE(h.Eval("(" + literal + ")", &v));
        JS::RootedObject obj(h.CX(), &v.toObject());
        return sparks->iTypes[sparks->AddType(h.CX(), obj)];
    }
    bool PumpUntil(const std::function<bool()>& done) {
        // Loading goes on while the engine updates, so the wait has to drive Update itself. The
        // bound makes a load that never ends a failed check after some 20 seconds of sleep, not a
        // hang.
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            h.Engine()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more look, as the last Update may have finished the work.
        return done();
    }
    // A type with the sound, once it has loaded.
    ZQX3DSparkType* Loaded(const std::string& extra = "") {
        ZQX3DSparkType* t = Type("{density: 1, audio: 'res://boom.wav'" + extra + "}");
        EXPECT_NE(t->lpAudioStub, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return t->Sound() != nullptr; }));
        return t;
    }
    // Fires type 0, the first one a test adds, with the camera at eye.
    void FireFrom(const ZQXFXVECTOR& eye, int times = 1) {
        layer->eye = eye;
        for (int i = 0; i < times; ++i)
            sparks->ExecuteSpark(0, &owner);
    }
};

struct DistanceCase {
    const char* name;
    // The expected volume is 256 less 256 times the squared distance over the squared range. At
    // 2.0 that is 256 * 4 / 16 = 64 off, at 3.0 it is 144 off. Two units short of 4.0 the loss is
    // a little under 256 and counts as 255, which leaves 1.
    int eyeX;   // 16.16; the range is 4.0
    int volume; // 0: not played
};

const DistanceCase kDistances[] = {
    {"AtTheOwner", 0, 256},           {"Halfway", 2 << 16, 256 - 64}, {"ThreeOfFour", 3 << 16, 256 - 144},
    {"JustInside", (4 << 16) - 2, 1}, {"AtTheRange", 4 << 16, 0},     {"Beyond", 9 << 16, 0},
};

class SparkSoundDistance : public SparkSound, public testing::WithParamInterface<DistanceCase> {};

TEST_P(SparkSoundDistance, VolumeFallsWithTheSquaredDistance) {
    Loaded();
    FireFrom({GetParam().eyeX, 0, 0});
    if (!GetParam().volume) {
        EXPECT_TRUE(device->plays.empty());
        return;
    }
    ASSERT_EQ(device->plays.size(), 1u);
    EXPECT_EQ(device->plays[0].volume, GetParam().volume);
    EXPECT_EQ(device->plays[0].item, sparks->iTypes[0]->Sound());
}

INSTANTIATE_TEST_SUITE_P(Distances, SparkSoundDistance, testing::ValuesIn(kDistances),
                         [](const testing::TestParamInfo<DistanceCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(SparkSound, PlaysInTheSystemsGroupAndPutsTheGroupBack) {
    sparks->iAudioGroup = 5;
    device->SetGroup(2);
    Loaded();
    FireFrom({0, 0, 0});
    ASSERT_EQ(device->plays.size(), 1u);
    EXPECT_EQ(device->plays[0].group, 5);
    EXPECT_EQ(device->GetGroup(), 2);
    // A group the device refuses leaves the current one.
    sparks->iAudioGroup = 9;
    // The refusal does not silence the spark: a second play is still recorded, in group 2.
    FireFrom({0, 0, 0});
    EXPECT_EQ(device->plays[1].group, 2);
}

TEST_F(SparkSound, AudioDensityMakesTheSoundRare) {
    Loaded(", audio_density: 0");
    // One chance in 256 over 1024 firings gives about 4 plays, so the upper bound of 20 leaves
    // ample room.
    FireFrom({0, 0, 0}, 1024);
    EXPECT_GT(device->plays.size(), 0u); // a random byte of 0
    EXPECT_LT(device->plays.size(), 20u);
}

TEST_F(SparkSound, NoCameraNoSparksNoSound) {
    Loaded();
    layer->hasCamera = false;
    FireFrom({0, 0, 0});
    EXPECT_TRUE(device->plays.empty());
    layer->hasCamera = true;
    // A thin firing that throws no spark makes no sound either.
    sparks->iTypes[0]->iDensity = -1;
    // A density of -1 lies below even a random byte of 0, so none of the ten firings can throw a
    // spark. A density of 0 would not do here, as it still fires now and then.
    FireFrom({0, 0, 0}, 10);
    EXPECT_TRUE(device->plays.empty());
}

TEST_F(SparkSound, OnlySoundsPlay) {
    ZQX3DSparkType* picture = Type("{density: 1, audio: 'res://pic.png'}");
    ASSERT_NE(picture->lpAudioStub, nullptr);
    // The wait is on the stub's state because Sound() stays null for a picture, loaded or not.
    ASSERT_TRUE(PumpUntil([&] { return picture->lpAudioStub->iState == ZQXResStub::STATE_LOADED; }));
    EXPECT_EQ(picture->lpAudioStub->iResType, int(ZQXResStub::KIND_IMAGE));
    EXPECT_EQ(picture->Sound(), nullptr);
    FireFrom({0, 0, 0});
    EXPECT_TRUE(device->plays.empty());

    // A sound that fails lets its stub go; the sparks still fire.
    RecLauncher launcher;
    sparks->AddLauncher(&launcher);
    ZQX3DSparkType* missing = Type("{density: 1, launcher: 0, audio: 'res://none.wav'}");
    ASSERT_TRUE(PumpUntil([&] { return missing->lpAudioStub == nullptr; }));
    // Type 1 is the missing sound, added after the picture. Losing the stub must not make the
    // firing fail.
    EXPECT_EQ(sparks->ExecuteSpark(1, &owner), 0);
    EXPECT_EQ(launcher.sparks.size(), 1u);
    EXPECT_TRUE(device->plays.empty());
}

TEST_F(SparkSound, TypesHoldTheirSoundLockedUntilTheyGo) {
    ZQX3DSparkType* t = Loaded(", volume: 90");
    EXPECT_EQ(t->iVolume, 90);
    // Fetched before ClearTypes, because the type must not be touched after it; the lock count is
    // then read through the stub itself.
    auto* stub = static_cast<ZQXGenResStub*>(t->lpAudioStub);
    EXPECT_EQ(stub->iLockCount, 1);
    sparks->ClearTypes();
    EXPECT_EQ(stub->iLockCount, 0); // collectable
}

} // namespace
