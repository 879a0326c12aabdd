// The store pet and difficulty chooser.
#include "game/screens/adopt_window.h"

#include "engine/core/log.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/game_font.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/step_length.h"

namespace {


// Shows three panels, turns a mouse release over one into a store pet kind for the shop world,
// then has the window script pop the modal. One table ties each panel's hit rectangle, pet
// position, label keys and kind together, and its index also addresses the per-panel sprites, text
// blocks and rectangles. The constructor makes the blocks before the first layout; later a change
// of hovered panel lays the texts out again, and drawing uses the stored results.
struct Panel {
    TRect rect;  // right and bottom exclusive
    TVec2 pet;
    StorePetKind kind;
    const char* storyName;
    const char* challengeName;
    const char* title;
};
// Each pet position is the centre of its rectangle, for the first row (165 + 265) / 2 = 215 and
// (130 + 230) / 2 = 180. The rectangles lie 50 pixels apart, so a point hits at most one.
const Panel kPanelTable[AdoptWindow::kPanels] = {
    {TRect(165, 130, 265, 230), TVec2(215, 180), StorePetKind::kPuppy, "storepuppyname", "easy", "bluepuppytitle"},
    {TRect(315, 130, 415, 230), TVec2(365, 180), StorePetKind::kKitten, "storekittenname", "medium",
     "bluekittentitle"},
    {TRect(465, 130, 565, 230), TVec2(515, 180), StorePetKind::kHedgehog, "storehedgehogname", "hard",
     "bluehedgehogtitle"},
};

TextBlockPtr MakeAdoptBlock(int size) {
    return TextBlockPtr(TTextBlock::Create("", 415, 309, 0, kGameFont, size, kBlack));
}

}  // namespace

const char* AdoptWindow::GetPetSpritePrefix(StorePetKind kind) {
    switch (kind) {
    case StorePetKind::kPuppy:
        return "puppies/pup_s";
    case StorePetKind::kHedgehog:
        return "hedgehogs/hhp";
    case StorePetKind::kKitten:
    case StorePetKind::kNone:
        // Leaving the switch, rather than returning here, also gives a value outside the
        // enumerators the kitten's prefix.
        break;
    }
    return "shop_cat/sc";
}


AdoptWindow::AdoptWindow() {
    if (!ShopWorld::Get())
        LogPrintf("AdoptWindow: no shop world is running; a click only closes the choice");
    for (int i = 0; i < kPanels; ++i) {
        mPets[i] = TAnimatedTexture::Get(TString::Format("%s_ll", GetPetSpritePrefix(kPanelTable[i].kind)));
        mNames[i] = MakeAdoptBlock(30);
        mTitles[i] = MakeAdoptBlock(kTitleSize);
    }
    mHeading = MakeAdoptBlock(36);
    UpdateTexts();
    // The heading is built once, here, while the panel names look up the mode again at each
    // layout.
    mHeadingText = TString::Format("<outline color='ffffff' size=3>%s</outline>",
                                   LabelText(IsChallengeModeActive() ? "challengemode" : "chooseyourpet").CStr());
    if (mHeading)
        PlaceTextRect(*mHeading, mHeadingRect, 365, 40, mHeadingText, PlaceAlign::kStart, PlaceAlign::kCentre);
    mHovered = -1;
}

AdoptWindow::~AdoptWindow() = default;

void AdoptWindow::Init(TWindowStyle* style) {
    TWindow::Init(style);
    StartAnimation(kStepMs, true, true, false);
}

void AdoptWindow::UpdateTexts() {
    const bool challenge = IsChallengeModeActive();
    ++mLayouts;
    for (int i = 0; i < kPanels; ++i) {
        const Panel& panel = kPanelTable[i];
        TString name = LabelText(challenge ? panel.challengeName : panel.storyName);
        TString title = LabelText(panel.title);
        if (i == mHovered) {
            name = TString::Format("<outline color='ffffff' size=2>%s</outline>", name.CStr());
            title = TString::Format("<outline color='ffffff' size=2>%s</outline>", title.CStr());
        }
        mNameTexts[i] = name;
        mTitleTexts[i] = title;
        const int x = (panel.rect.left + panel.rect.right) / 2;
        if (mNames[i])
            PlaceTextRect(*mNames[i], mNameRects[i], x, 110, name, PlaceAlign::kStart, PlaceAlign::kCentre);
        if (mTitles[i]) {
            // Fitting comes before placing because it leaves the block at the chosen font size and
            // holding the plain title; placing then supplies the text to show, outlined when
            // hovered.
            FitTitle(i, LabelText(panel.title));
            PlaceTextRect(*mTitles[i], mTitleRects[i], x, 230, title, PlaceAlign::kStart, PlaceAlign::kCentre);
        }
    }
}

