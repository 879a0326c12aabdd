// The window manager: event routing, captures, focus, messages, modal stack, deferred deletion
// and paced drawing.
#include "engine/ui/window_manager.h"

#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/event.h"
#include "engine/core/platform_shell.h"
#include "engine/graphics/render_facade.h"
#include "engine/core/log.h"
#include "engine/script/lua_binding.h"
#include "engine/ui/lua_message_wrapper.h"
#include "engine/ui/message.h"
#include "engine/ui/modal_window.h"

#include <algorithm>
#include <vector>

namespace {

// Set by the constructor and cleared by the destructor, so it is null while no manager lives;
// RunScript tests it for that reason.
TWindowManager* gManager = nullptr;

// Both intervals are in the units of Now(). Draw compares them with the time since the last draw:
// at 12, a draw at 1000 holds back one at 1011 and lets one at 1012 through.
constexpr uint32_t kForegroundInterval = 12;
constexpr uint32_t kBackgroundInterval = 200;

}  // namespace

TWindowManager::TWindowManager() { gManager = this; }

// The order matters. Popping the modal windows still uses the script and the focus, so the script
// goes last. The root needs no delete of its own, because SetRootWindow put it on the modal stack.
TWindowManager::~TWindowManager() {
    while (!mModalStack.empty())
        PopModal();
    // PopModal only queues its window for deletion; this is where the popped windows are freed.
    RunDeferredDeletes();
    mRoot = nullptr;
    // The manager owns what is still queued, so undelivered messages are freed here without
    // reaching a window.
    for (TMessage* message : mQueue)
        delete message;
    mQueue.clear();
    mCaptures.clear();
    mFocus = nullptr;
    // The frame task list would delete the script too: take it out first.
    if (mScript) {
        if (TApplication* application = TApplication::Get())
            application->RemoveTask(mScript.get());
        mScript.reset();
    }
    // A manager built later may have taken the pointer over; it must then stay set.
    if (gManager == this)
        gManager = nullptr;
}

TWindowManager* TWindowManager::Get() { return gManager; }

void TWindowManager::RunScript(const char* text) {
    if (gManager && gManager->mScript)
        gManager->mScript->RunText(text);
}

void TWindowManager::InstallScript() { SetScript(std::make_unique<TWindowScript>()); }

// Ownership of the screen passes to the modal stack, and it is freed through PopModal and
// RunDeferredDeletes. The given size is a fallback, used when the viewport left either dimension
// at 0.
void TWindowManager::CreateRootWindow(int width, int height) {
    TScreen* screen = new TScreen();
    SetRootWindow(screen);
    // Before the first display mode the renderer has no viewport yet.
    if (screen->GetWidth() == 0 || screen->GetHeight() == 0)
        screen->SetSize(width, height);
}

void TWindowManager::ClearRootWindow() {
    TRenderFacade* facade = TRenderFacade::Get();
    if (!mRoot || !facade->BeginDraw(true))
        return;
    {
        // The inner block ends the 2D scope before EndDraw closes the frame.
        TDraw2dScope scope;
        if (scope.IsOpen())
            facade->FillRect(mRoot->GetScreenRect(), TVec4(0, 0, 0, 0));
    }
    facade->EndDraw(true);
}

void TWindowManager::AbortMovie() {
    if (mScript)
        mScript->AbortMovie();
}

namespace {

// The cross-sell window belongs to the online services above this layer; they hand in its
// factory at start-up. Without them the type creates nothing.
TWindowFactory gCrossSellFactory = nullptr;

TWindow* CreateCrossSellWindow() {
    if (gCrossSellFactory)
        return gCrossSellFactory();
    // Scripts may ask for this window many times; the static flag keeps the log to one line.
    static bool logged = false;
    if (!logged) {
        logged = true;
        LogPrintf("TWindowManager: XSellWindow is not available in this build");
    }
    return nullptr;
}

}  // namespace

void TWindowManager::SetCrossSellFactory(TWindowFactory factory) { gCrossSellFactory = factory; }

