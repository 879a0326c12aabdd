// Laying out and drawing the tutorial's speech bubble.
#include "game/core/tutorial_bubble.h"

#include "engine/graphics/texture.h"
#include "engine/ui/text_block.h"
#include "game/core/game_font.h"

namespace {
// Fits a message to one of two bubble shapes and draws it. Layout places the text in all three
// boxes, then takes the picture's scale and centre from the one it chooses. FitStrip may then
// replace that result with a strip; it reuses the text Layout stored, so Layout has to come first.
// Both leave an anchor, a text rectangle and a centre, which MoveTo shifts together and Draw
// reads. The mStrip flag picks the branch in drawing, moving and measuring the picture, and the
// next Layout clears it.
const char kBubbleTexture[] = "images/tutorial_bubble";
constexpr int kBubbleFontSize = 24;
// A strip's line: smaller, so that each message fits one line across the shop's lowest strip.
constexpr int kStripFontSize = 20;
constexpr int kStripSideMargin = 20;
// The strip's picture is drawn in nine pieces, so that its outline and rounded corners keep their
// shape: the corners (the lower left one with the tail) at this scale, the edges stretched along
// them, the middle both ways. The cuts, and the round part's top and bottom, in picture pixels.
constexpr float kStripCornerScale = 0.4f;
// The columns are 90, 180 and 30 picture pixels wide. At scale 0.4 the outer two take 36 and 12
// screen pixels in a room of any width, and the middle one fills the rest.
constexpr int kStripCutsX[4] = {0, 90, 270, 300};
constexpr int kStripCutsY[4] = {0, 55, 195, 240};
constexpr int kRoundTop = 25, kRoundBottom = 217;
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
    // A number outside 0..2, or a box before Init, gives the default rectangle instead of a bad
    // access.
    if (box >= 0 && box < kBoxCount && mBlocks[box])
        mBlocks[box]->Measure(&measured, 1.0f);
    return measured;
}

void TutorialBubble::Layout(const TString& text, int x, int y, PlaceAlign vertical, PlaceAlign horizontal) {
    Init();
    mText = text;
    mStrip = false;
    mAnchorX = x;
    mAnchorY = y;
    TRect measured[kBoxCount];
    for (int box = 0; box < kBoxCount; ++box) {
        PlaceTextRect(*mBlocks[box], mPlaced[box], x, y, text, vertical, horizontal);
        measured[box] = MeasureBox(box);
    }
    // Box C is the untested fallback, so text too tall even for it still lands there. Only heights
    // count: 70 in A fails its 50, 40 in B fits its 100, so B is taken with scale 0.6667.
    mChosen = kBoxCount - 1;
    for (int box = 0; box < kBoxCount - 1; ++box)
        if (measured[box].Height() <= kBoxHeights[box]) {
            mChosen = box;
            break;
        }
    mScale = kBoxScales[mChosen];
    mTextRect = mPlaced[mChosen];
    // The picture is centred on the measured text, not on the box's frame: a left edge of 100 and
    // a width of 120 give x = 160.
    mPosition = TVec2(float(mTextRect.left + measured[mChosen].Width() / 2),
                      float(mTextRect.top + measured[mChosen].Height() / 2));
}

bool TutorialBubble::FitStrip(const TRect& room) {
    Init();
    if (!mStripBlock)
        mStripBlock.reset(TTextBlock::Create(TString(), 800, 600, 0, TString(kGameFont), kStripFontSize,
                                             TVec4(0.0f, 0.0f, 0.0f, 1.0f)));
    // The text is centred on the picture's round part. A room from 0 to 60 gives 10 and 60 -
    // int(9.2) = 51, so the middle is 30 and the text may be 41 high.
    const int roundTop = room.top + int(float(kRoundTop) * kStripCornerScale);
    const int roundBottom = room.bottom - int(float(kStripCutsY[3] - kRoundBottom) * kStripCornerScale);
    const int middleY = (roundTop + roundBottom) / 2;
    TRect placed;
    PlaceTextRect(*mStripBlock, placed, (room.left + room.right) / 2, middleY, mText, PlaceAlign::kCentre,
                  PlaceAlign::kCentre);
    TRect measured;
    mStripBlock->Measure(&measured, 1.0f);
    if (measured.Width() > room.Width() - 2 * kStripSideMargin || measured.Height() > roundBottom - roundTop)
        return false;
    // State changes only from here on, after the size test, which is what leaves a refused bubble
    // as it was.
    mStrip = true;
    mStripRoom = room;
    mTextRect = placed;
    mAnchorX = (room.left + room.right) / 2;
    mAnchorY = middleY;
    mPosition = TVec2(float(room.left + room.right) * 0.5f, float(room.top + room.bottom) * 0.5f);
    return true;
}

