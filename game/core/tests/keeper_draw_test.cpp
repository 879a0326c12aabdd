// The keeper drawn in a built shop with the committed art: a bagged fish and a supply at the
// hands of the carrying picture, nothing at the hands while it cheers, and the order numbers
// of its queued tasks. Writes build/previews/keeper_carrying.png for a look.
#include "engine/graphics/texture.h"
#include "engine/ui/text_block.h"
#include "game/core/tests/drawn_world.h"

namespace {

using KeeperDrawTest = DrawnWorldTest;

}  // namespace

TEST_F(KeeperDrawTest, CarriedItemsAreDrawnAtTheHandsUnlessCheering) {
    CommittedAssets loaders;
    ShopWorld& w = StoryWeek(1);
    FRShopKeeper& keeper = w.GetShopKeeper();
    ASSERT_TRUE(keeper.GetAnimation(2)) << "the committed keeper art loads";
    keeper.PlaceOnCell(9, 9);
    w.mTicks = 5;
    w.mViewOffset = TVec2(-100.0f, 0.0f);
    keeper.Update();
    Frame();
    const TVec2 view = w.GetViewOffset();
    const TVec2 figure = keeper.GetFigurePoint() + view;
    ASSERT_TRUE(w.GetBagTexture());

    ASSERT_TRUE(keeper.PickUp(&w.mSalePets[0], false));  // a red fish: drawn in its bag
    ASSERT_TRUE(keeper.PickUp(w.GetSupplyByKind(kSupplyFishFood), false));
    keeper.Update();
    const std::vector<uint32_t> emptyFirst = Patch(figure + keeper.GetFirstHandPosition() + TVec2(0, -10), 3);
    const std::vector<uint32_t> emptySecond = Patch(figure + keeper.GetSecondHandPosition(), 3);
    Frame();
    WritePreview("keeper_carrying.png");
    EXPECT_NE(Patch(figure + keeper.GetFirstHandPosition() + TVec2(0, -10), 3), emptyFirst)
        << "the bag at the first hand";
    EXPECT_NE(Patch(figure + keeper.GetSecondHandPosition(), 3), emptySecond) << "the supply at the second hand";

    // A cheering keeper's hands are up: the frame is the same with the items or without them.
    keeper.StartCheerAction();
    keeper.Update();
    Frame();
    const TVec2 hand = keeper.GetFigurePoint() + view + keeper.GetSecondHandPosition();
    const std::vector<uint32_t> carrying = Patch(hand, 6);
    keeper.Drop(&w.mSalePets[0]);
    keeper.Drop(w.GetSupplyByKind(kSupplyFishFood));
    Frame();
    EXPECT_EQ(Patch(hand, 6), carrying);
}

TEST_F(KeeperDrawTest, TaskNumbersAreKeptPerOrderAndTooManyAreFlagged) {
    CommittedAssets loaders;
    ShopWorld& w = StoryWeek(1);
    w.mTicks = 5;
    for (int i = 0; i < 5; ++i)
        w.QueueKeeperTask(&w.mCages[kCageSlotFishTank], 10, 10);
    Frame();
    EXPECT_EQ(w.mTaskLabels.size(), 5u);
    EXPECT_FALSE(w.mTooManyTasks);
    w.QueueKeeperTask(&w.mCages[kCageSlotExoticFishTank], 10, 10);
    Frame();
    EXPECT_EQ(w.mTaskLabels.size(), 6u);
    ASSERT_TRUE(w.mTaskLabels[5]);
    EXPECT_EQ(w.mTaskLabels[5]->GetText(), "<outline color='ffffff' size=1>6</outline>");
    EXPECT_TRUE(w.mTooManyTasks);
    w.KeeperStop();
    Frame();
    EXPECT_FALSE(w.mTooManyTasks);
}
