// The world's voice lines, its music and the pet names: lists that leave missing files out, the
// voice each customer type speaks with, and music that is stopped when it is replaced or dropped.
#include "engine/core/file.h"
#include "engine/core/path_map.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "game/core/tests/built_world.h"
#include "game/core/upgrade_image.h"

#include <filesystem>
#include <set>

// Checks the sound side of a shop world against files on disk. The fixture copies one committed
// ogg to whatever name a test needs, and the world then finds, picks or plays it. Sounds are
// compared by pointer with TSound::Get for the same path and arguments, so equal means the very
// same shared sound. PauseAll(false) serves as the probe for playing: it answers true while the
// sound plays and false once it is stopped or before it starts. Files must be in place before the
// world looks for them.
class SoundsTest : public BuiltWorldTest {
protected:
    // An ogg of the committed assets under another name.
    void Ogg(const std::string& name) {
        const std::filesystem::path target = std::filesystem::path(mRoot) / "assets" / name;
        // copy_file makes no folders, so the ones above the target, such as audio/sfx/man, have to
        // exist first.
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "assets/audio/sfx/click1.ogg", target,
                                   std::filesystem::copy_options::overwrite_existing);
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    }
};

TEST_F(SoundsTest, VoiceListsHoldTheFilesThatLoad) {
    Ogg("audio/sfx/man/man_denial_2.ogg");
    Ogg("audio/sfx/man/man_denial_4.ogg");
    Ogg("audio/sfx/man/man_unhappy_3.ogg");
    Ogg("audio/sfx/western/western_ready_5.ogg");
    Ogg("audio/sfx/western/western_ready_1.ogg");
    Ogg("audio/sfx/brisle/brisle_negative_8.ogg");
    ShopWorld& w = *mWorld;
    w.LoadVoiceTables();
    w.LoadVoiceTables();  // loading again does not duplicate lines
    // Compared by address below: two customer types share a voice when they get the same object,
    // not merely equal lines.
    const CustomerVoice* man = &w.VoiceOfType(CustomerType::kDad);
    EXPECT_EQ(man->mDenial.size(), 2u);
    EXPECT_EQ(&w.VoiceOfType(CustomerType::kDude), man) << "the dude speaks with the man's voice";
    for (CustomerType type : kCustomerTypeList) {
        if (type != CustomerType::kDad && type != CustomerType::kDude) {
            EXPECT_NE(&w.VoiceOfType(type), man) << Number(type);
        }
    }

    // The set keeps each distinct line once. If both lines are equally likely, 40 picks miss one
    // of them with a chance of about 1 in 2^39.
    std::set<std::shared_ptr<TSound>> picked;
    for (int i = 0; i < 40; ++i)
        picked.insert(w.GetCustomerDenialSound(CustomerType::kDude));
    EXPECT_EQ(picked.size(), 2u) << "both lines come up, no empty pick";
    EXPECT_EQ(picked.count(nullptr), 0u);
    EXPECT_EQ(w.GetCustomerWalkOutSound(CustomerType::kDad),
              TSound::Get("audio/sfx/man/man_unhappy_3.ogg", true, 1000));
    EXPECT_EQ(w.GetCustomerUnhappySound(CustomerType::kWestern),
              TSound::Get("audio/sfx/western/western_ready_5.ogg", true, 1000))
        << "the western's fourth unhappy line is a ready line";
    EXPECT_EQ(w.GetCustomerWalkOutSound(CustomerType::kWestern),
              TSound::Get("audio/sfx/western/western_ready_1.ogg", true, 1000));
    // Empty lists answer nothing.
    EXPECT_EQ(w.GetCustomerImpressedSound(CustomerType::kDad), nullptr);
    EXPECT_EQ(w.GetKeeperHummingSound(), nullptr);
    EXPECT_EQ(w.PlayKeeperWhew(), nullptr);
    EXPECT_EQ(w.GetKeeperNegativeSound(), TSound::Get("audio/sfx/brisle/brisle_negative_8.ogg", true, 1000));
}

TEST_F(SoundsTest, MusicIsStoppedWhenReplacedOrDropped) {
    SoundRig rig;
    Ogg("audio/music/summer.ogg");
    Ogg("audio/music/spring.ogg");
    Ogg("audio/music/credits.ogg");
    ShopWorld& w = StoryWeek(1);
    w.PlaySeasonMusic();
    // This shared pointer keeps the sound alive after the world lets go of it, so it can still be
    // asked whether it plays.
    std::shared_ptr<TSound> summer = w.mMusic;
    ASSERT_EQ(summer, TSound::Get("audio/music/summer.ogg", false, 1001)) << "week 1 plays the summer music";
    ASSERT_TRUE(summer->PauseAll(false)) << "it plays";
    w.PlaySeasonMusic();
    EXPECT_EQ(w.mMusic, summer) << "an existing music blocks a new one";
    w.PlayCreditsMusic();
    EXPECT_NE(w.mMusic, summer);
    EXPECT_FALSE(summer->PauseAll(false)) << "the season music stopped when the credits replaced it";
    std::shared_ptr<TSound> credits = w.mMusic;
    ASSERT_TRUE(credits->PauseAll(false));
    // w refers to a destroyed world from here on, which is why the part below takes a new
    // reference from StoryWeek(4).
    mWorld.reset();
    EXPECT_FALSE(credits->PauseAll(false)) << "the world's end stopped its music";

    ShopWorld& week4 = StoryWeek(4);
    week4.PlaySeasonMusic();
    EXPECT_EQ(week4.mMusic, TSound::Get("audio/music/spring.ogg", false, 1001));
    week4.StopMusic();
    EXPECT_EQ(week4.mMusic, nullptr);
    week4.StopMusic();
}

