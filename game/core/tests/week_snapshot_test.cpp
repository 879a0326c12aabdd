// The end-of-week snapshot: written whole, read back exactly, and a damaged or foreign file
// changing nothing.
#include "game/core/week_snapshot.h"

#include "engine/core/save_failures.h"
#include "engine/core/stored_file.h"
#include "game/core/player_file.h"
#include "game/core/player_notices.h"
#include "game/core/tests/built_world.h"
#include "game/core/user_map.h"
#include "game/core/word_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class WeekSnapshotTest : public BuiltWorldTest {
protected:
    void SetUp() override {
        BuiltWorldTest::SetUp();
        mRegistry = std::make_unique<UserMap>();
        mRegistry->AddUser("Anna");
        SetCurrentPlayerQuery([] { return TString("Anna"); });
    }
    void TearDown() override {
        SetCurrentPlayerQuery(nullptr);
        mRegistry.reset();
        BuiltWorldTest::TearDown();
    }
    // The file system keeps user files under lower-case names.
    std::string UserPath(const std::string& name) const {
        std::string lower = name;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return mRoot + "/user/" + lower;
    }
    std::string SnapshotPath(int week) const {
        return UserPath(std::string(ShopWorld::CurrentPlayerStem().CStr()) + std::to_string(week) + ".dat");
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static void WriteText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The words as the game cuts them: white space and bytes above 0x7F separate them.
    static std::vector<std::string> Words(const std::string& text) {
        std::vector<std::string> words(1);
        for (const char c : text) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x80 && !std::isspace(byte))
                words.back() += c;
            else if (!words.back().empty())
                words.emplace_back();
        }
        if (words.back().empty())
            words.pop_back();
        return words;
    }
    static std::string Join(const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& word : words)
            text += word + " ";
        return text;
    }
    // A shop far from its start: every kind of value the snapshot holds changed.
    static void Change(ShopWorld& w) {
        w.mTutorial.SetDone(kTutorialBase, true);
        w.mTutorial.SetDone(kTutorialVet, true);
        w.mProgress.At(ProgressRecord::kCash) = 1234;
        w.mProgress.At(ProgressRecord::kDonations) = 56;
        w.mProgress.At(ProgressRecord::kWeek) = 11;
        w.SetUpgradeFlag(kUpgradeExoticBirdCage, true, false);
        w.SetUpgradeFlag(kUpgradeWaterStation, true, false);
        w.SetSupplyCount(kSupplyBirdSeed, 7, false);
        CatalogEntry& entry = w.mCatalog.PetEntry(PetSpecies::kBird, PetColour::kRainbow);
        entry.mCount = 9;
        entry.mSeen = true;
        entry.mUnlimited = false;
        entry.mUnlockWeek = 40;
        w.mSalePets[3].SetCount(5);
        w.mSalePets[20].SetCount(0);
        w.mAdoptablePets[2].SetAdoptState(AdoptState::kStore);
        // A blue puppy of its own tint, size and name.
        w.mAdoptablePets[5].SetRecord({3, 3, 0.55f, 0.4f, 0.875f, 0, TString("Pepper")});
        w.ChooseStorePet(StorePetKind::kPuppy);
    }

    std::unique_ptr<UserMap> mRegistry;
};

}  // namespace

TEST_F(WeekSnapshotTest, ASavedWeekReadsBackExactly) {
    ShopWorld& saved = Build(false, "77");
    Change(saved);
    ASSERT_TRUE(saved.SaveWeekSnapshot(11));
    const std::string text = ReadText(SnapshotPath(11));
    EXPECT_EQ(text, WeekSnapshotText(saved));
    EXPECT_EQ(Words(text).size(), size_t(kSnapshotWordCount));
    EXPECT_EQ(text.substr(0, 21), "ver030 1\n0\n0\n0\n1\n0\n0\n") << "the tag and the seven flags, a line each";
    const std::string savedText = WeekSnapshotText(saved);

    // Another seed (the saved world is gone): other adoptable pets, names and stock until the file is read.
    ShopWorld& loaded = Build(false, "5");
    ASSERT_NE(WeekSnapshotText(loaded), savedText);
    ASSERT_TRUE(loaded.LoadWeekSnapshot(11));
    EXPECT_EQ(WeekSnapshotText(loaded), savedText);
    EXPECT_EQ(loaded.mProgress.At(ProgressRecord::kCash), 1234);
    EXPECT_EQ(loaded.GetWeek(), 11);
    EXPECT_TRUE(loaded.HasUpgrade(kUpgradeWaterStation));
    EXPECT_EQ(loaded.mNewItemFlags[ShopWorld::UpgradeNewItemSlot(kUpgradeWaterStation)], NewItemFlag::kHeld)
        << "owned, not announced again";
    EXPECT_EQ(loaded.mProgress.Supply(kSupplyBirdSeed), 7) << "the saved counter wins over the upgrade's supplies";
    EXPECT_TRUE(loaded.IsTutorialDone(kTutorialVet));
    EXPECT_EQ(loaded.mStorePet.GetPetKind(), StorePetKind::kPuppy);
    EXPECT_EQ(loaded.mAdoptablePets[2].GetAdoptState(), AdoptState::kStore);
    EXPECT_STREQ(loaded.mAdoptablePets[5].GetName().CStr(), "Pepper");
    EXPECT_FLOAT_EQ(loaded.mAdoptablePets[5].GetTint().g, 0.55f);
    EXPECT_FLOAT_EQ(loaded.mAdoptablePets[5].GetScale(), 0.875f);

    // Words after the store pet are ignored.
    WriteText(SnapshotPath(11), text + "7 extra words\n");
    ShopWorld& extra = Build(false, "5");
    ASSERT_TRUE(extra.LoadWeekSnapshot(11));
    EXPECT_EQ(WeekSnapshotText(extra), savedText);
}

