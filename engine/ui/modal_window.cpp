// Modal windows and the root screen.
#include "engine/ui/modal_window.h"

#include "engine/graphics/render_facade.h"
#include "engine/ui/button.h"
#include "engine/ui/message.h"
#include "engine/ui/window_manager.h"

namespace {

// Finds the visible default button; a match ends only the list it was found in.
class FindDefault : public TWindowSpider {
public:
    bool Visit(TWindow* window) override {
        TButton* button = CastToButton(window);
        if (button && button->IsDefault() && button->IsVisible()) {
            mFound = button;
            return false;
        }
        // The result of the nested walk is not passed up, so the search goes on and a later match
        // in another list replaces mFound.
        window->WalkTree(this, false);
        return true;
    }
    TButton* mFound = nullptr;
};

}  // namespace

TModalWindow::TModalWindow() : mTasks(std::make_unique<TTaskList>()) {
    AddLowFlags(kWindowModalRoot | kWindowTakesFocus);
}

TModalWindow::~TModalWindow() {
    // The message carries the window's id text and no target, because the window is already being
    // destroyed.
    if (TWindowManager* manager = TWindowManager::Get())
        manager->PostMessage(new TMessage(kModalClosed, GetIdText(), nullptr));
    // The animation tasks point at windows inside; they go before the windows do.
    mTasks->Clear();
    mCovering.clear();
}

bool TModalWindow::OnActivate() {
    mClock.Start();
    return true;
}

void TModalWindow::PostInit(TWindowStyle* style) {
    FitToChildren();
    TWindow::PostInit(style);
}

bool TModalWindow::OnMessage(TMessage* message) {
    if (message->GetType() != kCloseWindow)
        return false;
    // Pops the window named in the message, which TButton::Press fills with the id of the button's
    // own modal window.
    if (TWindowManager* manager = TWindowManager::Get())
        manager->DoPopModal(message->GetName());
    return true;
}

bool TModalWindow::OnChar(uint8_t ch) {
    TWindowManager* manager = TWindowManager::Get();
    TWindow* focus = manager ? manager->GetFocus() : nullptr;
    if (ch != 13)
        return false;
    // The id is read before the press, since the focus pointer may be stale afterwards and must
    // not be followed.
    const int focusId = focus ? focus->GetId() : -1;
    FindDefault spider;
    WalkTree(&spider, false);
    // True means the button left the screen, which ends the handling. Otherwise the default action
    // is sent as well, even after a press.
    if (spider.mFound && spider.mFound->Press())
        return true;
    if (!manager)
        return true;
    // The press may have deleted the focus window: send only to one still alive.
    TWindow* receiver = focus && TWindow::FindById(focusId) == focus ? focus : this;
    manager->SendMessage(receiver, new TMessage(kDefaultAction, "", nullptr));
    return true;
}

void TModalWindow::OnFocus(TWindow*) {
    if (!mFocusWindow)
        return;
    if (TWindowManager* manager = TWindowManager::Get())
        manager->SetFocus(mFocusWindow);
}

void TModalWindow::SetFocusWindow(TWindow* window) {
    mFocusWindow = window;
    TWindowManager* manager = TWindowManager::Get();
    // Focus moves at once only if this window holds it itself, so another focused window is not
    // disturbed; otherwise OnFocus passes it on later.
    if (window && manager && manager->GetFocus() == this)
        manager->SetFocus(window);
}

void TModalWindow::SetCovered(TWindow* window, bool covers) {
    if (covers)
        mCovering.insert(window);
    else
        mCovering.erase(window);
    // The window covers as long as at least one entry remains: with A and B inserted, erasing A
    // keeps the flag and erasing B clears it.
    const uint32_t flags = GetFlags();
    SetFlags(mCovering.empty() ? (flags & ~kWindowCovers) : (flags | kWindowCovers));
}

TScreen::TScreen() { SetFlags(GetFlags() | kWindowCovers); }

void TScreen::Draw() {
    TWindowManager* manager = TWindowManager::Get();
    // The background is filled only while the screen itself is the top modal window; with another
    // on top, nothing is drawn here.
    if (!manager || manager->GetTopModal() != this)
        return;
    TRenderFacade* facade = TRenderFacade::Get();
    facade->FillRect(facade->GetViewport(), mClearColor);
}
