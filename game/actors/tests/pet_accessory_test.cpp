// Accessories and their stand: pictures and supply kinds by type, the stock kept in the shop's
// supply counters and shown by a label that is laid out only when it changes, who owns the
// labels, the slots and where the accessories hang, and the stand's hover pulse.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "game/actors/accessory_stand.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/shop_keeper.h"
#include "game/actors/tests/world_fixture.h"
#include "game/core/game_mode.h"

#include <memory>

namespace {

// Runs its tests in a WorldTest world that owns the pegboard, because without that upgrade
// accessories and stand alike report themselves disabled. The tests write supply counters straight
// into mProgress and read them back through Counter, which shows that the stock lives in the
// counter and not in the accessory.
class AccessoryTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        mWorld->mProgress.Upgrade(kUpgradePegboard) = 1;
    }
    void TearDown() override {
        // The query is set through a free function, not on the world, so a lambda left in place
        // would outlast this world. Clearing it here also covers a test that stops early at a
        // failed ASSERT.
        SetChallengeModeQuery(nullptr);
        WorldTest::TearDown();
    }
    // Callers pass plain 11 and 9 after writing through kSupplyRedCollar and kSupplySuperFishFood,
    // so renumbering either kind makes them fail.
    int Counter(int kind) { return mWorld->mProgress.Supply(kind); }
};

TEST(AccessoryTables, EveryTypeHasItsPictureAndKindAndOthersNone) {
    struct Case {
        AccessoryType type;
        const char* image;
        int kind;
    };
    const Case cases[] = {
        {AccessoryType::kBone, "accessories/bone", kSupplyBone},
        {AccessoryType::kDiver, "accessories/diver", kSupplyDiver},
        {AccessoryType::kHamsterWheel, "accessories/hamster_wheel", kSupplyHamsterWheel},
        {AccessoryType::kRedCollar, "accessories/collar_red", kSupplyRedCollar},
        {AccessoryType::kBlackCollar, "accessories/collar_black", kSupplyBlackCollar},
        {AccessoryType::kBlueCollar, "accessories/collar_blue", kSupplyBlueCollar},
        {AccessoryType::kAny, "accessories/NONE", kNoSupply},
        {static_cast<AccessoryType>(-1), "accessories/NONE", kNoSupply},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(AccessoryImageName(c.type), c.image) << Number(c.type);
        EXPECT_EQ(AccessoryItemKind(c.type), c.kind) << Number(c.type);
    }
}

TEST_F(AccessoryTest, TheStockIsTheSupplyCounterOfTheAccessorysKind) {
    // Starts at 4 so that the constructor's reset to 0 can be seen: building an accessory discards
    // whatever stock its kind had.
    mWorld->mProgress.Supply(kSupplyRedCollar) = 4;
    FRPetAccessory collar(mWorld.get(), AccessoryType::kRedCollar);
    EXPECT_EQ(Counter(11), 0) << "a new accessory starts the counter at 0";
    EXPECT_EQ(collar.GetPrice(), 5);
    collar.SetStock(3);
    EXPECT_EQ(Counter(11), 3);
    mWorld->mProgress.Supply(kSupplyRedCollar) = 2;
    EXPECT_EQ(collar.GetStock(), 2) << "read back from the counter";
    // Adds to the 2 just written from outside and gives 4; a stock remembered from SetStock(3)
    // would give 5 instead.
    collar.AddStock(2);
    EXPECT_EQ(Counter(11), 4);
    EXPECT_STREQ(collar.GetLabel()->GetText().CStr(), "<outline color='ffffff' size=2>4</outline>");

    // The challenge's stock is fixed: AddStock changes neither the counter nor the label.
    SetChallengeModeQuery([] { return true; });
    // The text alone could not show a needless layout, since a 4 laid out again reads the same, so
    // the count is compared too.
    const int layouts = collar.GetLabelLayouts();
    collar.AddStock(1);
    EXPECT_EQ(Counter(11), 4);
    EXPECT_EQ(collar.GetLabelLayouts(), layouts);
    EXPECT_STREQ(collar.GetLabel()->GetText().CStr(), "<outline color='ffffff' size=2>4</outline>");

    // An unknown type has no counter: super fish food's stays as it is.
    SetChallengeModeQuery(nullptr);
    // The preset 1 differs from what SetStock(5) and AddStock(1) would leave behind, so a write to
    // this counter by the kindless accessory would show.
    mWorld->mProgress.Supply(kSupplySuperFishFood) = 1;
    FRPetAccessory odd(mWorld.get(), AccessoryType::kAny);
    odd.SetStock(5);
    odd.AddStock(1);
    EXPECT_EQ(Counter(9), 1);
    EXPECT_EQ(odd.GetStock(), 0);
    EXPECT_FALSE(odd.IsEnabled());
}

