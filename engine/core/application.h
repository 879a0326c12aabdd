// The one application object: owns the platform shell, forwards window, time, display, cursor,
// clipboard, URL, sound and task calls to it, starts the engine's data in its constructor and
// tears the whole engine down in its destructor.
#pragma once
#include "engine/core/engine_layers.h"
#include "engine/core/event.h"
#include "engine/core/guid.h"
#include "engine/core/string.h"
#include "engine/core/task_list.h"

#include <cstdint>
#include <memory>

class TAssetManager;
class TPlatformShell;
class TStringTable;
class TTask;

class TApplication {
public:
    explicit TApplication(std::unique_ptr<TPlatformShell> shell);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication* Get();
    TPlatformShell* GetShell() const { return mShell.get(); }

    void SetWindowTitle(const char* title);
    bool CreateMainWindow();
    bool IsForeground();
    bool SetFullscreen(bool on);
    bool IsFullscreen();
    void GetNextEvent(TEvent* out);
    uint32_t GetTime() const;
    void Sleep(int ms);
    bool OpenUrl(const char* url);
    TStringTable* GetStringTable() const;
    bool InitSound();
    TSoundManagerLink* GetSoundManager() const;
    void Quit(int code);
    void HandleOutOfVideoMemory();
    TWindowManagerLink* GetWindowManager() const;
    TRendererLink* GetRenderer() const;
    void AddTask(TTask* task);
    bool RemoveTask(TTask* task);
    TTaskList* GetTaskList() const;
    void AddRestoreTask(TTask* task);
    bool RemoveRestoreTask(TTask* task);
    TTaskList* GetRestoreTaskList() { return &mRestoreTasks; }
    bool SetClipboardText(const TString& text);
    TString GetClipboardText();
    void ShowDrawnCursor(bool shown);
    bool IsFlipDone();
    void CreateGuid(TGuid* guid);
    TAssetManager* GetAssetManager() const;
    void SetDisplayMode(int width, int height, bool fullscreen);
    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal);

private:
    TTaskList mRestoreTasks;
    std::unique_ptr<TPlatformShell> mShell;
};

// Re-evaluates "cheatmode" from "cheatcode", "encryptionkey" and "computerid".
void UpdateCheatMode();
