// Two shops built with one seed and given the same keeper tasks at the same ticks end the same:
// the keeper's cell, facing, hands, moods and voice, and the world's digest, tick by tick.
#include "game/core/tests/built_world.h"

#include <sstream>

namespace {

class KeeperReplayTest : public BuiltWorldTest {
protected:
    std::vector<std::string> Run() {
        ShopWorld& w = StoryWeek(1);
        w.mPlayState = kPlayStory;
        std::vector<std::string> trace;
        for (int tick = 0; tick < 1800; ++tick) {
            if (tick == 3)
                w.QueueKeeperTask(w.GetSupplyByKind(kSupplyFishFood), 200, 300);
            if (tick == 40)
                w.QueueKeeperTask(&w.mCages[kCageSlotFishTank], 100, 200);
            if (tick == 300)
                w.GetShopKeeper().RequestCheer();
            w.Tick();
            const FRShopKeeper& k = w.GetShopKeeper();
            std::ostringstream line;
            line << k.GetPositionCell().x << ',' << k.GetPositionCell().y << ' ' << Number(k.GetWalker().mFacing) << ' '
                 << (k.GetFirstHeldItem() ? ActorKindName(k.GetFirstHeldItem()->GetKind()) : "-") << ' '
                 << k.GetAction() << ' ' << k.GetAnimationIndex() << ' ' << k.GetIdleTicks() << ' ' << k.GetVoiceTimer()
                 << ' ' << k.GetJumpOffset().y << ' ' << w.StateDigest();
            trace.push_back(line.str());
        }
        return trace;
    }
};

}  // namespace

TEST_F(KeeperReplayTest, OneSeedAndTheSameCallsGiveTheSameKeeper) {
    const std::vector<std::string> first = Run();
    const std::vector<std::string> second = Run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "tick " << i;
    EXPECT_NE(first[10], first[1000]) << "the keeper did something";
    EXPECT_NE(first[1000].find("a tool"), std::string::npos) << "and carries the supply it fetched: " << first[1000];
}