// However long a name the file held, the week saved after it is read holds it whole, as one word,
// and the next pet's fields where they belong.
TEST_F(WeekSnapshotTest, ALongPetNameIsSavedWhole) {
    ShopWorld& w = Build(false, "77");
    const std::string name = "Bonn" + std::string(150, 'M') + "feedclean/pup";
    w.mAdoptablePets[5].SetRecord({3, 3, 0.7f, 1.0f, 1.0f, 0, TString(name.c_str())});
    ASSERT_TRUE(w.SaveWeekSnapshot(3));
    const std::string text = ReadText(SnapshotPath(3));
    EXPECT_EQ(Words(text).size(), size_t(kSnapshotWordCount));
    ShopWorld& loaded = Build(false, "5");
    ASSERT_TRUE(loaded.LoadWeekSnapshot(3));
    EXPECT_EQ(loaded.mAdoptablePets[5].GetName().CStr(), name);
    EXPECT_EQ(WeekSnapshotText(loaded), text);
}

TEST_F(WeekSnapshotTest, ATutorialEndedInTheShopStaysEndedForTheWeeksRetryAndContinue) {
    // Week 1 ends and is saved; the shop before week 2 runs its tutorial, which the player ends.
    ShopWorld& w = StoryWeek(1);
    w.mTutorial.SetDone(kTutorialBase, true);
    ASSERT_TRUE(w.SaveWeekSnapshot(1));
    const std::string before = ReadText(SnapshotPath(1));
    w.mProgress.At(ProgressRecord::kWeek) = 2;
    w.mProgress.At(ProgressRecord::kCash) += 500;  // bought or sold in the shop: not the snapshot's business
    w.mTutorial.SetDone(kTutorialBase, false);     // a flag the shop cleared is not taken back
    w.mTutorial.SetDone(kTutorialShopping, true);
    ASSERT_TRUE(w.KeepTutorialFlags());

    const std::string after = ReadText(SnapshotPath(1));
    EXPECT_EQ(after.substr(0, 21), "ver030 1\n1\n0\n0\n0\n0\n0\n") << "base and shop tutorials done";
    EXPECT_EQ(after.substr(21), before.substr(21)) << "the rest of the week as it was saved";
    ShopWorld& retried = Build(false, "5");
    ASSERT_TRUE(retried.LoadWeekSnapshot(1));
    EXPECT_TRUE(retried.IsTutorialDone(kTutorialShopping)) << "the shop's tutorial does not come back";

    // A byte above 0x7F separates words as a blank does: the flags found are the flags read.
    std::string highSeparated = after;
    highSeparated[6] = '\xa0';
    WriteText(SnapshotPath(1), highSeparated);
    retried.mProgress.At(ProgressRecord::kWeek) = 2;
    ASSERT_TRUE(retried.KeepTutorialFlags());
    EXPECT_TRUE(retried.LoadWeekSnapshot(1)) << "no word of the week lost";
    EXPECT_EQ(ReadText(SnapshotPath(1)), after);

    // Nothing to keep without the snapshot the week starts from.
    retried.mProgress.At(ProgressRecord::kWeek) = 5;
    EXPECT_FALSE(retried.KeepTutorialFlags());
}

