// The platform shell: window, clock, folders, instance lock, cursor thread and the layers above.
#include "engine/core/platform_shell.h"

#include "engine/core/asset_manager.h"
#include "engine/core/command_line.h"
#include "engine/core/folders.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/portal.h"
#include "engine/core/string_table.h"
#include "engine/core/system_cursor_image.h"
#include "platform/log/log_sink.h"
#include "platform/os/os.h"
#include "platform/url/url.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr const char* kDefaultGameName = "Tanglewood Application";
constexpr int kTimerMs = 250;

TString StripTrailingSlash(const TString& folder) {
    return folder.Length() > 1 && folder.CharAt(folder.Length() - 1) == '/' ? folder.Substr(0, folder.Length() - 1)
                                                                            : folder;
}

}  // namespace

TPlatformShell::TPlatformShell(const TString& commandLine, int showCommand, bool allowSeveral)
    : mShowCommand(showCommand) {
    SetEngineCommandLine(commandLine);
    mWindowManager = MakeWindowManagerLink();
    // Text blocks may be made before any display mode: the fonts are there from the start.
    mFontDrawer = MakeFontDrawerLink();
    mAssetManager = std::make_unique<TAssetManager>();
    mStringTable = std::make_unique<TStringTable>();

    mExecutablePath = tw::platform::ExecutablePath().c_str();
    mExecutableFolder = tw::platform::ExecutableFolder().c_str();
    mStartupFolder = tw::platform::WorkingFolder().c_str();
    tw::platform::SetWorkingFolder(mExecutableFolder.CStr());

    const tw::platform::VersionInfo version = tw::platform::GetVersionInfo();
    mVersion = TString::Format("%d.%d.%d.%d", version.major, version.minor, version.patch, version.build);
    mInternalName = version.internalName.c_str();
    TString product = version.productName.c_str();
    while (product.CharAt(0) == ' ' || product.CharAt(0) == '\t')
        product = product.Substr(1);
    mGameName = GetGlobalSetting(kSettingGameName, product);
    if (mGameName.IsEmpty())
        mGameName = GetGlobalSetting(kSettingGameName, kDefaultGameName);
    if (mGameName.IsEmpty())
        mGameName = kDefaultGameName;

    // The instance name is the game name: one running copy per game and user.
    // A second start asks the first to come to the front and ends before it makes any window.
    if (!allowSeveral) {
        const tw::platform::InstanceLock::Result lock = mInstanceLock.Acquire(mGameName.CStr());
        if (lock == tw::platform::InstanceLock::Result::AlreadyRunning) {
            if (tw::platform::AskToComeToFront(mGameName.CStr()))
                tw::platform::LogLine("%s is already running: its window is asked to come to the front",
                                      mGameName.CStr());
            else
                tw::platform::LogLine("%s is already running", mGameName.CStr());
            mAlreadyRunning = true;
            return;
        }
        if (lock == tw::platform::InstanceLock::Result::Acquired)
            mFrontRequests.Listen(mGameName.CStr());
    }
    mOnlyCopy = mRunningCopies.Join(mGameName.CStr());

    mAssetsFolder = mExecutableFolder + "assets/";
    mClockStart = tw::platform::Milliseconds();
    mUserFolder = mCommonFolder = mDesktopFolder = mExecutableFolder;

    mCursorThread = std::thread([this] { CursorThread(); });
}

TPlatformShell::~TPlatformShell() {
    StopCursorThread();
    mCursorTexture.reset();
    mSystemCursorTexture.reset();
    mTasks.Clear();
    mWindow.reset();
    mHost.reset();
}

void TPlatformShell::StopCursorThread() {
    if (!mCursorThread.joinable())
        return;
    {
        std::lock_guard lock(mCursorMutex);
        mCursorStop = true;
    }
    mCursorWake.notify_all();
    mCursorThread.join();
}

void TPlatformShell::CursorThread() {
    std::unique_lock lock(mCursorMutex);
    while (!mCursorStop) {
        int delay = 16;
        if (mRenderer && mWindowManager && !mWindowManager->IsMoviePlaying() && mRenderer->RefreshCursor() == -1)
            delay = 250;
        mCursorWake.wait_for(lock, std::chrono::milliseconds(delay), [this] { return mCursorStop; });
    }
}

void TPlatformShell::CreateRenderer() {
    auto renderer = MakeRendererLink();
    std::lock_guard lock(mCursorMutex);
    mRenderer = std::move(renderer);
}

