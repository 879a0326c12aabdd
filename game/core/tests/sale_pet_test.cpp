// Sale and adoptable pets: their tables, the stock rules, the world's lookups, how fish swim,
// birds loop, kittens idle and jump, the names and the snapshot records, and that a seeded
// world builds and moves its pets the same way twice.
#include "engine/core/file.h"
#include "engine/core/path_map.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/render_facade.h"
#include "engine/sound/sound.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/pet_name_list.h"
#include "game/core/tests/built_world.h"
#include "game/core/week_snapshot.h"
#include "game/core/word_list.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A pet the test seats in a cage by hand: the perch line, the walker's map and the idle clock
// are set directly, so that one behaviour runs at a time.
class PetProbe : public FRSalePet {
public:
    using FRSalePet::FRSalePet;
    // Only the pet's own side is set: no cage slot is taken, as AddPet and PutInCage would do. The
    // pet starts halfway along the line, so a line whose two ends are the same seats it on one
    // fixed point.
    void Seat(FRPetCage* cage, const PerchLine& line) {
        mCage = cage;
        mPerchLine = line;
        SetPosition(line.GetMidpoint().x, line.GetMidpoint().y);
    }
    // The walker keeps a pointer to the caller's map, so the map has to outlive the pet. The hop
    // test declares its map before the pet, and locals are destroyed in reverse order.
    void Walk(CageWayMap* map, int node) {
        mWalker.Init(map, 1.0f, -1);
        mWalker.PlaceAt(node);
    }
    // A countdown of 1 starts the idle on the very next Update; 1000 keeps it out of a run of a
    // few hundred updates that is about walking or jumping.
    void SetIdleCountdown(int updates) { mIdleCountdown = updates; }
    // Read from the draw flags of the sprite, so the tests check which way the pet is drawn rather
    // than which way it means to go.
    bool Mirrored() const { return (mSprite->mParams.mFlags & kDrawMirrorX) != 0; }
};

}  // namespace

// The fixture for tests that need a world. Many work on mWorld as it stands and put single pets
// into it; those that need the stock records or the adoptable pets of a real week call Build, with
// a seed where the draws matter.
class PetTest : public BuiltWorldTest {
protected:
    // The base set-up has to come first, because the last step here already uses the world.
    void SetUp() override {
        BuiltWorldTest::SetUp();
        RegisterEngineAssetLoaders();
        // Art and Animation only put files in place; with auto-load on, a pet's picture is fetched
        // when it is first asked for by name.
        mWorld->mAssets.SetAutoLoad(true);
    }
    void TearDown() override {
        BuiltWorldTest::TearDown();
        // The extension list ends with a null pointer, which stops the loop. The loaders are
        // registered through free functions and would outlive this fixture, so each one is
        // replaced by null for the tests that follow.
        for (const char* const* extension = kEngineAssetExtensions; *extension; ++extension)
            RegisterAssetLoader(*extension, nullptr);
    }
    void Art(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            CopyAsset(name);
    }
    // The animation and its sheet.
    void Animation(const std::string& stem, const char* extension = ".anm") {
        // Parrots keep their animation in .xml and the kittens in .anm, but the sheet is named the
        // same way for both: "parrot/parrot_r" with ".xml" copies parrot_r.xml and
        // parrot_r_sheet.png.
        Art({stem + extension, stem + "_sheet.png"});
    }
    // Every sound asked for is a copy of the same click under another name. Tests can therefore
    // tell sounds apart by name, not by what they contain.
    void Ogg(const std::string& name) {
        const std::filesystem::path target = std::filesystem::path(mRoot) / "assets" / name;
        // copy_file does not create missing folders, so audio/sfx has to exist before the copy.
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "assets/audio/sfx/click1.ogg", target,
                                   std::filesystem::copy_options::overwrite_existing);
        // The file was put there directly and not through CopyAsset, so the folder is scanned
        // again for the new name to be known.
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    }
    static PerchLine Line(float x0, float y0, float x1, float y1) {
        PerchLine line;
        line.Set(x0, y0, x1, y1);
        return line;
    }

    // A cage without a world, for pets placed with Seat. GoogleTest makes a new fixture object for
    // each test, so food set here by one test does not reach the next.
    FRPetCage mCage;
};

// These are plain functions of species and colour, so no world is needed. The rows past the tables
// show that each value is guarded by itself: a fish of colour 6 costs nothing and shows the
// question mark, yet keeps the fish's scale of 0.4 because its species is valid.
TEST(PetTables, PricesTintsPicturesAndScalesWithTheirOtherValues) {
    struct Case {
        PetSpecies species;
        PetColour colour;
        int price;
        TVec4 tint;
        const char* image;
        float scale;
    };
    const TVec4 white(1, 1, 1, 1), yellow(1, 1, 0, 1);
    const Case cases[] = {
        {PetSpecies::kFish, PetColour::kRed, 15, white, "fish/fish_red", 0.4f},
        {PetSpecies::kFish, PetColour::kRainbow, 75, white, "fish/fish_rainbow", 0.4f},    // rainbow fish
        {PetSpecies::kBird, PetColour::kRainbow, 300, white, "parrot/parrot_m", 0.75f},    // rainbow bird
        {PetSpecies::kBird, PetColour::kYellow, 25, white, "parrot/parrot_y", 0.75f},      // yellow bird
        {PetSpecies::kBird, PetColour::kGreen, 35, white, "images/question_mark", 0.75f},  // no green bird picture
        {PetSpecies::kKitten, PetColour::kYellow, 1, white, "kittens/kt_", 1.0f},          // kittens are never tinted
        {PetSpecies::kPuppy, PetColour::kYellow, 1, yellow, "puppies/pup_b_",
         1.0f},  // yellow puppies, hamsters ... are
        {PetSpecies::kHamster, PetColour::kYellow, 1, yellow, "images/question_mark", 0.8f},
        {PetSpecies::kHedgehog, PetColour::kBlue, 50, white, "hedgehogs/hhp_", 0.75f},
        {PetSpecies::kPuppy, PetColour::kAny, 0, white, "puppies/puppy", 1.0f},  // "any" colour costs nothing
        {PetSpecies::kAny, PetColour::kRed, 0, TVec4(1, 0, 0, 1), "images/question_mark",
         1.0f},  // beyond the species: tinted by colour
        {PetSpecies::kAny, PetColour::kBlue, 0, TVec4(0, 0, 1, 1), "images/question_mark", 1.0f},
        {static_cast<PetSpecies>(9), static_cast<PetColour>(7), 0, white, "images/question_mark", 1.0f},
        {static_cast<PetSpecies>(-1), PetColour::kRed, 0, white, "images/question_mark", 1.0f},
        {PetSpecies::kFish, static_cast<PetColour>(6), 0, white, "images/question_mark",
         0.4f},  // colour 6 would read the next species
        {PetSpecies::kFish, static_cast<PetColour>(-1), 0, white, "images/question_mark", 0.4f},
    };
    for (const Case& c : cases) {
        // All rows share the same check lines, so the species and colour numbers are what tells
        // which row failed.
        const std::string what = std::to_string(Number(c.species)) + "/" + std::to_string(Number(c.colour));
        EXPECT_EQ(PetPrice(c.species, c.colour), c.price) << what;
        const TVec4 tint = PetTintColor(c.species, c.colour);
        EXPECT_TRUE(tint.r == c.tint.r && tint.g == c.tint.g && tint.b == c.tint.b && tint.a == c.tint.a) << what;
        EXPECT_STREQ(PetImageName(c.species, c.colour).CStr(), c.image) << what;
        EXPECT_FLOAT_EQ(PetSpriteScale(c.species), c.scale) << what;
    }
}

// What a sale of each kind brings, as the sale reads it from the pet: the whole price list,
// species by colour (red, yellow, green, blue, rainbow, any).
TEST_F(PetTest, EveryKindSellsAtItsListedPrice) {
    // Indexed by Number(species) and then Number(colour); the extra sixth column is kAny, which is
    // number 5. A price here does not mean the kind is built: the green bird is listed at 35 but
    // has no picture and is not built.
    const int kListed[kPetSpeciesCount][kPetColourCount + 1] = {
        {15, 10, 15, 15, 75, 0},      // fish
        {35, 25, 35, 35, 300, 0},     // bird
        {110, 1, 110, 110, 1, 0},     // kitten
        {120, 1, 120, 120, 1, 0},     // puppy
        {20, 1, 20, 20, 1, 0},        // hamster
        {25, 1, 25, 25, 1, 0},        // rabbit
        {50, 1, 50, 50, 1, 0},        // hedgehog
    };
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : {PetColour::kRed, PetColour::kYellow, PetColour::kGreen, PetColour::kBlue,
                                 PetColour::kRainbow, PetColour::kAny}) {
            FRSalePet pet(species, colour, mWorld.get());
            // The price is asked for through a reference to the base class, as a sale does. If the
            // pet's GetPrice merely hid the base's instead of overriding it, the base's answer
            // would be compared here.
            FRActor& sold = pet;
            EXPECT_EQ(sold.GetPrice(), kListed[Number(species)][Number(colour)])
                << "species " << Number(species) << " colour " << Number(colour);
        }
}