// Opening a story saves the opened week again. Another copy that ended the shop's tutorial in
// that week after this one read it keeps its end: the tutorial does not come back.
TEST_F(WeekSnapshotTest, ATutorialAnotherCopyEndedStaysEndedWhenTheWeekIsSavedAgain) {
    ASSERT_TRUE(StoryWeek(1).SaveWeekSnapshot(1));
    ShopWorld& opened = Build(false, "5");
    ASSERT_TRUE(opened.LoadWeekSnapshot(1));
    ASSERT_FALSE(opened.IsTutorialDone(kTutorialShopping));

    // The other copy keeps the shop tutorial's end: the second of the seven flags.
    std::string kept = ReadText(SnapshotPath(1));
    ASSERT_EQ(kept.substr(0, 11), "ver030 0\n0\n");
    kept[9] = '1';
    WriteText(SnapshotPath(1), kept);
    opened.mProgress.At(ProgressRecord::kWeek) = 1;
    ASSERT_TRUE(opened.SaveWeekSnapshot(1));
    EXPECT_EQ(Words(ReadText(SnapshotPath(1)))[size_t(1 + kTutorialShopping)], "1");
    ShopWorld& continued = Build(false, "5");
    ASSERT_TRUE(continued.LoadWeekSnapshot(1));
    EXPECT_TRUE(continued.IsTutorialDone(kTutorialShopping)) << "the shop's tutorial does not come back";
}

TEST_F(WeekSnapshotTest, APetTheKeeperCarriesIsSavedInTheStock) {
    ShopWorld& w = Build(false);
    FRSalePet* fish = w.GetSalePet(PetSpecies::kFish, PetColour::kGreen);
    ASSERT_NE(fish, nullptr);
    fish->SetCount(3);
    ASSERT_TRUE(fish->ChangeStock(-1));
    ASSERT_TRUE(w.GetShopKeeper().PickUp(fish, false));
    ASSERT_TRUE(w.SaveWeekSnapshot(2));
    const std::vector<std::string> words = Words(ReadText(SnapshotPath(2)));
    // Stock words follow the tag, 7 flags, 3 values, 56 progress values and 112 x 5 catalogue words.
    const size_t greenFish = 1 + 7 + 3 + 56 + 560 + 0 * 5 + 2;
    EXPECT_EQ(words.at(greenFish), "3");
    EXPECT_EQ(w.GetShopKeeper().GetFirstHeldItem(), nullptr);
}

TEST_F(WeekSnapshotTest, ADamagedOrForeignFileChangesNothing) {
    ShopWorld& source = Build(false, "77");
    Change(source);
    const std::vector<std::string> good = Words(WeekSnapshotText(source));
    ASSERT_EQ(good.size(), size_t(kSnapshotWordCount));
    auto with = [&good](size_t index, const std::string& word) {
        std::vector<std::string> words = good;
        words.at(index) = word;
        return Join(words);
    };
    auto shortBy = [&good](size_t missing) {
        return Join(std::vector<std::string>(good.begin(), good.end() - std::ptrdiff_t(missing)));
    };
    const size_t week = 1 + 7 + 2, firstPet = 1 + 7 + 3 + 56 + 560 + 35;
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"an older tag", with(0, "ver029")},
        {"empty", ""},
        {"the store pet missing", shortBy(1)},
        {"cut in the catalogue", shortBy(400)},
        {"a word no number", with(week - 1, "12x")},
        {"week 54", with(week, "54")},
        {"a negative week", with(week, "-1")},
        {"an int overflow", with(week - 2, "99999999999")},
        {"store pet 4", with(good.size() - 1, "4")},
        {"a pet colour 5", with(firstPet, "5")},
        {"a tint not a number", with(firstPet + 2, "nan")},
        {"a tint above 1", with(firstPet + 3, "1.5")},
        {"an upgrade flag 2", with(1 + 7 + 3 + 5, "2")},
        {"a negative stock", with(firstPet - 1, "-3")},
        // A word is cut at a NUL when it is kept: the week read would not be the week saved.
        {"a NUL after a value's digits", with(week, std::string("2\0\x01", 3))},
        {"a NUL in a pet's name", with(firstPet + 6, std::string("Bon\0nie", 7))},
        {"a pet's name that is a NUL", with(firstPet + 6, std::string(1, '\0'))},
        // One blank between words is all the game writes: a longer run may hold a lost digit.
        {"a number's last digit turned into a blank", with(week - 1, "5 ")},
        {"a number's first digit turned into a blank", with(week - 1, "\xb5" "6")},
    };
    // One world for every case: a refused file leaves it as it was for the next.
    ShopWorld& w = Build(false, "5");
    const std::string before = WeekSnapshotText(w);
    for (const Case& c : cases) {
        WriteText(SnapshotPath(8), c.text);
        const int logged = CountLogged("LoadWeekSnapshot");
        EXPECT_FALSE(w.LoadWeekSnapshot(8)) << c.what;
        EXPECT_EQ(WeekSnapshotText(w), before) << c.what << ": nothing applied";
        EXPECT_EQ(ReadText(SnapshotPath(8)), c.text) << c.what << ": reading leaves the file";
        EXPECT_EQ(CountLogged("LoadWeekSnapshot"), logged + 1) << c.what << ": logged once";
    }
    for (const auto& entry : std::filesystem::directory_iterator(mRoot + "/user"))
        EXPECT_EQ(entry.path().filename().string().find(".dat.") , std::string::npos)
            << entry.path() << ": reading made no other file";
}

