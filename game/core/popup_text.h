// Texts that rise over the shop floor (sale amounts and bonuses, titles of new items), and the
// placing of a text in a rectangle of the 800x600 frame that the HUD and the screens use.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/ui/text_block.h"
#include "game/core/place_align.h"

#include <functional>
#include <memory>
#include <vector>

struct TextBlockDeleter {
    void operator()(TTextBlock* block) const { TTextBlock::Destroy(block); }
};
using TextBlockPtr = std::unique_ptr<TTextBlock, TextBlockDeleter>;

// Sets the block's text and lays it out from a corner chosen by the alignments around (x, y) to
// the frame's right and bottom edges; a value outside the three counts as right or bottom.
void PlaceTextRect(TTextBlock& block, TRect& rect, int x, int y, const TString& text, PlaceAlign vertical,
                   PlaceAlign horizontal);

struct PopupText {
    TRect mRect;
    int mWidth = 0, mHeight = 0;
    float mTimer = 0;
    float mDuration = 0;
    TextBlockPtr mBlock;
    TVec2 mPosition;  // shop-world pixels
    TVec2 mVelocity;  // pixels per tick
};

class PopupTextList {
public:
    // A text centred on a point of the shop, moving each tick and gone after `duration` ticks.
    void Add(const TString& text, int boxWidth, int fontSize, const TVec4& colour, const TVec2& position,
             const TVec2& velocity, float duration);
    void Update();
    // How far down the screen something covers the columns left..right (the HUD's boards).
    using CoveredBottom = std::function<float(float left, float right)>;
    // Where a popup shows on the 800x600 frame: over its place on the floor through the view
    // offset, moved back inside the frame and below what covers its columns.
    static TRect ScreenRect(const PopupText& popup, int viewX, int viewY, const CoveredBottom& covered);
    // Drawn through the view offset, so the texts stay over the floor as the view pans.
    void Draw(int viewX, int viewY, const CoveredBottom& covered) const;
    void Clear() { mPopups.clear(); }
    const std::vector<PopupText>& GetPopups() const { return mPopups; }

private:
    std::vector<PopupText> mPopups;  // newest last
};

// The string table's text of a label (the label itself without a string table), with up to
// two arguments for its %1% and %2%.
TString LabelText(const TString& label, const TString& a1 = TString(), const TString& a2 = TString());
