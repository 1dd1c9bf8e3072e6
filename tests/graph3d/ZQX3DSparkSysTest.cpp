// The spark system: spark types as configured, firing with the system's
// seed (counts, spreads, even angles, launcher routing), nodes as owners,
// bound stubs on the layer's update list, and the layer going first.
#include "ParticleLayer.h"
#include "Scene3DFixture.h"

#include <set>

#include "ZQXMath.h"

namespace {

class SparkTest : public Scene3DFixture {
protected:
    std::unique_ptr<ParticleLayer> layer;
    std::unique_ptr<ZQX3DSparkSys> sparks;
    // They are added in this order in SetUp, so "launcher: 0" in a description means a and
    // "launcher: 1" means b.
    RecLauncher a, b;
    RecOwner owner;

    void SetUp() override {
        Scene3DFixture::SetUp();
        layer.reset(new ParticleLayer(env.get()));
        sparks.reset(new ZQX3DSparkSys(layer.get()));
        EXPECT_EQ(sparks->AddLauncher(&a), 0);
        EXPECT_EQ(sparks->AddLauncher(&b), 1);
    }
    void TearDown() override {
        // The system goes before the layer, so stubs that still run can take their links off a
        // list that exists. The opposite order needs DetachAll first, as
        // StubsForgetTheLayerThatWentFirst shows.
        sparks.reset();
        layer.reset();
    }
    // The pointer comes back unrooted, so a caller has to put it in a RootedObject before anything
    // else can collect garbage.
    JSObject* Obj(const std::string& literal) {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("(" + literal + ")", &v)) << literal;
        return v.isObject() ? &v.toObject() : nullptr;
    }
    int AddType(const std::string& literal) {
        JS::RootedObject obj(CX(), Obj(literal));
        return sparks->AddType(CX(), obj);
    }
    ZQX3DSparkType* Type(const std::string& literal) { return sparks->iTypes[AddType(literal)]; }
    // The result is the total launcher a has received since its list was last cleared, not the
    // count of this call; sparks sent to b are not in it.
    int Fire(int type, int times) {
        for (int i = 0; i < times; ++i)
            EXPECT_EQ(sparks->ExecuteSpark(type, &owner), 0);
        return int(a.sparks.size());
    }
};

