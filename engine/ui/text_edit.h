// The single-line entry field: edited text with a blinking caret, arrow keys, Backspace, Delete,
// paste, password masking and a Tab ring through the fields of one modal window.
#pragma once
#include "engine/core/clock.h"
#include "engine/ui/text.h"

#include <list>
#include <memory>

enum TEditKind {
    kEditInsert = 0,
    kEditMove = 1,
    kEditEnter = 2,
    kEditTab = 3,
    kEditPaste = 4,
    kEditRefused = 5,
};

class TTextEdit : public TText {
public:
    TTextEdit();
    ~TTextEdit() override;

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TTextEdit::Create; }
    const char* GetClassName() const override { return "TTextEdit"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TText::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    bool OnTick() override;
    bool OnChar(uint8_t ch) override;
    bool OnKeyDown(uint8_t key, int modifiers) override;
    void SetLabel(const TString& text) override;
    TString GetLabel() override;
    // Asked before each edit; a subclass may refuse or react.
    virtual bool AcceptEdit(int kind, int ch);

    void SetPassword(bool on);
    int GetCaret() const { return mCaret; }
    // The markup the field shows now (caret included while it blinks on).
    TString GetShownMarkup();

private:
    void EnsureFocusRing();
    void RefreshDisplay();
    bool Paste();
    bool IsIgnored(char c) const;
    void PostEdited();

    int mMaxLength = 10;
    std::shared_ptr<std::list<TTextEdit*>> mRing;
    TString mText;
    int mCaret = 0;
    bool mPassword = false;
    bool mCaretShown = false;
    TString mIgnored;
    TClock mBlinkClock;

    friend class TextSpider;
};
