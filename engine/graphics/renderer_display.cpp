// Setting the display mode, with its forced modes, fallbacks between window and full screen, and
// the messages shown to the player.
#include "engine/core/log.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/renderer.h"

using namespace tw::platform;

namespace {

// Turns a requested mode into one that can work and then creates it. SetDisplay() guards against
// re-entry, SetDisplayUnguarded() adjusts the request, drops the old device and creates the new
// one, and the result goes to DisplayCreated() or DisplayFailed(). Those two may start over in the
// other mode by clearing mInSetDisplay and calling SetDisplay() again, with mFallbackTried
// stopping an endless exchange after failures. Under a host there is no full screen to fall back
// on, so unsuitable desktops end the process instead.
const char kOutOfMemoryText[] =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change your "
    "display settings and run again. Closing other applications might also help.";

}  // namespace

void TRenderer::SetDisplay(int width, int height, bool fullScreen, bool force, bool quiet, bool embedded) {
    TDisplayHost& host = GetDisplayHost();
    // A nested call is dropped, not queued. Message boxes and window changes below could otherwise
    // lead back here with the device half built.
    if (mData->mInSetDisplay) {
        host.Sleep(50);
        return;
    }
    mData->mInSetDisplay = true;
    SetDisplayUnguarded(width, height, fullScreen, force, quiet, embedded);
    mData->mInSetDisplay = false;
}

