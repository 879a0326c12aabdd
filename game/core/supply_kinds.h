// The supply kinds: the index of each supply's counter in the progress record, its price and its
// card. Kinds kSupplyBone..kSupplyHamsterWheel are the accessories.
#pragma once

constexpr int kSupplyFishFood = 0;
constexpr int kSupplyVacuumPump = 1;
constexpr int kSupplyBirdSeed = 2;
constexpr int kSupplyNewspaper = 3;
constexpr int kSupplySmallFood = 4;
constexpr int kSupplyDogFood = 5;
constexpr int kSupplyCatFood = 6;
constexpr int kSupplyShavings = 7;
constexpr int kSupplyKittyLitter = 8;
constexpr int kSupplySuperFishFood = 9;
constexpr int kSupplyBone = 10;
constexpr int kSupplyRedCollar = 11;
constexpr int kSupplyBlackCollar = 12;
constexpr int kSupplyDiver = 13;
constexpr int kSupplyBlueCollar = 14;
constexpr int kSupplyHamsterWheel = 15;
constexpr int kSupplyCount = 16;
// No supply: the kind of an accessory type that does not exist, which has no counter.
constexpr int kNoSupply = -1;
