// The event pump and the window procedure: platform messages become pending flags and engine
// events, one event per call, in a fixed priority.
#include "engine/core/platform_shell.h"

#include "engine/core/command_line.h"
#include "engine/core/game_state.h"
#include "engine/core/log.h"
#include "engine/core/portal.h"
#include "platform/os/os.h"
#include "platform/window/key_codes.h"

using tw::platform::Message;
using tw::platform::MessageKind;
using tw::platform::MouseButton;

namespace {

// Presses and wheel turns less than this long after the activating click are swallowed by
// TranslateButton, unless a movie is playing; at exactly 400 they count again.
constexpr uint32_t kActivatingClickMs = 400;
// Slept on each idle call while a full-screen game is inactive, so that it leaves the processor to
// others.
constexpr int kInactiveFullscreenSleepMs = 50;

// Mouse events carry Shift and Control only; Alt is not reported for them.
int MouseModifiers(const Message& message) {
    return ((message.keys & tw::platform::kMouseKeyShift) ? kEventModShift : 0) |
           ((message.keys & tw::platform::kMouseKeyControl) ? kEventModControl : 0);
}

// The kinds whose position the renderer must hear before an event is made from them.
bool IsMouseMessage(MessageKind kind) {
    return kind == MessageKind::MouseMove || kind == MessageKind::ButtonDown || kind == MessageKind::ButtonUp ||
           kind == MessageKind::Wheel || kind == MessageKind::MouseHover;
}

// These kinds make no event of their own: Dispatch turns them into state and pending flags, so
// GetNextEvent can take several of them in one call.
bool IsWindowStateMessage(MessageKind kind) {
    switch (kind) {
    case MessageKind::Size:
    case MessageKind::ActivateApp:
    case MessageKind::PositionChanging:
    case MessageKind::PositionChanged:
    case MessageKind::DisplayChange:
    case MessageKind::SetCursor:
    case MessageKind::MouseActivate: return true;
    default: return false;
    }
}

}  // namespace

// Positions are cut to signed 16 bits, so a coordinate that arrives as 65535 comes out as -1.
void TPlatformShell::MakeEvent(TEvent* out, int code, int x, int y, int param, int modifiers) {
    out->code = code;
    out->x = static_cast<int16_t>(x);
    out->y = static_cast<int16_t>(y);
    out->param = param;
    out->modifiers = modifiers;
}