TEST_F(WeekSnapshotTest, ChallengeModeAWeekOutOfRangeAndNoPlayerUseNoFile) {
    ShopWorld& story = Build(false);
    Change(story);
    ASSERT_TRUE(story.SaveWeekSnapshot(11));
    const std::string path = SnapshotPath(11);
    const std::string file = ReadText(path);

    ShopWorld& challenge = Build(true);
    const std::string before = WeekSnapshotText(challenge);
    EXPECT_FALSE(challenge.LoadWeekSnapshot(11));
    EXPECT_EQ(WeekSnapshotText(challenge), before);
    EXPECT_FALSE(challenge.SaveWeekSnapshot(12));
    EXPECT_FALSE(std::filesystem::exists(SnapshotPath(12)));

    ShopWorld& w = Build(false);
    for (int week : {-1, 54}) {
        EXPECT_FALSE(w.SaveWeekSnapshot(week)) << week;
        EXPECT_FALSE(w.LoadWeekSnapshot(week)) << week;
    }
    EXPECT_FALSE(std::filesystem::exists(SnapshotPath(-1))) << "\"Anna-1\" is another player's stem";
    EXPECT_TRUE(w.SaveWeekSnapshot(0));
    EXPECT_TRUE(w.SaveWeekSnapshot(53));

    SetCurrentPlayerQuery([] { return TString(); });
    EXPECT_FALSE(w.SaveWeekSnapshot(11));
    EXPECT_FALSE(w.LoadWeekSnapshot(11));
    EXPECT_EQ(ReadText(path), file);
}

TEST_F(WeekSnapshotTest, AFailedSaveKeepsTheOldFile) {
    ShopWorld& w = Build(false);
    ASSERT_TRUE(w.SaveWeekSnapshot(4));
    const std::string old = ReadText(SnapshotPath(4));
    std::filesystem::create_directories(SnapshotPath(4) + ".tmp");  // the temporary file cannot be made
    Change(w);
    EXPECT_FALSE(w.SaveWeekSnapshot(4));
    EXPECT_EQ(ReadText(SnapshotPath(4)), old);
    EXPECT_TRUE(Logged("SaveWeekSnapshot"));
}

TEST_F(WeekSnapshotTest, TheWorldsPlayerFileKeepsADamagedFileAsideBeforeReplacingIt) {
    ShopWorld& w = Build(false);
    const std::string path = UserPath(std::string(ShopWorld::CurrentPlayerStem().CStr()) + ".dat");
    WriteText(path, "ver030 9 10 20");
    w.mWeekReached = 1;
    w.mProgress.BestEarnings(1) = 75;
    w.LoadPlayerFile();
    EXPECT_EQ(w.mWeekReached, 1) << "a damaged file holds less than the world that saved it";
    EXPECT_EQ(w.mProgress.BestEarnings(1), 75);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad")) << "reading writes nothing";
    w.SavePlayerFile();
    EXPECT_EQ(ReadText(path + ".bad"), "ver030 9 10 20");
    EXPECT_EQ(Words(ReadText(path)).size(), 54u);
    w.mWeekReached = 0;
    w.LoadPlayerFile();
    EXPECT_EQ(w.mWeekReached, 1) << "a whole file is taken";

    ShopWorld& challenge = Build(true);
    challenge.mWeekReached = 3;
    challenge.LoadPlayerFile();
    EXPECT_EQ(challenge.mWeekReached, 3) << "challenge play reads no player file";
}

// A damaged week may still be recovered by hand: before its name is written again it is kept as
// "<name>.bad". A whole one is simply replaced; a folder in its place is not written over.
TEST_F(WeekSnapshotTest, ADamagedWeekIsKeptAsideBeforeItsNameIsWrittenAgain) {
    ShopWorld& w = Build(false);
    const std::string whole = WeekSnapshotText(w);
    struct Case {
        const char* what;
        std::string old;  // empty: a folder in its place
        bool kept;
    };
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), true},
        {"random bytes", std::string("\x93\x01ver\xff\x7f", 7), true},
        {"larger than a week can be", std::string(100 * 1024, '1'), true},
        {"whole", whole, false},
        {"a folder", "", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(SnapshotPath(4));
        std::filesystem::remove(SnapshotPath(4) + ".bad");
        if (c.old.empty())
            std::filesystem::create_directories(SnapshotPath(4) + "/inside");
        else
            WriteText(SnapshotPath(4), c.old);
        const bool saved = w.SaveWeekSnapshot(4);
        EXPECT_EQ(saved, !c.old.empty()) << c.what;
        EXPECT_EQ(std::filesystem::exists(SnapshotPath(4) + ".bad"), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(ReadText(SnapshotPath(4) + ".bad"), c.old) << c.what;
        }
        if (saved) {
            EXPECT_EQ(ReadText(SnapshotPath(4)), whole) << c.what;
        } else {
            EXPECT_TRUE(std::filesystem::exists(SnapshotPath(4) + "/inside")) << c.what;
            EXPECT_EQ(w.GetLastSaveError(), EISDIR) << c.what;
        }
    }
    std::filesystem::remove_all(SnapshotPath(4));
}