void TRenderer::SetDisplayUnguarded(int width, int height, bool fullScreen, bool force, bool quiet, bool embedded) {
    TPlatformData& d = *mData;
    TDisplayHost& host = GetDisplayHost();
    TDXContext& context = *d.mContext;
    const bool hasHost = host.HasHost();

    if (host.IsTarvoEdition()) {
        fullScreen = false;
        quiet = true;
    }
    // Tests the current mode, not the requested one: a full screen game in the background must not
    // touch the display, even when forced.
    if (d.mFullScreen && !host.IsActive()) {
        host.Sleep(100);
        return;
    }
    // Full screen is the only mode offered on a low memory card, so where the game is hosted there
    // is nothing left to try.
    if (d.mLowVideoMemory) {
        if (host.IsHostedPq()) {
            host.ShowMessageBox(kOutOfMemoryText, "Error", kBoxIconExclamation, false);
            host.ExitProcess(-1);
            return;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
        fullScreen = true;
    }
    // The window has to be shown and, while an activation is pending, also active. A forced call
    // goes on regardless.
    bool ok = host.IsShown();
    if (host.IsActivationPending())
        ok = ok && host.IsActive();
    if (!ok && !force)
        return;
    if (host.IsEmbedded()) {
        if (hasHost && !host.IsHostAlive()) {
            LogPrintf("Error: mExternalWindowParent is lost, exiting!");
            host.ExitProcess(-1);
            return;
        }
        if (hasHost && !fullScreen)
            embedded = true;
    }
    if (d.mFatal) {
        host.ExitProcess(-1);
        return;
    }
    // Under a host, attempts wait a second after a loss. With a loss at 5000, a call at 5900
    // returns and one at 6000 goes on.
    if (hasHost && d.mLost && host.GetTime() - d.mLostTime < 1000)
        return;
    // From here the device counts as unproven, so a loss soon after makes Restore() rebuild it
    // instead of restoring surfaces.
    d.mWorkingCount = 0;

    // A palettised desktop, one with a colour count other than -1, cannot hold the game's window.
    if (!fullScreen && context.GetDesktopColourCount() != -1) {
        if (hasHost) {
            host.ShowMessageBox(
                "You cannot run this application when your video mode is 8 bits or less. Change "
                "your display settings and run again.",
                "Error", kBoxIconExclamation, false);
            host.ExitProcess(-1);
            return;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (PALLETTED)");
        fullScreen = true;
    }
    // Compared after the forced changes above. On a low memory card already in full screen, a
    // request for a window of the same size has become full screen by now and ends here.
    if (fullScreen == d.mFullScreen && width == d.mWidth && height == d.mHeight && !force)
        return;
    if (!fullScreen) {
        const float zoom = host.IsEmbedded() ? host.GetZoom() : 1.0f;
        bool forcedSmall = false;
        // The zoomed size must be strictly smaller than the desktop. At zoom 2, a width of 640
        // becomes 1280 and is too large for a desktop 1280 wide.
        if (!host.IsHostedPq() && (static_cast<int>(width * zoom) >= context.GetDesktopWidth() ||
                                   static_cast<int>(height * zoom) >= context.GetDesktopHeight())) {
            if (hasHost) {
                host.ShowMessageBox(
                    "You cannot run this application at your current screen resolution. Change "
                    "your display settings and run again.",
                    "Error", kBoxIconExclamation, false);
                host.ExitProcess(-1);
                return;
            }
            LogPrintf("SetDisplay Forcing Fullscreen (SMALL)");
            fullScreen = true;
            forcedSmall = true;
        }
        // Skipped when the size check has already chosen full screen, since no window is needed
        // then.
        if (!forcedSmall && context.WindowDoesNotFit()) {
            if (hasHost) {
                host.ShowMessageBox(kOutOfMemoryText, "Error", kBoxIconExclamation, false);
                host.ExitProcess(-1);
                return;
            }
            LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
            fullScreen = true;
        }
    }

    // Assets are released while the old device still exists; RestoreAssets() brings them back
    // after creation.
    host.ReleaseAllAssets();
    host.SetResetPending();

    // The mode is recorded before creation, so a failed attempt can be repeated by Restore() with
    // the same values.
    d.mFullScreen = fullScreen;
    d.mWidth = width;
    d.mHeight = height;
    d.mViewport = d.mTargetRect = d.mSavedViewport = d.mClipRect = TRect(0, 0, width, height);
    // The renderer's own references go first, and only then does the context release the device it
    // owns.
    d.mDirectDraw.reset();
    d.mDrawingSurface.reset();
    d.mDevice = nullptr;
    d.mRenderTarget.reset();
    d.mInitialRenderTarget.reset();
    d.mInScene = false;
    // Needs to be clear for the IsDeviceReady() checks after creation; the failure paths that want
    // a retry set it again.
    d.mLost = false;
    context.ReleaseDevice();

    if (d.mReconfigureNotice) {
        host.ShowMessageBox(
            "Your video card doesn't have enough memory in the current mode. Changing to another "
            "mode. This setting will be saved so you won't see this box again. This will take less "
            "than a minute. Press OK to continue.",
            "Reconfiguring", kBoxIconExclamation, true);
        // Cleared so that the notice appears once and Restore() may use the surface path again.
        d.mReconfigureNotice = false;
    }

    const int depth = d.mLowVideoMemory ? 16 : 32;
    int flags = embedded ? (kContextDefault | kContextEmbedded) : kContextDefault;
    if (d.mHintAntialias)
        flags |= kContextAntialias;
    bool created = context.Create(fullScreen, width, height, depth, flags);
    // Antialiasing is given up before the mode is. The flag is removed inside the loop, so there
    // is at most one extra attempt.
    while (!created && (flags & kContextAntialias)) {
        d.mAntialias = false;
        d.mHintAntialias = false;
        flags &= ~kContextAntialias;
        created = context.Create(fullScreen, width, height, depth, flags);
    }
    if (created)
        DisplayCreated(fullScreen, width, height);
    else
        DisplayFailed(width, height, fullScreen, quiet);
}

bool TRenderer::DisplayCreated(bool fullScreen, int width, int height) {
    TPlatformData& d = *mData;
    TDisplayHost& host = GetDisplayHost();
    TDXContext& context = *d.mContext;
    // A working display allows a fresh fallback if a later mode fails.
    d.mFallbackTried = false;
    if (!host.HasHost()) {
        if (!host.ShowMainWindow(fullScreen, width, height) && CanRunInAWindow()) {
            // Nothing on this desktop makes the window full screen (a bare X server has no window
            // manager to do it): the game runs in a window, and says so wherever it shows the mode.
            LogPrintf("SetDisplay: the window cannot go full screen, running in a window");
            // With mFullScreen already false, an unforced call would find nothing to change and
            // return, so the nested call passes force. The guard must be cleared as well, or that
            // call would be dropped.
            d.mFullScreen = false;
            d.mInSetDisplay = false;
            SetDisplay(width, height, false, true, true, false);
            // The nested call has set up its own device, so the rest of this method must not run
            // for the old one.
            return false;
        }
        context.CheckWindowMoved();  // the window may have been centred since the display took its place
    }

    d.mDirectDraw = context.GetDisplayDevice();
    d.mDrawingSurface = context.GetDrawingSurface();
    d.mDevice = context.GetRenderDevice();
    const RenderDeviceCaps& caps = context.GetDeviceCaps();
    d.mSeparateTextureMemories = caps.separateTextureMemories;
    d.mNoSpecular = !caps.gouraudSpecular;
    // A device limited to an aspect ratio of 32 is treated as squares only; one that allows 64 is
    // not.
    d.mSquareTexturesOnly = caps.squareTexturesOnly || caps.maxTextureAspectRatio < 64;
    d.mRenderTarget = d.mDevice->GetRenderTarget();
    // Keeps the device's first target available after mRenderTarget changes.
    d.mInitialRenderTarget = d.mRenderTarget;

    ApplyInitialStates();
    TDxTextureData::ForgetAlphaFormat();

    if (host.CountAssets() > 0 && host.HasWindowManager() && !host.IsMoviePlaying())
        context.Present();

    // Also marks the device lost if the context failed to supply one of its objects; the states
    // are then skipped.
    if (IsDeviceReady()) {
        SetWorldTransform(TMat4());
        SetViewTransform(TMat4());
        SetPerspective(0.1f, 1000.0f, 0.7853982f, 0.0f);
        SetAmbientLight(TVec4(1, 1, 1, 1));
        Material material;
        material.diffuse = {1, 1, 1, 1};
        material.ambient = {0.5f, 0.5f, 0.5f, 1};
        material.specular = {1, 1, 1, 1};
        material.emissive = {0, 0, 0, 1};
        material.power = 1;
        SetMaterial(material);
        // Done for the first working display only, so later mode changes keep the current cursor.
        if (!d.mDefaultCursorChosen) {
            d.mDefaultCursorChosen = true;
            host.SelectDefaultCursor();
        }
    }
    // Comes after the device pointers and states are in place, because the assets are rebuilt on
    // the new device.
    RestoreAssets();
    host.InvalidateWindows();
    if (fullScreen)
        d.mFullScreenReached = true;
    return true;
}

// Sorts the failure from hopeless to curable: a palettised primary surface ends the game,
// temporary causes only mark the device lost for a later Restore(), and the rest try the other
// mode once.
void TRenderer::DisplayFailed(int width, int height, bool fullScreen, bool quiet) {
    TPlatformData& d = *mData;
    TDisplayHost& host = GetDisplayHost();
    TDXContext& context = *d.mContext;

    if (context.IsPalettisedPrimary()) {
        if (!quiet)
            host.ShowMessageBox(
                "DirectX requires that you have your screen set to 256 color mode or higher for any "
                "DirectX application to run. Please go to your control panel and select 256 color "
                "mode or install new video drivers to run this game. Exiting.",
                "Error", kBoxOk, false);
        d.mFatal = true;
        host.ExitProcess(-1);
        return;
    }
    // No switch to full screen here. The recorded time starts the one second wait in
    // SetDisplayUnguarded().
    if (host.HasHost()) {
        SetBroken();
        return;
    }
    // This mode has worked before, so the failure is taken as passing and the mode is kept.
    if (d.mFullScreenReached && fullScreen) {
        SetBroken();
        host.Sleep(150);
        return;
    }
    const bool foreground = host.IsMainWindowForeground();
    // In the background a failure says little about the card, so the fallback is saved for an
    // attempt made in front.
    if (!d.mFallbackTried && !(host.IsActive() && foreground)) {
        LogPrintf("SetDisplay marking DirectX Broken: %s, %s", host.IsActive() ? "ACTIVE" : "INACTIVE",
                  foreground ? "FOREGROUND" : "BACKGROUND");
        SetBroken();
        return;
    }
    if (!fullScreen) {
        // Stays null when the desktop does not explain the failure; the general fallback below
        // then handles it.
        const char* reason = nullptr;
        if (context.GetDesktopColourCount() != -1)
            reason = "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
        else if (width >= context.GetDesktopWidth() || height >= context.GetDesktopHeight())
            reason =
                "Cannot run in a window when your desktop is set to 800x600 or lower resolution. Switching to "
                "full screen.";
        else if (context.WindowDoesNotFit())
            reason = "Cannot run in a window: Insufficient video memory. Switching to full screen.";
        if (reason) {
            if (!quiet)
                host.ShowMessageBox(reason, "Error", kBoxOk, false);
            // Set before the nested call, so that a failure there reaches the final message
            // instead of switching back.
            d.mFallbackTried = true;
            d.mInSetDisplay = false;
            SetDisplay(width, height, true, true, false, false);
            return;
        }
    }
    // Both modes have failed. For example, full screen fails, the window tried next fails too, and
    // the game quits here.
    if (d.mFallbackTried) {
        LogPrintf("ERROR FALLBACK FAILED");
        host.ShowMessageBox(
            "Failed to initialize window. Please try running the game again. If that doesn't help, "
            "try changing the screen resolution and color depth. If that fails, then your video card "
            "does not support this game.",
            "Error", kBoxIconError, true);
        host.PostQuit(0);
        d.mFatal = true;
        return;
    }
    d.mFallbackTried = true;
    d.mInSetDisplay = false;
    if (fullScreen) {
        // The window is tried before the message is shown, unlike the opposite case below, where
        // the message comes first.
        SetDisplay(width, height, false, true, false, false);
        if (!quiet)
            host.ShowMessageBox(
                "Failed to initialize full screen mode. Your video card is not supported. Trying to "
                "run in a window.",
                "Error", kBoxOk, false);
    } else {
        if (!quiet)
            host.ShowMessageBox("Failed to initialize windowed mode. Trying full screen.", "Error", kBoxOk, false);
        // Works without force because the failed attempt left mFullScreen false, so full screen
        // counts as a change.
        SetDisplay(width, height, true, false, false, false);
    }
}