// The story's generator fills each week with customers until their wishes' list prices reach the
// week's goal, from its table of the kinds a customer may wish for: that table holds every kind
// the game builds, each once and at the price a sale of it brings.
TEST(PetTables, TheStorysKindsAreTheBuiltKindsAtTheirListPrices) {
    // Read from the source tree, not from the test's own asset folder, so this checks the list the
    // story generator really uses.
    std::ifstream file(std::string(TW_SOURCE_DIR) + "/tools/assets/story/kinds.txt");
    ASSERT_TRUE(file.is_open());
    std::set<std::pair<PetSpecies, PetColour>> listed;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::istringstream row(line);
        // getline yields no cell after a final separator, so a row that ends right behind its
        // third '|' gives three cells and fails the count below.
        for (std::string cell; std::getline(row, cell, '|');) {
            // Trims blanks on both sides: in "  Fish " the first other character is at 2 and the
            // last at 5, so substr(2, 4) gives "Fish". A cell of nothing but blanks becomes an
            // empty string instead of calling substr with npos.
            const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        // Fatal, because the cells are indexed right below. The fourth cell has to be there but
        // its content is not checked.
        ASSERT_EQ(cells.size(), 4u) << line;
        const PetSpecies species = ShopWorld::SpeciesFromName(TString(cells[0].c_str()));
        const PetColour colour = ShopWorld::ColourFromName(TString(cells[1].c_str()));
        EXPECT_TRUE(IsPetKindBuilt(species, colour)) << line;
        // Compared as text, so the price must be written exactly as to_string prints it; "015"
        // would fail for 15.
        EXPECT_EQ(cells[2], std::to_string(PetPrice(species, colour))) << line;
        // insert reports false in second when the pair is already in the set, which is how a
        // repeated row is caught.
        EXPECT_TRUE(listed.insert({species, colour}).second) << line << ": listed twice";
    }
    // The loop above shows that every listed kind is built; this one shows that every built kind
    // is listed. It takes both to prove the two sets equal.
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours)
            if (IsPetKindBuilt(species, colour)) {
                EXPECT_TRUE(listed.count({species, colour}))
                    << ShopWorld::SpeciesName(species).CStr() << " of colour " << Number(colour) << " is not listed";
            }
}

TEST_F(PetTest, OnlyKindsWithPicturesAreBuilt) {
    // The third pet is built without species, colour or world, to pin down what a default pet is:
    // a blue fish. That kind is built, so unlike the green bird it counts as a sale pet.
    FRSalePet greenBird(PetSpecies::kBird, PetColour::kGreen, mWorld.get()),
        blueBird(PetSpecies::kBird, PetColour::kBlue, mWorld.get()), empty;
    EXPECT_EQ(greenBird.GetKind(), ActorKind::None);
    EXPECT_EQ(greenBird.GetSpecies(), PetSpecies::kBird) << "the record still names its kind";
    EXPECT_EQ(blueBird.GetKind(), ActorKind::SalePet);
    EXPECT_EQ(blueBird.GetPrice(), 35);
    EXPECT_EQ(empty.GetKind(), ActorKind::SalePet);
    EXPECT_EQ(empty.GetSpecies(), PetSpecies::kFish);
    EXPECT_EQ(empty.GetColour(), PetColour::kBlue);
    EXPECT_FALSE(blueBird.IsEnabled()) << "no stock and no cage";
}

// ChangeStock tells whether the count moved, not whether the whole amount fitted: 18 + 5 stops at
// 20 and is still true, while 20 + 1 is false. A count already outside the limits is left where it
// is by a change that would take it further out, as with 25 + 1 and -2 - 1.
TEST_F(PetTest, StockChangesWithinTheKindsLimitAndKeepsTheWorldRecordInStep) {
    ShopWorld& w = Build(false);
    struct Case {
        PetSpecies species;
        PetColour colour;
        int count, delta;
        bool done;
        int after;
    };
    // The huge amounts would overflow an int if simply added to the count: 2 + 2147483647 has to
    // end at 20, not wrap round. The lowest int is written as -2147483647 - 1 because 2147483648
    // does not fit an int literal.
    const Case cases[] = {
        {PetSpecies::kFish, PetColour::kRed, 19, 1, true, 20},
        {PetSpecies::kFish, PetColour::kRed, 20, 1, false, 20},
        {PetSpecies::kFish, PetColour::kRed, 25, 1, false, 25},  // over the limit already
        {PetSpecies::kFish, PetColour::kGreen, 0, -1, false, 0},
        {PetSpecies::kFish, PetColour::kGreen, 1, -1, true, 0},
        {PetSpecies::kFish, PetColour::kBlue, -2, -1, false, -2},  // reserved below 0
        {PetSpecies::kFish, PetColour::kBlue, -2, 1, true, -1},
        {PetSpecies::kHamster, PetColour::kRed, 5, 3, true, 8},
        // An event script's amount of any size: the stock stays between none and the limit.
        {PetSpecies::kFish, PetColour::kRed, 2, -100, true, 0},
        {PetSpecies::kFish, PetColour::kRed, 2, 2147483647, true, 20},
        {PetSpecies::kFish, PetColour::kRed, 2, -2147483647 - 1, true, 0},
        {PetSpecies::kFish, PetColour::kRed, 18, 5, true, 20},
    };
    for (const Case& c : cases) {
        FRSalePet& record = *w.GetSalePet(c.species, c.colour);
        // SetCount takes any number, without the limit, which is what lets rows start at 25 or -2.
        record.SetCount(c.count);
        // The record is changed directly here and must not pass the change on to itself a second
        // time: the hamster row goes from 5 to 8, not to 11.
        EXPECT_EQ(record.ChangeStock(c.delta), c.done)
            << Number(c.species) << "/" << Number(c.colour) << " from " << c.count;
        EXPECT_EQ(record.GetCount(), c.after) << Number(c.species) << "/" << Number(c.colour) << " from " << c.count;
    }
    // A carried copy changes with the record, and the record only once.
    FRSalePet& red = *w.GetSalePet(PetSpecies::kFish, PetColour::kRed);
    red.SetCount(5);
    // A copy by value with a count of its own, so the two counts can drift apart unless
    // ChangeStock on the copy also reaches the world's record of that kind.
    FRSalePet carried = red;
    EXPECT_TRUE(carried.ChangeStock(-1));
    EXPECT_EQ(carried.GetCount(), 4);
    EXPECT_EQ(red.GetCount(), 4);
    // The record moves by what the copy took in, not by the amount asked.
    EXPECT_TRUE(carried.ChangeStock(-100));
    // The copy had 4 left and gives up 4, so the record goes from 4 to 4 - 4 = 0; it is not asked
    // to take off 100.
    EXPECT_EQ(carried.GetCount(), 0);
    EXPECT_EQ(red.GetCount(), 0);
    // A kitten or puppy kind holds one animal at most.
    FRAdoptablePet& pup = w.mAdoptablePets[0];
    pup.SetCount(0);
    EXPECT_TRUE(pup.ChangeStock(1));
    EXPECT_FALSE(pup.ChangeStock(1));
    EXPECT_EQ(pup.GetCount(), 1);
    // Challenge mode agrees to everything and counts nothing.
    SetChallengeModeQuery([] { return true; });
    red.SetCount(20);
    // The same change from 20 was refused in the table above. Callers see success for any amount
    // in this mode, so they cannot conclude from a true result that the count has moved.
    EXPECT_TRUE(red.ChangeStock(1));
    EXPECT_TRUE(red.ChangeStock(-30));
    EXPECT_EQ(red.GetCount(), 20);
}

