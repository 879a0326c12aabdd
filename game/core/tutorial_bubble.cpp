// Laying out and drawing the tutorial's speech bubble.
#include "game/core/tutorial_bubble.h"

#include "engine/graphics/texture.h"
#include "engine/ui/text_block.h"

namespace {
const char kBubbleTexture[] = "images/tutorial_bubble";
const char kBubbleFont[] = "fonts/kidprint.mvec";
constexpr int kBubbleFontSize = 24;
// The picture's round part stands this share of its height above the picture's middle: the tail
// takes the rest below it.
constexpr float kRoundPartLift = 0.0525f;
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

uint32_t TutorialBubble::TailFlags(const TVec2& toward) const {
    return (toward.x > mPosition.x ? kDrawMirrorX : 0u) | (toward.y < mPosition.y ? kDrawMirrorY : 0u);
}

TRect TutorialBubble::GetPictureRect() const {
    if (!mTexture)
        return TRect();
    const float halfWidth = 0.5f * float(mTexture->GetWidth()) * mScale;
    const float height = float(mTexture->GetHeight()) * mScale;
    // Mirrored upside down the picture is drawn lifted by its round part's share: both placings.
    const float lift = 2.0f * kRoundPartLift * height;
    return TRect(int(mPosition.x - halfWidth), int(mPosition.y - 0.5f * height - lift), int(mPosition.x + halfWidth + 1.0f),
                 int(mPosition.y + 0.5f * height + 1.0f));
}

void TutorialBubble::Draw(const TVec2* toward) const {
    if (mTexture) {
        const uint32_t flags = toward ? TailFlags(*toward) : 0u;
        // Mirrored upside down, the round part would drop below the text: lifted back over it.
        const float lift = flags & kDrawMirrorY ? 2.0f * kRoundPartLift * float(mTexture->GetHeight()) * mScale : 0.0f;
        mTexture->DrawAt(mPosition.x, mPosition.y - lift, 1.0f, mScale, 0.0f, flags);
    }
    if (const TextBlockPtr& block = mBlocks[mChosen])
        block->Draw(mTextRect, 1.0f, 0.0f, 1.0f);
}
