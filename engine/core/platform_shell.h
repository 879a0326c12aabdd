// The engine's one platform object: the main window and its event pump, the application clock,
// folders, game name and version, the single-instance lock, the cursor thread, and the links to
// the layers above (window manager, sound manager, font drawer, renderer).
#pragma once
#include "engine/core/engine_layers.h"
#include "engine/core/event.h"
#include "engine/core/random.h"
#include "engine/core/string.h"
#include "engine/core/task_list.h"
#include "platform/host/host_channel.h"
#include "platform/instance/front_request.h"
#include "platform/instance/instance_lock.h"
#include "platform/instance/running_copies.h"
#include "platform/window/window.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TAssetManager;
class TStringTable;

class TPlatformShell {
public:
    TPlatformShell(const TString& commandLine, int showCommand, bool allowSeveral);
    ~TPlatformShell();
    TPlatformShell(const TPlatformShell&) = delete;
    TPlatformShell& operator=(const TPlatformShell&) = delete;

    // Another instance holds the single-instance lock (and was asked to bring its window to the
    // front): the engine entry exits at once.
    bool IsAlreadyRunning() const { return mAlreadyRunning; }
    // No other copy of the game, of any kind, ran when this one started. Until EndStart no other
    // copy gets past its own start, so a lone copy may tidy up after earlier runs first.
    bool IsOnlyCopy() const { return mOnlyCopy; }
    void EndStart() { mRunningCopies.EndStart(); }

    bool CreateMainWindow();
    void SetDisplayMode(int width, int height, bool fullscreen);
    void SetWindowTitle(const char* title);
    tw::platform::Window* GetWindow() const { return mWindow.get(); }

    // Embedding in a host window ("-wnd=", "--axtest").
    bool AttachHost(uint64_t handle);
    void SetEmbedded(bool embedded) { mEmbedded = embedded; }
    bool IsEmbedded() const { return mEmbedded; }
    void SetAxTest(bool on) { mAxTest = on; }
    bool IsAxTest() const { return mAxTest; }
    bool HasHost() const { return mHost != nullptr; }
    tw::platform::HostChannel* GetHost() const { return mHost.get(); }
    void NotifyHostFullscreen(bool fullscreen);
    void SendToHost(uint32_t code, uint32_t first, uint32_t second);

    // Folders (each ends with '/').
    void SetupFolders();
    const TString& GetAssetsFolder() const { return mAssetsFolder; }
    const TString& GetExecutableFolder() const { return mExecutableFolder; }
    const TString& GetUserFolder() const { return mUserFolder; }
    const TString& GetCommonFolder() const { return mCommonFolder; }
    const TString& GetDesktopFolder() const { return mDesktopFolder; }
    const TString& GetStartupFolder() const { return mStartupFolder; }

    const TString& GetGameName() const { return mGameName; }
    const TString& GetVersion() const { return mVersion; }
    void SetBuildTag();

    uint32_t GetTime() const;
    void Quit(int code);

    bool IsFullscreen();
    bool SetFullscreen(bool on);
    bool IsForeground();
    bool GetZoom(float* factor) const;
    bool IsDisplayReady();
    bool IsFlipDone();
    void HandleOutOfVideoMemory();

    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal);
    void SetDrawnCursorShown(bool shown);
    bool IsDrawnCursorShown() const { return mDrawnCursor; }
    const std::shared_ptr<TTexture>& GetCursorTexture() const { return mCursorTexture; }
    int GetCursorHotX() const { return mCursorHotX; }
    int GetCursorHotY() const { return mCursorHotY; }

    bool OpenUrl(const char* url);
    bool SetClipboardText(const TString& text);
    TString GetClipboardText();
    void OnSettingChanged(const TString& key, const TString& value);

    // The event pump: exactly one event per call.
    void GetNextEvent(TEvent* out);
    static void MakeEvent(TEvent* out, int code, int x, int y, int param, int modifiers);

    // Layers above; null once torn down.
    TWindowManagerLink* GetWindowManager() const { return mWindowManager.get(); }
    TSoundManagerLink* GetSoundManager() const { return mSoundManager.get(); }
    TRendererLink* GetRenderer() const { return mRenderer.get(); }
    TFontDrawerLink* GetFontDrawer() const { return mFontDrawer.get(); }
    bool InitSound();
    void CreateRenderer();
    void DestroyWindowManager();
    void DestroySoundManager() { mSoundManager.reset(); }
    void DestroyFontDrawer() { mFontDrawer.reset(); }
    void DestroyRenderer();

    TTaskList* GetTaskList() { return &mTasks; }
    TRandom& GetRandom() { return mRandom; }
    TStringTable* GetStringTable() const { return mStringTable.get(); }
    void DestroyStringTable();
    TAssetManager* GetAssetManager() const { return mAssetManager.get(); }
    void DestroyAssetManager();

    // The cursor thread uses the renderer and the window manager: it goes before they do.
    void StopCursorThread();
    bool IsCursorThreadRunning() const { return mCursorThread.joinable(); }

    // Window-procedure state, for the pump and its tests.
    bool IsShown() const { return mShown; }
    bool IsActive() const { return mActive; }
    void SetResetPending() { mResetPending = true; }