// A sale pet's place is species number * 5 + colour number: a blue bird is 1 * 5 + 3 = 8 and a
// rainbow hedgehog 6 * 5 + 4 = 34. Colour has to be checked on its own, since fish with colour 5
// would give 5, a place inside the array that belongs to the red bird.
TEST_F(PetTest, LookupsAnswerNullOutsideTheirTables) {
    ShopWorld& w = *mWorld;
    struct Case {
        PetSpecies species;
        PetColour colour;
        int index;  // index into mSalePets, -1 for null
    };
    const Case cases[] = {
        {PetSpecies::kFish, PetColour::kRed, 0},
        {PetSpecies::kFish, PetColour::kRainbow, 4},
        {PetSpecies::kBird, PetColour::kBlue, 8},
        {PetSpecies::kHedgehog, PetColour::kRainbow, 34},
        {PetSpecies::kHamster, PetColour::kRed, 20},
        {PetSpecies::kFish, PetColour::kAny, -1},  // colour 5 would be the next species' first kind
        {PetSpecies::kHedgehog, PetColour::kAny, -1},
        {PetSpecies::kKitten, PetColour::kRed, -1},
        {PetSpecies::kPuppy, PetColour::kGreen, -1},  // kittens and puppies are sold as adoptable pets
        {PetSpecies::kAny, PetColour::kRed, -1},
        {static_cast<PetSpecies>(-1), PetColour::kRed, -1},
        {PetSpecies::kFish, static_cast<PetColour>(-1), -1},
        {static_cast<PetSpecies>(100), static_cast<PetColour>(100), -1},
    };
    for (const Case& c : cases) {
        // Addresses are compared, so the lookup has to return the world's own record and not an
        // equal one. The index is cast to size_t only after -1 has been sorted out.
        FRSalePet* expected = c.index < 0 ? nullptr : &w.mSalePets[size_t(c.index)];
        EXPECT_EQ(w.GetSalePet(c.species, c.colour), expected) << Number(c.species) << "/" << Number(c.colour);
    }
    // There are 16 adoptable places, 0 to 15, so both ends are tried together with the first
    // number beyond each.
    EXPECT_EQ(w.GetAdoptablePet(0), &w.mAdoptablePets[0]);
    EXPECT_EQ(w.GetAdoptablePet(15), &w.mAdoptablePets[15]);
    EXPECT_EQ(w.GetAdoptablePet(16), nullptr);
    EXPECT_EQ(w.GetAdoptablePet(-1), nullptr);
}

TEST_F(PetTest, AFishSwimsOnItsLineAndTurnsAtTheEnds) {
    Art({"fish/fish_red.png", "fish/fish_red_aura.png"});
    PetProbe fish(PetSpecies::kFish, PetColour::kRed, mWorld.get());
    fish.SetCount(3);
    // The line falls 20 over 60 across, which gives y = 200 - (x - 100) / 3: at x = 130 the fish
    // must be at y = 190. The check in the loop uses this formula.
    fish.Seat(&mCage, Line(100, 200, 160, 180));
    int turns = 0, endStays = 0;
    // Kept from before each update, because the update may turn the fish once it has moved; the
    // old heading is then the one it swam by.
    TVec2 last = fish.GetSwimDirection();
    // A new heading every 100th update makes at most 30 changes in 3000 updates. More than 30
    // turns can therefore only come from the ends of the line.
    for (int i = 0; i < 3000; ++i) {
        fish.Update();
        const TVec2 at = fish.GetPosition();
        ASSERT_GE(at.x, 100.0f) << i;
        ASSERT_LE(at.x, 160.0f) << i;
        ASSERT_NEAR(at.y, 200.0f - (at.x - 100.0f) / 3.0f, 0.01f) << "on the line, update " << i;
        const TVec2 direction = fish.GetSwimDirection();
        if (direction.x != last.x || direction.y != last.y)
            ++turns;
        else if (at.x == 100.0f || at.x == 160.0f)
            ++endStays;
        // It faces the way it swam this update (a new heading every 100th update comes first).
        if ((i + 1) % 100 != 0) {
            // Counted from 1, the 100th update is i = 99. On those updates the heading is drawn
            // before the fish moves, so the one remembered from the update before says nothing
            // about its facing.
            EXPECT_EQ(fish.Mirrored(), last.x >= 0) << "update " << i;
        }
        // The range is half open: -1 may be drawn, 1 may not.
        EXPECT_GE(direction.x, -1.0f);
        EXPECT_LT(direction.x, 1.0f);
        last = direction;
    }
    EXPECT_GT(turns, 30) << "beyond the new direction every 100 updates, it turns at the ends";
    // The sprite shares the texture object the world's asset store hands out under that name.
    EXPECT_EQ(fish.GetSprite()->GetTexture(), mWorld->mAssets.GetTexture(TString("fish/fish_red")));
}

// The frame moves on every fifth update, so 5000 updates give 1000 steps. At rest the bird shows
// frame 0 with a frame step of 0; a restart sets the step to 1 while 0 is still shown, and the
// frames follow from the next step on.
TEST_F(PetTest, ABirdPlaysItsLoopOnceAndRestartsOnAFifthOfItsChances) {
    Animation("parrot/parrot_r", ".xml");
    PetProbe bird(PetSpecies::kBird, PetColour::kRed, mWorld.get());
    bird.SetCount(1);
    bird.Seat(&mCage, Line(50, 50, 50, 50));
    // Falls back to 0 when the animation did not load, so the test stops at the check below
    // instead of reading through a null pointer.
    const int frames = bird.GetSprite()->GetAnimation() ? bird.GetSprite()->GetAnimation()->GetFrameCount() : 0;
    ASSERT_EQ(frames, 8);
    std::vector<unsigned> shown;
    int restingChances = 0, restarts = 0;
    for (int i = 1; i <= 5000; ++i) {
        const int stepBefore = bird.GetFrameStep();
        bird.Update();
        if (i % 5 != 0) {
            // Before the fifth update nothing has been recorded yet, and a new bird shows frame 0.
            ASSERT_EQ(bird.GetFrame(), shown.empty() ? 0u : shown.back()) << "only every 5th update moves";
            continue;
        }
        shown.push_back(bird.GetFrame());
        EXPECT_EQ(bird.GetSprite()->GetFrame(), int(bird.GetFrame()));
        // A chance counts when the bird was already resting before this step. The step that brings
        // it from frame 7 back to 0 began with a running animation and so is left out, or the
        // ratio would come out too low.
        if (bird.GetFrame() == 0 && stepBefore == 0) {
            ++restingChances;
            restarts += bird.GetFrameStep() == 1 ? 1 : 0;
        }
    }
    // The first pass: 1 .. 7 and back to rest on 0.
    for (unsigned f = 1; f < 8; ++f)
        EXPECT_EQ(shown[f - 1], f);
    // The first eight entries come from updates 5 to 40. That the first of them is frame 1 shows
    // that a new bird starts with a pass rather than with a rest.
    EXPECT_EQ(shown[7], 0u);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_TRUE(shown[i] == 0 || shown[i] == shown[i - 1] + 1) << "a whole pass at a time, at " << i;
    EXPECT_GT(restarts, 0);
    // A cycle is about 8 steps of flapping and 5 chances at rest, so 1000 steps hold some 385
    // chances. The spread of the ratio is then about sqrt(0.2 * 0.8 / 385) = 0.02, and a tolerance
    // of 0.08 leaves four times that.
    EXPECT_NEAR(double(restarts) / restingChances, 0.2, 0.08) << restarts << " of " << restingChances;
}

// A kind the shop builds and sells must show a picture, or the player can never pick it up.
TEST_F(PetTest, EveryBuiltBirdShowsAPictureThePlayerCanPick) {
    // This part needs no assets: the names alone show whether a built kind would fall back to the
    // question mark.
    for (PetSpecies species : kPetSpecies) {
        for (PetColour colour : kPetColours) {
            if (IsPetKindBuilt(species, colour)) {
                EXPECT_STRNE(PetImageName(species, colour).CStr(), "images/question_mark")
                    << Number(species) << "/" << Number(colour);
            }
        }
    }
    // Green is left out because a green bird is not built.
    for (PetColour colour : {PetColour::kRed, PetColour::kYellow, PetColour::kBlue, PetColour::kRainbow}) {
        const std::string picture = PetImageName(PetSpecies::kBird, colour).CStr();
        // rfind with position 0 can only match at the start, so this asks whether the name begins
        // with "parrot/". Only such pictures have an animation and a sheet to copy.
        if (picture.rfind("parrot/", 0) == 0)
            Animation(picture, ".xml");
        PetProbe bird(PetSpecies::kBird, colour, mWorld.get());
        bird.SetCount(1);
        bird.Seat(&mCage, Line(60, 60, 60, 60));
        bird.Update();
        ASSERT_NE(bird.GetSprite()->GetTexture(), nullptr) << "colour " << Number(colour);
        TRect box;
        bird.GetBounds(box);
        bool picked = false;
        // One point that picks the bird is enough, so both loops stop at the first. The whole
        // click box is searched because a given point of it may lie beside the drawn bird. The
        // right and bottom edges are outside the box.
        for (int y = box.top; y < box.bottom && !picked; ++y)
            for (int x = box.left; x < box.right && !picked; ++x)
                picked = bird.HitTest(TVec2(float(x), float(y)), DrawParams(), 1);
        EXPECT_TRUE(picked) << "no point of the colour " << Number(colour) << " bird picks it";
    }
}