// Each call gives at most one event, and the order of the tests below is the priority. A flag that
// is not reached stays set for a later call, so a new early return delays everything under it. The
// event starts as kEventNone, which is what the returns that make no event hand out.
void TPlatformShell::GetNextEvent(TEvent* out) {
    MakeEvent(out, kEventNone, 0, 0, 0, 0);
    if ((IsTarvoEdition() || HasPqSwitch()) && mHost && !mHost->IsAlive()) {
        MakeEvent(out, kEventQuit, 0, 0, 0, 0);
        return;
    }
    TGameState* gameState = TGameState::Get();
    if (!mFirstEventDone) {
        mFirstEventDone = true;
        if (gameState)
            gameState->SetStateInt("sessionready", 0);
    }
    // Everything below uses mWindow without a test, so this check has to stay ahead of it.
    if (!mWindow) {
        MakeEvent(out, kEventQuit, 0, 0, 0, 0);
        return;
    }
    if (mRenderer)
        mRenderer->ServiceDisplay();
    // While suspended, one message is taken per call and no pending flag is reported. Dispatch
    // still records state, so a close request under a host waits in mClosePending until the game
    // resumes.
    if (gameState && gameState->IsSuspended()) {
        tw::platform::SleepMilliseconds(1);
        Message message;
        if (mWindow->TakeMessage(message)) {
            // Without a host nothing will resume the game, so the close box ends the run.
            if (message.kind == MessageKind::Quit || (message.kind == MessageKind::Close && !mHost))
                MakeEvent(out, kEventQuit, 0, 0, 0, 0);
            else
                Dispatch(message);
        }
        return;
    }
    // Showing and hiding use the same event code as activation, with param 1 or 0, and are
    // reported first.
    if (mShownChangePending) {
        mShownChangePending = false;
        if (!mShown && mRenderer)
            mRenderer->ResetFrameCount();
        MakeEvent(out, kEventActivate, 0, 0, mShown ? 1 : 0, 0);
        return;
    }
    const bool ready = IsDisplayReady();
    int quitCode = 0;
    // The return for a lost display just below comes before messages are read, so a quit has to be
    // looked for here or it would go unseen until the display is back.
    if (!ready && mWindow->TakeQuit(quitCode)) {
        MakeEvent(out, kEventQuit, 0, 0, 0, 0);
        return;
    }
    // The caller gets kEventNone until the display is restored; the flags tested further down are
    // kept meanwhile.
    if (!mInactiveFullscreen && mShown && !ready) {
        if (mRenderer)
            mRenderer->RestoreDisplay();
        return;
    }
    if (mResetPending) {
        mResetPending = false;
        MakeEvent(out, kEventReset, 0, 0, 0, 0);
        return;
    }
    if (mRedrawPending) {
        mRedrawPending = false;
        MakeEvent(out, kEventRedraw, 0, 0, 0, 0);
        if (!IsDisplayReady() && !mInactiveFullscreen && mRenderer)
            mRenderer->RestoreDisplay();
        return;
    }
    // SetActive also calls SetShown, so deactivating a shown window normally raises both flags:
    // two calls in a row then give kEventActivate with param 0.
    if (mActivationChangePending) {
        mActivationChangePending = false;
        MakeEvent(out, kEventActivate, 0, 0, mActive ? 1 : 0, 0);
        return;
    }
    // A movie run by a script is aborted before the game hears of the close.
    if (mClosePending) {
        mClosePending = false;
        if (mWindowManager && mWindowManager->GetScript())
            mWindowManager->AbortMovie();
        MakeEvent(out, kEventClose, 0, 0, 0, 0);
        return;
    }
    // The pointer leaving the window is told to the game as lost capture, at the last position the
    // renderer knows.
    if (mMouseLeftPending) {
        mMouseLeftPending = false;
        int x = 0, y = 0;
        if (mRenderer)
            mRenderer->GetMousePosition(x, y);
        MakeEvent(out, kEventCaptureLost, x, y, 0, 0);
        return;
    }
    // Window-state messages are answered as soon as they are seen, as a platform delivers them
    // while looking for the next input: two of them before the next call may cancel out.
    Message message;
    bool taken = mWindow->TakeMessage(message);
    while (taken && IsWindowStateMessage(message.kind)) {
        Dispatch(message);
        taken = mWindow->TakeMessage(message);
    }
    // The queue is empty, so the idle work is done here. The wait at the end keeps an idle main
    // loop from spinning at full speed.
    if (!taken) {
        AnswerFrontRequest();
        // A window whose showing has not been reported yet is left alone; the next call delivers
        // that event first.
        if (IsFullscreen() && mShown && !mShownChangePending)
            KeepFullScreenInFront();
        if (mSoundManager)
            mSoundManager->ProcessNotifications();
        mTasks.Run(TaskKind::kDue);
        MakeEvent(out, kEventIdle, 0, 0, 0, 0);
        mWindow->WaitForMessage(1);
        return;
    }
    // Translate makes the event and Dispatch then updates the shell's state. A message may matter
    // to only one of them: Close makes no event here, but Dispatch raises mClosePending and a
    // later call reports kEventClose.
    if (!Translate(message, out))
        MakeEvent(out, kEventNone, 0, 0, 0, 0);
    // While embedded the host owns the right button.
    const bool rightButton = (message.kind == MessageKind::ButtonDown || message.kind == MessageKind::ButtonUp) &&
                             message.button == MouseButton::Right;
    if (!(rightButton && mEmbedded))
        Dispatch(message);
}