TEST_F(SoundsTest, TheWeeksMusicIsOpenedBeforeTheTickThatPlaysIt) {
    SoundRig rig;
    Ogg("audio/music/summer.ogg");
    Ogg("audio/music/fall.ogg");
    ShopWorld& w = StoryWeek(1);
    w.PrepareSeasonMusic();  // as the play window does when a week begins
    // Held weakly here: only the world keeps it until the tick.
    const std::weak_ptr<TSound> summer = w.mSeasonMusic;
    ASSERT_FALSE(summer.expired());
    EXPECT_FALSE(summer.lock()->PauseAll(false)) << "opened, not playing";
    // Bounded by the flag and not by a tick count, so the test does not depend on when exactly the
    // music starts.
    while (!w.mMusicTried)
        w.Tick();
    ASSERT_TRUE(w.mMusic);
    EXPECT_EQ(w.mMusic, summer.lock()) << "the tick plays what was opened before it";
    EXPECT_TRUE(w.mMusic->PauseAll(false));

    // The next week's music is opened when that week begins; the day's music stops at its end.
    w.StopMusic();
    w.StartDay();
    // Week 1 becomes week 2, whose music is fall; preparing it opens the file but leaves mMusic
    // null until a tick plays it.
    w.AdvanceWeek();
    w.PrepareSeasonMusic();
    EXPECT_EQ(w.mSeasonMusic, TSound::Get("audio/music/fall.ogg", false, 1001));
    EXPECT_EQ(w.mMusic, nullptr);
}

TEST_F(SoundsTest, PetNamesAreOneWordALine) {
    // Covers several line forms at once: blank lines are skipped, the \r goes, a space, a tab or
    // the byte 0xe9 becomes an underscore, and the last line counts without a newline.
    const std::string text = "Biscuit\n\nSir Wags\r\nP\xe9pin\n\n\tZ\nLast";
    WriteAsset("pet_names.txt", std::vector<uint8_t>(text.begin(), text.end()));
    PetNameList names;
    EXPECT_FALSE(names.Load("missing.txt"));
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_EQ(names.Pick(5), TString()) << "an empty list answers the empty text";
    ASSERT_TRUE(names.Load("pet_names.txt"));
    const std::vector<std::string> expected = {"Biscuit", "Sir_Wags", "P_pin", "_Z", "Last"};
    ASSERT_EQ(names.Count(), int(expected.size()));
    for (int i = 0; i < names.Count(); ++i)
        EXPECT_EQ(std::string(names.At(i).CStr()), expected[size_t(i)]);
    // The pick wraps around the list: 6 % 5 = 1, the second name.
    EXPECT_EQ(names.Pick(6), TString("Sir_Wags"));
    EXPECT_FALSE(names.Load("missing.txt"));
    EXPECT_EQ(names.Count(), 5) << "a failed load leaves the list";
    // Two, because the load was tried on the empty list and again on the full one.
    EXPECT_EQ(CountLogged("PetNameList::Load: missing.txt is missing"), 2);
    // A file without a name says so.
    WriteAsset("empty_names.txt", {'\n', '\r', '\n'});
    PetNameList none;
    // The load succeeds since the file was read; callers have to ask IsEmpty() to learn that it
    // gave no names.
    EXPECT_TRUE(none.Load("empty_names.txt"));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(CountLogged("PetNameList::Load: empty_names.txt holds no names"), 1);

    // This world is built after pet_names.txt was written, so its five names come from that file.
    ShopWorld& w = Build(false);
    EXPECT_EQ(w.mPetNames.Count(), 5) << "the world reads the names file";

    struct Image {
        UpgradeId id;
        const char* name;
    };
    // Two upgrades may share a picture, those without one give the empty text, and ids outside the
    // list, here 40 and -1, are answered the same way.
    const Image images[] = {{kUpgradeFishTank, "cages/fishtank"},
                            {kUpgradeFishBreeder, "cages/fishtank"},
                            {kUpgradeDonationBox, ""},
                            {kUpgradeCashRegister, ""},
                            {kUpgradeWaterStation, ""},
                            {kUpgradePawCarpet, "floors/floor_paw_01"},
                            {kUpgradeHedgehogUltraFeeder, "food/cat_feeder04.png"},
                            {static_cast<UpgradeId>(40), ""},
                            {static_cast<UpgradeId>(-1), ""}};
    for (const Image& i : images)
        EXPECT_EQ(UpgradeImageName(i.id), TString(i.name)) << Number(i.id);
}