// No art is copied in, so neither pet finds its animation. Missing pictures must not stop the
// pet's own logic: the rabbit rests on frame 0, and the kitten still goes through its idle.
TEST_F(PetTest, APetWithoutItsAnimationShowsNothingAndGoesOn) {
    PetProbe rabbit(PetSpecies::kRabbit, PetColour::kRed, mWorld.get()),
        kitten(PetSpecies::kKitten, PetColour::kRed, mWorld.get());
    for (PetProbe* pet : {&rabbit, &kitten}) {
        pet->SetCount(1);
        pet->Seat(&mCage, Line(10, 10, 10, 10));
    }
    // The idle starts on the first of the 30 updates and is still running when they end.
    kitten.SetIdleCountdown(1);
    for (int i = 0; i < 30; ++i) {
        rabbit.Update();
        kitten.Update();
    }
    EXPECT_EQ(rabbit.GetFrame(), 0u);
    EXPECT_EQ(rabbit.GetSprite()->GetTexture(), nullptr);
    EXPECT_TRUE(kitten.IsIdling()) << "the idle counts its frames without pictures";
    EXPECT_EQ(kitten.GetSprite()->GetTexture(), nullptr);
}

// Pictures for four facings are copied because the test does not choose which way the kitten
// faces. The idle is run twice, once in a well-fed pen and once in a hungry one, which changes the
// sound and how soon the next idle comes.
TEST_F(PetTest, AKittenIdlesUpToFrameEightAndBackWithItsSoundAtFive) {
    for (const char* facing : {"ll", "lf", "ul", "ub"})
        Animation(std::string("meow/kw_") + facing + "_meow");
    Ogg("audio/sfx/kitten_pickup.ogg");
    Ogg("audio/sfx/kitten_cry.ogg");
    // Declared before the sounds, so it is set up before they are fetched and destroyed after they
    // have been let go.
    SoundRig rig;
    // The test holds the same sounds the kitten plays, which lets it notice them through StopAll.
    const std::shared_ptr<TSound> pickup = TSound::Get("audio/sfx/kitten_pickup.ogg", true, 1000);
    const std::shared_ptr<TSound> cry = TSound::Get("audio/sfx/kitten_cry.ogg", true, 1000);
    ASSERT_TRUE(pickup && cry);
    struct Case {
        float food;  // of the pen
        bool cries;
        int countdownLow, countdownHigh;  // the countdown set when the idle began
    };
    // With little food the next idle comes about ten times sooner, 100 to 199 updates instead of
    // 1000 to 1999, and the kitten cries instead of making its usual sound.
    const Case cases[] = {{1.0f, false, 1000, 1999}, {0.1f, true, 100, 199}};  // a pen that needs care soon
    for (const Case& c : cases) {
        mCage.SetFood(c.food);
        PetProbe kitten(PetSpecies::kKitten, PetColour::kRed, mWorld.get());
        kitten.SetCount(1);
        kitten.Seat(&mCage, Line(40, 40, 40, 40));
        kitten.SetIdleCountdown(1);
        std::vector<unsigned> frames;
        std::vector<unsigned> soundAt;
        int countdownAtStart = -1;
        // The 200 updates are only a limit for an idle that never ends; the check on IsIdling
        // after the loop would then fail. Leaving at the end of the first idle also keeps out a
        // second one, which could begin after 100 updates in the hungry pen.
        for (int i = 0; i < 200; ++i) {
            kitten.Update();
            if (!kitten.IsIdling())
                break;
            if (countdownAtStart < 0)
                countdownAtStart = kitten.GetIdleCountdown();
            // A frame stays up for more than one update, so repeats in a row are dropped and the
            // list shows just the order of the frames.
            if (frames.empty() || frames.back() != kitten.GetFrame())
                frames.push_back(kitten.GetFrame());
            // StopAll tells whether the sound was playing, and stopping it means that each start
            // is seen once. Both are called before the test of either, since a call inside the ||
            // could be skipped.
            const bool picked = pickup->StopAll(), cried = cry->StopAll();
            if (picked || cried) {
                soundAt.push_back(kitten.GetFrame());
                EXPECT_EQ(cried, c.cries);
                EXPECT_NE(picked, c.cries);
            }
        }
        // Frame 5 comes up twice, on the way to 8 and on the way back, while the sound is expected
        // just once.
        const std::vector<unsigned> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        EXPECT_EQ(frames, expected) << c.food;
        EXPECT_EQ(soundAt, std::vector<unsigned>{5}) << "once, on the way up";
        // One less than the range allows, because the countdown is read after an update that may
        // already have taken 1 off the new value.
        EXPECT_GE(countdownAtStart, c.countdownLow - 1);
        EXPECT_LE(countdownAtStart, c.countdownHigh);
        EXPECT_FALSE(kitten.IsIdling());
        ASSERT_TRUE(kitten.GetSprite()->GetAnimation());
        EXPECT_EQ(kitten.GetSprite()->GetAnimation()->GetFrameCount(), 9) << "the meow of its facing";
    }
}

// Of the 60 by 48 picture a kitten loses 10 and 8 on each side, a sixth of the width and of the
// height. A puppy loses 10 and 12, a sixth and a quarter, and the hamster and bird 15 and 12, a
// quarter of each.
TEST_F(PetTest, ClickBoxesShrinkTheSpriteBySpecies) {
    const std::shared_ptr<TTexture> square = Picture("pets/square.png", 60, 48, false);
    struct Case {
        PetSpecies species;
        PetColour colour;
        int dx, dy;  // taken off each side
    };
    const Case cases[] = {{PetSpecies::kKitten, PetColour::kRed, 10, 8},
                          {PetSpecies::kPuppy, PetColour::kRed, 10, 12},
                          {PetSpecies::kHamster, PetColour::kRed, 15, 12},
                          {PetSpecies::kBird, PetColour::kRed, 15, 12}};
    for (const Case& c : cases) {
        FRSalePet pet(c.species, c.colour, mWorld.get());
        // Takes the pet's own scale out of the sprite, so that the full bounds are those of the 60
        // by 48 picture and the table's numbers hold.
        pet.GetSprite()->mParams.mTransform.SetIdentity();
        pet.GetSprite()->SetImage(square);
        pet.SetPosition(200, 100);
        // Measured after the pet has been moved, so both boxes belong to the same position.
        TRect full = pet.GetSprite()->GetBounds(DrawParams(), -1), box;
        pet.GetBounds(box);
        EXPECT_EQ(box.left, full.left + c.dx) << Number(c.species);
        EXPECT_EQ(box.right, full.right - c.dx) << Number(c.species);
        EXPECT_EQ(box.top, full.top + c.dy) << Number(c.species);
        EXPECT_EQ(box.bottom, full.bottom - c.dy) << Number(c.species);
    }
    // The fish is given no picture and still has a box: 30 by 26 around its position, so the left
    // edge is 300 - 15 = 285 and the top 200 - 13 = 187.
    FRSalePet fish(PetSpecies::kFish, PetColour::kYellow, mWorld.get());
    fish.SetPosition(300, 200);
    TRect box;
    fish.GetBounds(box);
    EXPECT_EQ(box.left, 285);
    EXPECT_EQ(box.top, 187);
    EXPECT_EQ(box.right - box.left, 30);
    EXPECT_EQ(box.bottom - box.top, 26);
}

