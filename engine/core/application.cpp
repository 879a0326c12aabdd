// The application object: start-up and teardown of the engine, and its calls forwarded to the shell.
#include "engine/core/application.h"

#include "engine/core/asset_manager.h"
#include "engine/core/cipher.h"
#include "engine/core/computer_id.h"
#include "engine/core/game_state.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/platform_shell.h"
#include "engine/core/string_table.h"
#include "engine/core/xml_node.h"
#include "platform/os/os.h"
#include "platform/random/crt_random.h"

#include <cstring>

namespace {

// Starts the engine around a platform shell, forwards calls to that shell and takes everything
// down again. The constructor publishes the object here, stores the shell, then seeds its random
// generator, applies settings, maps asset names and loads strings, each step relying on earlier
// ones. Most other methods hand their arguments straight to the shell. Setting changes reach the
// shell through a listener that finds it by this pointer, so pointer and listener are set and
// cleared together.
TApplication* gApplication = nullptr;

// A change reported while no application exists, or before its constructor has stored the shell,
// is dropped.
void ForwardSettingChange(const TString& key, const TString& value) {
    if (gApplication && gApplication->GetShell())
        gApplication->GetShell()->OnSettingChanged(key, value);
}

// One seed word from three runtime random numbers, in 32-bit wrap-around arithmetic.
uint32_t SeedWord() {
    // Separate statements fix the order of the three draws, which operands of one expression would
    // not. With a = 1, b = 2 and c = 16 the word is 2 * 8 + 2 = 18.
    const int32_t a = tw::platform::Rand();
    const int32_t b = tw::platform::Rand();
    const int32_t c = tw::platform::Rand();
    return static_cast<uint32_t>(b) * (static_cast<uint32_t>(a) * 8u) + static_cast<uint32_t>(c >> 3);
}

}  // namespace

void UpdateCheatMode() {
    TGlobalSettingsMap& map = GetGlobalSettingsMap();
    const TString code = map[kSettingCheatCode];
    const TString key = map[kSettingEncryptionKey];
    // Without both a code and a key the cheat mode setting keeps whatever value it had.
    if (code.IsEmpty() || key.IsEmpty())
        return;
    TCipher cipher(key);
    const TString decoded = cipher.DecryptString(code);
    // The mode is "1" only when the code, decrypted with the key, equals this computer's id, so a
    // code works for one id.
    map[kSettingCheatMode] = decoded == map[kSettingComputerId] ? "1" : "0";
}

TApplication::TApplication(std::unique_ptr<TPlatformShell> shell) {
    // Set before the listener is installed, since the listener finds the shell through this
    // pointer.
    gApplication = this;
    SetGlobalSettingListener(ForwardSettingChange);
    SetGlobalSetting(kSettingMemoryMax, "100000000");
    SetGlobalSetting(kSettingTextureMemoryMax, "100000000");
    // The two memory limits above are set while mShell is still empty, so they are not forwarded
    // to the shell; settings from here on are.
    mShell = std::move(shell);

    // Four words take twelve draws from the runtime generator, and together they seed the shell's
    // own generator.
    uint32_t words[4];
    for (uint32_t& word : words)
        word = SeedWord();
    mShell->GetRandom().SeedArray(words, 4);

    if (TWindowManagerLink* windowManager = mShell->GetWindowManager())
        windowManager->InstallScript();
    SetGlobalSetting(kSettingComputerId, GetComputerId());

    // The file is read after the memory limits and computer id are set and before the game name
    // and version, so its entries follow the former and precede the latter. A file without a
    // "settings" element adds nothing.
    TXmlNode settingsFile;
    settingsFile.LoadFile("::assets/settings.xml");
    if (TXmlNode* settings = settingsFile.FindChild("settings")) {
        TString name;
        TXmlNode* child = nullptr;
        settings->BeginChildren();
        while (settings->NextChild(&name, &child))
            SetGlobalSetting(name, child->GetText());
    }

    // The roots and the asset folder come before the name map is built, and the string files below
    // are looked up after it.
    SetPathRoots(mShell->GetUserFolder(), mShell->GetCommonFolder(), mShell->GetDesktopFolder());
    SetAssetFolder(mShell->GetAssetsFolder());
    BuildAssetNameMap();
    TStringTable* strings = mShell->GetStringTable();
    // Load stands first in the condition, so the strings are loaded even when there is no window
    // manager to tell.
    if (strings->Load("strings.xml") && mShell->GetWindowManager())
        mShell->GetWindowManager()->SetStringsLoaded(true);
    // Reads extra string tables from the user and common folders after the main one. The cursor
    // starts empty for each prefix and carries the last name found. For "user:strings_extra.xml"
    // the rest after five characters is "strings_extra.xml", which begins with "string" and
    // contains ".xml", so it is read; "user:sub/strings.xml" is not.
    for (const char* prefix : {"user:", "common:"}) {
        TString cursor;
        while (FindNextAssetName(prefix, &cursor, false)) {
            const TString rest = cursor.Substr(static_cast<int>(strlen(prefix)));
            if (rest.Substr(0, 6) == "string" && rest.Find(".xml") >= 0)
                strings->ReadFile(cursor);
        }
    }

    mShell->SetBuildTag();
    LogPrintf("%s, version %s.", mShell->GetGameName().CStr(), mShell->GetVersion().CStr());
    SetGlobalSetting(kSettingGameName, mShell->GetGameName());
    SetGlobalSetting(kSettingVersion, mShell->GetVersion());
}