// Takes ownership of the script and gives it what depends on this manager: the cross-sell type,
// the current parent and the SetTopModalOnly binding. A null script just removes the current one,
// and calls that need a script then do nothing.
void TWindowManager::SetScript(std::unique_ptr<TWindowScript> script) {
    TApplication* application = TApplication::Get();
    // The task list holds a plain pointer, so the old script must leave it before the assignment
    // below destroys the object.
    if (mScript && application)
        application->RemoveTask(mScript.get());
    mScript = std::move(script);
    if (!mScript)
        return;
    mScript->RegisterWindowType("XSellWindow", &CreateCrossSellWindow);
    // A script may be installed after windows are already up, so it starts with the top modal
    // window as parent. On an empty stack this passes null and leaves it without one.
    mScript->ResetParents(GetTopModal());
    // The binding keeps this manager's address, so the script must not outlive the manager; the
    // destructor resets it.
    BindLuaMember(mScript->GetState(), "SetTopModalOnly", this, &TWindowManager::SetTopModalOnly);
    if (application)
        application->AddTask(mScript.get());
}

// The parent is pushed for the length of the run, so that windows the file creates are added to it
// through GetCurrentParent. The result is that of DoLuaFile, or false without a script.
bool TWindowManager::RunWindowScript(TWindow* parent, const char* file) {
    if (!mScript)
        return false;
    mScript->PushParent(parent);
    const bool ran = mScript->DoLuaFile(file);
    mScript->PopParent();
    return ran;
}

void TWindowManager::RegisterWindowType(const TString& name, TWindowFactory factory) {
    if (mScript)
        mScript->RegisterWindowType(name, factory);
}

void TWindowManager::SetScriptGlobalString(const TString& name, const TString& value) {
    if (mScript)
        mScript->SetGlobalString(name, value);
}

// An installed time source wins, then the application's clock, then the global one, so pacing
// works without an application object.
uint32_t TWindowManager::Now() const {
    if (mTimeSource)
        return mTimeSource();
    if (TApplication* application = TApplication::Get())
        return application->GetTime();
    return GetApplicationTime();
}

// An installed query decides alone. Without an application there is no foreground state to ask
// about, and the fast interval applies.
bool TWindowManager::IsFastPaced() const {
    if (mFastPacing)
        return mFastPacing();
    TApplication* application = TApplication::Get();
    if (!application)
        return true;
    return application->IsForeground() || HasPqSwitch() || application->GetShell()->IsEmbedded();
}

void TWindowManager::HandleEvent(const TEvent* event) {
    if (event->code == kEventNone)
        return;
    // Windows dropped while an earlier event was handled are freed here, before this event picks
    // its receivers. Freeing them inside their own handlers would pull the object away from code
    // still running in it.
    RunDeferredDeletes();
    TModalWindow* top = GetTopModal();
    if (!top)
        return;
    TEvent copy = *event;
    switch (event->code) {
    case kEventIdle:
        // Due tasks run first so that messages they post are delivered before the frame is drawn.
        // The second ProcessMessages takes those posted by draw tasks or by drawing.
        top->RunTasks(TaskKind::kDue);
        ProcessMessages();
        Draw();
        ProcessMessages();
        break;
    case kEventCaptureLost: {
        // OnMouseLeave may release captures and so change the list; the walk uses a copy and tests
        // HasCapture before each call. It stops once another modal window is on top.
        const std::vector<TWindow*> captures(mCaptures.begin(), mCaptures.end());
        for (TWindow* window : captures) {
            if (GetTopModal() != top)
                break;
            if (HasCapture(window))
                window->OnMouseLeave();
        }
        ProcessMessages();
        break;
    }
    // Keys go to the focused window, or to the top modal window when nothing has the focus.
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar:
        (mFocus ? mFocus : top)->DispatchEvent(&copy, false);
        ProcessMessages();
        break;
    case kEventRedraw:
        // This only requests the frame. Draw may still hold it back for pacing, and the request
        // then stays set for a later event.
        Invalidate();
        ProcessMessages();
        Draw();
        ProcessMessages();
        break;
    case kEventActivate: break;
    default:
        if (IsPointerEvent(event->code)) {
            DispatchPointer(top, event);
            ProcessMessages();
            break;
        }
        // Messages may push or pop modal windows, so the top is read again afterwards and may be
        // null by then.
        ProcessMessages();
        if (TModalWindow* now = GetTopModal())
            now->DispatchEvent(event, false);
        break;
    }
}