TEST_F(PetTest, AKittenCrouchesFliesAndLandsAlongAHop) {
    for (const char* way : {"up", "down"})
        Animation(std::string("jumping_kitty/kw_jump_") + way);
    struct Case {
        HopKind kind;
        bool art, mirrored;
    };
    const Case cases[] = {{HopKind::kUp, true, false},
                          {HopKind::kUpMirrored, true, true},
                          {HopKind::kDown, true, false},
                          {HopKind::kDownMirrored, true, true},
                          {HopKind::kUp, false, false}};  // without its pictures the jump still ends
    for (const Case& c : cases) {
        CageWayMap map;
        // Two nodes at (0, 0) and (30, 0), then a row of reachable nodes for each, and last the
        // hop: from node 0 to node 1, with the kind of the case.
        const std::string text = "2  0 0  30 0  0 1  0 1  0 1 " + std::to_string(int(c.kind));
        ASSERT_TRUE(map.LoadText(text, "hop.way"));
        // The red kitten's jump pictures are in place for all the cases, so the case without art
        // takes a green kitten, for which none were copied.
        PetProbe kitten(PetSpecies::kKitten, c.art ? PetColour::kRed : PetColour::kGreen, mWorld.get());
        kitten.SetCount(1);
        kitten.Seat(&mCage, Line(0, 0, 0, 0));
        kitten.Walk(&map, 0);
        // Longer than the 200 updates of the loop, so no idle can break into the jump.
        kitten.SetIdleCountdown(1000);
        std::vector<JumpState> states;
        std::vector<unsigned> flight;
        for (int i = 0; i < 200; ++i) {
            kitten.Update();
            const JumpState state = kitten.GetJumpState();
            // Only changes are noted, so the list gives the order of the phases and not how long
            // each lasts.
            if (states.empty() || states.back() != state)
                states.push_back(state);
            if (state == JumpState::kCrouching) {
                ASSERT_EQ(kitten.GetWalker().GetProgress(), 0.0f) << "the walker waits while it crouches";
            }
            if (state == JumpState::kInTheAir)
                flight.push_back(kitten.GetFrame());
            if (state != JumpState::kNone && c.art) {
                EXPECT_EQ(kitten.Mirrored(), c.mirrored) << int(c.kind);
            }
            // A jump is over when the state returns to kNone after another state was seen; a kNone
            // at the very start must not end the loop.
            if (state == JumpState::kNone && states.size() > 1)
                break;
        }
        // Without pictures the crouch has no frames to count: it takes off at once.
        using enum JumpState;
        const std::vector<JumpState> expected = c.art ? std::vector<JumpState>{kCrouching, kInTheAir, kLanding, kNone}
                                                      : std::vector<JumpState>{kInTheAir, kLanding, kNone};
        EXPECT_EQ(states, expected) << "kind " << int(c.kind) << " art " << c.art;
        EXPECT_EQ(kitten.GetWalker().GetCurrent(), 1);
        ASSERT_FALSE(flight.empty());
        if (c.art) {
            // The frames before 5 belong to the crouch, so a kitten with pictures is already at 5
            // or later when it takes off.
            EXPECT_GE(flight.front(), 5u);
        }
        EXPECT_EQ(flight.back(), 9u) << "the last update in the air, just before it lands";
        // Frames may repeat in the air but must not go back.
        for (size_t i = 1; i < flight.size(); ++i)
            EXPECT_GE(flight[i], flight[i - 1]);
        EXPECT_EQ(kitten.GetFrame(), 0u);
    }
    // A puppy walks a hop like a plain move.
    CageWayMap map;
    ASSERT_TRUE(map.LoadText("2  0 0  30 0  0 1  0 1  0 1 0", "hop.way"));
    // The map does hold a hop, and a kitten would jump on it; the jump depends on the species as
    // well as on the map.
    PetProbe pup(PetSpecies::kPuppy, PetColour::kRed, mWorld.get());
    pup.SetCount(1);
    pup.Seat(&mCage, Line(0, 0, 0, 0));
    pup.Walk(&map, 0);
    pup.SetIdleCountdown(1000);
    for (int i = 0; i < 60; ++i) {
        pup.Update();
        ASSERT_EQ(pup.GetJumpState(), JumpState::kNone) << i;
    }
    EXPECT_NE(pup.GetWalker().GetCurrent(), -1);
}

TEST_F(PetTest, ANameListLineBecomesOneWordTheSnapshotReadsBackUpToByte255) {
    // A blank inside a line, a byte above 0x7F and a NUL would each split or cut the stored word;
    // a byte 255 ends the file.
    const std::string text = std::string("Mr Tibbs\r\n\nRa\xe9l\nA") + '\0' + "B\n\r\nRex\n\xffZed\n";
    // Opened as binary so that the line ends and the odd bytes reach the file unchanged. The
    // stream is a temporary and closes at the end of the statement, which puts the text on disk
    // before Load reads it.
    std::ofstream(mRoot + "/user/names.txt", std::ios::binary) << text;
    PetNameList names;
    ASSERT_TRUE(names.Load(TString("user:names.txt")));
    const char* const expected[] = {"Mr_Tibbs", "Ra_l", "A_B", "Rex"};
    // Four names are left: the empty line and the line holding just a carriage return give none,
    // and Zed stands behind the byte 255.
    ASSERT_EQ(names.Count(), int(std::size(expected)));
    for (int i = 0; i < names.Count(); ++i) {
        EXPECT_STREQ(names.At(i).CStr(), expected[i]);
        // The snapshot is read back word by word, so each name is put through the same splitting
        // and must come out as one word.
        WordList words;
        words.AddText(names.At(i).CStr());
        EXPECT_EQ(words.Count(), 1u) << expected[i];
    }
}

// A list without names gives an empty name, and the entry "0" becomes "Ben"; other entries are
// used as they are. Colour, tint and scale are drawn at random, so they are checked against the
// values that can be drawn rather than against one result.
TEST_F(PetTest, AdoptablePetsDrawTheirLookAndName) {
    ShopWorld& w = *mWorld;
    struct Case {
        std::vector<std::string> names;
        const char* expected;
    };
    const Case cases[] = {{{}, ""}, {{"0"}, "Ben"}, {{"Tibbs"}, "Tibbs"}};
    for (const Case& c : cases) {
        // Opening the file empties it, so each case sees its own names alone. The temporary stream
        // closes at the end of the statement, before the list is loaded.
        std::ofstream(mRoot + "/user/names.txt") << [&] {
            std::string text;
            for (const std::string& n : c.names)
                text += n + "\n";
            return text;
        }();
        // Starts from a new list, so no name from the case before can be drawn.
        w.mPetNames = PetNameList();
        w.mPetNames.Load(TString("user:names.txt"));
        FRAdoptablePet pet(PetSpecies::kKitten, &w);
        EXPECT_STREQ(pet.GetName().CStr(), c.expected);
        EXPECT_EQ(pet.GetKind(), ActorKind::AdoptablePet);
        EXPECT_EQ(pet.GetAdoptState(), AdoptState::kShelter);
        EXPECT_EQ(pet.GetCount(), 0);
        EXPECT_TRUE(pet.GetColour() == PetColour::kRed || pet.GetColour() == PetColour::kGreen ||
                    pet.GetColour() == PetColour::kBlue);
        const TVec4 tint = pet.GetTint();
        EXPECT_EQ(tint.r, 1.0f);
        EXPECT_EQ(tint.a, 1.0f);
        EXPECT_TRUE(tint.g == 0.55f || tint.g == 0.7f || tint.g == 0.85f || tint.g == 1.0f) << tint.g;
        EXPECT_GE(tint.b, 0.25f);
        // Five, six and seven eighths are exact in binary, so comparing floats with == is reliable
        // here.
        EXPECT_TRUE(pet.GetScale() == 0.625f || pet.GetScale() == 0.75f || pet.GetScale() == 0.875f);
        // The scale must also reach the sprite's matrix, since that is what is drawn.
        EXPECT_EQ(pet.GetSprite()->mParams.mTransform.m[0][0], pet.GetScale());
    }
}

namespace {
// Writes through the game's file layer into the user folder and reads the text back.
std::string SavedText(const std::string& root, const std::function<void(TFile*)>& save) {
    TFile* file = FileOpen("user:pets.dat", kFileWriteText);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is noted here
    // and the function leaves by hand below.
    EXPECT_NE(file, nullptr);
    if (!file)
        return "";
    save(file);
    // Closed before the text is read back, so that nothing is still waiting in a buffer.
    FileClose(file);
    std::ifstream in(root + "/user/pets.dat");
    // Stream buffer iterators copy every character, blanks and line ends included, so the words
    // stay apart.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

WordList Words(const std::string& text) {
    WordList words;
    words.AddText(text.c_str());
    return words;
}
}  // namespace

TEST_F(PetTest, SnapshotRecordsReadBackWhatWasWritten) {
    const std::string names = "Rex\nTibbs\nMo\nPip\nBella\nOscar\nLuna\nMilo\n";
    // The name file has to be in place before Build, which draws the pets' names while it makes
    // the world.
    WriteAsset("pet_names.txt", std::vector<uint8_t>(names.begin(), names.end()));
    ShopWorld& a = Build(false, "5");
    // Place 2 is the green fish and place 21 the yellow hamster (4 * 5 + 1). The negative count
    // must survive as well, since a reserved pet is stored below 0.
    a.mSalePets[2].SetCount(7);
    a.mSalePets[21].SetCount(-1);
    a.mAdoptablePets[3].SetAdoptState(AdoptState::kStore);
    const std::string text = SavedText(mRoot, [&](TFile* file) {
        for (const FRSalePet& pet : a.mSalePets)
            pet.Save(file);
    });
    // Counts and records are copied out now, so that nothing is read through the first world once
    // the second has been built.
    std::vector<int> counts;
    for (const FRSalePet& pet : a.mSalePets)
        counts.push_back(pet.GetCount());
    // The return type is spelled out so that the text is copied into a std::string while the
    // TString still lives. Left to deduction, the lambda would return a pointer into a temporary
    // that is already gone.
    auto record = [](const FRAdoptablePet& p) -> std::string {
        return TString::Format("%d %d %.6f %.6f %.6f %d %s", Number(p.GetColour()), Number(p.GetSpecies()),
                               double(p.GetTint().g), double(p.GetTint().b), double(p.GetScale()),
                               Number(p.GetAdoptState()), p.GetName().CStr())
            .CStr();
    };
    std::vector<std::string> records;
    std::vector<SnapshotAdoptable> saved;
    for (const FRAdoptablePet& pet : a.mAdoptablePets) {
        records.push_back(record(pet));
        saved.push_back(pet.GetRecord());
    }

    // Another seed gives this world other pets, so agreement with the first can only come from the
    // restored records.
    ShopWorld& b = Build(false, "6");
    WordList words = Words(text);
    for (FRSalePet& pet : b.mSalePets)
        pet.LoadStock(words);
    // No word may be left over: each pet has to read exactly as many words as it wrote, or every
    // pet after it would be off.
    EXPECT_TRUE(words.IsEmpty());
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(b.mSalePets[i].GetCount(), counts[i]) << i;
    for (size_t i = 0; i < records.size(); ++i) {
        b.mAdoptablePets[i].SetRecord(saved[i]);
        EXPECT_EQ(record(b.mAdoptablePets[i]), records[i]) << i;
        // Restoring a record must also colour the sprite, not just change the stored tint.
        EXPECT_EQ(b.mAdoptablePets[i].GetSprite()->mParams.mColor.g, b.mAdoptablePets[i].GetTint().g);
    }
}

// Records are read back word by word, so an empty name or one with a blank in it would shift all
// the fields after it. An empty name is therefore written as "Ben", and blanks, control characters
// and bytes above 0x7F as underscores.
TEST_F(PetTest, ANameIsWrittenAsOneWordThatIsNeverEmpty) {
    struct Case {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"", "Ben"}, {"Mr Tibbs", "Mr_Tibbs"}, {"a\tb\nc", "a_b_c"}, {"R\xe9x", "R_x"}, {"Rex", "Rex"}};
    ShopWorld& w = Build(false, "5");
    for (const Case& c : cases) {
        // Taken from a real pet and changed only in its name, so the other fields stay valid for
        // the parser.
        SnapshotAdoptable named = w.mAdoptablePets[0].GetRecord();
        named.name = c.name;
        w.mAdoptablePets[0].SetRecord(named);
        WeekSnapshot read;
        std::string why;
        const std::string text = WeekSnapshotText(w);
        ASSERT_TRUE(ParseWeekSnapshot(std::vector<uint8_t>(text.begin(), text.end()), &read, &why)) << why;
        EXPECT_STREQ(read.adoptables[0].name.CStr(), c.written);
        const SnapshotAdoptable next = w.mAdoptablePets[1].GetRecord();
        EXPECT_EQ(read.adoptables[1].species, next.species) << "the next record was not shifted";
        EXPECT_STREQ(read.adoptables[1].name.CStr(), next.name.CStr());
    }
}

