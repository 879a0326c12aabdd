// The game's entry field, registered as "TextEdit" so every script's field is one: a typing
// sound per accepted character, an initial text the first click or key clears ("clearinitial"),
// and a window ("enablewindow", looked up in the field's modal) shown only while the field holds
// text.
#pragma once
#include "engine/core/asset_map.h"
#include "engine/core/random.h"
#include "engine/ui/text_edit.h"

class TCustomTextEdit : public TTextEdit {
public:
    TCustomTextEdit();

    static TWindow* Create() { return new TCustomTextEdit(); }
    static TWindowFactory GetFactory() { return &TCustomTextEdit::Create; }

    const char* GetClassName() const override { return "TCustomTextEdit"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TTextEdit::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnChar(uint8_t ch) override;
    bool OnKeyDown(uint8_t key, int modifiers) override;
    bool AcceptEdit(int kind, int ch) override;
    void SetLabel(const TString& text) override;

    bool IsCleared() const { return mCleared; }
    // The number of the last typing sound picked (1..4), 0 before any, and how many were.
    int GetLastSound() const { return mLastSound; }
    int GetSoundCount() const { return mSoundCount; }

private:
    // The initial text goes before the base looks at its caret, so the edit acts on the empty
    // field (else Backspace or Left would leave the caret before the start).
    void ClearInitial();
    // Shown while the field holds text, whatever changed it.
    void UpdateEnableWindow();
    // The text on one line of the field: a long name shrinks rather than wrapping out of sight.
    void FitText();

    TAssetMap mSounds;
    TRandom mRandom;
    TString mEnableWindowName;
    bool mCleared = true;
    int mLastSound = 0;
    int mSoundCount = 0;
    int mFontSize = 0;  // as laid out, before any fitting
};
