// game/actors/tests/pet_kind_test.cpp
#include "game/actors/pet_kind.h"
#include "game/actors/store_pet_kind.h"

#include <gtest/gtest.h>

// Feeds raw integers and out-of-range enum values to the pet conversions and expects a kind only
// for numbers inside each enum's own range. The first test turns one number into a species, a
// colour and a store pet independently, since the three enums end at different numbers. The second
// covers enum values that a cast can produce although no enumerator has them, then the position of
// a species and colour in the sale list.
TEST(PetKind, StoredNumbersBecomeKindsOnlyInsideTheirNumbering) {
    struct Case {
        int number;
        std::optional<PetSpecies> species;
        std::optional<PetColour> colour;
        std::optional<StorePetKind> storePet;
    };
    const Case cases[] = {
        {-1, std::nullopt, std::nullopt, std::nullopt},
        {0, PetSpecies::kFish, PetColour::kRed, StorePetKind::kKitten},
        {3, PetSpecies::kPuppy, PetColour::kBlue, StorePetKind::kNone},              // the store pet's last
        {4, PetSpecies::kHamster, PetColour::kRainbow, std::nullopt},
        {5, PetSpecies::kRabbit, PetColour::kAny, std::nullopt},                     // the colours' last
        {6, PetSpecies::kHedgehog, std::nullopt, std::nullopt},
        {7, PetSpecies::kAny, std::nullopt, std::nullopt},                           // the species' last
        {8, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PetSpeciesFromNumber(c.number), c.species) << c.number;
        EXPECT_EQ(PetColourFromNumber(c.number), c.colour) << c.number;
        EXPECT_EQ(StorePetKindFromNumber(c.number), c.storePet) << c.number;
        // An empty optional must not be dereferenced, so only numbers that gave a species are
        // turned back.
        if (c.species) {
            EXPECT_EQ(Number(*c.species), c.number);
        }
    }
}

TEST(PetKind, AKindBuiltFromADamagedNumberIsNoPetAndAnyIsNone) {
    EXPECT_TRUE(IsPetSpecies(PetSpecies::kHedgehog));
    EXPECT_FALSE(IsPetSpecies(PetSpecies::kAny));
    EXPECT_FALSE(IsPetSpecies(static_cast<PetSpecies>(-1)));
    EXPECT_FALSE(IsPetSpecies(static_cast<PetSpecies>(9)));
    EXPECT_TRUE(IsPetColour(PetColour::kRainbow));
    EXPECT_FALSE(IsPetColour(PetColour::kAny));
    // The colours end with kAny at 5, so 6 is the first number past them.
    EXPECT_FALSE(IsPetColour(static_cast<PetColour>(6)));
    // The world's list of sale pets: five colours a species, the hedgehog's rainbow the last.
    EXPECT_EQ(SalePetIndex(PetSpecies::kBird, PetColour::kRed), 5u);
    // Six whole species of five colours come before the hedgehog, and rainbow is number 4: 6 * 5 +
    // 4 = 34.
    EXPECT_EQ(SalePetIndex(PetSpecies::kHedgehog, PetColour::kRainbow), 34u);
}
