// Every kind of pet told apart at a glance by its committed art: the picture the shop's card and
// the customer's bubble show (the sale pet's carry picture) and each picture of it on the floor
// (its walk in every facing, or its whole-body loop) differ in colour from the same species'
// other kinds. The tests also write build/previews/pet_kinds_card.png (every kind as the card shows
// it) and pet_kinds_floor.png (each walker in its four facings on the floor's colour), to look at.
#include "engine/graphics/animated_texture.h"
#include "game/actors/sale_pet.h"
#include "game/core/tests/drawn_world.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr PetSpecies kFish = PetSpecies::kFish, kBird = PetSpecies::kBird, kKitten = PetSpecies::kKitten,
                     kPuppy = PetSpecies::kPuppy, kHamster = PetSpecies::kHamster, kRabbit = PetSpecies::kRabbit,
                     kHedgehog = PetSpecies::kHedgehog;
// Colours 0 red, 1 yellow, 2 green, 3 blue, 4 rainbow; kittens and puppies come in 0, 2 and 3.
const char* const kFacings[4] = {"ll", "lf", "ul", "ub"};
// Two pictures tell apart at a glance when their mean colours lie this far apart (on 0..255
// channels), or when this share of their pixels would have to change colour (of 64 coarse
// colours) to turn one into the other: a rainbow fish averages out to about a green one's colour.
constexpr double kMeanApart = 45.0;
constexpr double kMixApart = 0.75;

struct Look {
    double r = 0, g = 0, b = 0;
    std::array<double, 64> mix{};  // share of the pixels in each coarse colour
};

double MeanDistance(const Look& a, const Look& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

double MixDistance(const Look& a, const Look& b) {
    double sum = 0;
    for (size_t i = 0; i < a.mix.size(); ++i)
        sum += std::abs(a.mix[i] - b.mix[i]);
    return sum / 2;
}

class PetKindsLookTest : public DrawnWorldTest {
protected:
    void SetUp() override {
        DrawnWorldTest::SetUp();
        mLoaders = std::make_unique<CommittedAssets>();
        Build(false);
    }
    void TearDown() override {
        mWorld.reset();
        mLoaders.reset();
        DrawnWorldTest::TearDown();
    }

    // The colours of a picture's first frame drawn at full size over magenta, which no pet wears:
    // the pixels the picture changed.
    Look LookOf(const std::shared_ptr<TTexture>& picture, const std::string& what) {
        Look mean;
        if (!picture) {
            ADD_FAILURE() << what << ": no picture";
            return mean;
        }
        if (const std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Cast(picture))
            animation->SetFrame(0);
        EXPECT_TRUE(DrawOverBlack([&] {
            Facade().FillRect(TRect(0, 0, 800, 600), TVec4(1, 0, 1, 1));
            picture->DrawAt(400.0f, 300.0f, 1.0f, 1.0f, 0.0f, 0);
        }));
        int count = 0;
        for (int y = 200; y < 400; ++y)
            for (int x = 300; x < 500; ++x) {
                const uint32_t p = Pixel(x, y);
                const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
                if (std::abs(r - 255) + g + std::abs(b - 255) < 24)
                    continue;
                mean.r += r, mean.g += g, mean.b += b;
                mean.mix[size_t(r / 64 * 16 + g / 64 * 4 + b / 64)] += 1;
                ++count;
            }
        EXPECT_GT(count, 200) << what << ": the picture drew almost nothing";
        if (count > 0) {
            mean.r /= count, mean.g /= count, mean.b /= count;
            for (double& share : mean.mix)
                share /= count;
        }
        return mean;
    }

    // Each pair of a species' kinds, seen in one place, must differ clearly.
    void ExpectApart(const std::vector<std::pair<std::string, Look>>& kinds, const std::string& place) {
        for (size_t i = 0; i < kinds.size(); ++i)
            for (size_t j = i + 1; j < kinds.size(); ++j) {
                const double mean = MeanDistance(kinds[i].second, kinds[j].second);
                const double mix = MixDistance(kinds[i].second, kinds[j].second);
                EXPECT_TRUE(mean >= kMeanApart || mix >= kMixApart)
                    << kinds[i].first << " and " << kinds[j].first << " look alike " << place << ": mean colours "
                    << mean << " apart, colour mix " << mix;
            }
    }

    std::shared_ptr<TTexture> Walk(PetSpecies species, PetColour colour, int facing) {
        return TAnimatedTexture::Get(PetImageName(species, colour) + kFacings[facing] + ".anm");
    }

    std::unique_ptr<CommittedAssets> mLoaders;
};

}  // namespace