TEST_F(SparkTest, ATypeStoresItsValuesConverted) {
    const ZQX3DSparkType* t = Type(
        "{name: 'boom', launcher: 1, type: 2, density: 3.7, r_min: 1, r_max: 3, spd_min: 0.5, spd_max: 2,"
        " size_min: 2, size_max: 5, life_min: 0.5, life_max: 0.25, spd_factor: 0.5, spd_feeble: 0.25,"
        " angle: 40, angx_start: 8, angz_start: 16, angz_end: 32}");
    EXPECT_EQ(t->sName, ZQXString("boom"));
    EXPECT_EQ(t->iLauncher, 1);
    EXPECT_EQ(t->iType, 2);
    // Density is kept with eight fraction bits: 3.7 becomes 947, that is 3 * 256 + 179.
    EXPECT_EQ(t->iDensity, int(float(3.7) * 65536.0f) >> 8);
    EXPECT_EQ(t->iRMin, kOne);
    // Limits are stored as a minimum and a width, so r_min 1 and r_max 3 give a range of 2. A
    // firing then needs just one scaled random byte per value.
    EXPECT_EQ(t->iRRange, 2 * kOne);
    EXPECT_EQ(t->iSpdRange, 3 * kOne / 2);
    EXPECT_EQ(t->iSizeRange, 3 * kOne);
    // A life is stored as its reciprocal, the rate at which it runs out. The range is therefore
    // the difference of two rates, 4 - 2 here, and is positive although life_max is the smaller
    // number.
    EXPECT_EQ(t->iLifeRate, 2 * kOne);  // 1 / 0.5
    EXPECT_EQ(t->iLifeRange, 2 * kOne); // 1 / 0.25 - 2
    EXPECT_EQ(t->iSpdFactor, kOne / 2);
    EXPECT_EQ(t->iSpdFeeble, kOne / 4);
    EXPECT_EQ(t->iAngxStart, 8);
    EXPECT_EQ(t->iAngxEnd, 40); // "angle" alone sets the end
    EXPECT_EQ(t->iAngzStart, 16);
    EXPECT_EQ(t->iAngzEnd, 32);
    EXPECT_EQ(t->iAngzEven, 0);

    const ZQX3DSparkType* d = Type("{angle: 40, angx_end: 12, angz_even: 1, density: 4}");
    EXPECT_EQ(d->iAngxEnd, 12); // "angx_end" wins
    // An even spread divides 512 angle units by the whole number of sparks: 512 / 4 = 128 between
    // neighbours.
    EXPECT_EQ(d->iAngzEven, 128);
    EXPECT_EQ(d->iAngzEnd, 512);
    EXPECT_EQ(d->iSizeMin, kOne);
    EXPECT_EQ(d->iSizeRange, -kOne); // no "size_max": down to size_min / 256
    EXPECT_EQ(d->iLifeRate, kOne);
    EXPECT_EQ(d->iLauncher, -1);
    EXPECT_EQ(d->iAudioDensity, 65536);
    EXPECT_EQ(d->iVolume, 256);
    EXPECT_EQ(Type("{angz_even: 1, density: 1.9}")->iAngzEven, 0); // fewer than two sparks
    // A life of 0 has no reciprocal, so the rate stays 0 and nothing is divided by it.
    EXPECT_EQ(Type("{life_min: 0, life_max: -1}")->iLifeRate, 0);  // kept as read
    // The shortest life has a reciprocal beyond 16.16: it stays the largest value.
    EXPECT_EQ(Type("{life_min: 1 / 65536}")->iLifeRate, 0x7FFFFFFF);
    EXPECT_EQ(sparks->GetType(ZQXString("boom")), 0);
    EXPECT_EQ(sparks->GetType(ZQXString("none")), -1);
}

struct TypeNameCase {
    const char* name;
    const char* desc;
    int type;
    // Counts the questions put to launcher a alone. A name looked up through launcher 1 goes to b
    // and leaves this at 0.
    int lookups;
};

const TypeNameCase kTypeNames[] = {
    {"NumberWins", "{launcher: 0, type: 3, type_name: 'fire'}", 3, 0},
    {"NameFound", "{launcher: 0, type_name: 'fire'}", 7, 1},
    {"NameMissingAtLauncher", "{launcher: 1, type_name: 'ice'}", -1, 0},
    {"NoName", "{launcher: 0}", -1, 0},
    {"NoLauncher", "{type_name: 'fire'}", -1, 0},
    {"NotANumber", "{launcher: 0, type: 'many', type_name: 'fire'}", 7, 1},
};

class SparkTypeNames : public SparkTest, public testing::WithParamInterface<TypeNameCase> {};

TEST_P(SparkTypeNames, ResolveThroughTheLauncher) {
    // The type number is already there when AddType returns, so a name is looked up while the type
    // is being added. That is why SetUp registers the launchers before any type.
    EXPECT_EQ(Type(GetParam().desc)->iType, GetParam().type);
    EXPECT_EQ(a.lookups, GetParam().lookups);
}

