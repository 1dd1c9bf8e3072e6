// Bullet types: the keys of a description, spark lists by name and index,
// the beam colour, rotation ranges, particle types, network registration,
// and the type's sound played by distance in the bullets' audio group.
#include <chrono>
#include <thread>

#include "BulletFixture.h"
#include "GameFixtures.h"
#include "ZQX3DCamera.h"
#include "ZQXUI3DLayer.h"

namespace bullet_type_test {

using namespace bulletfix;

// Builds bullet types from script descriptions and checks the fields, lookup tables and sounds
// they end up with. Particle and spark types are registered in the layer during SetUp, because
// descriptions refer to them by name or index when they are built. The field tests then build one
// type at a time through Only, while the lookup and sound tests build several together. Sounds
// load in the background, so that test must update the engine before it fires.
class BulletType : public BulletFixture {
protected:
    void SetUp() override {
        StartHarness(true);
        // Indexes follow the order of adding: 'dot' is particle 0 and 'spark' 1, and 's0' to 's5'
        // are sparks 0 to 5. The expected numbers below rest on this.
        g.Eval("layer.getParticleSys().reset({num: 8, types: [{name: 'dot'}, {name: 'spark'}]});"
               "var sp = layer.getSparks();"
               "for (var i = 0; i < 6; ++i) sp.addType({name: 's' + i});");
    }
    ZQXSGameBulletType& Only(const std::string& desc) {
        Build("{group: 1, max_num: 4, types: [" + desc + "]}");
        return Type(0);
    }
};

TEST_F(BulletType, KeysSetTheirFields) {
    // Each description is built alone and its check sees the resulting type. Values out of range
    // are held to the limits, as multi_step 7 gives 3 and -1 gives 0.
    struct Case {
        const char* desc;
        std::function<void(const ZQXSGameBulletType&)> check;
    } cases[] = {
        {"{size: 2, colide_size: 1}",
         [](const ZQXSGameBulletType& t) {
             EXPECT_EQ(2 * kOne, t.iRenderSize);
             EXPECT_EQ(kOne, t.iColideSize);
         }},
        {"{multi_step: 7}", [](const ZQXSGameBulletType& t) { EXPECT_EQ(3, t.iMultiStep); }},
        {"{multi_step: -1}", [](const ZQXSGameBulletType& t) { EXPECT_EQ(0, t.iMultiStep); }},
        {"{core_spark: ['s5', 3, true, 'nope'], hit_spark: 's1', die_spark: [-2, 's0']}",
         [](const ZQXSGameBulletType& t) {
             // The name 's5' becomes index 5 and 3 is taken as it is; true and the unknown name
             // are skipped without leaving a gap.
             ASSERT_EQ(2, t.iCoreSparks.Num());
             EXPECT_EQ(5, t.iCoreSparks[0]);
             EXPECT_EQ(3, t.iCoreSparks[1]);
             EXPECT_EQ(0, t.iHitSparks.Num()) << "a list that is no array is not read";
             ASSERT_EQ(1, t.iDieSparks.Num());
             EXPECT_EQ(0, t.iDieSparks[0]);
         }},
        // The layer has six spark types: an index past them fires nothing,
        // and a list keeps at most one entry for each.
        {"{core_spark: ['s5', 6, 3, 99], hit_spark: [0, 1, 2, 3, 4, 5, 0, 1, 2]}",
         [](const ZQXSGameBulletType& t) {
             ASSERT_EQ(2, t.iCoreSparks.Num());
             EXPECT_EQ(5, t.iCoreSparks[0]);
             EXPECT_EQ(3, t.iCoreSparks[1]);
             // Nine entries go in and six stay, ending with 5; the repeated 0, 1 and 2 are not
             // stored.
             ASSERT_EQ(6, t.iHitSparks.Num());
             EXPECT_EQ(5, t.iHitSparks[5]);
         }},
        {"{flash_r: 255, flash_g: 0}", [](const ZQXSGameBulletType& t) { EXPECT_EQ(0xFFFF00FFu, t.dwFlashColor); }},
        {"{}", [](const ZQXSGameBulletType& t) {
             // A colour part that is not given counts as 255. That is why flash_g: 0 in the case
             // above clears just the green byte and gives 0xFFFF00FF.
             EXPECT_EQ(0xFFFFFFFFu, t.dwFlashColor);
             EXPECT_EQ(-1, t.iParticleType) << "no particle: not drawn as one";
             // A tenth in 16.16 fixed point, cut and not rounded: 0.1 * 65536 = 6553.6.
             EXPECT_EQ(6553, t.iMess);
             EXPECT_EQ(kOne, t.iAccfEx);
             EXPECT_EQ(1, t.iStayRot[0]);
             EXPECT_EQ(1, t.iStayRot[1]);
             EXPECT_EQ(0, t.iStayRot[2]);
         }},
        {"{max_rot: [1, 0, 0], min_rot: [0.5]}",
         [](const ZQXSGameBulletType& t) {
             // The range is maximum less minimum, 1 - 0.5 = 0.5 on the first axis. Axes the
             // shorter array leaves out have minimum 0.
             EXPECT_EQ(kOne / 2, t.iMinRot[0]);
             EXPECT_EQ(0, t.iMinRot[1]);
             EXPECT_EQ(kOne / 2, t.iRotRange[0]);
             EXPECT_EQ(0, t.iRotRange[2]);
         }},
        {"{ptName: 'spark'}", [](const ZQXSGameBulletType& t) { EXPECT_EQ(1, t.iParticleType); }},
        {"{ptName: 'none', ptId: 1}", [](const ZQXSGameBulletType& t) { EXPECT_EQ(-1, t.iParticleType); }},
        {"{ptId: 1}", [](const ZQXSGameBulletType& t) { EXPECT_EQ(1, t.iParticleType); }},
        {"{css: heavy, speed: 3}",
         [](const ZQXSGameBulletType& t) {
             EXPECT_EQ(3 * kOne, t.iSpeed) << "the object's own value wins";
             EXPECT_EQ(5 * kOne, t.iMinDmg);
         }},
    };
    // Must exist before the loop, since the last description names this variable when it is
    // evaluated.
    g.Eval("var heavy = {speed: 9, min_dmg: 5};");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        c.check(Only(c.desc));
    }
}