// Continue opens the newest week that loads whole, from the week the player file names down (or
// the newest on the disk when the player file is gone); what could not be read is told once, and
// the weeks reached end at the week opened.
TEST_F(WeekSnapshotTest, AContinuedStoryOpensTheNewestWeekThatLoadsWhole) {
    ShopWorld& source = Build(false, "77");
    Change(source);
    const std::string whole = WeekSnapshotText(source);
    const std::string cut = whole.substr(0, whole.size() - 40);
    std::string flipped = whole;
    for (size_t i = 40; i < flipped.size(); i += flipped.size() / 8)
        flipped[i] = char(flipped[i] ^ 0xFF);
    std::string random(2000, '\0');
    uint32_t seed = 9;
    for (char& byte : random)
        byte = char((seed = seed * 1103515245u + 12345u) >> 16);
    std::string progress = "ver030 6 60 100 160 180 200 250 ";
    for (int week = 7; week <= 52; ++week)
        progress += "0 ";
    auto reaching = [&progress](const char* week) { return "ver030 " + std::string(week) + progress.substr(8); };
    const std::string reaching9 = reaching("9"), reaching60 = reaching("60"), reaching5 = reaching("5");
    struct Case {
        const char* what;
        const char* player;          // the player file; nullptr: none
        std::string week6, week5;    // "-": none; "/": a folder
        int opened;                  // the week reached after opening
        const char* notice;          // nullptr: none
    };
    const Case cases[] = {
        {"all whole", progress.c_str(), whole, whole, 6, nullptr},
        {"week 6 cut", progress.c_str(), cut, whole, 5, "weekunreadable"},
        {"week 6 with flipped bytes", progress.c_str(), flipped, whole, 5, "weekunreadable"},
        {"week 6 empty", progress.c_str(), "", whole, 5, "weekunreadable"},
        {"week 6 random bytes", progress.c_str(), random, whole, 5, "weekunreadable"},
        {"week 6 larger than a week", progress.c_str(), std::string(100 * 1024, '7'), whole, 5, "weekunreadable"},
        {"week 6 a folder", progress.c_str(), "/", whole, 5, "weekunreadable"},
        {"week 6 never written", progress.c_str(), "-", whole, 5, "weekmissing"},
        {"the player file reaches past the weeks saved", reaching9.c_str(), whole, whole, 6, "weekmissing"},
        // A digit flipped down, or a save cut short between the week and the player file.
        {"a whole week saved past the player file's", reaching5.c_str(), whole, whole, 6, "weekpast"},
        {"a damaged week past the player file's", reaching5.c_str(), cut, whole, 5, nullptr},
        // No story has a week 60: the weeks on the disk tell how far it went, and nothing was lost.
        {"the player file's week out of range", reaching60.c_str(), whole, whole, 6, nullptr},
        {"no week saved at all", progress.c_str(), "-", "-", 0, "weekmissing"},
        {"the player file's tag damaged", "ver03O 6 60 100", whole, whole, 6, "progressdamaged"},
        {"the player file gone", nullptr, whole, whole, 6, "progressdamaged"},
        {"no week loads", progress.c_str(), cut, cut, 0, "weekunreadable"},
    };
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(mRoot + "/user"))
            std::filesystem::remove_all(entry.path());
        const std::string stem = ShopWorld::CurrentPlayerStem().CStr();
        if (c.player)
            WriteText(UserPath(stem + ".dat"), c.player);
        for (const auto& [week, text] : {std::pair{6, c.week6}, std::pair{5, c.week5}}) {
            if (text == "/")
                std::filesystem::create_directories(SnapshotPath(week));
            else if (text != "-")
                WriteText(SnapshotPath(week), text);
        }
        ClearPlayerNotices();
        ShopWorld& w = Build(false, "5");
        w.OpenSavedStory();
        EXPECT_EQ(w.mWeekReached, c.opened) << c.what;
        if (c.opened > 0) {
            EXPECT_EQ(w.mProgress.At(ProgressRecord::kCash), 1234) << c.what << ": the week's shop is open";
        }
        PlayerNotice notice;
        const bool told = TakePlayerNotice(&notice);
        EXPECT_EQ(told, c.notice != nullptr) << c.what << ": " << notice.body.CStr();
        if (told && c.notice) {
            EXPECT_STREQ(notice.title.CStr(), c.notice) << c.what;
        }
        EXPECT_FALSE(TakePlayerNotice(&notice)) << c.what << ": told once";
        // Week 6's best day is kept while the story goes on from week 5 or 6; one that starts again
        // plays week 6 anew, and a best day saved for it with week 0 reached would read as damage.
        if (c.player && std::string(c.player) == progress) {
            EXPECT_EQ(w.mProgress.BestEarnings(6), c.opened >= 5 ? 250 : 0) << c.what << ": week 6's best day";
            EXPECT_EQ(w.mProgress.BestEarnings(1), 60) << c.what << ": week 1's best day is kept";
        }
    }
}

