// The pegboard and the vet station in a built story shop with the committed art: the tick hangs
// the accessories on the stand every tick and lays a label out only when its stock or place
// changed; drawn, a stock number under each stocked accessory and nothing where the stock is 0,
// the vet's clock over a patient under treatment, the plus once treated, and an empty station
// after the day's reset. Writes build/previews/floor_stations*.png for a look.
#include "engine/graphics/texture.h"
#include "engine/ui/font_layer.h"
#include "game/core/tests/drawn_world.h"

namespace {

class StationsWorldTest : public DrawnWorldTest {
protected:
    void SetUp() override {
        DrawnWorldTest::SetUp();
        mLayer = std::make_unique<TFontLayer>();
    }
    void TearDown() override {
        DrawnWorldTest::TearDown();
        mLayer.reset();
    }
    std::unique_ptr<TFontLayer> mLayer;
};

}  // namespace

TEST_F(StationsWorldTest, PegboardNumbersAndTheVetsClockAndPlus) {
    CommittedAssets loaders;
    ShopWorld& w = StoryWeek(12);
    w.SetUpgradeFlag(kUpgradePegboard, true, false);
    w.SetUpgradeFlag(kUpgradeVetStation, true, false);
    const int stock[kAccessoryTypeCount] = {3, 0, 5, 1, 2, 4};
    for (int slot = 0; slot < kAccessoryTypeCount; ++slot)
        w.mAccessories[slot].SetStock(stock[slot]);
    w.mTicks = 5;
    w.mViewOffset = TVec2(0.0f, 0.0f);  // the vet station at the left wall in sight
    w.mAccessoryStand.PlaceAccessories();
    FRVetStation& vet = w.mVetStation;
    FRSalePet& fish = *w.GetSalePet(PetSpecies::kFish, PetColour::kGreen);
    fish.SetCount(3);
    vet.SetPatient(&fish, false);
    for (int tick = 0; tick < 100; ++tick)
        vet.Update();

    Frame();
    WritePreview("floor_stations.png");
    int dx = 0, dy = 0;
    w.GetViewOffsetInt(dx, dy);
    const auto labelPoint = [&](AccessoryType type) {
        const TRect& r = w.mAccessories[Index(type)].GetLabelRect();
        return TVec2(float(r.left + dx + 4), float(r.top + dy + 8));
    };
    const std::vector<uint32_t> collarLabel = Patch(labelPoint(AccessoryType::kRedCollar), 4);
    const TVec2 clockPoint = vet.GetPatientPoint() + w.GetViewOffset() + TVec2(20, 20);
    const std::vector<uint32_t> clockTreating = Patch(clockPoint, 4);
    const TVec2 plusPoint = vet.GetPatientPoint() + w.GetViewOffset() + TVec2(35, -35);
    const std::vector<uint32_t> noPlus = Patch(plusPoint, 3);

    // Sold out, the red collar (in the first view, low at the stand's left) and its number are
    // gone; the diver at 0 was never shown.
    w.mAccessories[Index(AccessoryType::kRedCollar)].SetStock(0);
    for (int tick = 0; tick < 140; ++tick)
        vet.Update();
    Frame();
    EXPECT_NE(Patch(labelPoint(AccessoryType::kRedCollar), 4), collarLabel) << "no number once sold out";
    EXPECT_NE(Patch(plusPoint, 3), noPlus) << "the plus once treated";
    EXPECT_NE(Patch(clockPoint, 4), clockTreating) << "the clock is gone";
    WritePreview("floor_stations_treated.png");

    // The day's reset puts the fish back into stock once and empties the station.
    w.ReturnHeldItemsToStock();
    EXPECT_EQ(fish.GetCount(), 4);
    EXPECT_EQ(vet.GetPatient(), nullptr);
}

TEST_F(StationsWorldTest, TheTickHangsTheAccessoriesAndRelabelsOnlyOnChange) {
    ShopWorld& w = StoryWeek(12);
    w.SetUpgradeFlag(kUpgradePegboard, true, false);
    FRPetAccessory& wheel = w.mAccessories[Index(AccessoryType::kHamsterWheel)];
    wheel.SetStock(2);
    Ticks(10);
    const int layouts = wheel.GetLabelLayouts();
    Ticks(1000);
    EXPECT_EQ(wheel.GetLabelLayouts(), layouts) << "1,000 ticks of unchanged stock";

    // Long after the day's first ticks, a sale through the counter and a moved stand still show.
    w.mProgress.Supply(AccessoryItemKind(AccessoryType::kHamsterWheel)) = 1;
    Ticks(1);
    EXPECT_EQ(wheel.GetLabelLayouts(), layouts + 1);
    EXPECT_STREQ(wheel.GetLabel()->GetText().CStr(), "<outline color='ffffff' size=2>1</outline>");
    const float x = wheel.GetX();
    w.mAccessoryStand.SetPosition(w.mAccessoryStand.GetX() + 8, w.mAccessoryStand.GetY());
    Ticks(1);
    EXPECT_FLOAT_EQ(wheel.GetX(), x + 8);
    EXPECT_EQ(wheel.GetLabelLayouts(), layouts + 2);
}