TApplication::~TApplication() {
    // The cursor thread calls into the renderer and the window manager: it stops first.
    mShell->StopCursorThread();
    mShell->DestroyWindowManager();
    // Cleared once the window manager is gone but while the sound manager, font drawer and
    // renderer still exist.
    mShell->GetTaskList()->Clear();
    mShell->DestroySoundManager();
    mShell->DestroyFontDrawer();
    mShell->DestroyRenderer();
    // Settings changed during the remaining teardown no longer reach the shell, which is about to
    // be destroyed.
    SetGlobalSettingListener(nullptr);
    gApplication = nullptr;
    TGameState::Destroy();
    mShell->DestroyStringTable();
    mShell->DestroyAssetManager();
    // The shell goes only after the parts destroyed through it; the settings and asset names
    // outlive it and are cleared next.
    mShell.reset();
    ClearGlobalSettings();
    ClearAssetNameMap();
    mRestoreTasks.Clear();
}

TApplication* TApplication::Get() { return gApplication; }

void TApplication::SetWindowTitle(const char* title) { mShell->SetWindowTitle(title); }
bool TApplication::CreateMainWindow() { return mShell->CreateMainWindow(); }
bool TApplication::IsForeground() { return mShell->IsForeground(); }
bool TApplication::SetFullscreen(bool on) { return mShell->SetFullscreen(on); }
bool TApplication::IsFullscreen() { return mShell->IsFullscreen(); }
void TApplication::GetNextEvent(TEvent* out) { mShell->GetNextEvent(out); }
uint32_t TApplication::GetTime() const { return mShell->GetTime(); }
void TApplication::Sleep(int ms) { tw::platform::SleepMilliseconds(ms); }
bool TApplication::OpenUrl(const char* url) { return mShell->OpenUrl(url); }
TStringTable* TApplication::GetStringTable() const { return mShell->GetStringTable(); }
bool TApplication::InitSound() { return mShell->InitSound(); }
TSoundManagerLink* TApplication::GetSoundManager() const { return mShell->GetSoundManager(); }
void TApplication::Quit(int code) { mShell->Quit(code); }
void TApplication::HandleOutOfVideoMemory() { mShell->HandleOutOfVideoMemory(); }
TWindowManagerLink* TApplication::GetWindowManager() const { return mShell->GetWindowManager(); }
TRendererLink* TApplication::GetRenderer() const { return mShell->GetRenderer(); }
void TApplication::AddTask(TTask* task) { mShell->GetTaskList()->Add(task); }
bool TApplication::RemoveTask(TTask* task) { return mShell->GetTaskList()->Remove(task); }
TTaskList* TApplication::GetTaskList() const { return mShell->GetTaskList(); }
// Restore tasks live in the application's own list, apart from the shell's task list that AddTask
// fills.
void TApplication::AddRestoreTask(TTask* task) { mRestoreTasks.Add(task); }
bool TApplication::RemoveRestoreTask(TTask* task) { return mRestoreTasks.Remove(task); }
bool TApplication::SetClipboardText(const TString& text) { return mShell->SetClipboardText(text); }
TString TApplication::GetClipboardText() { return mShell->GetClipboardText(); }
void TApplication::ShowDrawnCursor(bool shown) { mShell->SetDrawnCursorShown(shown); }
bool TApplication::IsFlipDone() { return mShell->IsFlipDone(); }
void TApplication::CreateGuid(TGuid* guid) { NewGuid(guid); }
TAssetManager* TApplication::GetAssetManager() const { return mShell->GetAssetManager(); }

void TApplication::SetDisplayMode(int width, int height, bool fullscreen) {
    TWindowManagerLink* windowManager = mShell->GetWindowManager();
    // A root window is made only when none exists, and before the display switches; an existing
    // one is not resized here.
    if (windowManager && !windowManager->HasRootWindow())
        windowManager->CreateRootWindow(width, height);
    mShell->SetDisplayMode(width, height, fullscreen);
    // Fetched after the mode change, so the clip is reset on the renderer in place by then, to the
    // new size.
    if (TRendererLink* renderer = mShell->GetRenderer())
        renderer->ResetClip(width, height);
}

void TApplication::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal) {
    mShell->SetCursor(texture, hotX, hotY, internal);
}
