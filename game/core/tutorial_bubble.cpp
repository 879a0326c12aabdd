// Laying out and drawing the tutorial's speech bubble.
#include "game/core/tutorial_bubble.h"

#include "engine/graphics/texture.h"
#include "engine/ui/text_block.h"

namespace {
const char kBubbleTexture[] = "images/tutorial_bubble";
const char kBubbleFont[] = "fonts/kidprint.mvec";
constexpr int kBubbleFontSize = 24;
}  // namespace

void TutorialBubble::Init() {
    if (IsReady())
        return;
    mTexture = TTexture::Get(TString(kBubbleTexture));
    const TVec4 black(0.0f, 0.0f, 0.0f, 1.0f);
    for (int box = 0; box < kBoxCount; ++box)
        mBlocks[box].reset(TTextBlock::Create(TString(), kBoxWidths[box], kBoxHeights[box], 0, TString(kBubbleFont),
                                              kBubbleFontSize, black));
    mScale = 1.0f;
}

TRect TutorialBubble::MeasureBox(int box) const {
    TRect measured;
    if (box >= 0 && box < kBoxCount && mBlocks[box])
        mBlocks[box]->Measure(&measured, 1.0f);
    return measured;
}

void TutorialBubble::Layout(const TString& text, int x, int y, int vertical, int horizontal) {
    Init();
    mAnchorX = x;
    mAnchorY = y;
    TRect measured[kBoxCount];
    for (int box = 0; box < kBoxCount; ++box) {
        PlaceTextRect(*mBlocks[box], mPlaced[box], x, y, text, vertical, horizontal);
        measured[box] = MeasureBox(box);
    }
    mChosen = kBoxCount - 1;
    for (int box = 0; box < kBoxCount - 1; ++box)
        if (measured[box].Height() <= kBoxHeights[box]) {
            mChosen = box;
            break;
        }
    mScale = kBoxScales[mChosen];
    mTextRect = mPlaced[mChosen];
    mPosition = TVec2(float(mTextRect.left + measured[mChosen].Width() / 2),
                      float(mTextRect.top + measured[mChosen].Height() / 2));
}

void TutorialBubble::Draw() const {
    if (mTexture)
        mTexture->DrawAt(mPosition.x, mPosition.y, 1.0f, mScale, 0.0f, 0);
    if (const TextBlockPtr& block = mBlocks[mChosen])
        block->Draw(mTextRect, 1.0f, 0.0f, 1.0f);
}