TEST_F(AccessoryTest, OutOfStockAccessoriesHideButTheStandStaysWhileASlotIsFilled) {
    FRAccessoryStand stand(mWorld.get());
    EXPECT_FALSE(stand.IsEnabled()) << "no slot filled";
    FRPetAccessory bone(mWorld.get(), AccessoryType::kBone);
    // The stand asks for a filled slot and the pegboard, not for stock: the bone with stock 0 is
    // hidden, yet it keeps the stand enabled.
    stand.SetAccessory(0, &bone);
    EXPECT_FALSE(bone.IsEnabled()) << "stock 0";
    EXPECT_FALSE(bone.CanInteract());
    EXPECT_TRUE(stand.IsEnabled());
    bone.SetStock(1);
    EXPECT_TRUE(bone.IsEnabled());
    EXPECT_TRUE(bone.CanInteract());
    mWorld->mProgress.Upgrade(kUpgradePegboard) = 0;
    EXPECT_FALSE(bone.IsEnabled()) << "without the pegboard";
    EXPECT_FALSE(stand.IsEnabled());
}

TEST_F(AccessoryTest, SlotsHangTheirAccessoriesAndRefuseOtherIndices) {
    const char image[] = "accessories/accessory_stand";
    // A width of 200 and a height of 160 give the half sizes 100 and 80 that the expected
    // positions below subtract.
    mWorld->mAssets.AddAsset(image, Picture(std::string(image) + ".png", 200, 160, false));
    FRAccessoryStand stand(mWorld.get());
    stand.SetPosition(400, 300);
    FRPetAccessory accessories[kAccessoryTypeCount];
    for (int slot = 0; slot < kAccessoryTypeCount; ++slot) {
        // The accessory is assigned into its array element first and its address handed over
        // afterwards; the elements do not move, so the stand's pointers hold for the whole test.
        accessories[slot] = FRPetAccessory(mWorld.get(), kAccessoryTypes[slot]);
        stand.SetAccessory(slot, &accessories[slot]);
        EXPECT_EQ(accessories[slot].GetStand(), &stand);
    }
    // Slots run from 0 to 5, so these are one past the end and one before the start. Both are
    // refused on writing and read back as nullptr.
    stand.SetAccessory(6, &accessories[0]);
    stand.SetAccessory(-1, &accessories[0]);
    EXPECT_EQ(stand.GetAccessory(6), nullptr);
    EXPECT_EQ(stand.GetAccessory(-1), nullptr);
    stand.PlaceAccessories();
    struct Case {
        int slot;
        float x, y;  // the stand's position, less half the picture, plus the slot's point
    };
    // Slot 0 works out to (443, 336), slot 1 to (452, 278) and slot 5 to (479, 343).
    const Case cases[] = {{0, 400 - 100 + 143, 300 - 80 + 116}, {1, 400 - 100 + 152, 300 - 80 + 58},
                          {5, 400 - 100 + 179, 300 - 80 + 123}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(accessories[c.slot].GetX(), c.x) << c.slot;
        EXPECT_FLOAT_EQ(accessories[c.slot].GetY(), c.y) << c.slot;
        EXPECT_EQ(accessories[c.slot].GetCell(), stand.GetCell());
    }
    EXPECT_EQ(FRPetAccessory(mWorld.get(), AccessoryType::kBone).GetCell(), (CellPos{-1, -1})) << "off the stand";
}

