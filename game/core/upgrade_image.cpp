// The picture each upgrade stands for on the floor and in the catalogue.
#include "game/core/upgrade_image.h"
#include "game/core/shared_assets.h"

// Looks up an upgrade's picture name in a table whose entries stand in id order, so a new id needs
// its entry at the same position. Some pictures serve several ids: the fish breeder (21) shows the
// plain fish tank of id 0, and the hedgehog feeders use the cat ones. A name therefore cannot be
// turned back into one id.
TString UpgradeImageName(UpgradeId id) {
    static const char* const kImages[kUpgradeCount] = {
        "cages/fishtank",         "cages/fishtankexotic",   "cages/birdcage",          "cages/large_birdcage",
        "cages/hamster_cage",     "cages/puppypen",         "cages/kittykage",         "cages/hedge_cage",
        "cages/bunny_pen",        "",                       "",                        "images/snails",
        "images/speed",           "food/bird_feeder_00",    "food/dog_feeder00",       "food/cat_feeder00",
        "food/sa_feeder00",       "food/sa_feeder00",       "food/cat_feeder00",       "cleanbot/bot_ll",
        "cages/ultra_tank",       "cages/fishtank",         "images/catbox",           "accessories/accessory_stand",
        "decals/spring1",         "decals/summer1",         "decals/fall1",            "decals/winter1",
        "",                       "doors/glass_door0000",   "counters/vet_station",    "fishbowls/gravel_station",
        "floors/floor_carpet_01", "floors/floor_paw_01",    kBirdFeederFull,           kDogFeederFull,
        kCatFeederFull,           kSmallFeederFull,         kSmallFeederFull,          kCatFeederFull};
    // This must come before the lookup: kNoUpgrade is -1, which Index would turn into a huge
    // size_t.
    if (!IsUpgradeId(id))
        return TString();
    return TString(kImages[Index(id)]);
}
