// The game's entry field.
#include "game/screens/custom_text_edit.h"

#include "engine/sound/sound.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"
#include "game/screens/one_line_fit.h"

#include <cstdio>

namespace {

// Adds a clearable first text, a dependent window and typing sounds to the base entry field.
// Characters and keys go through the same steps in the same order: drop the initial text, let the
// base edit, fit the result on one line, then show or hide the named window. AcceptEdit plays a
// sound only for an insertion the base has accepted.
const char* const kTypingSounds[] = {
    "audio/sfx/sfx_typing_01.ogg?group=1000", "audio/sfx/sfx_typing_02.ogg?group=1000",
    "audio/sfx/sfx_typing_03.ogg?group=1000", "audio/sfx/sfx_typing_04.ogg?group=1000", nullptr};

}  // namespace

TCustomTextEdit::TCustomTextEdit() { mSounds.AddAssets(kTypingSounds); }

void TCustomTextEdit::Init(TWindowStyle* style) {
    // The reverse of the style's flag: without "clearinitial" the field counts as cleared from the
    // start and keeps its text.
    mCleared = !style->GetBool("clearinitial", false);
    mEnableWindowName = style->GetString("enablewindow", "");
    TTextEdit::Init(style);
}

void TCustomTextEdit::ClearInitial() {
    if (mCleared)
        return;
    mCleared = true;
    SetLabel(TString());
}

void TCustomTextEdit::UpdateEnableWindow() {
    if (mEnableWindowName.IsEmpty())
        return;
    TModalWindow* modal = GetModalParent();
    TWindow* window = modal ? modal->FindChild(mEnableWindowName, -1) : nullptr;
    if (!window)
        return;
    const uint32_t flags = window->GetFlags();
    window->SetFlags(GetLabel().IsEmpty() ? (flags & ~kWindowVisible) : (flags | kWindowVisible));
    if (TWindowManager* manager = TWindowManager::Get())
        manager->Invalidate();
}

bool TCustomTextEdit::OnMouseUp(const TPoint* point) {
    // The click that clears the text is used up by it and does not reach the base.
    if (!mCleared) {
        ClearInitial();
        UpdateEnableWindow();
        return true;
    }
    return TTextEdit::OnMouseUp(point);
}

bool TCustomTextEdit::OnChar(uint8_t ch) {
    ClearInitial();
    const bool handled = TTextEdit::OnChar(ch);
    FitText();
    UpdateEnableWindow();
    return handled;
}

bool TCustomTextEdit::OnKeyDown(uint8_t key, int modifiers) {
    ClearInitial();
    const bool handled = TTextEdit::OnKeyDown(key, modifiers);
    FitText();
    UpdateEnableWindow();
    return handled;
}

void TCustomTextEdit::SetLabel(const TString& text) {
    TTextEdit::SetLabel(text);
    FitText();
}

void TCustomTextEdit::FitText() {
    // Taken before the first fitting and then kept; reading it again later could return a shrunk
    // size, and the text would not grow back.
    if (mFontSize == 0 && GetBlock())
        mFontSize = GetBlock()->GetFontSize();
    FitOnOneLine(*this, mFontSize);
}

bool TCustomTextEdit::AcceptEdit(int kind, int ch) {
    ClearInitial();
    if (!TTextEdit::AcceptEdit(kind, ch))
        return false;
    if (kind == kEditInsert) {
        // Numbers 1 to 4 map to entries 0 to 3, so the closing nullptr is not picked.
        mLastSound = mRandom.RandomRange(1, 4);
        ++mSoundCount;
        if (std::shared_ptr<TSound> sound = mSounds.GetSound(TString(kTypingSounds[mLastSound - 1])))
            sound->Play(false);
    }
    return true;
}
