// The window script's Lua functions that find, change, create and remove windows.
#include "engine/core/application.h"
#include "engine/core/flash_player.h"
#include "engine/core/global_settings.h"
#include "engine/core/string_table.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua_binding.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/script/script_number.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layered_window.h"
#include "engine/ui/message.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "engine/ui/window_style.h"

#include <algorithm>
#include <memory>

namespace {

// Null while no window manager exists, so the script functions test it, or something derived from
// it, before use.
TWindowManager* Manager() { return TWindowManager::Get(); }

TModalWindow* TopModal() { return Manager() ? Manager()->GetTopModal() : nullptr; }

}  // namespace

// Searches only the topmost modal: a window in a modal below it counts as missing here, and
// callers get null for that as well as for an empty modal stack.
TWindow* TWindowScript::FindInTopModal(const TString& name) const {
    TModalWindow* top = TopModal();
    return top ? top->FindChild(name, -1) : nullptr;
}

// Passes the description to the current parent, which AddCreatedWindow has made the window just
// built. The style lives only for this call, so PostInit has to read what it needs before
// returning.
void TWindowScript::PostCreate(TLuaTable* table, TString) {
    TWindow* parent = GetCurrentParent();
    if (!parent || !table)
        return;
    TWindowStyle style(table);
    parent->PostInit(&style);
}

// Failures come back as text, not as nil: with no modal the result is empty, a missing "title"
// gives "title_is_not_found", and a window of another kind gives the longer suffix. Scripts must
// not take any non-empty answer for a real label.
TString TWindowScript::GetLabel(TString name) {
    if (!TopModal())
        return "";
    TWindow* window = FindInTopModal(name);
    if (!window)
        return name + TString("_is_not_found");
    if (window->IsKindOf(TText::ClassId()))
        return static_cast<TText*>(window)->GetLabel();
    if (TButton* button = CastToButton(window))
        return button->GetLabel();
    return name + TString("_is_not_a_TText_window_or_TButton");
}

void TWindowScript::SetLabel(TString name, TString text) {
    TWindow* window = FindInTopModal(name);
    if (!window)
        return;
    if (window->IsKindOf(TText::ClassId()))
        static_cast<TText*>(window)->SetLabel(text);
    else if (TButton* button = CastToButton(window))
        button->SetLabel(text);
}

void TWindowScript::SetBitmap(TString name, TString image, float scale) {
    TWindow* window = FindInTopModal(name);
    if (window && window->IsKindOf(TImage::ClassId()))
        static_cast<TImage*>(window)->SetTexture(TTexture::Get(image, 0), scale);
}

void TWindowScript::SetPosition(TString name, int x, int y) {
    TWindow* window = FindInTopModal(name);
    if (!window)
        return;
    TWindow* parent = window->GetParent();
    const int parentWidth = parent ? parent->GetWidth() : 0;
    const int parentHeight = parent ? parent->GetHeight() : 0;
    // Both coordinates are resolved against the parent's size and the window's own, so those sizes
    // should be settled before a script calls this. A window without a parent is resolved against
    // 0.
    window->MoveTo(ResolveLayoutValue(x, parentWidth, window->GetWidth(), false),
                   ResolveLayoutValue(y, parentHeight, window->GetHeight(), false));
}

// Argument 1 names the button and the last argument is the command, so with two arguments index 2
// is used.
int TWindowScript::SetCommand(lua_State* L) {
    const int top = lua_gettop(L);
    TButton* button = CastToButton(FindInTopModal(LuaToString(L, 1)));
    if (!button || top < 1)
        return 0;
    // The wrapper is built from the value on top of the stack, so the command is copied there
    // first.
    lua_pushvalue(L, top);
    button->SetAction(new TButton::LuaAction(new TLuaFunction(L)));
    return 0;
}

void TWindowScript::SetWindowName(TString name) {
    if (TWindow* parent = GetCurrentParent())
        parent->SetName(name);
}