namespace {

// The card's scale of each species' picture (fish, bird, kitten, puppy, hamster, rabbit, hedgehog)
// and the floor's.
const float kCardScales[kPetSpeciesCount] = {1.0f, 1.0f, 1.4f, 1.4f, 2.0f, 1.6f, 1.6f};
const float kFloorScales[kPetSpeciesCount] = {0.4f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f};
// The colours kittens, puppies, hamsters and hedgehogs come in.
const PetColour kColoursOfPens[3] = {PetColour::kRed, PetColour::kGreen, PetColour::kBlue};
// A pet's room on the sheets.
constexpr float kCell = 64.0f;

}  // namespace

TEST_F(PetKindsLookTest, EachKindOnTheCardAndInTheBubbleDiffersFromItsSiblings) {
    // Fish, birds and rabbits show this picture on the floor too.
    for (PetSpecies species : {kFish, kBird, kHamster, kRabbit, kHedgehog}) {
        std::vector<std::pair<std::string, Look>> kinds;
        for (PetColour colour : kPetColours) {
            FRSalePet* pet = mWorld->GetSalePet(species, colour);
            if (!pet || !pet->GetCarrySprite())
                continue;
            const std::string name = PetImageName(species, colour).CStr();
            kinds.emplace_back(name, LookOf(pet->GetCarrySprite(), name));
        }
        EXPECT_GE(kinds.size(), species == kFish ? 5u : species == kBird ? 4u : 3u) << "species " << Number(species);
        ExpectApart(kinds, "on the card and in the bubble");
    }
    // The sheet to look at: a row a species, each kind on a card-coloured square at the card's scale.
    ASSERT_TRUE(DrawOverBlack([&] {
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0.87f, 0.67f, 0.44f, 1.0f));
        const PetSpecies rows[5] = {kFish, kBird, kHamster, kRabbit, kHedgehog};
        for (int r = 0; r < 5; ++r) {
            const PetSpecies species = rows[r];
            int column = 0;
            for (PetColour colour : kPetColours) {
                FRSalePet* pet = mWorld->GetSalePet(species, colour);
                std::shared_ptr<TTexture> picture = pet ? pet->GetCarrySprite() : nullptr;
                if (!picture)
                    continue;
                if (const std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Cast(picture))
                    animation->SetFrame(0);
                const float x = 60.0f + 122.0f * float(column++), y = 58.0f + 120.0f * float(r);
                Facade().FillRect(TRect(int(x) - 58, int(y) - 58, int(x) + 58, int(y) + 58), TVec4(1, 0.99f, 0.96f, 1));
                picture->DrawAt(x, y, 1.0f, kCardScales[Number(species)], 0.0f, 0);
            }
        }
    }));
    WritePreview("pet_kinds_card.png");
}

TEST_F(PetKindsLookTest, EachKindOnTheFloorDiffersFromItsSiblingsInEveryFacing) {
    // The walkers in each of their four facings; kittens and puppies are the adoptable pets, of
    // colours 0, 2 and 3.
    for (PetSpecies species : {kKitten, kPuppy, kHamster, kHedgehog})
        for (int facing = 0; facing < 4; ++facing) {
            std::vector<std::pair<std::string, Look>> kinds;
            for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue}) {
                const std::string name = std::string(PetImageName(species, colour).CStr()) + kFacings[facing];
                kinds.emplace_back(name, LookOf(Walk(species, colour, facing), name));
            }
            ExpectApart(kinds, "walking on the floor");
        }
    ASSERT_TRUE(DrawOverBlack([&] {
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0.87f, 0.67f, 0.44f, 1.0f));
        const PetSpecies rows[4] = {kKitten, kPuppy, kHamster, kHedgehog};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                for (int facing = 0; facing < 4; ++facing)
                    if (std::shared_ptr<TTexture> walk = Walk(rows[r], kColoursOfPens[k], facing)) {
                        if (const std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Cast(walk))
                            animation->SetFrame(0);
                        walk->DrawAt(40.0f + kCell * float(4 * k + facing), 60.0f + 110.0f * float(r), 1.0f,
                                     kFloorScales[Number(rows[r])], 0.0f, 0);
                    }
    }));
    WritePreview("pet_kinds_floor.png");
}