void TutorialBubble::DrawStripPicture() const {
    if (!mTexture)
        return;
    const TRect& r = mStripRoom;
    // For a room from 0 to 800 the four cuts land at 0, 36, 788 and 800.
    const auto edge = [](int room0, int room1, const int* cuts, int k) {
        // Where cut k lands in the room: the outer pieces keep their scaled size.
        if (k == 0)
            return float(room0);
        if (k == 3)
            return float(room1);
        return k == 1 ? float(room0) + float(cuts[1] - cuts[0]) * kStripCornerScale
                      : float(room1) - float(cuts[3] - cuts[2]) * kStripCornerScale;
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float left = edge(r.left, r.right, kStripCutsX, column);
            const float right = edge(r.left, r.right, kStripCutsX, column + 1);
            const float top = edge(r.top, r.bottom, kStripCutsY, row);
            const float bottom = edge(r.top, r.bottom, kStripCutsY, row + 1);
            const TRect source(kStripCutsX[column], kStripCutsY[row], kStripCutsX[column + 1], kStripCutsY[row + 1]);
            // In a room narrower than 48 (36 + 12) or lower than 40 (22 + 18) the inner cuts
            // cross, and a middle piece would get a negative size.
            if (right <= left || bottom <= top)
                continue;
            DrawParams piece(TVec2(left, top), 1.0f, 1.0f, kDrawSourceRect | kDrawCentre);
            piece.mSource = source;
            piece.mCentre = TVec2(0.0f, 0.0f);
            // Each axis has its own stretch: a middle column of 752 screen pixels from 180 picture
            // pixels is drawn about 4.18 times as wide.
            piece.mTransform.m[0][0] = (right - left) / float(source.Width());
            piece.mTransform.m[1][1] = (bottom - top) / float(source.Height());
            mTexture->Draw(piece);
        }
}

void TutorialBubble::MoveTo(int x, int y) {
    // The shift is taken from the stored anchor, so a second call with the same point moves
    // nothing.
    const int dx = x - mAnchorX, dy = y - mAnchorY;
    mAnchorX = x;
    mAnchorY = y;
    if (mStrip) {
        mStripRoom = TRect(mStripRoom.left + dx, mStripRoom.top + dy, mStripRoom.right + dx, mStripRoom.bottom + dy);
        mTextRect = TRect(mTextRect.left + dx, mTextRect.top + dy, mTextRect.right, mTextRect.bottom);
        mPosition = TVec2(mPosition.x + float(dx), mPosition.y + float(dy));
        return;
    }
    // As laid out, a box's right and bottom are the frame's: only its corner moves.
    for (TRect& placed : mPlaced)
        placed = TRect(placed.left + dx, placed.top + dy, placed.right, placed.bottom);
    mTextRect = mPlaced[mChosen];
    mPosition = TVec2(mPosition.x + float(dx), mPosition.y + float(dy));
}

uint32_t TutorialBubble::TailFlags(const TVec2& toward) const {
    // With the centre at (400, 300), a target at (500, 200) sets both flags and the tail points to
    // the upper right. A target level with the centre on an axis leaves that axis unmirrored.
    return (toward.x > mPosition.x ? kDrawMirrorX : 0u) | (toward.y < mPosition.y ? kDrawMirrorY : 0u);
}

TRect TutorialBubble::GetPictureRect() const {
    if (!mTexture)
        return TRect();
    if (mStrip)
        return mStripRoom;
    const float halfWidth = 0.5f * float(mTexture->GetWidth()) * mScale;
    const float halfHeight = 0.5f * float(mTexture->GetHeight()) * mScale;
    // The added 1 makes up for the fraction int drops: a right edge at 210.4 becomes 211, so the
    // picture is still covered.
    return TRect(int(mPosition.x - halfWidth), int(mPosition.y - halfHeight), int(mPosition.x + halfWidth + 1.0f),
                 int(mPosition.y + halfHeight + 1.0f));
}

void TutorialBubble::Draw(const TVec2* toward) const {
    if (mStrip) {
        DrawStripPicture();
        if (mStripBlock)
            mStripBlock->Draw(mTextRect, 1.0f, 0.0f, 1.0f);
        return;
    }
    if (mTexture) {
        // The picture's round part is centred in it, so mirrored either way it stays on the text.
        mTexture->DrawAt(mPosition.x, mPosition.y, 1.0f, mScale, 0.0f, toward ? TailFlags(*toward) : 0u);
    }
    if (const TextBlockPtr& block = mBlocks[mChosen])
        block->Draw(mTextRect, 1.0f, 0.0f, 1.0f);
}