TEST_F(PetTest, ABadStockWordKeepsTheCount) {
    // The assignment returns a reference to the array element, so fish is the world's own record
    // and not the temporary on the right.
    FRSalePet& fish = mWorld->mSalePets[0] = FRSalePet(PetSpecies::kFish, PetColour::kRed, mWorld.get());
    fish.SetCount(4);
    for (const char* word : {"many", "5.5", ""}) {
        // The empty text gives a list without words, which covers a snapshot that ends too early;
        // the other two cover words that are not whole numbers.
        WordList words = Words(word);
        fish.LoadStock(words);
        EXPECT_EQ(fish.GetCount(), 4) << word;
    }
    WordList good = Words("-2");
    fish.LoadStock(good);
    EXPECT_EQ(fish.GetCount(), -2) << "a reserved count reads back";
}

TEST_F(PetTest, TheWeekTurnsAdoptablePetsOverAndBreedsFish) {
    const std::string names = "Rex\nTibbs\nMo\nPip\nBella\nOscar\nLuna\nMilo\nSam\nZed\nKit\n";
    WriteAsset("pet_names.txt", std::vector<uint8_t>(names.begin(), names.end()));
    ShopWorld& w = Build(false, "9");
    FRAdoptablePet& stayed = w.mAdoptablePets[4];
    stayed.SetAdoptState(AdoptState::kStore);
    stayed.SetCount(1);
    const TString oldName = stayed.GetName();
    FRAdoptablePet& gone = w.mAdoptablePets[5];
    gone.SetAdoptState(AdoptState::kGone);
    // Addresses are kept from before the pass, because cages point to these pets. If they were
    // moved on replacement, those pointers and the two references above would no longer hold.
    FRAdoptablePet* const places[2] = {&stayed, &gone};
    w.UpdateAdoptablePets();
    EXPECT_EQ(&w.mAdoptablePets[4], places[0]) << "pets are replaced in their places";
    for (int i = 0; i < ShopWorld::kAdoptablePetCount; ++i) {
        const FRAdoptablePet& pet = w.mAdoptablePets[size_t(i)];
        if (pet.GetAdoptState() == AdoptState::kShelter) {
            EXPECT_EQ(pet.GetCount(), 0) << i;
            EXPECT_EQ(pet.GetCage(), nullptr) << i;
            // The catalogue offers one of each shelter pet; the entry of a pet in the store is 0,
            // as checked for pet 4 below.
            EXPECT_EQ(w.mCatalog.AdoptableEntry(i).mCount, 1) << i;
        }
        EXPECT_EQ(pet.GetSpecies(), AdoptableSlotSpecies(i)) << "a replacement keeps the species";
    }
    EXPECT_NE(gone.GetAdoptState(), AdoptState::kGone) << "a gone pet is replaced by a shelter pet";
    FRPetCage& pen = w.mCages[AdoptableSlotSpecies(4) == PetSpecies::kPuppy ? kCageSlotPuppyPen : kCageSlotKittyPen];
    EXPECT_EQ(stayed.GetAdoptState(), AdoptState::kStore) << "a store pet with room in its pen stays";
    EXPECT_EQ(stayed.GetCage(), &pen);
    EXPECT_TRUE(pen.Contains(&stayed));
    EXPECT_EQ(stayed.GetName(), oldName);
    EXPECT_EQ(w.mCatalog.AdoptableEntry(4).mCount, 0);

    // A store pet whose pen is full is gone and replaced by a shelter pet in the same pass.
    pen.RemovePet(&stayed);
    // Pet 4 comes first in the pass, so its place is taken beforehand by the five pets 6, 8, 10,
    // 12 and 14. AddPet gives a negative number when there is no room, so each of them must have
    // found a slot.
    for (int i = 6; i <= 14; i += 2)  // the pets after it in the pass
        ASSERT_GE(pen.AddPet(&w.mAdoptablePets[size_t(i)]), 0);
    stayed.SetAdoptState(AdoptState::kStore);
    w.UpdateAdoptablePets();
    EXPECT_EQ(stayed.GetAdoptState(), AdoptState::kShelter);
    EXPECT_EQ(stayed.GetCage(), nullptr);
    EXPECT_EQ(w.mCatalog.AdoptableEntry(4).mCount, 1);

    // Fish of the week: before week 8 only red, green and blue, never past the tank's 20.
    w.mProgress.At(ProgressRecord::kWeek) = 3;
    // Green starts at the tank's limit and the others at 0, so one run shows both that the limit
    // holds and that the other colours grow.
    for (PetColour colour : kPetColours)
        w.GetSalePet(PetSpecies::kFish, colour)->SetCount(colour == PetColour::kGreen ? 20 : 0);
    for (int week = 0; week < 30; ++week)
        w.AddNewFish();
    EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, PetColour::kYellow)->GetCount(), 0);
    EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, PetColour::kRainbow)->GetCount(), 0);
    EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, PetColour::kGreen)->GetCount(), 20);
    // The colours are drawn at random, so only a lower bound on the sum of red and blue is
    // checked.
    EXPECT_GT(w.GetSalePet(PetSpecies::kFish, PetColour::kRed)->GetCount() +
                  w.GetSalePet(PetSpecies::kFish, PetColour::kBlue)->GetCount(),
              15);
    EXPECT_LE(w.GetSalePet(PetSpecies::kFish, PetColour::kRed)->GetCount(), 20);
    // Week 20 lies behind both thresholds, 8 for yellow and 17 for rainbow.
    w.mProgress.At(ProgressRecord::kWeek) = 20;
    for (PetColour colour : kPetColours)
        w.GetSalePet(PetSpecies::kFish, colour)->SetCount(0);
    for (int week = 0; week < 40; ++week)
        w.AddNewFish();
    EXPECT_GT(w.GetSalePet(PetSpecies::kFish, PetColour::kYellow)->GetCount(), 0) << "yellow from week 8";
    EXPECT_GT(w.GetSalePet(PetSpecies::kFish, PetColour::kRainbow)->GetCount(), 0) << "rainbow from week 17";
}