// A week saved whole while its save was cut short before the player file: the story goes on from
// it, and its best day, which the player file never got, shows as not known, not as failed.
TEST_F(WeekSnapshotTest, AWeekSavedPastThePlayerFileWithoutItsResultIsNotKnown) {
    ShopWorld& source = Build(false, "77");
    Change(source);
    const std::string whole = WeekSnapshotText(source);
    std::string progress = "ver030 5 60 100 160 180 200 ";
    for (int week = 6; week <= 52; ++week)
        progress += "0 ";
    WriteText(UserPath(std::string(ShopWorld::CurrentPlayerStem().CStr()) + ".dat"), progress);
    WriteText(SnapshotPath(5), whole);
    WriteText(SnapshotPath(6), whole);
    ShopWorld& w = Build(false, "5");
    w.OpenSavedStory();
    EXPECT_EQ(w.mWeekReached, 6);
    EXPECT_TRUE(w.mResultUnknown[5]) << "week 6";
    EXPECT_FALSE(w.mResultUnknown[4]) << "week 5's 200 is known";
}

// Another copy of the game on the same story (run with --multiple) writes its files between this
// copy's reading them and its next save: that save is refused, saying why, unless all that changed
// is a tutorial's end kept in a week's flags or a file damaged since. This copy's own saves are
// never taken for another's, and a Retry does not take another copy's progress as its own.
TEST_F(WeekSnapshotTest, ASaveIsRefusedOverWhatAnotherCopyWroteSinceThisOneReadTheStory) {
    ShopWorld& w = Build(false, "77");
    Change(w);
    for (int week = 1; week <= 2; ++week) {
        w.mProgress.At(ProgressRecord::kWeek) = week;
        ASSERT_TRUE(w.SaveWeekSnapshot(week));
    }
    w.mWeekReached = 2;
    w.mProgress.BestEarnings(1) = 90;
    w.mProgress.BestEarnings(2) = 180;
    w.SavePlayerFile();
    const TString stem = ShopWorld::CurrentPlayerStem();
    const std::string progressPath = UserPath(std::string(stem.CStr()) + ".dat");
    const std::string progress = ReadText(progressPath), weekTwo = ReadText(SnapshotPath(2));
    // Words 1-7 are the tutorial flags, 8 the cash and 10 the week.
    auto weekWith = [&weekTwo](size_t word, const char* value) {
        std::vector<std::string> words = Words(weekTwo);
        words[word] = value;
        return Join(words);
    };
    auto progressAt = [](int week, int firstBest) {
        PlayerFileData data;
        data.highestWeek = week;
        data.bestEarnings = {firstBest, 180, week >= 3 ? 160 : 0, week >= 4 ? 200 : 0};
        return data;
    };
    struct Case {
        const char* what;
        const PlayerFileData* progress;  // the player file another copy wrote; nullptr: none
        std::string week3, week2;        // the week files another copy wrote; "": none
        int saved;                       // the week this copy saves
        int refused;
    };
    const PlayerFileData sameWeek = progressAt(3, 90), laterWeek = progressAt(4, 90), betterDay = progressAt(2, 95);
    const Case cases[] = {
        {"nothing written", nullptr, "", "", 3, 0},
        {"the player file at this week", &sameWeek, "", "", 3, kSaveErrorSameWeek},
        {"the player file at a later week", &laterWeek, "", "", 3, kSaveErrorLaterWeek},
        {"an earlier week played again for a better day", &betterDay, "", "", 3, kSaveErrorStoryChanged},
        {"this week's file alone", nullptr, weekWith(8, "999"), "", 3, kSaveErrorSameWeek},
        {"the week played again, its file alone", nullptr, "", weekWith(8, "999"), 2, kSaveErrorSameWeek},
        {"a tutorial's end kept in the week played from", nullptr, "", weekWith(3, "1"), 2, 0},
        {"this week's file damaged", nullptr, weekTwo.substr(0, 300), "", 3, 0},
    };
    for (const Case& c : cases) {
        WriteText(progressPath, progress);
        WriteText(SnapshotPath(2), weekTwo);
        std::filesystem::remove(SnapshotPath(3));
        if (c.progress) {
            ASSERT_TRUE(WritePlayerFile(stem, *c.progress)) << c.what;
        }
        if (!c.week3.empty())
            WriteText(SnapshotPath(3), c.week3);
        if (!c.week2.empty())
            WriteText(SnapshotPath(2), c.week2);
        EXPECT_EQ(w.SavedByAnotherCopy(c.saved), c.refused) << c.what;
    }
    WriteText(progressPath, "ver030 4 9x 180");
    EXPECT_EQ(w.SavedByAnotherCopy(3), 0) << "a player file damaged since is no other copy's";

    ASSERT_TRUE(WritePlayerFile(stem, laterWeek));
    w.LoadPlayerFile();
    EXPECT_EQ(w.mWeekReached, 2) << "another copy's progress is not taken";
    EXPECT_EQ(w.mProgress.BestEarnings(4), 0);

    WriteText(progressPath, progress);
    std::filesystem::remove(SnapshotPath(3));
    w.mProgress.At(ProgressRecord::kWeek) = 3;
    ASSERT_TRUE(w.SaveWeekSnapshot(3));
    w.mWeekReached = 3;
    w.SavePlayerFile();
    EXPECT_EQ(ReadText(progressPath).substr(0, 9), "ver030 3 ");
    EXPECT_EQ(w.SavedByAnotherCopy(3), 0) << "this copy's own saves";
    w.LoadPlayerFile();
    EXPECT_EQ(w.mWeekReached, 3);

    // A tutorial's end kept in the week another copy saved meanwhile keeps that copy's week, and
    // does not make it this copy's.
    WriteText(SnapshotPath(3), weekWith(8, "999"));
    w.mProgress.At(ProgressRecord::kWeek) = 4;
    w.mTutorial.SetDone(0, true);
    ASSERT_TRUE(w.KeepTutorialFlags());
    EXPECT_EQ(Words(ReadText(SnapshotPath(3)))[8], "999");
    EXPECT_EQ(w.SavedByAnotherCopy(3), kSaveErrorSameWeek);
}

