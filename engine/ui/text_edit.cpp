// Entry fields: editing keys, paste, password, caret blink and the Tab ring.
#include "engine/ui/text_edit.h"

#include "engine/core/application.h"
#include "engine/ui/markup_escape.h"
#include "engine/ui/message.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"

#include <algorithm>
#include <cstring>

// Keeps a plain string and a byte caret, and after each change rebuilds the markup that the base
// text class lays out. Typed characters and keys pass through AcceptEdit, which a subclass can
// override, before RefreshDisplay escapes or masks the text and inserts the caret tag. An
// animation tick calls the same refresh to make the caret blink. Fields in one modal window share
// a list of raw pointers that Tab walks; a field joins it as soon as it has a modal parent and
// leaves it when destroyed.
constexpr int kCaretTickMs = 200;
constexpr uint32_t kBlinkPeriodMs = 800;
// The caret is hidden for the first half of each period: a clock at 1000 leaves 200 and hides it,
// 1300 leaves 500 and shows it.
constexpr uint32_t kBlinkHiddenMs = 400;

// Finds the ring of another entry field in a modal window and joins it.
class TextSpider : public TWindowSpider {
public:
    explicit TextSpider(TTextEdit* field) : mField(field) {}
    bool Visit(TWindow* window) override {
        // The kind test also admits subclasses, and it is what makes the cast below valid. The
        // field itself is passed over, as it has no ring to offer yet.
        if (window != mField && window->IsKindOf(TTextEdit::ClassId())) {
            TTextEdit* other = static_cast<TTextEdit*>(window);
            if (other->mRing) {
                mField->mRing = other->mRing;
                // Joining at the end makes the Tab order the order in which fields joined.
                mField->mRing->push_back(mField);
                return false;
            }
        }
        return window->WalkTree(this, false);
    }

private:
    TTextEdit* mField;
};

TTextEdit::TTextEdit() {
    AddLowFlags(kWindowTakesFocus);
    mBlinkClock.Start();
}

TTextEdit::~TTextEdit() {
    // The ring holds raw pointers and outlives this field while others share it, so the entry must
    // go before the object does.
    if (mRing)
        mRing->remove(this);
    DetachAnimation();
}

TWindow* TTextEdit::Create() { return new TTextEdit(); }

void TTextEdit::Init(TWindowStyle* style) {
    EnsureFocusRing();
    const bool password = style->GetBool("password", false);
    const int length = style->GetInt("length", 10);
    mIgnored = style->GetString("ignore", "");
    // The flag belongs to the manager and is shared, so its old value is kept and put back right
    // after the base class has read the label.
    TWindowManager* manager = TWindowManager::Get();
    // A field's label is its literal text, never a string-table key.
    const bool loaded = manager && manager->AreStringsLoaded();
    if (manager)
        manager->SetStringsLoaded(false);
    TText::Init(style);
    if (manager)
        manager->SetStringsLoaded(loaded);
    if (password)
        SetPassword(true);
    mMaxLength = length;
}

// May be called at any time and does nothing once a ring is set. Init can run before the field has
// a modal parent, so Draw and OnKeyDown try again.
void TTextEdit::EnsureFocusRing() {
    if (mRing)
        return;
    TModalWindow* modal = GetModalParent();
    if (!modal)
        return;
    // Reached once per field, because every path from here on leaves mRing set.
    StartAnimation(kCaretTickMs, true, true, false);
    TextSpider spider(this);
    modal->WalkTree(&spider, false);
    if (!mRing) {
        mRing = std::make_shared<std::list<TTextEdit*>>();
        mRing->push_back(this);
    }
}

void TTextEdit::Draw() {
    EnsureFocusRing();
    TText::Draw();
}

bool TTextEdit::OnTick() {
    RefreshDisplay();
    return true;
}

TString TTextEdit::GetShownMarkup() {
    // One star per byte, not per character, so that mCaret is a valid index into the masked text
    // too.
    const TString shown = mPassword ? TString(std::string(static_cast<size_t>(mText.Length()), '*').c_str()) : mText;
    int caret = 0;
    const TString escaped = EscapeMarkup(shown, mCaret, &caret);
    TWindowManager* manager = TWindowManager::Get();
    if (!manager || manager->GetFocus() != this || !mCaretShown)
        return escaped;
    // The tag goes in after escaping; put in earlier, it would be escaped along with the text.
    // EscapeMarkup supplies the caret's place in the longer string.
    return escaped.Substr(0, caret) + TString("<cursor>") + escaped.Substr(caret);
}

void TTextEdit::RefreshDisplay() {
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetFocus() == this) {
        // The blink state changes only while the field has the focus; without it GetShownMarkup
        // leaves the caret out whatever mCaretShown says.
        const bool show = mBlinkClock.GetTime() % kBlinkPeriodMs > kBlinkHiddenMs;
        if (show != mCaretShown) {
            mCaretShown = show;
            manager->Invalidate();
        }
    }
    SetBlockText(GetShownMarkup());
}

