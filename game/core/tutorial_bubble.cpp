// Laying out and drawing the tutorial's speech bubble.
#include "game/core/tutorial_bubble.h"

#include "engine/graphics/texture.h"
#include "engine/ui/text_block.h"
#include "game/core/game_font.h"

namespace {
const char kBubbleTexture[] = "images/tutorial_bubble";
constexpr int kBubbleFontSize = 24;
}  // namespace

void TutorialBubble::Init() {
    if (IsReady())
        return;
    mTexture = TTexture::Get(TString(kBubbleTexture));
    const TVec4 black(0.0f, 0.0f, 0.0f, 1.0f);
    for (int box = 0; box < kBoxCount; ++box)
        mBlocks[box].reset(TTextBlock::Create(TString(), kBoxWidths[box], kBoxHeights[box], 0, TString(kGameFont),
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

void TutorialBubble::MoveTo(int x, int y) {
    const int dx = x - mAnchorX, dy = y - mAnchorY;
    mAnchorX = x;
    mAnchorY = y;
    // As laid out, a box's right and bottom are the frame's: only its corner moves.
    for (TRect& placed : mPlaced)
        placed = TRect(placed.left + dx, placed.top + dy, placed.right, placed.bottom);
    mTextRect = mPlaced[mChosen];
    mPosition = TVec2(mPosition.x + float(dx), mPosition.y + float(dy));
}

uint32_t TutorialBubble::TailFlags(const TVec2& toward) const {
    return (toward.x > mPosition.x ? kDrawMirrorX : 0u) | (toward.y < mPosition.y ? kDrawMirrorY : 0u);
}

TRect TutorialBubble::GetPictureRect() const {
    if (!mTexture)
        return TRect();
    const float halfWidth = 0.5f * float(mTexture->GetWidth()) * mScale;
    const float halfHeight = 0.5f * float(mTexture->GetHeight()) * mScale;
    return TRect(int(mPosition.x - halfWidth), int(mPosition.y - halfHeight), int(mPosition.x + halfWidth + 1.0f),
                 int(mPosition.y + halfHeight + 1.0f));
}

void TutorialBubble::Draw(const TVec2* toward) const {
    if (mTexture) {
        // The picture's round part is centred in it, so mirrored either way it stays on the text.
        mTexture->DrawAt(mPosition.x, mPosition.y, 1.0f, mScale, 0.0f, toward ? TailFlags(*toward) : 0u);
    }
    if (const TextBlockPtr& block = mBlocks[mChosen])
        block->Draw(mTextRect, 1.0f, 0.0f, 1.0f);
}