// Alt is left out; TranslateKey adds it for the key presses that arrive with it held. The window
// must exist, which GetNextEvent has checked.
int TPlatformShell::KeyModifiers(bool extended) const {
    return (mWindow->IsKeyHeld(tw::platform::kKeyShift) ? kEventModShift : 0) |
           (mWindow->IsKeyHeld(tw::platform::kKeyControl) ? kEventModControl : 0) | (extended ? kEventModExtended : 0);
}

// False means that the message makes no event; GetNextEvent then resets the event to kEventNone,
// so a half-filled one does no harm.
bool TPlatformShell::Translate(const Message& message, TEvent* out) {
    // Event positions are read back from the renderer, not copied from the message. Without a
    // renderer they stay 0, 0.
    int x = 0, y = 0;
    if (IsMouseMessage(message.kind) && mRenderer) {
        // The renderer keeps the mouse position; it hears this message's position first.
        int newX = message.x, newY = message.y;
        mRenderer->MouseMoved(newX, newY);
        mRenderer->GetMousePosition(x, y);
    }
    switch (message.kind) {
    case MessageKind::Quit: MakeEvent(out, kEventQuit, 0, 0, 0, 0); return true;
    case MessageKind::SystemKeyDown:
    case MessageKind::KeyDown:
    case MessageKind::KeyUp:
    case MessageKind::Char: return TranslateKey(message, out);
    case MessageKind::Paint:
        mHoverArmed = false;
        MakeEvent(out, kEventRedraw, 0, 0, 0, 0);
        return true;
    case MessageKind::MouseMove:
        MakeEvent(out, kEventMouseMove, x, y, 0, 0);
        // The two flags keep a stream of moves from asking for tracking each time. They are
        // cleared when the mouse leaves, and the next move arms both again.
        if (!mHoverArmed) {
            mHoverArmed = true;
            mWindow->TrackHover();
        }
        if (!mLeaveArmed) {
            mLeaveArmed = true;
            mWindow->TrackLeave();
        }
        return true;
    case MessageKind::ButtonDown:
    case MessageKind::ButtonUp:
    case MessageKind::Wheel:
        // TranslateButton leaves the position at 0, 0; it is filled in here, where the renderer's
        // answer is known.
        if (!TranslateButton(message, out))
            return false;
        out->x = static_cast<int16_t>(x);
        out->y = static_cast<int16_t>(y);
        return true;
    case MessageKind::MouseHover:
        // Tracking is asked for again after each hover, and the flag stays set so that the next
        // move does not ask as well.
        mHoverArmed = true;
        mWindow->TrackHover();
        MakeEvent(out, kEventMouseHover, x, y, 0, 0);
        return true;
    case MessageKind::CaptureChanged:
        // Capture that passes to this same window is not lost, so the game is not told.
        if (message.captureToSelf)
            return false;
        MakeEvent(out, kEventCaptureLost, 0, 0, 0, 0);
        return true;
    default: return false;
    }
}

bool TPlatformShell::TranslateKey(const Message& message, TEvent* out) {
    const int modifiers = KeyModifiers(message.extended);
    switch (message.kind) {
    case MessageKind::SystemKeyDown:
        if (message.altHeld) {
            if (message.key == tw::platform::kKeyEnter) {
                if (mEmbedded && !HasPqSwitch())
                    return false;  // the host decides the window's size
                ToggleFullscreenByKey();
                // Read after the toggle, so param is the new state: 1 for full screen, 0 for a
                // window or when there is no renderer.
                MakeEvent(out, kEventToggleFullscreen, 0, 0, mRenderer && mRenderer->IsFullscreen() ? 1 : 0, 0);
                return true;
            }
            if (message.key == tw::platform::kKeyF1) {
                if (mRenderer)
                    mRenderer->ToggleStatistics();
                // A still screen draws no frame of its own: the overlay shows (or goes) with a repaint.
                if (mWindowManager)
                    mWindowManager->Invalidate();
                mRedrawPending = true;
                return false;
            }
            MakeEvent(out, kEventKeyDown, 0, 0, message.key, modifiers | kEventModAlt);
            return true;
        }
        // A system key without Alt is handled as an ordinary key press.
        [[fallthrough]];
    case MessageKind::KeyDown:
        // Insert passes only with Shift held and Control not: modifiers 1 gets through, while 0, 2
        // and 3 are dropped.
        if (message.key == tw::platform::kKeyInsert &&
            !((modifiers & kEventModShift) && !(modifiers & kEventModControl)))
            return false;
        MakeEvent(out, kEventKeyDown, 0, 0, message.key, modifiers);
        return true;
    case MessageKind::KeyUp: MakeEvent(out, kEventKeyUp, 0, 0, message.key, modifiers); return true;
    case MessageKind::Char:
        MakeEvent(out, kEventChar, 0, 0, static_cast<int>(message.character), modifiers);
        return true;
    default: return false;
    }
}

