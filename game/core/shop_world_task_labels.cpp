// The order numbers of the keeper's queued tasks, over their targets.
#include "engine/ui/text_block.h"
#include "game/core/game_font.h"
#include "game/core/shop_world.h"

namespace {
constexpr int kLabelBox = 40;
constexpr int kTooManyTasks = 6;
}  // namespace

void ShopWorld::DrawKeeperTaskLabels() {
    int number = 0;
    for (const Waypoint& waypoint : mKeeper.GetPath()) {
        if (!waypoint.mTarget)
            continue;
        ++number;
        // One block per number, laid out once and kept while the world lives.
        while (int(mTaskLabels.size()) < number) {
            const TString text = TString::Format("<outline color='ffffff' size=1>%d</outline>", number);
            mTaskLabels.emplace_back(
                TTextBlock::Create(text, kLabelBox, kLabelBox, 5, TString(kGameFont), 20, kBlack),
                &TTextBlock::Destroy);
        }
        TTextBlock* label = mTaskLabels[size_t(number - 1)].get();
        if (!label)
            continue;
        const TVec2 top = waypoint.mTarget->GetTopCenter() + mViewOffset;
        const int left = int(top.x) - kLabelBox / 2, bottom = int(top.y);
        label->Draw(TRect(left, bottom - kLabelBox, left + kLabelBox, bottom), 1.0f, 0.0f, 1.0f);
    }
    mTooManyTasks = number >= kTooManyTasks && !IsTutorialRunning();
}