INSTANTIATE_TEST_SUITE_P(Names, SparkTypeNames, testing::ValuesIn(kTypeNames),
                         [](const testing::TestParamInfo<TypeNameCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(SparkTest, DensityDecidesHowManySparksAFiringThrows) {
    const int many = AddType("{launcher: 0, density: 3.7}");
    // From a density of 1 up the fraction plays no part: 3.7 throws 3 sparks a firing, so ten
    // firings give 30.
    EXPECT_EQ(Fire(many, 10), 30); // the integer part, every time

    a.sparks.clear();
    const int half = AddType("{launcher: 0, density: 0.5}");
    // 0.5 is stored as 128, and a random byte of 0 to 128 fires. That is 129 chances in 256, or
    // about 1290 of the 2560 firings, and the bounds lie some 190 to either side.
    const int fired = Fire(half, 2560);
    EXPECT_GT(fired, 1100); // 129 in 256 on average
    EXPECT_LT(fired, 1480);

    a.sparks.clear();
    const int none = AddType("{launcher: 0, density: 0}");
    // One chance in 256 makes about 10 sparks out of 2560 firings.
    const int rare = Fire(none, 2560); // only on a random byte of 0
    EXPECT_GT(rare, 0);
    EXPECT_LT(rare, 40);
}

// Each spark takes exactly four draws (radius, speed, size, life) after the
// one that decides a thin firing; owners draw their own.
TEST_F(SparkTest, EachSparkTakesFourDraws) {
    const int t = AddType("{launcher: 0, density: 2, r_min: 1, r_max: 2, spd_min: 1, spd_max: 3, size_min: 1,"
                          " size_max: 2, life_min: 1, life_max: 0.5}");
    // This has to be the seed a new system starts with. The test repeats the draws from it, and
    // the comparison with iRandSeed below shows that the firing took just as many.
    int seed = 1983;
    // 64 bits wide because a byte * 256 * 2 * kOne can pass the range of an int before the shift
    // brings it down.
    std::vector<int64_t> r;
    // Two sparks at four draws each. A density of 2 is not a thin firing, so no draw comes before
    // them.
    for (int i = 0; i < 8; ++i)
        r.push_back(ZQXMath::Rand(seed) & 255);
    Fire(t, 1);
    ASSERT_EQ(a.sparks.size(), 2u);
    EXPECT_EQ(sparks->iRandSeed, seed);
    for (int s = 0; s < 2; ++s) {
        const RecLauncher::Spark& k = a.sparks[size_t(s)];
        // A random byte b adds b / 256 of the range to the minimum: with r_min 1 and a range of 1,
        // a byte of 128 gives a radius of 1.5. The 10 in x is the owner's own position.
        EXPECT_EQ(k.pos, Vec(10 * kOne + kOne + int((r[4 * s] * 256 * kOne) >> 16), 0, 0));
        EXPECT_EQ(k.speed, Vec(kOne + int((r[4 * s + 1] * 256 * 2 * kOne) >> 16), 0, 0));
        EXPECT_EQ(k.size, kOne + int((r[4 * s + 2] * 256 * kOne) >> 16));
        // life_min 1 and life_max 0.5 are the rates 1 and 2, so the range added here is 1.
        EXPECT_EQ(k.rate, kOne + int((r[4 * s + 3] * 256 * kOne) >> 16));
        EXPECT_GE(k.size, kOne);
        // The largest byte is 255, so a drawn value reaches 255 / 256 of its range and never the
        // maximum itself.
        EXPECT_LT(k.size, 2 * kOne);
    }
    EXPECT_TRUE(owner.factors.empty()); // no spd_factor, no owner speed
}

TEST_F(SparkTest, TheOwnersSpeedIsSharedBySpdFactor) {
    owner.velocity = Vec(4 * kOne, 0, -2 * kOne);
    // Equal speed limits leave a range of 0, so the random byte cannot change the speed and the
    // sum below is exact.
    const int t = AddType("{launcher: 0, density: 1, spd_factor: 0.5, spd_min: 1, spd_max: 1}");
    Fire(t, 1);
    EXPECT_EQ(owner.factors, std::vector<int>{kOne / 2});
    ASSERT_EQ(a.sparks.size(), 1u);
    // Half of the owner's velocity, (2, 0, -1), is added to the spark's own speed of 1 along x.
    EXPECT_EQ(a.sparks[0].speed, Vec(2 * kOne + kOne, 0, -kOne));
}

TEST_F(SparkTest, AnEvenSpreadStepsTheSecondAngle) {
    const int t = AddType("{launcher: 0, density: 4, angz_even: 1, angx_start: 10, angx_end: 20}");
    std::set<int> starts;
    for (int i = 0; i < 12; ++i) {
        // Cleared for each firing, so that entry 0 is this firing's first spark and its angle is
        // the start of the spread.
        owner.dits.clear();
        Fire(t, 1);
        ASSERT_EQ(owner.dits.size(), 4u);
        const int s = owner.dits[0][2];
        EXPECT_TRUE(s == 0 || s == 512) << s;
        starts.insert(s);
        // Start and end of the second angle are the same number, which leaves the owner nothing to
        // draw: with s = 512 the four sparks get 512, 640, 768 and 896. The first angle keeps its
        // configured limits.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(owner.dits[size_t(k)], (std::vector<int>{10, 20, s + 128 * k, s + 128 * k})) << k;
    }
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(SparkTest, LaunchersAreNumberedInOrderAndRenumberedOnRemoval) {
    const int toB = AddType("{launcher: 1, type: 4, density: 1}");
    // A type may name a launcher that does not exist. The number is looked up at the firing, which
    // then throws nothing and still answers 0; -1 is kept for a bad type index.
    const int nowhere = AddType("{launcher: 5, type: 4, density: 1}");
    EXPECT_EQ(sparks->ExecuteSpark(toB, &owner), 0);
    EXPECT_EQ(b.sparks.size(), 1u);
    EXPECT_EQ(b.sparks[0].type, 4);
    EXPECT_EQ(sparks->ExecuteSpark(nowhere, &owner), 0); // dropped
    EXPECT_EQ(sparks->ExecuteSpark(-1, &owner), -1);
    EXPECT_EQ(sparks->ExecuteSpark(2, &owner), -1);
    // A type holds the launcher's number, not a pointer. Once b has moved to 0, a type that asks
    // for launcher 1 no longer reaches it and is not redirected.
    sparks->RemoveLauncher(&a);
    EXPECT_EQ(sparks->GetLauncher(0), &b); // the former launcher 1 answers to 0
    EXPECT_EQ(sparks->GetLauncher(1), nullptr);
    EXPECT_EQ(sparks->ExecuteSpark(toB, &owner), 0); // launcher 1 is gone
    EXPECT_EQ(b.sparks.size(), 1u);
    EXPECT_TRUE(a.sparks.empty());
}

TEST_F(SparkTest, ConfigurationNeedsTypesAndResetReplacesThem) {
    JS::RootedObject noTypes(CX(), Obj("{audio_group: 3}"));
    sparks->ApplyFrom(CX(), noTypes);
    EXPECT_EQ(sparks->iAudioGroup, 0); // nothing read without "types"
    // Entries that are not objects are passed over: four entries here make two types, and their
    // indices run on without gaps.
    JS::RootedObject desc(CX(), Obj("{audio_group: 3, types: [{name: 'x'}, 1, null, {name: 'y'}]}"));
    sparks->ApplyFrom(CX(), desc);
    EXPECT_EQ(sparks->iAudioGroup, 3);
    EXPECT_EQ(sparks->iTypes.Num(), 2);
    JS::RootedObject other(CX(), Obj("{types: [{name: 'z'}]}"));
    EXPECT_EQ(sparks->Reset_JS(CX(), other), 0);
    EXPECT_EQ(sparks->iTypes.Num(), 1);
    // Index 0 shows that the earlier types went, and not just that a new one was added to them.
    EXPECT_EQ(sparks->GetType(ZQXString("z")), 0);
}

// ---- Nodes as owners ----

TEST_F(SparkTest, ANodeGivesItsPositionDirectionAndSpeed) {
    ZQX3DNode* node = Node();
    // A quarter turn about z: x becomes y.
    node->iWorldTM = ZQX3DMath::IdentityMatrix();
    node->iWorldTM.m[0] = 0;
    node->iWorldTM.m[1] = kOne;
    node->iWorldTM.m[4] = -kOne;
    node->iWorldTM.m[5] = 0;
    node->iWorldTM.m[12] = 3 * kOne;
    ZQXFXVECTOR p = Vec(kOne, 0, 0);
    // The offset is added to the node's position without being turned: (1, 0, 0) at x = 3 gives
    // (4, 0, 0), where a full transform by this matrix would give (3, 1, 0).
    node->GetSparkPos(p);
    EXPECT_EQ(p, Vec(4 * kOne, 0, 0));

    int seed = 5;
    ZQXFXVECTOR dir;
    node->GetSparkDit(0, 0, 0, 0, dir, seed);
    ZQXFXVECTOR xAxis;
    node->GetWorldXAxis(xAxis);
    EXPECT_EQ(dir, xAxis);
    EXPECT_EQ(seed, 5); // no draw

    // The z angle is drawn before the x angle.
    int mine = 77;
    const int bz = 16 + (ZQXMath::Rand(mine) & 511);
    // The width 104 - 40 = 64 is scaled by a random byte: a byte of 128 gives 40 + 32 = 72.
    const int ax = 40 + ((64 * (ZQXMath::Rand(mine) & 255)) >> 8);
    seed = 77;
    node->GetSparkDit(40, 104, 16, 17, dir, seed);
    // Equal seeds prove that two draws were taken, no more and no fewer.
    EXPECT_EQ(seed, mine);
    // The first angle tilts the direction away from the x axis and the second turns it about that
    // axis. With a first angle of 0 the sines vanish and the x axis is left, whatever the second
    // one is.
    const ZQXFXVECTOR local = {ZQXMath::QCos(ax), ZQXMath::FxMul(ZQXMath::QSin(ax), ZQXMath::QSin(bz)),
                               ZQXMath::FxMul(ZQXMath::QSin(ax), ZQXMath::QCos(bz))};
    EXPECT_EQ(dir, ZQX3DMath::TransNormal(local, node->iWorldTM));

    ZQXFXVECTOR v = Vec(0, 0, 0);
    node->ApplySparkSpeed(v, kOne);
    EXPECT_EQ(v, Vec(0, 0, 0)); // no spark bound
    const int t = AddType("{launcher: 0, density: 1}");
    // Binding notes the node's present position as the stub's last one, so only a move made after
    // this line counts as speed.
    node->BindSpark(sparks.get(), t);
    node->iWorldTM.m[12] += 2 * kOne;
    node->ApplySparkSpeed(v, kOne / 2);
    EXPECT_EQ(v, Vec(kOne, 0, 0)); // half the move since the stub last looked
    node->Release();
}

TEST_F(SparkTest, ABoundSparkFiresAtEveryLayerStep) {
    const int t = AddType("{launcher: 0, density: 1}");
    const int t2 = AddType("{launcher: 1, density: 2}");
    ZQX3DNode* node = Node();
    node->iWorldTM.m[12] = 5 * kOne;
    EXPECT_EQ(node->BindSpark(sparks.get(), t), 0);
    ZQX3DSparkStub* stub = node->lpSparkStub;
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->iRunning, 1);
    EXPECT_EQ(stub->iLastPos, Vec(5 * kOne, 0, 0));
    EXPECT_EQ(layer->list.Num(), 1);
    layer->Step();
    layer->Step();
    // One spark for each of the two steps, since the density is 1.
    ASSERT_EQ(a.sparks.size(), 2u);
    EXPECT_EQ(a.sparks[1].pos, Vec(5 * kOne, 0, 0));

    // The node's own UnbindSpark takes no stub and keeps the one it has for the next BindSpark.
    // The system's UnbindSpark, used in the next test, lets the stub go and clears the node's
    // pointer.
    EXPECT_EQ(node->UnbindSpark(), 0); // stopped, kept
    EXPECT_EQ(node->lpSparkStub, stub);
    EXPECT_EQ(layer->list.Num(), 0);
    layer->Step();
    EXPECT_EQ(a.sparks.size(), 2u);

    EXPECT_EQ(node->BindSpark(sparks.get(), t2), 0); // the same stub, a new type, running
    EXPECT_EQ(node->lpSparkStub, stub);
    EXPECT_EQ(layer->list.Num(), 1);
    layer->Step();
    EXPECT_EQ(b.sparks.size(), 2u);

    // A freed node takes its stub with it.
    node->Release();
    EXPECT_TRUE(sparks->iStubs.IsEmpty());
    EXPECT_EQ(layer->list.Num(), 0);
    // One removal for the unbinding and one for the node's release while the second binding was
    // running.
    EXPECT_EQ(layer->removes, 2);
}

TEST_F(SparkTest, UnbindingIgnoresAStubOfAnotherSystem) {
    ParticleLayer otherLayer(env.get());
    // Declared after its layer, so it is destroyed before it.
    ZQX3DSparkSys other(&otherLayer);
    ZQX3DNode* node = Node();
    // Neither system has a spark type in this test. Binding works all the same, and since no layer
    // steps, the index is not fired.
    ZQX3DSparkStub* stub = other.BindSpark(node, 0);
    sparks->UnbindSpark(stub);
    EXPECT_EQ(node->lpSparkStub, stub);
    // Binding the node to a second system lets the first stub go.
    ZQX3DSparkStub* mine = sparks->BindSpark(node, 0);
    // A node has room for one stub, so the new binding has to take the old stub out of its system
    // and off that system's layer.
    EXPECT_TRUE(other.iStubs.IsEmpty());
    EXPECT_EQ(otherLayer.list.Num(), 0);
    EXPECT_EQ(node->lpSparkStub, mine);
    sparks->UnbindSpark(mine);
    EXPECT_EQ(node->lpSparkStub, nullptr);
    node->Release();
}

// The layer frees its update links before the spark system: running stubs
// are told, and neither their destructors nor a later stop hand the freed
// links back.
TEST_F(SparkTest, StubsForgetTheLayerThatWentFirst) {
    const int t = AddType("{launcher: 0, density: 1}");
    ZQX3DNode* n1 = Node();
    ZQX3DNode* n2 = Node();
    n1->BindSpark(sparks.get(), t);
    n2->BindSpark(sparks.get(), t);
    ASSERT_EQ(layer->list.Num(), 2);
    // Stands for the layer's end: each running stub must be marked as stopped and drop its link
    // while the list can still reach it.
    layer->list.DetachAll(layer.get());
    EXPECT_EQ(n1->lpSparkStub->iRunning, 0);
    EXPECT_EQ(n1->lpSparkStub->lpUpdateLink, nullptr);
    n1->UnbindSpark();
    n1->BindSpark(sparks.get(), t); // no layer to resume on
    EXPECT_EQ(n1->lpSparkStub->iRunning, 0);
    // Copied now because the layer that holds the counter is deleted on the next line.
    const int removes = layer->removes;
    layer.reset(); // its list is gone
    n1->Release();
    // The system deletes the stubs it still has and clears their nodes' pointers, so n2 can be
    // released afterwards. TearDown then resets two empty pointers, which does nothing.
    sparks.reset(); // n2's stub is deleted with the system
    EXPECT_EQ(n2->lpSparkStub, nullptr);
    n2->Release();
    EXPECT_EQ(removes, 0);
}

TEST_F(SparkTest, StopAllTakesEveryStubOffTheList) {
    const int t = AddType("{launcher: 0, density: 1}");
    ZQX3DNode* n = Node();
    n->BindSpark(sparks.get(), t);
    sparks->StopAll();
    EXPECT_EQ(layer->list.Num(), 0);
    // The stub stays bound to its node after StopAll; it has merely stopped.
    EXPECT_EQ(n->lpSparkStub->iRunning, 0);
    n->Release();
}

} // namespace