// A long pet name ("Pink Hedgehog") would run past its frame at the full size: the largest size
// at which the plain title fits is kept, so the hover outline does not change it.
void AdoptWindow::FitTitle(int panel, const TString& title) {
    // The block is dereferenced unchecked, so the caller must have tested it for null.
    TTextBlock& block = *mTitles[panel];
    int size = kTitleSize;
    // The block keeps the size of its last fit, so each fit starts again from the full size;
    // otherwise a title could shrink but never grow back.
    block.SetFontSize(size);
    block.SetText(title);
    TRect measured;
    // Each pass measures before it shrinks: if 24 and 23 are too wide and 22 fits, the loop ends
    // with size at 22 and measured holding that width. At the smallest size it stops even when the
    // title is still too wide, so the recorded width can exceed kTitleWidth.
    for (;; block.SetFontSize(--size)) {
        block.Measure(&measured, 1.0f);
        if (measured.Width() <= kTitleWidth || size <= kSmallestTitleSize)
            break;
    }
    mTitleSizes[panel] = size;
    mTitleWidths[panel] = measured.Width();
}

void AdoptWindow::Draw() {
    TRenderFacade* renderer = TRenderFacade::Find();
    // Returning here skips End2d, which is called only after a successful Begin2d.
    if (!renderer || !renderer->Begin2d())
        return;
    if (mHeading)
        mHeading->Draw(mHeadingRect, 1.0f, 0.0f, 1.0f);
    for (int i = 0; i < kPanels; ++i) {
        if (mNames[i])
            mNames[i]->Draw(mNameRects[i], 1.0f, 0.0f, 1.0f);
        if (mPets[i])
            mPets[i]->DrawAt(kPanelTable[i].pet.x, kPanelTable[i].pet.y, 1.0f, 1.0f, 0.0f, 0);
        if (mTitles[i])
            mTitles[i]->Draw(mTitleRects[i], 1.0f, 0.0f, 1.0f);
    }
    renderer->End2d();
}

bool AdoptWindow::OnTick() {
    RequestRedraw();
    return true;
}

bool AdoptWindow::OnMouseDown(const TPoint*) {
    mHeld = true;
    RequestRedraw();
    return true;
}

bool AdoptWindow::OnMouseMove(const TPoint* point) {
    if (!point)
        return true;
    mMouse = *point;
    // Stays -1 when the point is over no panel, such as x = 290 between the first two, which
    // removes the outline at the next layout.
    int hovered = -1;
    for (int i = 0; i < kPanels; ++i)
        if (kPanelTable[i].rect.Contains(*point))
            hovered = i;
    // A layout formats, refits and places the texts of all panels, so moves within one panel skip
    // it.
    if (hovered != mHovered) {
        mHovered = hovered;
        UpdateTexts();
    }
    RequestRedraw();
    return true;
}

bool AdoptWindow::OnMouseUp(const TPoint* point) {
    mHeld = false;
    RequestRedraw();
    if (!point || mChosen)
        return true;
    // The panel under the release decides, wherever the button went down. A release outside all
    // panels leaves mChosen false, so the player can click again.
    for (int i = 0; i < kPanels; ++i) {
        if (!kPanelTable[i].rect.Contains(*point))
            continue;
        // Set before calling out, so a release delivered during the calls below is already
        // ignored.
        mChosen = true;
        // The world as it is now: a screen may outlive the world it was opened over.
        if (ShopWorld* world = ShopWorld::Get())
            world->ChooseStorePet(kPanelTable[i].kind);
        TWindowManager* manager = TWindowManager::Get();
        if (manager && manager->GetScript())
            manager->GetScript()->DoLuaString("PopModal('adoptmenu')");
        // No member is used after the pop, which matters if popping the modal destroys this
        // window.
        break;
    }
    return true;
}
