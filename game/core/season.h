// The seasons of the shop's year, spring first: each has its own scenery, music, decals and limits
// on messes and loose pets.
#pragma once

enum class Season { kSpring, kSummer, kFall, kWinter };

constexpr int kSeasonCount = 4;
inline constexpr Season kSeasons[kSeasonCount] = {Season::kSpring, Season::kSummer, Season::kFall, Season::kWinter};

// A season's row in the per-season tables, and its number in logs.
constexpr int Number(Season season) { return static_cast<int>(season); }

// The season that follows: winter turns to spring.
constexpr Season NextSeason(Season season) {
    switch (season) {
    case Season::kSpring: return Season::kSummer;
    case Season::kSummer: return Season::kFall;
    case Season::kFall: return Season::kWinter;
    case Season::kWinter: return Season::kSpring;
    }
    return Season::kSpring;
}