// A story left before its first week was saved has a player file and no week: it starts afresh
// without a word, as a new story would.
TEST_F(WeekSnapshotTest, AStoryWithNoWeekSavedYetStartsQuietly) {
    std::string progress = "ver030 0 ";
    for (int week = 1; week <= 52; ++week)
        progress += "0 ";
    WriteText(UserPath(std::string(ShopWorld::CurrentPlayerStem().CStr()) + ".dat"), progress);
    ClearPlayerNotices();
    ShopWorld& w = Build(false);
    w.OpenSavedStory();
    EXPECT_EQ(w.mWeekReached, 0);
    PlayerNotice notice;
    EXPECT_FALSE(TakePlayerNotice(&notice));
}

// A bit flipped anywhere in a saved player file, met by Continue: the player is told what it
// cost, from the week the story goes on from; or the file saved again is the file before; or the
// flip turned a digit into another digit, which no reader can see. Whatever the player file held
// that was not read whole is kept beside it.
TEST_F(WeekSnapshotTest, EveryBitFlippedInAPlayerFileIsToldOrChangesNothing) {
    ShopWorld& w = Build(false, "77");
    Change(w);
    for (int week = 1; week <= 3; ++week) {
        w.mProgress.At(ProgressRecord::kWeek) = week;
        ASSERT_TRUE(w.SaveWeekSnapshot(week));
    }
    std::string good = "ver030 3 244 370 418 ";
    for (int week = 4; week <= 52; ++week)
        good += "0 ";
    const std::string path = UserPath(std::string(ShopWorld::CurrentPlayerStem().CStr()) + ".dat");
    int told = 0, unchanged = 0, digits = 0;
    // Each byte with a low bit (a digit into another, or not a digit), 0x10 (a "0" into a blank)
    // and 0x80 (into a byte that separates words): every save is a file written and synced.
    for (size_t at = 0; at < good.size(); ++at) {
        for (int bit : {0, 1, 4, 7}) {
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ (1 << bit));
            const std::string where = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
            std::filesystem::remove(path + ".bad");
            WriteText(path, flipped);
            PlayerFileData read;
            bool damaged = false;
            ReadPlayerFile(ShopWorld::CurrentPlayerStem(), &read, &damaged);
            ClearPlayerNotices();
            w.OpenSavedStory();
            std::vector<PlayerNotice> notices;
            for (PlayerNotice notice; TakePlayerNotice(&notice);)
                notices.push_back(notice);
            w.SavePlayerFile();
            const std::string saved = ReadText(path);
            const int opened = w.mWeekReached;
            bool resultsKept = true;
            for (int week = 1; week <= opened; ++week)
                resultsKept = resultsKept && w.mProgress.BestEarnings(week) == (week == 1 ? 244 : week == 2 ? 370 : 418);
            auto toldOf = [&notices](const char* title) {
                return std::any_of(notices.begin(), notices.end(),
                                   [title](const PlayerNotice& notice) { return notice.title == title; });
            };
            if (!notices.empty()) {
                ++told;
                // What it cost: the results lost, or the week the story goes on from.
                EXPECT_EQ(toldOf("progressdamaged"), !resultsKept) << where;
                EXPECT_TRUE(opened == 3 || toldOf("weekmissing") || toldOf("weekunreadable")) << where;
            } else if (saved == good) {
                ++unchanged;
                EXPECT_EQ(opened, 3) << where;
            } else {
                ++digits;
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(good[at])) &&
                            std::isdigit(static_cast<unsigned char>(flipped[at])))
                    << where << " changed the file unnoticed: " << saved.substr(0, 30);
            }
            if (damaged) {
                EXPECT_EQ(ReadText(path + ".bad"), flipped) << where << ": the damaged file is kept";
            }
        }
    }
    std::printf("player file: %d flips told, %d changing nothing, %d digit to digit\n", told, unchanged, digits);
    EXPECT_GT(told, 0);
    EXPECT_GT(unchanged, 0);
}

