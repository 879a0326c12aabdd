// Pet names from their text file, and the upgrades' images.
#include "game/core/pet_name_list.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "game/core/upgrade_ids.h"

#include <string>

bool PetNameList::Load(const TString& fileName) {
    TFile* file = FileOpen(fileName.CStr(), kFileReadText);
    if (!file) {
        LogPrintf("PetNameList::Load: %s %s; new pets have no names", fileName.CStr(),
                  DescribeReadFailure(fileName).CStr());
        return false;
    }
    const size_t before = mNames.size();
    std::string line;
    auto flush = [&] {
        if (!line.empty())
            mNames.emplace_back(TString(line.c_str()));
        line.clear();
    };
    for (;;) {
        const int c = FileGetc(file);
        if (c < 0 || c == 255)
            break;
        if (c == '\n') {
            flush();
            continue;
        }
        if (c == '\r')
            continue;
        // The week snapshot stores names as words: one name must stay one ASCII word.
        line.push_back(c <= ' ' || c > 127 ? '_' : char(c));
    }
    flush();
    FileClose(file);
    if (mNames.size() == before)
        LogPrintf("PetNameList::Load: %s holds no names; new pets have none", fileName.CStr());
    return true;
}

TString PetNameList::Pick(int randomValue) const {
    if (mNames.empty())
        return TString();
    return mNames[size_t(randomValue) % mNames.size()];
}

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
        "floors/floor_carpet_01", "floors/floor_paw_01",    "food/bird_feeder_04.png", "food/dog_feeder04.png",
        "food/cat_feeder04.png",  "food/sa_feeder04.png",   "food/sa_feeder04.png",    "food/cat_feeder04.png"};
    if (!IsUpgradeId(id))
        return TString();
    return TString(kImages[Index(id)]);
}
