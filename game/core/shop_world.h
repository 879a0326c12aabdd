// The whole state of the shop simulation: progress and catalogue, every actor on the floor, the
// floor grid, the view, the day's clock and the world's own random generator. One world exists
// while a play window is open; actors and screens reach it through ShopWorld::Get.
#pragma once
#include "engine/core/asset_map.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"
#include "game/actors/accessory_stand.h"
#include "game/actors/antagonist.h"
#include "game/actors/bowl.h"
#include "game/actors/bowl_dispenser.h"
#include "game/actors/celebrity.h"
#include "game/actors/clean_bot.h"
#include "game/actors/customer.h"
#include "game/actors/escaped_pet.h"
#include "game/actors/floor_grid.h"
#include "game/actors/gravel_dispenser.h"
#include "game/actors/mess.h"
#include "game/actors/mop.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/pet_cage.h"
#include "game/actors/shop_keeper.h"
#include "game/actors/store_pet.h"
#include "game/actors/tool.h"
#include "game/actors/vet_station.h"
#include "game/actors/water_dispenser.h"
#include "game/core/progress_record.h"
#include "game/core/shop_catalog.h"
#include "platform/random/crt_random.h"

#include <cstdint>
#include <memory>
#include <vector>

// The global setting that fixes the world's random seed (a reproducible run).
inline constexpr const char kSettingWorldSeed[] = "worldseed";

class ShopWorld {
public:
    ShopWorld();
    ~ShopWorld();
    ShopWorld(const ShopWorld&) = delete;
    ShopWorld& operator=(const ShopWorld&) = delete;

    static ShopWorld* Get();  // null while no world exists

    // Every random draw of the simulation comes from here: rand() of the world's own sequence.
    void SeedRandom(uint32_t seed) { mRandom.Seed(seed); }
    int Rand() { return mRandom.Next(); }
    tw::platform::RandGenerator& GetRandom() { return mRandom; }

    TAssetMap& GetAssets() { return mAssets; }
    FloorGrid& GetFloorGrid() { return mFloor; }
    unsigned int GetTicks() const { return mTicks; }

    // Progress and catalogue.
    ProgressRecord& GetProgress() { return mProgress; }
    ShopCatalog& GetCatalog() { return mCatalog; }
    int GetWeek() const { return mProgress.At(ProgressRecord::kWeek); }
    bool HasUpgrade(int id) const;
    bool HasSupply(int kind) const;
    void SetUpgradeFlag(int id, bool owned, bool announce);
    void SetSupplyCount(int kind, int count, bool announce);

    // State tests.
    bool IsAfterWeekNine() const;
    bool IsShiftOver() const;
    bool IsDoorOpen() const { return mDoorCounter >= 30; }
    int CountVisitors() const;
    int SeasonOf() const;

    // The view every actor is drawn and hit-tested through.
    TVec2 GetViewOffset() const { return mViewOffset; }
    void GetViewOffsetInt(int& x, int& y) const;
    DrawParams GetViewDrawParams() const;

    // Object names and id tables.
    FRActor* FindObjectByName(const TString& name);
    FRActor* GetCageByKind(int upgradeId);
    FRActor* GetSupplyByKind(int supplyKind);
    static int ColourFromName(const TString& name);
    static int SpeciesFromName(const TString& name);
    static TString SpeciesName(int species);
    static TString SupplyName(int kind);
    static TString UpgradeName(int id);
    static int CustomerTypeFromName(const TString& name);

    // Customers and messes the world owns; removing one drops every reference to it first.
    FRCustomer* AddCustomer(std::unique_ptr<FRCustomer> customer);
    void RemoveCustomer(FRCustomer* customer);
    FRMess* AddMess(std::unique_ptr<FRMess> mess);
    void RemoveMess(FRMess* mess);
    // Clears every pointer member, list entry, waypoint target and cell mark that names the actor.
    void ForgetActor(FRTileActor& actor);

    void AddToDrawList(FRActor* actor);
    void SortDrawList();

    // Places the movable fittings from a layout file of x, y, cell x, cell y records.
    void LoadShopLayout(const TString& fileName);

    // Members, in order of construction.
    TAssetMap mAssets;
    ProgressRecord mProgress;
    ShopCatalog mCatalog;
    int mChallengeSeason = 0;
    tw::platform::RandGenerator mRandom;
    FRShopKeeper mKeeper;
    FRStorePet mStorePet;
    FRCleanBot mCleanBot;
    FRPetCage mCages[10];
    FRAccessoryStand mAccessoryStand;
    FRPetAccessory mAccessories[6];
    FRBowlDispenser mBowlDispenser;
    FRGravelDispenser mGravelDispenser;
    FRWaterDispenser mWaterDispenser;
    FRBowl mBowls[3];
    FRVetStation mVetStation;
    FREscapedPet mEscapedPets[4];
    bool mEscapedActive[4] = {false, false, false, false};
    int mCurrentEscapee = -1;
    FRTool mTools[9];
    FRActor* mDragged = nullptr;
    FRAntagonist mAntagonist;
    bool mAntagonistPresent = false;
    FRCelebrity mCelebrity;
    bool mCelebrityPresent = false;
    FRMop mMop;
    FloorGrid mFloor;
    TVec2 mViewOffset;
    int mDoorCounter = 0;
    FRActor mScenery[10];
    FRActor* mTutorialTarget = nullptr;
    FRActor* mDropTarget = nullptr;
    FRActor* mPointerTarget = nullptr;
    FRActor* mCompletionObject = nullptr;
    float mShiftTimeLeft = 0;
    int mWalkOuts = 0;
    unsigned int mTicks = 0;
    int mPlayState = 0;
    bool mCheat = false;
    FRActor* mHoverPick = nullptr;
    int mHoverKind = 0;
    bool mHoverFlag = false;
    FRActor* mFocusActor = nullptr;
    std::vector<std::unique_ptr<FRCustomer>> mCustomers;
    std::vector<std::unique_ptr<FRMess>> mMesses;
    std::vector<FRActor*> mDrawList;
    std::vector<FRActor*> mFloorActors;
    int mWeekReached = 0;
};

// Draw order: smaller depth first, then smaller x; false when either is missing.
bool ActorDrawOrder(const FRActor* a, const FRActor* b);
// The accessory type that holds an accessory supply (0 for the bone and for non-accessories).
int AccessoryTypeOfSupply(int supplyKind);