// The cursor thread may be looking at these two: they change under its lock.
void TPlatformShell::DestroyRenderer() {
    std::unique_ptr<TRendererLink> renderer;
    {
        std::lock_guard lock(mCursorMutex);
        renderer = std::move(mRenderer);
    }
}

void TPlatformShell::DestroyWindowManager() {
    std::unique_ptr<TWindowManagerLink> windowManager;
    {
        std::lock_guard lock(mCursorMutex);
        windowManager = std::move(mWindowManager);
    }
}

bool TPlatformShell::InitSound() {
    if (!mSoundManager)
        mSoundManager = MakeSoundManagerLink();
    return mSoundManager->Init();
}

void TPlatformShell::DestroyStringTable() { mStringTable.reset(); }

void TPlatformShell::DestroyAssetManager() { mAssetManager.reset(); }

void TPlatformShell::SetupFolders() {
    if (!mEmbedded || HasPqSwitch()) {
        char folder[4096];
        if (::GetAppDataFolder(false, mGameName.CStr(), folder, sizeof folder) == 0) {
            mUserFolder = folder;
        } else {
            // Saving anywhere else (the program's folder, /tmp) would scatter the player's data.
            mUserFolder = "";
            std::fprintf(stderr, "%s: no folder for the player's data (no home folder, HOME and XDG_DATA_HOME "
                                 "unset?): nothing is saved in this run\n", mGameName.CStr());
        }
        mCommonFolder =
            ::GetAppDataFolder(true, mGameName.CStr(), folder, sizeof folder) == 0 ? TString(folder) : mUserFolder;
        mDesktopFolder = ::GetDesktopFolder(folder, sizeof folder) == 0 ? TString(folder) : mUserFolder;
        mUserFolder = StripTrailingSlash(mUserFolder);
        mCommonFolder = StripTrailingSlash(mCommonFolder);
    }
    const TString& commandLine = GetEngineCommandLine();
    if (HasSwitch(commandLine, "-wd=")) {
        // A relative folder is the player's, meant from where the game was started.
        TString folder = ReadWorkingFolderSwitch(commandLine);
        if (!folder.IsEmpty() && folder.CharAt(0) != '/')
            folder = mStartupFolder + folder;
        LogPrintf("Switching current directory to: %s", folder.CStr());
        if (!tw::platform::SetWorkingFolder(folder.CStr()))
            LogPrintf("TPlatformShell::SetupFolders: cannot switch to %s", folder.CStr());
    }
    // The asset tree, "final.txt" and "::assets/settings.xml" all follow the working folder.
    mAssetsFolder = TString(tw::platform::WorkingFolder().c_str()) + "assets/";
}

bool TPlatformShell::CreateMainWindow() {
    if (mHost && !mHost->IsAlive()) {
        LogPrintf("Error: mExternalWindowParent is lost, exiting!");
        return false;
    }
    mWindow = tw::platform::MakeWindow();
    tw::platform::WindowOptions options;
    options.title = "Quillbrook";
    options.width = 480;
    options.height = 360;
    if (!mWindow || !mWindow->Create(options)) {
        LogPrintf("TPlatformShell::CreateMainWindow: Failed to create the main window");
        mWindow.reset();
        return false;
    }
    if (mAxTest) {
        mWindow->SetClientSize(480, 360);
        mWindow->Show(true);
    }
    return true;
}

bool TPlatformShell::AttachHost(uint64_t handle) {
    mHost = tw::platform::OpenHostChannel(handle);
    if (!mHost || !mHost->IsAlive()) {
        mHost.reset();
        return false;
    }
    PortalSetHostChannel(mHost.get());
    return true;
}

void TPlatformShell::NotifyHostFullscreen(bool fullscreen) {
    SendToHost(tw::platform::kHostMessage, fullscreen ? 1 : 0, 0);
    mHostFullscreen = fullscreen;
}

void TPlatformShell::SendToHost(uint32_t code, uint32_t first, uint32_t second) {
    if (mHost)
        mHost->Post(code, first, second);
}

void TPlatformShell::SetWindowTitle(const char* title) {
    if (mWindow)
        mWindow->SetTitle(title ? title : "");
}

