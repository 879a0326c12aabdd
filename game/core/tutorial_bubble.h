// The tutorial's speech bubble: the smallest of three text boxes that holds the message, and the
// bubble picture scaled to match it; or, where a screen has only a low strip free, the message on
// one smaller line with the picture stretched over the strip.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "game/core/popup_text.h"

#include <cstdint>
#include <memory>

class TTexture;

class TutorialBubble {
public:
    static constexpr int kBoxCount = 3;
    // Box A 86 x 50, box B 172 x 100, box C 260 x 150; the bubble picture is drawn at these scales.
    static constexpr int kBoxWidths[kBoxCount] = {86, 172, 260};
    static constexpr int kBoxHeights[kBoxCount] = {50, 100, 150};
    static constexpr float kBoxScales[kBoxCount] = {0.3333f, 0.6667f, 1.0f};

    TutorialBubble() = default;
    // Loads the picture and makes the three empty text blocks; a second call does nothing.
    void Init();
    bool IsReady() const { return mBlocks[0] != nullptr; }

    // Places the text in each box around (x, y) with the alignments (0 top/left, 1 centred,
    // other bottom/right) and chooses the first box whose text height fits.
    void Layout(const TString& text, int x, int y, PlaceAlign vertical, PlaceAlign horizontal);
    // Moves the laid-out bubble so that the point it was laid out around becomes (x, y).
    void MoveTo(int x, int y);
    TPoint GetAnchor() const { return TPoint(mAnchorX, mAnchorY); }
    // Lays the message out again on one line across `room`, its picture stretched over the room
    // (its tail at the lower left). False, the bubble left as it was, when the line is wider than
    // the room holds. A new message goes back into the boxes.
    bool FitStrip(const TRect& room);
    bool IsStrip() const { return mStrip; }
    // The picture, then the chosen text block in its rectangle. Given a screen point the bubble
    // speaks of, the picture is mirrored so that its tail (at the lower left as drawn) points that
    // way, its round part kept where the text is.
    void Draw(const TVec2* toward = nullptr) const;
    // The picture's mirror flags for a tail that points toward the screen point.
    uint32_t TailFlags(const TVec2& toward) const;

    // The screen rectangle the bubble's picture may cover, its tail either way up; empty before
    // the picture is loaded.
    TRect GetPictureRect() const;

    int GetChosenBox() const { return mChosen; }  // 0 A, 1 B, 2 C
    float GetScale() const { return mScale; }
    TVec2 GetPosition() const { return mPosition; }
    const TRect& GetTextRect() const { return mTextRect; }
    const TString& GetText() const { return mText; }  // the message as last laid out
    // The text of a box as laid out by the last Layout, measured at scale 1.
    TRect MeasureBox(int box) const;

private:
    void DrawStripPicture() const;

    std::shared_ptr<TTexture> mTexture;
    TextBlockPtr mBlocks[kBoxCount];
    TRect mPlaced[kBoxCount];
    TString mText;
    TextBlockPtr mStripBlock;
    bool mStrip = false;
    TRect mStripRoom;
    int mAnchorX = 0, mAnchorY = 0;
    int mChosen = 2;
    TRect mTextRect;
    TVec2 mPosition;
    float mScale = 1.0f;
};
