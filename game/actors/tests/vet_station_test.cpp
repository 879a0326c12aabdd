// The vet station: the clock's pictures, a treatment that ends in one happy sound and the plus,
// a pet placed already treated, the reset that puts a forgotten patient back into stock once
// (story, at the limit, challenge), the use rectangle and the upgrade.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "game/actors/sale_pet.h"
#include "game/actors/tests/world_fixture.h"
#include "game/actors/vet_station.h"
#include "game/core/game_mode.h"

namespace {

// A fish whose carried picture the test gives.
class FishProbe : public FRSalePet {
public:
    FishProbe(ShopWorld* world, const std::shared_ptr<TTexture>& image)
        : FRSalePet(PetSpecies::kFish, PetColour::kGreen, world) {
        mFishImage = image;
    }
};

class VetTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        mWorld->mProgress.Upgrade(kUpgradeVetStation) = 1;
    }
    void TearDown() override {
        // The query is set through a free function and outlives a test. The reset test installs a
        // lambda that refers to an element of its local case table, which would dangle once that
        // test returns.
        SetChallengeModeQuery(nullptr);
        WorldTest::TearDown();
    }
    // The world's record of a kind, fresh; kittens and puppies have none (they are adopted).
    FRSalePet* Record(PetSpecies species, PetColour colour) {
        FRSalePet* record = mWorld->GetSalePet(species, colour);
        // Overwriting the record in place keeps the pointer the world itself holds, while nothing
        // set by an earlier case carries over. Callers must be ready for a null result.
        if (record)
            *record = FRSalePet(species, colour, mWorld.get());
        return record;
    }
};