void TTextEdit::SetLabel(const TString& text) {
    mText = text;
    mCaret = mText.Length();
    RefreshDisplay();
}

TString TTextEdit::GetLabel() { return mText; }

void TTextEdit::SetPassword(bool on) {
    mPassword = on;
    RefreshDisplay();
}

bool TTextEdit::AcceptEdit(int kind, int ch) {
    switch (kind) {
    // A full field asks again with kEditRefused, so an override hears of the refusal. With a limit
    // of 10, the tenth character is accepted and the eleventh refused.
    case kEditInsert: return mText.Length() < mMaxLength ? true : AcceptEdit(kEditRefused, ch);
    case kEditMove:
    case kEditPaste: return true;
    // For Tab and Enter, false means the field has no use of its own for the key: OnChar then
    // moves the focus or drops the key.
    default: return false;
    }
}

bool TTextEdit::IsIgnored(char c) const { return c != 0 && mIgnored.FindChar(c) >= 0; }

void TTextEdit::PostEdited() {
    if (TWindowManager* manager = TWindowManager::Get())
        manager->PostMessage(new TMessage(kTextChanged, GetName(), nullptr));
}

// True means the character was taken and a change message posted; each early false return skips
// the message.
bool TTextEdit::OnChar(uint8_t ch) {
    if (ch == 8) {
        if (mCaret != 0) {
            if (!AcceptEdit(kEditMove, ch))
                return false;
            // With "abcd" and the caret at 2, this joins "a" and "cd" and the caret moves to 1.
            mText = mText.Substr(0, mCaret - 1) + mText.Substr(mCaret);
            --mCaret;
            RefreshDisplay();
        } else if (!AcceptEdit(kEditRefused, ch)) {
            return false;
        }
    } else if (ch == 9) {
        if (!AcceptEdit(kEditTab, ch)) {
            if (mRing && !mRing->empty()) {
                // The next field in the ring, wrapping at the end: from the last of three the
                // focus goes to the first, and a lone field gets it back itself.
                auto it = std::find(mRing->begin(), mRing->end(), this);
                if (it != mRing->end())
                    ++it;
                if (it == mRing->end())
                    it = mRing->begin();
                if (TWindowManager* manager = TWindowManager::Get())
                    manager->SetFocus(*it);
            }
            return false;
        }
    } else if (ch == 13) {
        if (!AcceptEdit(kEditEnter, ch))
            return false;
    } else {
        // Control codes are dropped, and bytes from 128 up are taken only in a password field.
        if (ch < 32 || (ch >= 128 && !mPassword))
            return false;
        if (!IsIgnored(static_cast<char>(ch))) {
            if (!AcceptEdit(kEditInsert, ch))
                return false;
            mText = (mText.Substr(0, mCaret) + static_cast<char>(ch)) + mText.Substr(mCaret);
            ++mCaret;
            RefreshDisplay();
        }
    }
    PostEdited();
    return true;
}

// Replaces the whole text instead of inserting at the caret, and SetLabel then puts the caret at
// the end.
bool TTextEdit::Paste() {
    if (!AcceptEdit(kEditPaste, 0))
        return false;
    TApplication* application = TApplication::Get();
    TString text = application ? application->GetClipboardText() : TString();
    if (text.IsEmpty())
        return false;
    // The cut comes before the filter, so dropped characters use up the limit: with a limit of 5,
    // a, line feed, b, c, d, e keeps only "abcd".
    if (mMaxLength >= 0 && text.Length() > mMaxLength)
        text = text.Substr(0, mMaxLength);
    TString kept;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text.CStr()[i];
        // The unsigned cast lets bytes from 128 up through where char is signed and they would
        // compare as negative.
        if (static_cast<unsigned char>(c) >= 32 && !IsIgnored(c))
            kept = kept + c;
    }
    SetLabel(kept);
    return true;
}

bool TTextEdit::OnKeyDown(uint8_t key, int modifiers) {
    EnsureFocusRing();
    switch (key) {
    case 37:
        if (mCaret > 0) {
            if (!AcceptEdit(kEditMove, key))
                return false;
            --mCaret;
            RefreshDisplay();
        } else {
            // The answer is not used: the call only tells an override that the caret could not
            // move, and the key still counts as handled.
            AcceptEdit(kEditRefused, key);
        }
        return true;
    case 39:
        if (mCaret < mText.Length()) {
            if (!AcceptEdit(kEditMove, key))
                return false;
            ++mCaret;
            RefreshDisplay();
        } else {
            AcceptEdit(kEditRefused, key);
        }
        return true;
    case 46:
        if (mCaret < mText.Length()) {
            mText = mText.Substr(0, mCaret) + mText.Substr(mCaret + 1);
            RefreshDisplay();
        } else {
            AcceptEdit(kEditRefused, key);
        }
        return true;
    case 45: return Paste();
    case 86:
        if (modifiers & 2)
            return Paste();
        return false;
    default: return false;
    }
}