// Draws straight away through the render facade, cut to the root window. With a root covering 0,0
// to 800,600, edges -10, 20, 900, 50 become 0, 20, 800, 50. A missing colour component reads 0,
// the fourth one included.
void TWindowScript::FillRect(TLuaTable* rect, TLuaTable* colour) {
    TWindowManager* manager = Manager();
    TWindow* root = manager ? manager->GetRootWindow() : nullptr;
    if (!rect || !colour || !root)
        return;
    // An edge no int holds reads 0, as a missing one does.
    int edges[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; i++)
        ScriptNumberToInt(rect->GetNumber(i + 1, 0), &edges[i], "TWindowScript::FillRect");
    const TRect wanted(edges[0], edges[1], edges[2], edges[3]);
    const TVec4 fill(static_cast<float>(colour->GetNumber(1, 0)), static_cast<float>(colour->GetNumber(2, 0)),
                     static_cast<float>(colour->GetNumber(3, 0)), static_cast<float>(colour->GetNumber(4, 0)));
    TRect clipped;
    clipped.Intersect(wanted, root->GetRect());
    TRenderFacade* facade = TRenderFacade::Get();
    // The push and the pop must stay paired, or the clip would stay in force for whatever is drawn
    // afterwards.
    facade->PushClipRect(clipped);
    facade->FillRect(clipped, fill);
    facade->PopClipRect();
}

unsigned TWindowScript::GetTimer() { return Manager() ? Manager()->Now() : GetApplicationTime(); }

bool TWindowScript::IsEnabled(TString key) { return GetGlobalSettingBool(key); }

void TWindowScript::DoSelectLayer(int layer) {
    TWindow* parent = GetCurrentParent();
    if (parent && parent->IsKindOf(TLayeredWindow::ClassId()))
        static_cast<TLayeredWindow*>(parent)->SetLayer(layer);
}

// Searches from the top modal outwards through its parents and changes only the first window
// found, so an inner name hides the same name further out. It switches whether the window is
// shown; false means no level has the name.
bool TWindowScript::EnableWindow(TString name, bool on) {
    for (TWindow* level = TopModal(); level; level = level->GetParent()) {
        TWindow* window = level->FindChild(name, -1);
        if (!window)
            continue;
        SetWindowShown(*window, on);
        Manager()->Invalidate();
        return true;
    }
    return false;
}

// The nearest window of that name decides: if it is no button the answer is false, even when a
// level further out has a button so named.
bool TWindowScript::GetButtonToggleState(TString name) {
    for (TWindow* level = TopModal(); level; level = level->GetParent()) {
        TWindow* window = level->FindChild(name, -1);
        if (!window)
            continue;
        TButton* button = CastToButton(window);
        return button && button->IsOn();
    }
    return false;
}

// Unlike the getter, this does not stop at the first match: each level whose search yields a
// button gets the new state.
void TWindowScript::SetButtonToggleState(TString name, bool on) {
    for (TWindow* level = TopModal(); level; level = level->GetParent())
        if (TButton* button = CastToButton(level->FindChild(name, -1)))
            button->SetToggleState(on);
}

// The bottom entry is never popped here, so unbalanced calls from a script still leave a parent to
// build into.
void TWindowScript::PopWindow() {
    if (mParents.size() > 1)
        mParents.pop_back();
}

// A name not found under the current parent passes null to SetFocus, the same as having no parent
// at all.
void TWindowScript::RealSetFocus(TString name) {
    TWindow* parent = GetCurrentParent();
    if (Manager())
        Manager()->SetFocus(parent ? parent->FindChild(name, -1) : nullptr);
}

bool TWindowScript::StringToClipboard(TString text) {
    TApplication* application = TApplication::Get();
    return application && application->SetClipboardText(text);
}

void TWindowScript::UpdateWindow() {
    if (Manager())
        Manager()->Invalidate();
}

// Returns the modal's id text, not its name; CountModalWindows matches that id. The manager is
// handed the new modal and this function keeps no pointer to it.
TString TWindowScript::PushModal(TString name) {
    if (!Manager())
        return "";
    TModalWindow* modal = new TModalWindow();
    modal->SetName(name);
    Manager()->PushModal(modal);
    return modal->GetIdText();
}

void TWindowScript::ClearModalChildren() {
    TModalWindow* top = TopModal();
    if (!top)
        return;
    // Tasks go before the children, so none is left behind that refers to a deleted window. The
    // modal itself stays on the stack, emptied and with zero size.
    top->ClearTasks();
    top->DeleteChildren();
    top->MoveTo(0, 0);
    top->SetSize(0, 0);
}

// Counts the top modal and all its ancestors, so it is 0 only when no modal is open.
int TWindowScript::GetWindowDepth() {
    int depth = 0;
    for (TWindow* w = TopModal(); w; w = w->GetParent())
        ++depth;
    return depth;
}