// While captures exist, the windows holding them get the event in place of whatever lies under the
// pointer. Otherwise a hit test in the top modal window picks one receiver.
void TWindowManager::DispatchPointer(TModalWindow* top, const TEvent* event) {
    const TPoint screenPoint(event->x, event->y);
    auto deliver = [&](TWindow* window) {
        // Each receiver gets a fresh copy made from the screen point, so coordinates converted for
        // one window do not leak into the next.
        TEvent copy = *event;
        TPoint local = screenPoint;
        window->ScreenToLocal(&local);
        copy.x = local.x;
        copy.y = local.y;
        window->DispatchEvent(&copy, false);
    };
    if (!mCaptures.empty()) {
        // Handling one window may take others off the list: walk a copy and skip those.
        const std::vector<TWindow*> captures(mCaptures.begin(), mCaptures.end());
        bool received = false;
        for (TWindow* window : captures) {
            // A handler that opened or closed a modal window ends the walk: the remaining captures
            // belonged to the old situation.
            if (GetTopModal() != top)
                break;
            if (!HasCapture(window))
                continue;
            // Outside its rectangle a window is first told that the mouse left. If it keeps its
            // capture even so, as a window following a drag would, it still receives the event.
            if (!window->GetScreenRect().Contains(screenPoint)) {
                window->OnMouseLeave();
                if (!HasCapture(window))
                    continue;
            }
            deliver(window);
            received = true;
        }
        // A click that only ends a capture reaches nothing, but a move must still reach what
        // now lies under the pointer: dropping it leaves every hover state one move behind.
        if (received || event->code != kEventMouseMove || !mCaptures.empty() || GetTopModal() != top)
            return;
    }
    TPoint point = screenPoint;
    top->ScreenToLocal(&point);
    // The hit test gets a point local to the top window, while deliver converts again from the
    // screen point for the window found.
    TWindow* hit = top->HitTest(&point, -1);
    if (hit)
        deliver(hit);
}

void TWindowManager::Draw() {
    // Reset on entry, so that DrawModals sees only pops made by the draw tasks or by the drawing
    // itself.
    mModalPopped = false;
    if (!mRedrawNeeded)
        return;
    TApplication* application = TApplication::Get();
    // In a window, a frame waits until the previous flip is done. The redraw request is left set,
    // so a later call tries again.
    if (application && !application->IsFullscreen() && !application->IsFlipDone())
        return;
    // The subtraction below is unsigned: with the last draw at 0xFFFFFFFA and the clock now at 6,
    // the difference is 12, which is enough for the fast interval.
    const uint32_t interval = IsFastPaced() ? kForegroundInterval : kBackgroundInterval;
    const uint32_t now = Now();
    // Elapsed time, so the clock's wrap neither stops drawing nor stretches a wait.
    if (mHaveDrawTime && now - mLastDrawTime < interval)
        return;
    // Noted before the stack is checked and before BeginDraw, so an attempt that draws nothing
    // also uses up its interval.
    mLastDrawTime = now;
    mHaveDrawTime = true;
    if (mModalStack.empty())
        return;
    if (application)
        application->GetTaskList()->Run(TaskKind::kDraw);
    GetTopModal()->RunTasks(TaskKind::kDraw);
    // Cleared before the windows are drawn, so an Invalidate made while drawing survives and asks
    // for another frame.
    mRedrawNeeded = false;
    TRenderFacade* facade = TRenderFacade::Get();
    if (!facade->BeginDraw(true))
        return;
    DrawModals();
    facade->EndDraw(true);
    ++mFramesDrawn;
}

// Finds the highest window that hides everything below it and draws from there up. It gives up
// when the display is not ready or a window was popped, since the list of windows to draw no
// longer matches the stack.
void TWindowManager::DrawModals() {
    if (mModalPopped)
        return;
    TApplication* application = TApplication::Get();
    auto displayReady = [&]() { return !application || application->GetShell()->IsDisplayReady(); };
    if (!displayReady() || mModalStack.empty())
        return;
    if (mTopModalOnly) {
        GetTopModal()->DrawTree();
        return;
    }
    // Starts at the bottom window, the right choice when none covers. The search runs from the
    // top: with a dialog over a covering, root-sized menu over the screen, it stops at the menu,
    // and only the menu and then the dialog are drawn.
    auto first = std::prev(mModalStack.end());
    for (auto it = mModalStack.begin(); it != mModalStack.end(); ++it) {
        TModalWindow* modal = *it;
        if ((modal->GetFlags() & kWindowCovers) && mRoot && modal->GetWidth() == mRoot->GetWidth() &&
            modal->GetHeight() == mRoot->GetHeight()) {
            first = it;
            break;
        }
    }
    // Lowest first: from the covering window up to the top.
    std::vector<TModalWindow*> toDraw;
    // The first window is tested for before the step back, because a list iterator must not move
    // before begin().
    for (auto it = first;; --it) {
        toDraw.push_back(*it);
        if (it == mModalStack.begin())
            break;
    }
    // The walk uses the vector because DrawTree may pop a window, which would invalidate the list
    // iterator. The display is tested again before each window as it may go away between two of
    // them.
    for (TModalWindow* modal : toDraw) {
        if (!displayReady())
            return;
        modal->DrawTree();
        if (mModalPopped)
            return;
    }
}

