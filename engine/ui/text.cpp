// Text windows: label localisation, block drawing, scrolling, rotation and links.
#include "engine/ui/text.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/script/script_number.h"
#include "engine/core/string_table.h"
#include "engine/ui/alignment.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"
#include "engine/graphics/render_facade.h"

#include <cstring>

namespace {

// Works on characters, not on values: "1.2.3" and the empty text pass, while "-5" fails because of
// its sign and is looked up as a key.
bool IsNumberText(const TString& text) {
    for (int i = 0; i < text.Length(); ++i)
        if (!std::strchr("0123456789.", text.CStr()[i]))
            return false;
    return true;
}

// The label as shown: "#word" is the word, numbers stay, anything else is a string-table key
// once the table is loaded.
TString LocaliseLabel(const TString& label) {
    TWindowManager* manager = TWindowManager::Get();
    if (!manager || label.IsEmpty())
        return label;
    // Until the strings are loaded even "#word" comes back with its mark, so this test has to stay
    // ahead of the one below.
    if (!manager->AreStringsLoaded())
        return label;
    // Only the first mark is dropped, so "##a" shows as "#a".
    if (label.CStr()[0] == '#')
        return label.Substr(1);
    if (IsNumberText(label))
        return label;
    TApplication* application = TApplication::Get();
    TStringTable* table = application ? application->GetStringTable() : nullptr;
    // Without an application or a table the key itself is shown.
    return table ? table->GetString(label) : label;
}

}  // namespace

TText::TText() = default;

// The block is null when Init never ran or gave up on an empty size. Destroy ends in a plain
// delete, which accepts null.
TText::~TText() { TTextBlock::Destroy(mBlock); }

TWindow* TText::Create() { return new TText(); }

// Reads the style, lets the base class settle the window's size, and only then builds the block,
// because the block wraps its text to that size. The rotation origin comes last, as it may depend
// on the size too.
void TText::Init(TWindowStyle* style) {
    TString fontName = "__DEFAULT";
    int fontSize = 16;
    TVec4 colour(0, 1, 0, 1);
    // The font entry is a list of face, size and colour. An entry left out keeps the default set
    // above, and without the list the size is 16.
    if (std::unique_ptr<TLuaTable> font{style->GetTable("font")}) {
        fontName = font->GetString(1, fontName);
        ScriptNumberToInt(font->GetNumber(2, fontSize), &fontSize, "TText::Init");
        // A size of 0 turns into 12, not into the 16 used when no size is given.
        if (fontSize == 0)
            fontSize = 12;
        colour = font->GetColor(3, colour);
    }
    const TString name = style->GetString("name", "");
    TString label = style->GetString("label", "");
    const int defaultFlags = style->GetInt("defflags", 0);
    const int flags = style->GetInt("flags", defaultFlags);
    mLineSpacing = style->GetInt("padding", 0);
    const float rotation = static_cast<float>(style->GetNumber("rotation", 0));
    int originX = style->GetInt("rotationOriginX", 0);
    int originY = style->GetInt("rotationOriginY", 0);
    const int rotationAlign = style->GetInt("rotationAlign", 0);
    label = LocaliseLabel(label);
    TWindow::Init(style);
    // One side of zero is enough to stop. The window then lives on without a block, which is why
    // the other methods test mBlock first.
    if (GetWidth() == 0 || GetHeight() == 0) {
        LogPrintf("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name.CStr(),
                  label.CStr());
        return;
    }
    mBlock = TTextBlock::Create(label, GetWidth(), GetHeight(), flags, fontName, fontSize, colour);
    SetSize(GetWidth(), GetHeight());
    // The call is virtual, so a derived class can adapt the label here. For a plain TText the
    // block already holds this text and nothing happens.
    SetLabel(label);
    if (rotation != 0) {
        const int parentWidth = GetParent() ? GetParent()->GetWidth() : 0;
        const int parentHeight = GetParent() ? GetParent()->GetHeight() : 0;
        // Copies are handed to the axis helper, so the window's own size stays as it is whatever
        // happens to them.
        int width = GetWidth(), height = GetHeight();
        ResolveLayoutAxis(originX, width, parentWidth, GetParent() != nullptr, rotationAlign & kAlignHCenter,
                          rotationAlign & kAlignRight, false);
        ResolveLayoutAxis(originY, height, parentHeight, GetParent() != nullptr, rotationAlign & kAlignVCenter,
                          rotationAlign & kAlignBottom, false);
        SetRotation(rotation, originX, originY);
    }
}