// With the switch the shell changes the mode itself; otherwise the renderer is asked directly, and
// without one nothing happens.
void TPlatformShell::ToggleFullscreenByKey() {
    if (HasPqSwitch()) {
        SetFullscreen(!IsFullscreen());
        return;
    }
    if (!mRenderer)
        return;
    mRenderer->SetFullscreen(!mRenderer->IsFullscreen());
}

// Left presses and releases have their own codes. The rest share kEventMouseButton and differ in
// param: 0 and 1 are right up and down, 2 and 3 middle up and down, 4 and 5 the extra buttons'
// presses, 6 and 7 the wheel's two directions.
bool TPlatformShell::TranslateButton(const Message& message, TEvent* out) {
    const bool moviePlaying = mWindowManager && mWindowManager->IsMoviePlaying();
    const bool inputBlocked = mWindowManager && mWindowManager->IsInputBlocked();
    const bool soonAfterActivation =
        mActivatingClick && !moviePlaying && GetTime() - mActivatingClickTime < kActivatingClickMs;
    const int modifiers = MouseModifiers(message);

    if (message.kind == MessageKind::ButtonUp) {
        if (message.button == MouseButton::Extra1 || message.button == MouseButton::Extra2)
            return false;
        // The first release ends the guard, swallowed or not. With activation at 1000, a press at
        // 1005 and its release at 1090 are both dropped, but a new press at 1200 counts although
        // 400 ms have not passed.
        if (mActivatingClick && !moviePlaying) {
            mActivatingClick = false;
            if (soonAfterActivation)
                return false;
        }
        if (inputBlocked)
            return false;
        mWindow->CaptureMouse(false);
        switch (message.button) {
        case MouseButton::Left: MakeEvent(out, kEventMouseUp, 0, 0, 0, 0); return true;
        case MouseButton::Right: MakeEvent(out, kEventMouseButton, 0, 0, 0, 0); return true;
        default: MakeEvent(out, kEventMouseButton, 0, 0, 2, 0); return true;
        }
    }

    if (soonAfterActivation || inputBlocked)
        return false;
    // The wheel has no release, so it must return before the capture is taken.
    if (message.kind == MessageKind::Wheel) {
        MakeEvent(out, kEventMouseButton, 0, 0, message.wheelDelta > 0 ? 6 : 7, modifiers);
        return true;
    }
    if (mHost)
        mWindow->TakeKeyboardFocus();
    // Capture brings the release to this window even if the pointer has left it by then; the
    // release gives it back.
    mWindow->CaptureMouse(true);
    switch (message.button) {
    case MouseButton::Left: MakeEvent(out, kEventMouseDown, 0, 0, 0, modifiers); return true;
    case MouseButton::Right: MakeEvent(out, kEventMouseButton, 0, 0, 1, modifiers); return true;
    case MouseButton::Middle: MakeEvent(out, kEventMouseButton, 0, 0, 3, modifiers); return true;
    case MouseButton::Extra1: MakeEvent(out, kEventMouseButton, 0, 0, 4, 0); return true;
    case MouseButton::Extra2: MakeEvent(out, kEventMouseButton, 0, 0, 5, 0); return true;
    }
    return false;
}