// Takes ownership: the message is later deleted or handed to the script.
void TWindowManager::PostMessage(TMessage* message) { mQueue.push_back(message); }

// Runs until the queue is empty, so messages posted by handlers are delivered in the same call.
// Each message leaves the queue before delivery, so a nested call cannot deliver it twice.
void TWindowManager::ProcessMessages() {
    while (!mQueue.empty()) {
        TMessage* message = mQueue.front();
        mQueue.pop_front();
        DeliverMessage(message);
    }
}

// Consumes the message on each path. A quit message is acted on here and reaches no window.
void TWindowManager::DeliverMessage(TMessage* message) {
    if (message->GetType() == kQuitNow) {
        delete message;
        if (TApplication* application = TApplication::Get())
            application->Quit(0);
        return;
    }
    // A message kept by a script may name a window deleted since: it then has no target.
    TWindow* target = message->GetLiveTarget();
    if (!target)
        message->SetTarget(nullptr);
    if (target) {
        SendMessage(target, message);
        return;
    }
    // Without a target, the focused window comes first and the top modal window second.
    TWindow* receiver = mFocus ? mFocus : GetTopModal();
    if (!receiver) {
        delete message;
        return;
    }
    SendMessage(receiver, message);
}

// Offers the message to the window and then to its parents, up to the nearest modal root. If none
// takes it, the window that root remembers as focused is asked, and then the script. Whoever
// returns true ends the search, and the message is deleted.
void TWindowManager::SendMessage(TWindow* window, TMessage* message) {
    TWindow* w = window;
    for (; w; w = w->GetParent()) {
        if (w->OnMessage(message)) {
            delete message;
            return;
        }
        if (w->GetFlags() & kWindowModalRoot)
            break;
    }
    // The walk ended without a modal window, either past the last parent or at a root of another
    // type. There is no remembered focus to ask, and the message is dropped.
    if (!w || !w->IsKindOf(TModalWindow::ClassId())) {
        delete message;
        return;
    }
    TModalWindow* root = static_cast<TModalWindow*>(w);
    if (TWindow* focus = root->GetFocusWindow()) {
        // A message from a script travels in a wrapper; the focus window is shown the inner one.
        // Deleting or queueing still applies to the outer object.
        TMessage* shown = message;
        if (message->IsKindOf(&TLuaMessageWrapper::ClassId))
            if (TMessage* wrapped = static_cast<TLuaMessageWrapper*>(message)->GetWrapped())
                shown = wrapped;
        if (focus->OnMessage(shown)) {
            delete message;
            return;
        }
    }
    SendToScript(message, nullptr);
}

// Takes ownership of the message. Without a script the command is not run.
void TWindowManager::SendToScript(TMessage* message, TLuaFunction* command) {
    if (mScript)
        mScript->QueueMessage(message, command);
    else
        delete message;
}

void TWindowManager::PushModal(TModalWindow* modal) {
    if (!mCaptures.empty()) {
        const std::vector<TWindow*> captures(mCaptures.begin(), mCaptures.end());
        // The list is emptied before the windows are told, so HasCapture is already false inside
        // their handlers.
        mCaptures.clear();
        for (TWindow* window : captures)
            window->OnMouseLeave();
    }
    TModalWindow* previous = GetTopModal();
    mModalStack.push_front(modal);
    if (previous) {
        // The window that had the focus gets it back when this modal window goes (PopModal
        // focuses the window below, which passes the focus on to the one it remembers).
        previous->SetFocusWindow(mFocus && mFocus != previous && mFocus->IsInside(previous) ? mFocus : nullptr);
        // Each new modal window becomes a child of the one below, so the stack can also be walked
        // through GetParent, as DoPopModal and ForgetWindow do. The covered window's clock stands
        // still until DoPopModal starts it again.
        previous->AddChild(modal, false);
        previous->GetClock()->Pause();
    }
    SetFocus(modal);
    if (mScript)
        mScript->ResetParents(modal);
    // Activation comes before the size check: a window that sizes itself there keeps its size, and
    // one still 0 wide takes its parent's.
    modal->OnActivate();
    if (modal->GetWidth() == 0 && modal->GetParent())
        modal->SetSize(modal->GetParent()->GetWidth(), modal->GetParent()->GetHeight());
    Invalidate();
}

