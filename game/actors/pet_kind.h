// A pet kind is a species and a colour, each a numbering of its own; "any" ends each, and only a
// customer's wish holds it. Files and the wire carry the numbers: read them through the checked
// conversions here.
#pragma once
#include <cstddef>
#include <optional>

enum class PetSpecies { kFish, kBird, kKitten, kPuppy, kHamster, kRabbit, kHedgehog, kAny };
enum class PetColour { kRed, kYellow, kGreen, kBlue, kRainbow, kAny };

// Species and colours a pet can be ("any" left out); tables with a column for "any" take one more.
constexpr int kPetSpeciesCount = 7;
constexpr int kPetColourCount = 5;

inline constexpr PetSpecies kPetSpecies[kPetSpeciesCount] = {
    PetSpecies::kFish,    PetSpecies::kBird,   PetSpecies::kKitten,  PetSpecies::kPuppy,
    PetSpecies::kHamster, PetSpecies::kRabbit, PetSpecies::kHedgehog};
inline constexpr PetColour kPetColours[kPetColourCount] = {PetColour::kRed, PetColour::kYellow, PetColour::kGreen,
                                                           PetColour::kBlue, PetColour::kRainbow};

// The number a file, a table row or the wire gives the species or colour.
constexpr int Number(PetSpecies species) { return static_cast<int>(species); }
constexpr int Number(PetColour colour) { return static_cast<int>(colour); }

// A stored number as a species or colour, "any" included; none outside the numbering.
constexpr std::optional<PetSpecies> PetSpeciesFromNumber(int number) {
    if (number < 0 || number > Number(PetSpecies::kAny))
        return std::nullopt;
    return static_cast<PetSpecies>(number);
}
constexpr std::optional<PetColour> PetColourFromNumber(int number) {
    if (number < 0 || number > Number(PetColour::kAny))
        return std::nullopt;
    return static_cast<PetColour>(number);
}

// A species or colour a pet can be: not "any", and not a value cast from a damaged number.
constexpr bool IsPetSpecies(PetSpecies species) {
    return species != PetSpecies::kAny && PetSpeciesFromNumber(Number(species)).has_value();
}
constexpr bool IsPetColour(PetColour colour) {
    return colour != PetColour::kAny && PetColourFromNumber(Number(colour)).has_value();
}

// Kittens and puppies live in pens, one a place, and are adopted rather than bought.
constexpr bool IsPenSpecies(PetSpecies species) {
    return species == PetSpecies::kKitten || species == PetSpecies::kPuppy;
}

// Where a kind stands in the world's list of sale pets: species x 5 + colour.
constexpr size_t SalePetIndex(PetSpecies species, PetColour colour) {
    return size_t(Number(species) * kPetColourCount + Number(colour));
}