int TWindowScript::CountModalWindows(TString id) {
    if (!Manager())
        return -1;
    const std::list<TModalWindow*>& stack = Manager()->GetModalStack();
    for (TModalWindow* modal : stack) {
        if (!(modal->GetIdText() == id))
            continue;
        int count = 0;
        // A modal can itself be a child of another, so children that are on the modal stack are
        // left out. A modal holding a title, a button and a further modal counts 2.
        for (TWindow* child : modal->GetChildren())
            count += std::find(stack.begin(), stack.end(), child) == stack.end();
        return count;
    }
    return -1;
}

void TWindowScript::DoPopModal(TString name) {
    if (Manager())
        Manager()->DoPopModal(name);
}

// The message carries the current parent's id text, or an empty text when there is no parent.
TMessage* TWindowScript::CreateCloseMessage() {
    TWindow* parent = GetCurrentParent();
    return new TMessage(kCloseWindow, parent ? parent->GetIdText() : TString(), nullptr);
}

// Without an application or a string table the label itself is returned, so the screen still shows
// something.
TString TWindowScript::GetString(TString label, TString a1, TString a2, TString a3, TString a4, TString a5) {
    TApplication* application = TApplication::Get();
    TStringTable* table = application ? application->GetStringTable() : nullptr;
    return table ? table->GetString(label, a1, a2, a3, a4, a5) : label;
}

// Lays the text out in a temporary block and measures it. Entry 1 of the font table is the font
// name and entry 2 the size: a missing size gives 16, an explicit 0 gives 12. No font or a width
// of 0 or less gives height 0.
int TWindowScript::GetTextHeight(TString text, TLuaTable* font, int width) {
    if (!font || width <= 0)
        return 0;
    // As a Text window reads its font table.
    int size = 16;
    ScriptNumberToInt(font->GetNumber(2, size), &size, "TWindowScript::GetTextHeight");
    if (size == 0)
        size = 12;
    // The block comes from Create and is released through Destroy, hence the custom deleter; it
    // also covers the early end when Create yields null.
    std::unique_ptr<TTextBlock, void (*)(TTextBlock*)> block(
        TTextBlock::Create(text, width, 0, 0, font->GetString(1, "__DEFAULT"), size, TVec4(0, 0, 0, 1)),
        &TTextBlock::Destroy);
    return block ? block->GetTotalHeight() : 0;
}

// An empty name is refused before the current movie is touched, so that one plays on. Any other
// name stops it first, even if the new movie then fails to start.
bool TWindowScript::StartMovie(TString file, bool translate, bool allowInput) {
    if (file.IsEmpty())
        return false;
    StopMovie();
    mMovie = std::make_unique<TFlashPlayer>(file.CStr());
    if (!mMovie->Play(false, translate, allowInput)) {
        // Dropping the failed player keeps a non-null mMovie meaning a movie that was started.
        mMovie.reset();
        return false;
    }
    return true;
}

bool TWindowScript::IsMoviePlaying() { return mMovie && mMovie->IsPlaying(); }

// May be called at any time, since without a movie it does nothing; StartMovie relies on that.
void TWindowScript::StopMovie() {
    if (!mMovie)
        return;
    mMovie->Stop();
    mMovie.reset();
}

// False covers a missing window, a window that is no image and an image without a texture alike.
bool TWindowScript::ImageLoaded(TString name) {
    TWindow* window = FindInTopModal(name);
    return window && window->IsKindOf(TImage::ClassId()) && static_cast<TImage*>(window)->GetTexture() != nullptr;
}

// Searches below the current parent, not the top modal as SetLabel and its like do. A window
// without a parent is left alone.
void TWindowScript::DestroyWindow(TString name) {
    TWindow* parent = GetCurrentParent();
    TWindow* window = parent ? parent->FindChild(name, -1) : nullptr;
    if (!window || !window->GetParent())
        return;
    // Detaching comes first, so the window is out of the tree at once while its deletion is left
    // to the manager, after code that may still be using it.
    window->GetParent()->RemoveChild(window);
    if (Manager())
        Manager()->DeleteLater(window);
}

void TWindowScript::DoFitToChildren() {
    if (TWindow* parent = GetCurrentParent())
        parent->FitToChildren();
}