// A bit flipped anywhere in a saved week: the week does not read whole (and Continue tells it,
// AContinuedStoryOpensTheNewestWeekThatLoadsWhole); or it loads, and the week saved again is the
// week before; or one byte of a word turned into another that no reader can tell from it (a
// digit into another digit, a letter of a name into another), which the world keeps and saves
// back as it read it.
TEST_F(WeekSnapshotTest, EveryBitFlippedInASavedWeekIsNoticedOrKeptAsRead) {
    ShopWorld& source = Build(false, "77");
    Change(source);
    ASSERT_TRUE(source.SaveWeekSnapshot(3));
    const std::string good = ReadText(SnapshotPath(3));
    const std::vector<std::string> goodWords = Words(good);
    ShopWorld& w = Build(false, "5");
    ASSERT_TRUE(w.LoadWeekSnapshot(3));
    EXPECT_EQ(WeekSnapshotText(w), good);
    int noticed = 0, unchanged = 0, oneWord = 0;
    size_t word = 0;  // the word of good that the byte is in or follows
    for (size_t at = 0; at < good.size(); ++at) {
        if (at > 0 && std::isspace(static_cast<unsigned char>(good[at - 1])) &&
            !std::isspace(static_cast<unsigned char>(good[at])))
            ++word;
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ (1 << bit));
            const std::string where = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
            // The load's own steps, without the disk: a week that does not read whole is damaged.
            WeekSnapshot read;
            if (!ParseWeekSnapshot(std::vector<uint8_t>(flipped.begin(), flipped.end()), &read, nullptr)) {
                ++noticed;
                continue;
            }
            // Every value a week holds is set by loading it: the next flip starts from its own file.
            ApplyWeekSnapshot(w, read);
            const std::string saved = WeekSnapshotText(w);
            if (saved == good) {
                ++unchanged;
                continue;
            }
            ++oneWord;
            auto wordByte = [](char c) {
                const unsigned char byte = static_cast<unsigned char>(c);
                return byte < 0x80 && !std::isspace(byte);
            };
            EXPECT_TRUE(wordByte(good[at]) && wordByte(flipped[at])) << where << ": a blank came or went unnoticed";
            const std::vector<std::string> savedWords = Words(saved), flippedWords = Words(flipped);
            ASSERT_EQ(savedWords.size(), goodWords.size()) << where;
            for (size_t i = 0; i < goodWords.size(); ++i)
                if (i != word) {
                    EXPECT_EQ(savedWords[i], goodWords[i]) << where << ": word " << i << " changed too";
                }
            // A number is kept as its value ("0234" is saved as 234), anything else as it stands.
            char *savedEnd = nullptr, *flippedEnd = nullptr;
            const float savedValue = std::strtof(savedWords[word].c_str(), &savedEnd);
            const float flippedValue = std::strtof(flippedWords.at(word).c_str(), &flippedEnd);
            if (word + 1 == goodWords.size() && flippedWords[word] == "3") {
                // No store pet chosen: the world keeps its own.
            } else if (*savedEnd == '\0' && *flippedEnd == '\0') {
                EXPECT_EQ(savedValue, flippedValue) << where << ": kept as read";
            } else {
                EXPECT_EQ(savedWords[word], flippedWords.at(word)) << where << ": kept as read";
            }
        }
    }
    std::printf("week snapshot: %d flips noticed, %d changing nothing, %d one word read as another value\n",
                noticed, unchanged, oneWord);
    EXPECT_GT(noticed, 0);
}
