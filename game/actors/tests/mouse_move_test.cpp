// The mouse moving over the shop floor: a move is made for every pointer event, so once the
// floor has been moved over it allocates nothing.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "testing/new_counter.h"
#include "game/actors/tests/world_fixture.h"

using MouseMoveTest = WorldTest;

TEST_F(MouseMoveTest, MovesOverFiguresSuppliesAndTheBareFloorAllocateNothing) {
    ShopWorld& w = *mWorld;
    const std::shared_ptr<TTexture> box = Picture("box.png", 40, 40, false);
    const auto put = [&box](FRActor& actor, float x) {
        actor.GetSprite()->SetImage(box);
        actor.GetSprite()->mParams.mTransform.m[2][0] = x;
        actor.GetSprite()->mParams.mTransform.m[2][1] = 100;
    };
    w.mTools[kToolSlotFishFood] = FRTool(kSupplyFishFood, &w);
    w.mProgress.Supply(kSupplyFishFood) = 1;
    put(w.mTools[kToolSlotFishFood], 100);
    put(*w.AddCustomer(std::make_unique<FRCustomer>(&w.mFloor, &w, 1.0f)), 300);
    // A supply (kept while the mouse stays on it), a customer (picked again every move), nothing.
    const int xs[] = {100, 105, 300, 305, 500, 100};
    const auto moves = [&] {
        for (int x : xs)
            w.OnMouseMove(TPoint(x, 100));
    };
    moves();
    ASSERT_EQ(w.mFocusActor, &w.mTools[kToolSlotFishFood]) << "the last move is over the supply";
    const long long before = NewCallCount();
    moves();
    EXPECT_EQ(NewCallCount() - before, 0);
}