TEST_F(PetTest, TwoWorldsOfOneSeedBuildAndMoveTheirPetsAlike) {
    // Pens of six nodes reached directly; the kittens' pen has hops between its two rows.
    std::string pen = "6  0 0  40 0  80 0  0 30  40 30  80 30";
    // One row for each of the six nodes, listing every node as reachable from it.
    for (int row = 0; row < 6; ++row)
        pen += "  0 1 2 3 4 5";
    // Each hop is a starting node, an end node and a kind: "0 3 2" leads from node 0 at (0, 0) to
    // node 3 at (0, 30), and "3 0 0" leads back up.
    const std::string kitty = pen + "  0 3 2  3 0 0  1 4 3  4 1 1";
    const std::string hedge = "4  0 0  40 0  40 20  0 20  0 1 2 3  0 1 2 3  0 1 2 3  0 1 2 3";
    WriteAsset("cages/puppypen.way", std::vector<uint8_t>(pen.begin(), pen.end()));
    WriteAsset("cages/kittykage.way", std::vector<uint8_t>(kitty.begin(), kitty.end()));
    WriteAsset("cages/hedge_cage.way", std::vector<uint8_t>(hedge.begin(), hedge.end()));
    const std::string names = "Rex\nTibbs\nMo\nPip\nBella\nOscar\nLuna\nMilo\n";
    WriteAsset("pet_names.txt", std::vector<uint8_t>(names.begin(), names.end()));
    Animation("jumping_kitty/kw_jump_up");
    Animation("jumping_kitty/kw_jump_down");
    int jumps = 0;
    // Builds the world anew from the seed, plays it for 1500 ticks and returns the state of all
    // pets as text. Comparing two runs is then one string comparison, and whatever was drawn
    // differently on the way shows up in positions, frames or countdowns.
    auto run = [&](const char* seed) {
        ShopWorld& w = Build(false, seed);
        w.mProgress.At(ProgressRecord::kWeek) = 12;
        w.mShiftTimeLeft = 100;
        for (UpgradeId id : {kUpgradeExoticFishTank, kUpgradePuppyPen, kUpgradeKittyPen, kUpgradeHedgehogPen})
            w.SetUpgradeFlag(id, true, false);
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
            w.GetSalePet(PetSpecies::kHedgehog, colour)->SetCount(4);
        // The first ten pets are marked as bought for the store; the pass that follows puts those
        // with room into their pens.
        for (int i = 0; i < 10; ++i)
            w.mAdoptablePets[size_t(i)].SetAdoptState(AdoptState::kStore);
        w.UpdateAdoptablePets();
        // Taken after the pets have been placed, so being put into a pen does not count as
        // walking.
        std::vector<TVec2> start;
        for (const FRAdoptablePet& pet : w.mAdoptablePets)
            start.push_back(pet.GetPosition());
        std::string state;
        for (int i = 0; i < 1500; ++i) {
            w.Tick();
            for (const FRAdoptablePet& pet : w.mAdoptablePets)
                jumps += pet.GetJumpState() == JumpState::kInTheAir ? 1 : 0;
        }
        auto add = [&](const FRSalePet& pet) {
            const TVec2 at = pet.GetPosition();
            state += TString::Format("%d %d %d %.3f %.3f %u %d %d %d %d %d %.4f %.4f|", Number(pet.GetSpecies()),
                                     Number(pet.GetColour()), pet.GetCount(), double(at.x), double(at.y),
                                     pet.GetFrame(), pet.GetFrameStep(), pet.GetIdleCountdown(),
                                     int(pet.GetJumpState()), pet.GetWalker().GetCurrent(), pet.GetWalker().GetTarget(),
                                     double(pet.GetSwimDirection().x), double(pet.GetSwimDirection().y))
                         .CStr();
        };
        for (const FRSalePet& pet : w.mSalePets)
            add(pet);
        int moved = 0;
        for (size_t i = 0; i < w.mAdoptablePets.size(); ++i) {
            const FRAdoptablePet& pet = w.mAdoptablePets[i];
            add(pet);
            state += TString::Format("%s %.2f %.2f %.3f %d|", pet.GetName().CStr(), double(pet.GetTint().g),
                                     double(pet.GetTint().b), double(pet.GetScale()), Number(pet.GetAdoptState()))
                         .CStr();
            // Pets without a cage are left out; the condition adds 1 for each caged pet that is
            // not where it started.
            moved += pet.GetCage() && (pet.GetPosition().x != start[i].x || pet.GetPosition().y != start[i].y);
        }
        EXPECT_GT(moved, 5) << "the pens' pets walk";
        return state;
    };
    const std::string first = run("42");
    // Read after the first run alone, before the later runs add to the same counter.
    EXPECT_GT(jumps, 0) << "kittens hop between the rows";
    EXPECT_EQ(first, run("42"));
    // Guards the comparison above: a state text that did not depend on the seed would pass that
    // one too.
    EXPECT_NE(first, run("43")) << "another seed draws other pets";
}

TEST_F(PetTest, WalkingPetsFollowTheirCagesWayMapOrStandOnTheirPerch) {
    // A pen without a way map keeps its pets on their perch points.
    Picture("cages/hamster_cage.png", 200, 120, false);
    FRPetCage bare(mWorld.get(), kUpgradeHamsterPen, 4, 7);
    bare.SetPosition(600, 300);
    FRSalePet& hamster = mWorld->mSalePets[20] = FRSalePet(PetSpecies::kHamster, PetColour::kRed, mWorld.get());
    hamster.SetCount(1);
    // Placing a pet takes two steps: AddPet finds a slot in the cage, and PutInCage then tells the
    // pet which cage and slot are its own.
    const int hamsterSlot = bare.AddPet(&hamster);
    hamster.PutInCage(&bare, hamsterSlot);
    const TVec2 perch = bare.GetSlotLine(hamsterSlot, PetSpecies::kHamster).GetMidpoint();
    for (int i = 0; i < 300; ++i)
        hamster.Update();
    EXPECT_FLOAT_EQ(hamster.GetPosition().x, perch.x);
    EXPECT_FLOAT_EQ(hamster.GetPosition().y, perch.y);

    // Four nodes of a square, each reached directly from every other.
    const std::string way = "4  0 0  40 0  40 20  0 20  0 1 2 3  0 1 2 3  0 1 2 3  0 1 2 3";
    Picture("cages/hedge_cage.png", 200, 120, false);
    WriteAsset("cages/hedge_cage.way", std::vector<uint8_t>(way.begin(), way.end()));
    FRPetCage pen(mWorld.get(), kUpgradeHedgehogPen, 6, 7);
    pen.SetPosition(300, 300);
    FRSalePet& hog = mWorld->mSalePets[30] = FRSalePet(PetSpecies::kHedgehog, PetColour::kRed, mWorld.get());
    hog.SetCount(2);
    const int slot = pen.AddPet(&hog);
    hog.PutInCage(&pen, slot);
    const CageWayMap& map = pen.GetWayMap();
    ASSERT_EQ(map.GetCount(), 4);
    // Slots beyond the map's nodes wrap round, so slot 5 would start on node 1.
    EXPECT_EQ(hog.GetWalker().GetCurrent(), slot % 4) << "starts on the node of its slot";
    std::vector<int> visited(4, 0);
    for (int i = 0; i < 2000; ++i) {
        hog.Update();
        // The walker counts from the cage's position, so the cage's position is added to get the
        // place on screen.
        const TVec2 expected = pen.GetPosition() + hog.GetWalker().GetPosition();
        ASSERT_NEAR(hog.GetPosition().x, expected.x, 0.001f) << i;
        ASSERT_NEAR(hog.GetPosition().y, expected.y, 0.001f) << i;
        ++visited[size_t(hog.GetWalker().GetCurrent())];
        // The node is taken when the walker sets out for it and not when it arrives, so two pets
        // cannot head for the same one.
        ASSERT_EQ(map.GetOccupant(hog.GetWalker().GetTarget()), &hog.GetWalker()) << "it holds the node it heads for";
    }
    for (int node = 0; node < 4; ++node)
        EXPECT_GT(visited[size_t(node)], 0) << node;

    // A carried copy let go does not free the node the pet in the cage holds.
    FRSalePet carried = hog;
    carried.PutInCage(nullptr, -1);
    EXPECT_EQ(map.GetOccupant(hog.GetWalker().GetTarget()), &hog.GetWalker());
    // Put in another place, or taken out of the cage, the pet frees the node it held.
    for (int i = 0; i < 1000 && hog.GetWalker().GetTarget() == 0; ++i)
        hog.Update();
    ASSERT_NE(hog.GetWalker().GetTarget(), 0) << "a node a new walker would not free by chance";
    // The new slot is one past the node held, so the pet starts elsewhere: holding 1 leads to slot
    // 2 and node 2, holding 3 to slot 4 and node 4 % 4 = 0. If the old node were not freed, two
    // would be taken.
    hog.PutInCage(&pen, hog.GetWalker().GetTarget() + 1);
    EXPECT_EQ(map.GetOccupant(hog.GetWalker().GetTarget()), &hog.GetWalker());
    int occupied = 0;
    for (int node = 0; node < 4; ++node)
        occupied += map.IsOccupied(node) ? 1 : 0;
    EXPECT_EQ(occupied, 1) << "one pet, one node";
    // Noted before the removal, which may reset the walker.
    const int held = hog.GetWalker().GetTarget();
    pen.RemovePet(&hog);
    EXPECT_FALSE(map.IsOccupied(held));

}