private:
    void CursorThread();
    void Dispatch(const tw::platform::Message& message);
    bool Translate(const tw::platform::Message& message, TEvent* out);
    bool TranslateKey(const tw::platform::Message& message, TEvent* out);
    bool TranslateButton(const tw::platform::Message& message, TEvent* out);
    int KeyModifiers(bool extended) const;
    void SetShown(bool shown);
    void SetActive(bool active);
    void RecordActivatingClick();
    void KeepFullScreenInFront();
    void AnswerFrontRequest();
    void ToggleFullscreenByKey();

    int mShowCommand = 0;
    bool mEmbedded = false;
    bool mRootCleared = false;  // the first display mode clears the root window once
    bool mAxTest = false;
    float mZoomX = 1.0f, mZoomY = 1.0f;
    bool mDrawnCursor = true;
    std::shared_ptr<TTexture> mCursorTexture;
    std::shared_ptr<TTexture> mSystemCursorTexture;  // the built-in arrow, once needed
    int mCursorHotX = 0, mCursorHotY = 0;

    bool mResetPending = false;
    bool mShown = true;
    bool mShownChangePending = false;
    bool mClosePending = false;
    bool mActive = true;
    bool mActivationChangePending = false;
    bool mInactiveFullscreen = false;
    bool mFocusHeldInFullScreen = false;  // the window had the focus at the last look in full screen
    bool mRedrawPending = false;
    bool mFirstEventDone = false;
    bool mOffScreen = false;
    bool mHostFullscreen = false;

    TString mAssetsFolder, mExecutableFolder, mExecutablePath;
    TString mUserFolder, mCommonFolder, mDesktopFolder, mStartupFolder;
    TString mGameName, mVersion, mInternalName;

    uint32_t mClockStart = 0;
    bool mActivatingClick = false;
    uint32_t mActivatingClickTime = 0;
    bool mHoverArmed = false, mMouseLeftPending = false, mLeaveArmed = false;

    std::unique_ptr<TWindowManagerLink> mWindowManager;
    std::unique_ptr<TSoundManagerLink> mSoundManager;
    std::unique_ptr<TFontDrawerLink> mFontDrawer;
    std::unique_ptr<TRendererLink> mRenderer;
    std::unique_ptr<TStringTable> mStringTable;
    std::unique_ptr<TAssetManager> mAssetManager;
    TRandom mRandom;
    TTaskList mTasks;

    std::unique_ptr<tw::platform::Window> mWindow;
    std::unique_ptr<tw::platform::HostChannel> mHost;
    tw::platform::InstanceLock mInstanceLock;
    // Declared after the lock: it closes, its socket removed, while the lock is still held.
    tw::platform::FrontRequestListener mFrontRequests;
    bool mAlreadyRunning = false;
    tw::platform::RunningCopies mRunningCopies;
    bool mOnlyCopy = false;

    std::thread mCursorThread;
    std::mutex mCursorMutex;
    std::condition_variable mCursorWake;
    bool mCursorStop = false;
};