TEST_F(SoundsTest, TheCleaningSoundRunsOnWhileScrubbingGoesOn) {
    SoundRig rig;
    Ogg("audio/sfx/fish_bubbles.ogg");
    Ogg("audio/sfx/floor_mop1_loop.ogg");
    Ogg("audio/sfx/floor_mop2_loop.ogg");
    ShopWorld& w = StoryWeek(2);
    w.StartCleaningSound();
    ASSERT_TRUE(w.mCleaningSoundOn);
    const std::shared_ptr<TSoundInstance> instance = w.mCleaningSound;
    ASSERT_NE(instance, nullptr);
    const std::shared_ptr<TSound> bubbles = w.mAssets.GetSound(TString("audio/sfx/fish_bubbles.ogg"));
    EXPECT_EQ(instance->GetFollowing(), bubbles) << "the bubbles play twice";
    EXPECT_EQ(instance->GetCallBack(), &w.mSweepLoop);

    // Each piece that ends queues a mop loop, one of the two.
    const std::shared_ptr<TSound> mops[2] = {TSound::Get("audio/sfx/floor_mop1_loop.ogg", true, 1000),
                                              TSound::Get("audio/sfx/floor_mop2_loop.ogg", true, 1000)};
    std::set<std::shared_ptr<TSound>> queued;
    for (int i = 0; i < 30; ++i) {
        // Called by hand in place of a sound reaching its end. With two evenly drawn loops, 30
        // calls miss one with a chance of about 1 in 2^29.
        w.mSweepLoop.OnSoundEnd(instance, nullptr);
        queued.insert(instance->GetFollowing());
    }
    EXPECT_EQ(queued, (std::set<std::shared_ptr<TSound>>{mops[0], mops[1]}));

    // A scrub holds the sound five ticks; then it stops and queues nothing more.
    Ticks(4);
    // Started again after 4 ticks, the hold counts from here: five more ticks, nine in all since
    // the first start, still find it on, and the next one ends it.
    w.StartCleaningSound();
    EXPECT_EQ(w.mCleaningSound, instance) << "a running sound is not started again";
    Ticks(5);
    EXPECT_TRUE(w.mCleaningSoundOn);
    w.Tick();
    EXPECT_FALSE(w.mCleaningSoundOn);
    EXPECT_FALSE(bubbles->PauseAll(false)) << "stopped";
    // Clears the callback and the follower, so whatever GetFollowing answers next was queued by
    // this one call.
    instance->SetCallBack(nullptr, nullptr);
    w.mSweepLoop.OnSoundEnd(instance, nullptr);
    EXPECT_EQ(instance->GetFollowing(), nullptr);

    // A loop whose world is going does nothing.
    w.StartCleaningSound();
    // Built on the same live world while its cleaning sound is on, so only Detach can be what
    // keeps it from queuing a mop loop.
    SweepLoop detached(&w);
    detached.Detach();
    w.mCleaningSound->SetCallBack(nullptr, nullptr);
    detached.OnSoundEnd(w.mCleaningSound, nullptr);
    EXPECT_EQ(w.mCleaningSound->GetFollowing(), nullptr);
}

TEST_F(SoundsTest, PauseSilencesTheKeepersVoiceAndTheCleaning) {
    SoundRig rig;
    Ogg("audio/sfx/brisle/brisle_negative_8.ogg");
    Ogg("audio/sfx/fish_bubbles.ogg");
    ShopWorld& w = StoryWeek(2);
    w.LoadVoiceTables();
    // A third item in full hands: the keeper speaks a negative line.
    FRShopKeeper& keeper = w.GetShopKeeper();
    ASSERT_TRUE(keeper.PickUp(&w.mTools[kToolSlotFishFood], false));
    ASSERT_TRUE(keeper.PickUp(&w.mTools[kToolSlotVacuumPump], false));
    // The keeper carries two items at most; the refusal itself makes the keeper speak.
    ASSERT_FALSE(keeper.PickUp(&w.mTools[kToolSlotBirdSeed], false));
    // One negative file was copied, so this pick is the same sound the keeper has just used.
    const std::shared_ptr<TSound> line = w.GetKeeperNegativeSound();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->PauseAll(false)) << "the line plays";
    w.StartCleaningSound();
    const std::shared_ptr<TSound> bubbles = w.mAssets.GetSound(TString("audio/sfx/fish_bubbles.ogg"));
    ASSERT_TRUE(bubbles->PauseAll(false));

    w.Pause();
    EXPECT_FALSE(line->PauseAll(false)) << "the keeper falls silent with the pause";
    EXPECT_FALSE(bubbles->PauseAll(false)) << "and so does the cleaning";
    EXPECT_EQ(CountScripts("DoModal('scripts/pause.lua')"), 1);
}