TEST(VetClock, ThePictureCountsTheTreatmentInEighths) {
    struct Case {
        int ticksLeft, image;
    };
    // 240 ticks over eight pictures gives 30 ticks to a picture. With 211 left 29 ticks have gone,
    // still picture 0; with 210 left 30 have gone and picture 1 begins. The last picture holds
    // from 30 down to 1.
    const Case cases[] = {{240, 0}, {211, 0}, {210, 1}, {120, 4}, {31, 6}, {30, 7}, {1, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(FRVetStation::TimerImageIndex(c.ticksLeft), c.image) << c.ticksLeft;
}

TEST_F(VetTest, ATreatmentRunsTwoHundredFortyTicksAndEndsInOneHappySound) {
    SoundRig rig;
    WriteAsset("audio/sfx/fish_happy.ogg", EncodeTone(0.1, 22050, 1, 1));
    const std::shared_ptr<TSound> happy = TSound::Get("audio/sfx/fish_happy.ogg", true, 1000);
    ASSERT_TRUE(happy);
    FRSalePet fish(PetSpecies::kFish, PetColour::kGreen, mWorld.get());
    FRVetStation vet(mWorld.get());
    vet.SetPatient(&fish, false);
    EXPECT_TRUE(vet.IsTreating());
    int sounds = 0, treatedAt = -1;
    // Runs 60 ticks past the expected end, so a treatment that started over or repeated its sound
    // would show in the counts.
    for (int tick = 1; tick <= 300; ++tick) {
        vet.Update();
        // StopAll reports whether the sound was playing and also silences it, so a tone lasting
        // several ticks is counted once, at its start.
        sounds += happy->StopAll() ? 1 : 0;
        if (treatedAt < 0 && vet.GetPatientVetMark())
            treatedAt = tick;
    }
    EXPECT_EQ(treatedAt, 240);
    EXPECT_EQ(sounds, 1);
    EXPECT_FALSE(vet.IsTreating());
    EXPECT_EQ(vet.GetPatient(), &fish) << "the pet waits on the station to be taken";

    // Placed already treated: the plus at once, no clock, no sound.
    vet.SetPatient(&fish, true);
    EXPECT_TRUE(vet.GetPatientVetMark());
    EXPECT_EQ(vet.GetTimer(), 0);
    EXPECT_FALSE(vet.IsTreating());
    vet.Update();
    EXPECT_FALSE(happy->StopAll());

    // A reset mid-treatment ends it without the sound.
    vet.SetPatient(&fish, false);
    // 100 of the 240 ticks have run when the reset comes. The 300 that follow are more than the
    // 140 left, so a clock still running would reach its end and be heard.
    for (int tick = 0; tick < 100; ++tick)
        vet.Update();
    vet.Reset();
    for (int tick = 0; tick < 300; ++tick)
        vet.Update();
    EXPECT_FALSE(happy->StopAll());
    EXPECT_FALSE(vet.GetPatientVetMark());
    EXPECT_EQ(vet.GetPatient(), nullptr);
}

// Where the patient is a carried pet with a record beside it, both counts must rise: 3 becomes 4
// in each. Where the patient is the record itself there is one object, and it must go to 4, not 5.
TEST_F(VetTest, AResetPutsTheForgottenPatientBackIntoStockOnce) {
    struct Case {
        const char* what;
        PetSpecies species;
        int count;
        bool challenge, patientIsRecord;
        int after;
    };
    const Case cases[] = {
        {"story, the record itself on the station", PetSpecies::kFish, 3, false, true, 4},
        {"story, a carried fish beside its record", PetSpecies::kFish, 3, false, false, 4},
        {"a hedgehog at its limit of 20", PetSpecies::kHedgehog, 20, false, true, 20},
        {"a hedgehog below it", PetSpecies::kHedgehog, 19, false, true, 20},
        {"a kitten at its limit of 1", PetSpecies::kKitten, 1, false, false, 1},
        {"a puppy below it", PetSpecies::kPuppy, 0, false, false, 1},
        {"the challenge's stock is fixed", PetSpecies::kFish, 3, true, true, 3},
    };
    for (const Case& c : cases) {
        SetChallengeModeQuery([&c] { return c.challenge; });
        FRSalePet* record = Record(c.species, PetColour::kRed);
        if (record)
            record->SetCount(c.count);
        FRSalePet carried(c.species, PetColour::kRed, mWorld.get());
        carried.SetCount(c.count);
        FRVetStation vet(mWorld.get());
        // Kittens and puppies have no record, so their cases put the carried pet on the station;
        // asking for the record there would place a null patient.
        vet.SetPatient(c.patientIsRecord ? record : &carried, false);
        vet.Reset();
        if (record) {
            EXPECT_EQ(record->GetCount(), c.after) << c.what;
        }
        if (!c.patientIsRecord) {
            EXPECT_EQ(carried.GetCount(), c.after) << c.what;
        }
        EXPECT_EQ(vet.GetPatient(), nullptr) << c.what;
        EXPECT_EQ(vet.GetTimer(), 0) << c.what;
        EXPECT_FALSE(vet.GetPatientVetMark()) << c.what;
    }
    FRVetStation empty(mWorld.get());
    empty.Reset();
    EXPECT_EQ(empty.GetPatient(), nullptr);
}

TEST_F(VetTest, AFishPatientIsDrawnInItsBagAtAThird) {
    FishProbe fish(mWorld.get(), Picture("fish.png", 30, 30, false));
    mWorld->mAssets.AddAsset("counters/vet_station", Picture("counters/vet_station.png", 200, 100, false));
    FRVetStation vet(mWorld.get());
    vet.SetPosition(300, 300);
    vet.ComputeLayout();
    vet.GetSprite()->SetImage(nullptr);  // the patient alone is drawn
    vet.SetPatient(&fish, true);
    // Counts the pixels that are not black after a draw over black. The mask keeps the three
    // colour bytes and drops the top one, so an opaque black pixel does not count.
    const auto lit = [&] {
        EXPECT_TRUE(DrawOverBlack([&] { vet.Draw(); }));
        int count = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                count += (Pixel(x, y) & 0xffffffu) != 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(lit(), 10 * 10) << "30 pixels at a third";
    mWorld->mOverlays[FloorOverlay::kBag] = Picture("bag.png", 20, 20, false);
    // The bag's 400 pixels and the fish's 100 are counted as a union. More than 400 means part of
    // the fish shows outside the bag; 500 would mean no overlap at all.
    const int bagged = lit();
    EXPECT_GT(bagged, 20 * 20) << "the bag behind the fish";
    EXPECT_LE(bagged, 20 * 20 + 10 * 10);
}

TEST_F(VetTest, TheUseRectangleHitsOnlyWithAPatientAndNothingWithoutTheUpgrade) {
    // Its left half clear.
    mWorld->mAssets.AddAsset("counters/vet_station", Picture("counters/vet_station.png", 200, 100, true));
    FRVetStation vet(mWorld.get());
    vet.SetPosition(300, 300);
    vet.ComputeLayout();
    const TRect use = vet.GetUseRect();
    EXPECT_EQ(use.right - use.left, 90);
    EXPECT_EQ(use.bottom - use.top, 90);
    EXPECT_FLOAT_EQ(vet.GetPatientPoint().x, float(use.left + use.right) / 2);
    EXPECT_FLOAT_EQ(vet.GetPatientPoint().y, float(use.top + use.bottom) / 2);
    const TVec2 clear(float(use.left + 5), float(use.top + 35));  // on the picture's clear half
    const DrawParams plain;
    // This miss gives the later hit its meaning: the point lies on a clear part of the picture, so
    // a hit after the pet arrives can come from the use rectangle alone.
    ASSERT_FALSE(vet.HitTest(clear, plain, 1)) << "an empty station answers its picture";
    FRSalePet fish(PetSpecies::kFish, PetColour::kGreen, mWorld.get());
    vet.SetPatient(&fish, false);
    EXPECT_TRUE(vet.HitTest(clear, plain, 1));
    EXPECT_FALSE(vet.HitTest(TVec2(float(use.right + 1), float(use.top + 5)), plain, 1));
    EXPECT_TRUE(vet.CanInteract());
    // The patient stays on the station, so the checks below show that a missing upgrade overrules
    // both the patient and the rectangle that was hit a moment ago.
    mWorld->mProgress.Upgrade(kUpgradeVetStation) = 0;
    EXPECT_FALSE(vet.IsEnabled());
    EXPECT_FALSE(vet.CanInteract());
    EXPECT_FALSE(vet.HitTest(clear, plain, 1));
}

}  // namespace