// Keeps the shell's own state in step with the window. Most cases just raise a flag, which
// GetNextEvent reports in its own order on a later call.
void TPlatformShell::Dispatch(const Message& message) {
    switch (message.kind) {
    case MessageKind::Destroy: Quit(0); break;
    case MessageKind::Size: SetShown(!message.minimised); break;
    case MessageKind::Paint:
        if (mWindowManager)
            mWindowManager->Invalidate();
        mRedrawPending = true;
        break;
    case MessageKind::Close: mClosePending = true; break;
    case MessageKind::ActivateApp: SetActive(message.active); break;
    case MessageKind::MouseActivate:
        // Embedded, the activating click is not recorded, so it reaches the game like any other.
        if (!mEmbedded)
            RecordActivatingClick();
        break;
    case MessageKind::PositionChanged:
        // An empty size or a far negative position counts as off screen: x of -10000 is still on
        // it, -10001 is not.
        if (message.width != 0 && message.height != 0 && message.x >= -10000 && message.y >= -10000) {
            mInactiveFullscreen = false;
            // Only a return from off screen activates the game; moving an inactive window about
            // does not.
            if (mOffScreen) {
                SetActive(true);
                mOffScreen = false;
            }
        } else {
            mInactiveFullscreen = true;
            SetActive(false);
            mOffScreen = true;
        }
        break;
    case MessageKind::DisplayChange:
        if (!mShown && mRenderer)
            mRenderer->RereadDesktop();
        break;
    case MessageKind::MouseLeave:
        if (mRenderer)
            mRenderer->MouseLeft();
        mHoverArmed = false;
        mMouseLeftPending = true;
        mLeaveArmed = false;
        break;
    case MessageKind::HostMessage:
        if (TGameState* gameState = TGameState::Get())
            gameState->SetStateInt("windowmessage", static_cast<int>(message.first));
        break;
    case MessageKind::HostForward: SendToHost(tw::platform::kHostForward, message.first, message.second); break;
    default: break;
    }
}

void TPlatformShell::SetShown(bool shown) {
    if (shown == mShown)
        return;
    if (mSoundManager)
        mSoundManager->SetActive(shown);
    mShown = shown;
    // Flipped, not set: if the window is hidden and shown again before the next report, the flag
    // goes from false to true to false and the game hears nothing.
    mShownChangePending = !mShownChangePending;
}

void TPlatformShell::SetActive(bool active) {
    if (active == mActive)
        return;
    SetShown(active);
    mActive = active;
    // Set, not flipped: a loss and a regain before the next report still give one event, carrying
    // the latest state.
    mActivationChangePending = true;
    if (mSoundManager)
        mSoundManager->SetActive(active);
    if (!active && IsFullscreen())
        mInactiveFullscreen = true;
    else if (active)
        mInactiveFullscreen = false;
}

// Starts the guard that TranslateButton applies to the click that woke the window.
void TPlatformShell::RecordActivatingClick() {
    mActivatingClick = true;
    mActivatingClickTime = GetTime();
}

// Looked at while idle, from this thread: the window's calls belong to it.
void TPlatformShell::AnswerFrontRequest() {
    if (!mFrontRequests.TakeRequest())
        return;
    LogPrintf("TPlatformShell: a second start asked for this window: it is brought to the front");
    mWindow->BringToFront();
}

// A full-screen window never pulls itself back over a window the player chose: it is put back on
// top only while it holds the focus. The display may take the focus away a little before its
// message arrives; losing it makes the game inactive at once. A window that has not yet had the
// focus (just shown) is left to the window manager.
void TPlatformShell::KeepFullScreenInFront() {
    // A deactivated full-screen game only slows down here and does not raise its window.
    if (mInactiveFullscreen) {
        tw::platform::SleepMilliseconds(kInactiveFullscreenSleepMs);
        return;
    }
    if (!mWindow->IsForeground()) {
        // The flag is cleared with the first idle look that finds the focus gone, so one loss
        // deactivates the game once.
        if (mFocusHeldInFullScreen) {
            mFocusHeldInFullScreen = false;
            SetActive(false);
        }
        return;
    }
    mFocusHeldInFullScreen = true;
    mWindow->Raise();
}