TEST_F(BulletType, NamesAndNetworkIdentifiersFindTypes) {
    Build("{group: 1, max_num: 4, types: [{name: 'a', dcsync_id: 5}, 7, {name: 'b', dcsync_id: 40}, {name: 'a'}]}");
    EXPECT_EQ(4, Sys().iTypes.Num()) << "an element that is no object leaves a default type";
    // Two types are called 'a', at 0 and 3; the lookup gives the first.
    EXPECT_EQ(0, Sys().GetType(ZQXString("a")));
    EXPECT_EQ(2, Sys().GetType(ZQXString("b")));
    EXPECT_EQ(-1, Sys().GetType(ZQXString("c")));
    EXPECT_EQ(0, Sys().iNetTypes[5]);
    // The identifier 40 lies outside the table, so 'b' is found by name but takes no slot, and
    // every slot except 5 stays -1.
    for (int i = 0; i < ZQXSGameBulletSys::kNetTypes; ++i)
        if (i != 5) {
            EXPECT_EQ(-1, Sys().iNetTypes[i]) << i;
        }
    // Rooted so that the garbage collector leaves the object alone while AddType reads it.
    JS::RootedObject desc(g.CX(), g.Obj("{name: 'c', dcsync_id: 31}"));
    EXPECT_EQ(4, Sys().AddType(g.CX(), desc));
    EXPECT_EQ(4, Sys().iNetTypes[31]);
    EXPECT_EQ(4, Sys().GetTypeForSpark(ZQXString("c"))) << "spark types may name bullet types";
}

TEST_F(BulletType, SoundPlaysByDistanceInTheBulletsGroup) {
    g.h.dir.Write("res/shot.wav", gamefix::Sound());
    Build("{group: 1, max_num: 4, audio_group: 3, types: [{speed: 1, audio: 'res://shot.wav'},"
          " {audio: 'res://missing.wav'}]}");
    ZQXSGameBulletType& t = Type(0);
    // Waits for both outcomes, the first sound loaded and the second one's failed load dropped,
    // for at most 5000 rounds.
    for (int i = 0; i < 5000 && (!t.Sound() || Type(1).lpAudioStub); ++i) {
        g.h.Engine()->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(nullptr, t.Sound());
    EXPECT_EQ(nullptr, Type(1).lpAudioStub) << "a sound that fails to load is let go";
    PlayLogDevice* audio = g.Audio();
    // Differs from the bullets' group 3, so both the switch for playing and the return to 1 can be
    // seen.
    audio->SetGroup(1);
    ZQXFXVECTOR eye;
    ASSERT_EQ(0, g.layer->GetCameraPos(eye));
    const int range2 = g.layer->GetAudioRange2();
    Sys().Fire(eye, 0, 0, nullptr, V(1, 0, 0));
    Sys().Fire({eye.x + 9 * kOne, eye.y, eye.z}, 0, 0, nullptr, V(1, 0, 0));
    Sys().Fire({eye.x + 18 * kOne, eye.y, eye.z}, 0, 0, nullptr, V(1, 0, 0));
    // Fired right at the camera, so distance cannot be the reason that it is silent.
    Sys().Fire(eye, 1, 0, nullptr, V(1, 0, 0));
    ASSERT_EQ(2u, audio->plays.size()) << "none at the audible range, none without a sound";
    EXPECT_EQ(256, audio->plays[0].volume);
    // Volume falls with the squared distance as a share of the squared range. With a range of 18
    // units, 9 units give 81 / 324, a quarter, which takes 64 off 256 and leaves 192. The product
    // needs 64 bits, as 81 * 65536 shifted by 16 does not fit in 32.
    EXPECT_EQ(256 - int(((int64_t(81) * kOne << 16) / range2) >> 8), audio->plays[1].volume);
    for (const auto& p : audio->plays)
        EXPECT_EQ(3, p.group);
    EXPECT_EQ(1, audio->GetGroup()) << "the device's group is restored";
}

} // namespace bullet_type_test