TEST_F(PetTest, TheStockLabelIsLaidOutOnlyWhenTheCountChanges) {
    CopyAsset("fonts/kidprint.mvec");
    Art({"fish/fish_red.png"});
    Picture("cages/fishtank.png", 200, 150, false);
    mWorld->mProgress.Upgrade(kUpgradeFishTank) = 1;
    FRPetCage tank(mWorld.get(), kUpgradeFishTank, 0, 1);
    tank.SetPosition(300, 300);
    FRSalePet& fish = mWorld->mSalePets[0] = FRSalePet(PetSpecies::kFish, PetColour::kRed, mWorld.get());
    fish.SetCount(5);
    fish.PutInCage(&tank, tank.AddPet(&fish));
    // Draws one whole frame through the cage. An ASSERT in a lambda leaves just the lambda, so a
    // failed start of the frame skips the drawing and not the rest of the test.
    auto frame = [&] {
        ASSERT_TRUE(Facade().BeginDraw(false));
        ASSERT_TRUE(Facade().Begin2d());
        tank.Draw();  // the cage draws its pets and their numbers
        Facade().End2d();
        Facade().EndDraw(true);
    };
    // The number of layouts is the total since the fish was made, not that of the step alone.
    struct Step {
        const char* what;
        std::function<void()> change;
        int layouts;
    };
    // Each step goes on from the state the one before left. The hungry cage gets a new count of 9
    // but shows no label, so the layout waits: it is made in the next step, when the cage is fed
    // and the 9 is drawn for the first time.
    const Step steps[] = {
        {"first draw", [] {}, 1},
        {"same count", [] {}, 1},
        {"a sale", [&] { fish.ChangeStock(-1); }, 2},
        {"same again", [] {}, 2},
        {"none left: not drawn", [&] { fish.SetCount(-3); }, 2},
        {"hungry cage: no label", [&] { fish.SetCount(9); tank.SetFood(0); }, 2},
        {"fed again", [&] { tank.Feed(true); }, 3},
        {"challenge: no label", [&] { fish.SetCount(2); SetChallengeModeQuery([] { return true; }); }, 3},
    };
    for (const Step& s : steps) {
        s.change();
        frame();
        EXPECT_EQ(fish.GetLabelLayouts(), s.layouts) << s.what;
    }
}

// Fish swim past each other: three in one spot keep three numbers a player can read apart, each
// inside the tank; a fish alone has its number touching its body, whichever wall it swims by.
TEST_F(PetTest, StockNumbersOfCageMatesStepApartInsideTheCage) {
    Art({"fish/fish_red.png", "fish/fish_green.png", "fish/fish_blue.png"});
    Picture("cages/fishtank.png", 200, 150, false);
    mWorld->mProgress.Upgrade(kUpgradeFishTank) = 1;
    FRPetCage tank(mWorld.get(), kUpgradeFishTank, 0, 1);
    tank.SetPosition(300, 300);
    FRSalePet* fish[3];
    for (int i = 0; i < 3; ++i) {
        const PetColour colour = kPetColours[i];
        fish[i] =
            &(*mWorld->GetSalePet(PetSpecies::kFish, colour) = FRSalePet(PetSpecies::kFish, colour, mWorld.get()));
        fish[i]->SetCount(5);
        fish[i]->PutInCage(&tank, tank.AddPet(fish[i]));
    }
    const TRect cage = tank.GetSprite()->GetBounds(DrawParams(), -1);
    const float half = float(FRSalePet::kStockLabelHalfHeight);
    // The middle of the tank, where there is room all round, and two opposite corners 5 pixels in,
    // where a number must give way to the walls as well.
    for (const TVec2 spot : {TVec2(300, 300), TVec2(cage.left + 5.0f, cage.bottom - 5.0f), TVec2(cage.right - 5.0f, cage.top + 5.0f)}) {
        // All three are moved before any label is asked for, because each number's place depends
        // on where the cage mates are.
        for (FRSalePet* f : fish)
            f->SetPosition(spot.x, spot.y);
        TVec2 at[3];
        for (int i = 0; i < 3; ++i) {
            at[i] = fish[i]->StockLabelCentre();
            EXPECT_GE(at[i].y - half, float(cage.top)) << i << " at " << spot.x << "," << spot.y;
            EXPECT_LE(at[i].y + half, float(cage.bottom)) << i << " at " << spot.x << "," << spot.y;
        }
        // Two numbers do not overlap if their centres are 32 apart sideways or a full label height
        // apart up and down; one of the two is enough.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_TRUE(std::fabs(at[i].x - at[j].x) >= 32 || std::fabs(at[i].y - at[j].y) >= 2 * half)
                    << i << " and " << j << " at " << spot.x << "," << spot.y;
    }
    // Alone, by the middle and by each wall: beside the body, within a digit's width of it.
    fish[1]->SetCount(0);
    fish[2]->SetCount(0);
    for (const TVec2 spot : {TVec2(300, 300), TVec2(cage.left + 30.0f, 300), TVec2(cage.right - 30.0f, 300),
                             TVec2(300, cage.bottom - 20.0f)}) {
        fish[0]->SetPosition(spot.x, spot.y);
        TRect body;
        fish[0]->GetBounds(body);
        const TVec2 at = fish[0]->StockLabelCentre();
        // The gap between a digit 16 wide and the body, or 0 where they overlap sideways. With the
        // body's right edge at 115 and the number's centre at 125 it is 125 - 8 - 115 = 2, the
        // most that is allowed.
        const float gapX = std::max({0.0f, float(body.left) - (at.x + 8), (at.x - 8) - float(body.right)});
        const float gapY = std::max({0.0f, float(body.top) - (at.y + half), (at.y - half) - float(body.bottom)});
        EXPECT_LE(std::max(gapX, gapY), 2.0f) << "at " << spot.x << "," << spot.y << ": number at " << at.x << ","
                                              << at.y;
        // The other half of the rule: the number must lie clear of the body on at least one of its
        // four sides, with one pixel of overlap allowed.
        EXPECT_TRUE(at.x + 8 <= float(body.left) + 1 || at.x - 8 >= float(body.right) - 1 ||
                    at.y + half <= float(body.top) + 1 || at.y - half >= float(body.bottom) - 1)
            << "not over the fish, at " << spot.x << "," << spot.y;
    }
}

TEST_F(PetTest, ANeglectedCagesPetIsDrawnGreyAndAHoveredFishGlows) {
    Picture("fish/fish_red.png", 40, 40, false);  // 200, 120, 40
    const std::string aura = "fish/fish_red_aura.png";
    Picture(aura, 60, 60, false);
    Picture("cages/fishtank.png", 200, 150, false);
    mWorld->mProgress.Upgrade(kUpgradeFishTank) = 1;
    FRPetCage tank(mWorld.get(), kUpgradeFishTank, 0, 1);
    tank.SetPosition(300, 300);
    FRSalePet& fish = mWorld->mSalePets[0] = FRSalePet(PetSpecies::kFish, PetColour::kRed, mWorld.get());
    fish.SetCount(1);
    fish.PutInCage(&tank, tank.AddPet(&fish));
    fish.SetPosition(400, 300);
    // Each call draws the fish afresh over black, so a change made between two calls shows in the
    // next pixel. The mask takes off the alpha.
    auto pixelAt = [&](int x, int y) {
        EXPECT_TRUE(DrawOverBlack([&] { fish.Draw(); }));
        return Pixel(x, y) & 0xFFFFFFu;
    };
    EXPECT_EQ(pixelAt(400, 300), 0xC87828u) << "fed and clean: the picture as it is";
    // At 40 % the 40-pixel picture is 16 wide and reaches 8 from its centre, so a point 12 away is
    // outside it.
    EXPECT_EQ(pixelAt(400, 312), 0u) << "a 40-pixel picture drawn at 40 %";
    tank.SetCleanliness(0);
    // 200, 120, 40 halved gives 100, 60, 20, which is 0x643C14.
    EXPECT_EQ(pixelAt(400, 300), 0x643C14u) << "neglected: at half colour";
    tank.Clean(true);
    mWorld->mFocusActor = &fish;
    // The aura is 60 * 0.4 * 1.1 = 26.4 wide and reaches about 13 from the centre, so the point 12
    // away that was black before now lies inside it.
    EXPECT_NE(pixelAt(400, 312), 0u) << "the aura, at 110 % of the fish, shows around it";
    fish.SetCount(0);
    EXPECT_EQ(pixelAt(400, 300), 0u) << "no stock: nothing drawn";
}