void TPlatformShell::SetDisplayMode(int width, int height, bool fullscreen) {
    if (HasPqSwitch()) {
        NotifyHostFullscreen(fullscreen);
        fullscreen = false;
    }
    mZoomX = mZoomY = 1.0f;
    int hostWidth = 0, hostHeight = 0;
    if (mEmbedded && mHost && mHost->GetClientSize(hostWidth, hostHeight) && width > 0)
        mZoomX = mZoomY = static_cast<float>(hostWidth) / static_cast<float>(width);
    if (!mRenderer)
        CreateRenderer();
    mRenderer->SetDisplay(width, height, fullscreen, mHost != nullptr);
    if (!mRenderer->ShowsWindow() && mWindow) {
        mWindow->SetClientSize(width, height);
        mWindow->SetFullscreen(fullscreen);
        mWindow->Show(true);
    }
    // Each display mode gets a drawer of its own that measures the device; the fonts stay.
    if (!mFontDrawer)
        mFontDrawer = MakeFontDrawerLink();
    mFontDrawer->ProbeDevice();
    if (!mRootCleared) {
        mRootCleared = true;
        if (mWindowManager)
            mWindowManager->ClearRootWindow();
    }
    mRenderer->CalibratePixelOffset();
    if (mWindow)
        mWindow->StartTimer(kTimerMs);
}

uint32_t TPlatformShell::GetTime() const {
    return tw::platform::Milliseconds() - mClockStart - static_cast<uint32_t>(PortalGetSuspendedTime());
}

void TPlatformShell::Quit(int code) {
    if (mWindow)
        mWindow->PostQuit(code);
}

bool TPlatformShell::IsFullscreen() {
    if (HasPqSwitch())
        return mHostFullscreen;
    return mRenderer && mRenderer->IsFullscreen();
}

bool TPlatformShell::SetFullscreen(bool on) {
    if (HasPqSwitch()) {
        NotifyHostFullscreen(on);
        if (mRenderer)
            mRenderer->SetFullscreen(false);
        return true;
    }
    return mRenderer && mRenderer->SetFullscreen(on);
}

bool TPlatformShell::IsForeground() { return mWindow && mWindow->IsForeground(); }

bool TPlatformShell::GetZoom(float* factor) const {
    if (factor)
        *factor = mZoomX;
    return mEmbedded;
}

bool TPlatformShell::IsDisplayReady() { return mRenderer && mRenderer->IsDeviceReady(); }

bool TPlatformShell::IsFlipDone() { return !mRenderer || mRenderer->IsFlipDone(); }

void TPlatformShell::HandleOutOfVideoMemory() {
    if (mRenderer)
        mRenderer->HandleOutOfVideoMemory();
}

void RegisterSystemCursorImage() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterMemoryFile(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
}

void TPlatformShell::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal) {
    std::shared_ptr<TTexture> shown = texture;
    if (!internal) {
        mCursorTexture = texture;
        mCursorHotX = hotX;
        mCursorHotY = hotY;
        if (!mDrawnCursor)
            return;
        // No picture of the game's own: the built-in arrow, loaded once.
        if (!shown && mRenderer) {
            if (!mSystemCursorTexture) {
                RegisterSystemCursorImage();
                mSystemCursorTexture = mRenderer->LoadSimpleTexture(kSystemCursorName);
            }
            shown = mSystemCursorTexture;
        }
    }
    if (mRenderer)
        mRenderer->SetCursor(shown, hotX, hotY, internal);
}

void TPlatformShell::SetDrawnCursorShown(bool shown) {
    if (shown == mDrawnCursor)
        return;
    mDrawnCursor = shown;
    if (mRenderer)
        mRenderer->ShowDrawnCursor(shown);
}

bool TPlatformShell::OpenUrl(const char* url) {
    if (!url)
        return false;
    // A full-screen host would cover the browser: get the game's top-level window out of the way.
    if (HasPqSwitch() && mHostFullscreen && tw::platform::IsWebUrl(url)) {
        if (mHost)
            mHost->MinimiseTopLevel();
        else if (mWindow)
            mWindow->Minimise();
    }
    TString program;
    if (mEmbedded)
        program = ReadHostProgram(GetEngineCommandLine());
    return tw::platform::OpenWebUrl(url, program.CStr());
}

bool TPlatformShell::SetClipboardText(const TString& text) { return mWindow && mWindow->SetClipboardText(text.CStr()); }

TString TPlatformShell::GetClipboardText() {
    return mWindow ? TString(mWindow->GetClipboardText().c_str()) : TString();
}

void TPlatformShell::OnSettingChanged(const TString& key, const TString& value) {
    if (key == kSettingVsync && mRenderer)
        mRenderer->SetVsync(value.ToInt());
}

void TPlatformShell::SetBuildTag() { SetGlobalSetting(kSettingBuildTag, mInternalName); }