void TWindowManager::PopModal() {
    if (mModalStack.empty())
        return;
    TModalWindow* top = mModalStack.front();
    if (TWindow* parent = top->GetParent())
        parent->RemoveChild(top);
    // The window is only queued here, so the calls on it further down still have a live object.
    DeleteLater(top);
    mModalStack.pop_front();
    top->ClearTasks();
    if (mScript)
        mScript->ResetParents(GetTopModal());
    if (!mModalStack.empty())
        SetFocus(GetTopModal());
    // The subtree is walked after the stack, the script's parent and the focus have moved on, so
    // its windows hear of the pop in the new state.
    TModalPoppedSpider spider;
    top->WalkTree(&spider, false);
    Invalidate();
    mModalPopped = true;
}

// Pops down to and including the window with this name or id text. With "confirm" over "options"
// over "screen", the name "options" removes the first two. The parents are searched first, so an
// unknown name pops nothing.
void TWindowManager::DoPopModal(const TString& name) {
    for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
        if (w->GetName() == name || w->GetIdText() == name) {
            while (!mModalStack.empty()) {
                TModalWindow* top = mModalStack.front();
                // Read before PopModal, which takes the window off the stack.
                const bool last = top->GetName() == name || top->GetIdText() == name;
                PopModal();
                if (last)
                    break;
            }
            break;
        }
    }
    if (TModalWindow* top = GetTopModal())
        top->GetClock()->Start();
}

// The root is set before the push. PushModal activates the screen once; it is activated again
// after it has taken the viewport's size.
void TWindowManager::SetRootWindow(TModalWindow* screen) {
    mRoot = screen;
    PushModal(screen);
    const TRect viewport = TRenderFacade::Get()->GetViewport();
    screen->SetSize(viewport.Width(), viewport.Height());
    screen->OnActivate();
}

// A window is listed once at most, and the newest capture is served first.
void TWindowManager::AddCapture(TWindow* window) {
    if (!HasCapture(window))
        mCaptures.push_front(window);
}

void TWindowManager::RemoveCapture(TWindow* window) {
    auto it = std::find(mCaptures.begin(), mCaptures.end(), window);
    if (it != mCaptures.end())
        mCaptures.erase(it);
}

bool TWindowManager::HasCapture(const TWindow* window) const {
    return std::find(mCaptures.begin(), mCaptures.end(), window) != mCaptures.end();
}

void TWindowManager::SetFocus(TWindow* window) {
    TWindow* previous = mFocus;
    // Set before OnFocus runs, so a handler may pass the focus on with another SetFocus and that
    // choice stands.
    mFocus = window;
    if (window)
        window->OnFocus(previous);
}

// Postpones the delete to RunDeferredDeletes. Queue a window once only, since each entry is
// deleted. Queued messages aimed at it or at a window inside it lose their target now, and
// DeliverMessage then treats them as untargeted.
void TWindowManager::DeleteLater(TWindow* window) {
    mPendingDeletions.push_back(window);
    for (TMessage* message : mQueue) {
        TWindow* target = message->GetLiveTarget();
        if (!target || target->IsInside(window))
            message->SetTarget(nullptr);
    }
    mCaptures.remove(window);
}

void TWindowManager::RunDeferredDeletes() {
    if (mPendingDeletions.empty())
        return;
    // The list is swapped out first: a destructor that calls DeleteLater adds to the new list,
    // which waits for the next run, and not to the one being walked.
    std::list<TWindow*> pending;
    pending.swap(mPendingDeletions);
    for (TWindow* window : pending)
        delete window;
    Invalidate();
}

// Clears the plain pointers to a window that is going away: root, focus, capture and the focus
// remembered by each modal window on the parent chain from the top. The modal stack and the
// pending deletions are left as they are.
void TWindowManager::ForgetWindow(TWindow* window) {
    if (mRoot == window)
        mRoot = nullptr;
    if (mFocus == window)
        mFocus = nullptr;
    RemoveCapture(window);
    for (TWindow* w = GetTopModal(); w && w->IsKindOf(TModalWindow::ClassId()); w = w->GetParent()) {
        TModalWindow* modal = static_cast<TModalWindow*>(w);
        if (modal->GetFocusWindow() == window)
            modal->SetFocusWindow(nullptr);
    }
}