TEST_F(AccessoryTest, TheLabelIsLaidOutAgainOnlyWhenStockOrPlaceChange) {
    FRAccessoryStand stand(mWorld.get());
    FRPetAccessory diver(mWorld.get(), AccessoryType::kDiver);
    stand.SetAccessory(1, &diver);
    diver.SetStock(3);
    stand.PlaceAccessories();
    // Taken after the first PlaceAccessories, so the layouts for the stock of 3 and for the
    // hanging place are already counted and the loop below must add none.
    const int layouts = diver.GetLabelLayouts();
    const TRect rect = diver.GetLabelRect();
    for (int tick = 0; tick < 1000; ++tick)
        stand.PlaceAccessories();
    EXPECT_EQ(diver.GetLabelLayouts(), layouts) << "1,000 ticks of unchanged stock";
    mWorld->mProgress.Supply(kSupplyDiver) = 4;  // a sale through the counter
    // Writing the counter tells the accessory nothing. This call finds that the label's 3 no
    // longer matches the counter's 4 and lays the label out once.
    stand.PlaceAccessories();
    EXPECT_EQ(diver.GetLabelLayouts(), layouts + 1);
    EXPECT_STREQ(diver.GetLabel()->GetText().CStr(), "<outline color='ffffff' size=2>4</outline>");
    stand.SetPosition(stand.GetX() + 10, stand.GetY());
    stand.PlaceAccessories();
    EXPECT_EQ(diver.GetLabelLayouts(), layouts + 2);
    EXPECT_EQ(diver.GetLabelRect().left, rect.left + 10) << "the label follows its accessory";
}

TEST_F(AccessoryTest, EachAccessoryOwnsItsLabelWhateverIsDestroyedFirst) {
    // The world destroys its accessories before the stand that points at them.
    auto stand = std::make_unique<FRAccessoryStand>(mWorld.get());
    auto bone = std::make_unique<FRPetAccessory>(mWorld.get(), AccessoryType::kBone);
    stand->SetAccessory(0, bone.get());
    // The stand still points at the bone when it is destroyed in turn, so its destructor must not
    // follow the pointers in its slots.
    bone.reset();
    stand.reset();

    // And the other way round: the stand frees nothing of its accessories.
    FRPetAccessory collar(mWorld.get(), AccessoryType::kRedCollar);
    stand = std::make_unique<FRAccessoryStand>(mWorld.get());
    stand->SetAccessory(0, &collar);
    stand.reset();
    collar.SetStock(2);
    EXPECT_STREQ(collar.GetLabel()->GetText().CStr(), "<outline color='ffffff' size=2>2</outline>");

    // Built as a temporary and assigned into place, the label moves along; a copy makes its own.
    FRPetAccessory placed;
    placed = FRPetAccessory(mWorld.get(), AccessoryType::kHamsterWheel);
    ASSERT_NE(placed.GetLabel(), nullptr);
    // If the copy shared the label, both accessories would free the same one when they are
    // destroyed.
    const FRPetAccessory copy(placed);
    EXPECT_NE(copy.GetLabel(), placed.GetLabel());
}

TEST_F(AccessoryTest, TheStandTakesOnlyAnAccessoryFromTheKeepersHands) {
    FRAccessoryStand stand(mWorld.get());
    FRPetAccessory bone(mWorld.get(), AccessoryType::kBone);
    stand.SetAccessory(0, &bone);
    EXPECT_FALSE(stand.CanInteract()) << "empty hands";
    mWorld->mKeeper = FRShopKeeper(&mWorld->mFloor, mWorld.get(), 9.0f);
    FRActor box(mWorld.get(), TString(), false);
    // The box fills the first hand, so the bone goes into the second and the stand has to look at
    // both. The pick-ups are asserted because a refused one would leave the CanInteract checks
    // without meaning.
    ASSERT_TRUE(mWorld->mKeeper.PickUp(&box, false));
    EXPECT_FALSE(stand.CanInteract()) << "not an accessory";
    ASSERT_TRUE(mWorld->mKeeper.PickUp(&bone, false));
    EXPECT_TRUE(stand.CanInteract()) << "an accessory in the second hand";
}

TEST(AccessoryStandPulse, RepeatsEveryEightyTicks) {
    struct Case {
        unsigned int tick;
        float level;
    };
    // The level climbs from 0.25 to 1 in 40 ticks, 0.01875 a tick, and falls back in the next 40.
    // Tick 20 gives 0.25 + 0.375 = 0.625, tick 60 the same on the way down, and tick 120 repeats
    // tick 40.
    const Case cases[] = {{0, 0.25f}, {20, 0.625f}, {39, 0.98125f}, {40, 1.0f}, {60, 0.625f}, {80, 0.25f}, {120, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FRAccessoryStand::PulseLevel(c.tick), c.level) << c.tick;
}

}  // namespace
