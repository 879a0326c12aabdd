// The two fill stations, and where a bowl is: loose, on one of them, or in the keeper's hands.
#pragma once

enum class FillStation { kGravel, kWater };
enum class BowlPlace { kLoose, kGravelStation, kWaterStation, kCarried };

constexpr BowlPlace PlaceOn(FillStation station) {
    return station == FillStation::kGravel ? BowlPlace::kGravelStation : BowlPlace::kWaterStation;
}

// The station a bowl at `place` stands on; false for a loose or carried bowl.
constexpr bool StationAt(BowlPlace place, FillStation& station) {
    switch (place) {
    case BowlPlace::kGravelStation: station = FillStation::kGravel; return true;
    case BowlPlace::kWaterStation: station = FillStation::kWater; return true;
    case BowlPlace::kLoose:
    case BowlPlace::kCarried: break;
    }
    return false;
}