// Equal text returns early, which saves a new layout when a caller sets the same label again and
// again.
void TText::SetBlockText(const TString& text) {
    if (!mBlock || mBlock->GetText() == text)
        return;
    if (!mBlock->GetText().IsEmpty())
        RequestRedraw();
    mBlock->SetText(text);
}

void TText::SetLabel(const TString& text) { SetBlockText(text); }

TString TText::GetLabel() { return mBlock ? mBlock->GetText() : TString(); }

TRect TText::GetTextExtent() {
    TRect extent;
    // Measured at scale 1, so mScale does not enter. Without a block the default rectangle is
    // returned.
    if (mBlock)
        mBlock->Measure(&extent, 1.0f);
    return extent;
}

void TText::SetRotation(float degrees, int originX, int originY) {
    if (mBlock)
        mBlock->SetRotation(degrees, originX, originY);
}

void TText::SetScroll(float fraction, bool) {
    if (!mBlock)
        return;
    const int limit = mBlock->MaxFirstLine(mScale, mLineSpacing);
    mBlock->mFirstLine = (mScrollOffset + static_cast<float>(limit)) * fraction;
    RequestRedraw();
}

void TText::Draw() {
    if (!mBlock)
        return;
    // The scope object must outlive the block's Draw call, so it is held until the end of the
    // method.
    TDraw2dScope scope;
    if (!scope.IsOpen())
        return;
    TTextDrawParams params;
    params.rect = GetLocalRect();
    params.scale = mScale;
    params.spacing = mLineSpacing;
    params.alpha = mAlpha;
    mBlock->Draw(params);
}

bool TText::OnMouseDown(const TPoint* point) {
    if (!mBlock)
        return false;
    // A press only remembers the link; the button is pressed on release. Off a link the answer is
    // false, so the event can go on to other windows.
    mPressedLink = mBlock->LinkAt(*point, mLineSpacing);
    return !mPressedLink.IsEmpty();
}

bool TText::OnMouseMove(const TPoint* point) {
    if (!mBlock)
        return false;
    // Set before the link test, so that moving from a link to plain text also clears the
    // highlight.
    mBlock->SetHighlightAt(point, mLineSpacing);
    if (mBlock->LinkAt(*point, mLineSpacing).IsEmpty())
        return false;
    RequestRedraw();
    if (TWindowManager* manager = TWindowManager::Get())
        manager->AddCapture(this);
    return true;
}

bool TText::OnMouseLeave() {
    // A null point stands for no link and clears the highlight.
    if (mBlock)
        mBlock->SetHighlightAt(nullptr, mLineSpacing);
    RequestRedraw();
    if (TWindowManager* manager = TWindowManager::Get())
        manager->RemoveCapture(this);
    return true;
}

bool TText::OnMouseUp(const TPoint* point) {
    if (mPressedLink.IsEmpty())
        return false;
    const TString link = mPressedLink;
    // Cleared before any of the exits below, so no path leaves a stale press behind. The copy
    // above keeps the name for the comparison.
    mPressedLink = "";
    // Released away from the pressed link: nothing is activated, but the event still counts as
    // handled because the press began here.
    if (!mBlock || mBlock->LinkAt(*point, mLineSpacing) != link)
        return true;
    TModalWindow* modal = GetModalParent();
    // The link text is the name of a window, looked up at any depth below the modal parent. It has
    // to be a button to be pressed.
    TWindow* window = modal ? modal->FindChild(link, -1) : nullptr;
    if (!window)
        LogPrintf("ERROR: Command window %s not found", link.CStr());
    else if (TButton* button = CastToButton(window))
        button->Press();
    else
        LogPrintf("ERROR: Command window %s not a derived class of TButton", link.CStr());
    return true;
}
