// The three-panel choice at the start of a game: the store pet in story mode (puppy, kitten or
// hedgehog), the difficulty in challenge mode. A click on a panel hands the choice to the shop
// world and pops the 'adoptmenu' modal around the window.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/ui/window.h"
#include "game/actors/store_pet_kind.h"
#include "game/core/popup_text.h"

#include <memory>

class TAnimatedTexture;

class AdoptWindow : public TWindow {
public:
    static constexpr int kPanels = 3;
    // The pet's name under a panel: at most this wide (the board's frames are 130 pixels wide
    // inside their borders, and the hover outline adds 2 pixels a side), at 24 points if it fits.
    static constexpr int kTitleWidth = 124;
    static constexpr int kTitleSize = 24;
    static constexpr int kSmallestTitleSize = 12;

    AdoptWindow();
    ~AdoptWindow() override;

    static TWindow* Create() { return new AdoptWindow(); }
    static TWindowFactory GetFactory() { return &AdoptWindow::Create; }
    // The sprite prefix of a store pet kind (0 kitten, 1 puppy, 2 hedgehog; others the kitten's).
    static const char* GetPetSpritePrefix(StorePetKind kind);
    // The kind a panel chooses: the middle panel is the kitten.

    const char* GetClassName() const override { return "AdoptWindow"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    bool OnTick() override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;

    int GetHovered() const { return mHovered; }
    const TString& GetNameText(int panel) const { return mNameTexts[panel]; }
    const TString& GetTitleText(int panel) const { return mTitleTexts[panel]; }
    const TString& GetHeadingText() const { return mHeadingText; }
    int GetLayoutCount() const { return mLayouts; }
    int GetTitleSize(int panel) const { return mTitleSizes[panel]; }
    int GetTitleWidth(int panel) const { return mTitleWidths[panel]; }  // plain, as fitted

private:
    void UpdateTexts();
    void FitTitle(int panel, const TString& title);

    TPoint mMouse{-1, -1};
    bool mHeld = false;
    bool mChosen = false;  // a second click must not choose again or pop a modal that is gone
    std::shared_ptr<TAnimatedTexture> mPets[kPanels];
    TextBlockPtr mNames[kPanels], mTitles[kPanels], mHeading;
    TRect mNameRects[kPanels], mTitleRects[kPanels], mHeadingRect;
    TString mNameTexts[kPanels], mTitleTexts[kPanels], mHeadingText;
    int mHovered = -1;
    int mTitleSizes[kPanels] = {kTitleSize, kTitleSize, kTitleSize};
    int mTitleWidths[kPanels] = {};
    int mLayouts = 0;  // how often the panel texts were laid out
};
