// The one owner of the window tree at run time: the modal stack, event routing, mouse captures,
// keyboard focus, the message queue, deferred deletion, paced drawing and the window script.
#pragma once
#include "engine/core/clock.h"
#include "engine/core/engine_layers.h"
#include "engine/core/string.h"
#include "engine/ui/window.h"
#include "engine/ui/window_script.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class TLuaFunction;
class TMessage;
class TModalWindow;
class TWindowScript;
struct TEvent;

class TWindowManager : public TWindowManagerLink {
public:
    TWindowManager();
    ~TWindowManager() override;
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    static TWindowManager* Get();
    // The factory behind the "XSellWindow" type, which the online services supply.
    static void SetCrossSellFactory(TWindowFactory factory);

    // TWindowManagerLink
    void InstallScript() override;
    TWindowScript* GetScript() override { return mScript.get(); }
    // Runs a Lua text in the current manager's script; nothing when there is none.
    static void RunScript(const char* text);
    void SetStringsLoaded(bool loaded) override { mStringsLoaded = loaded; }
    bool AreStringsLoaded() const { return mStringsLoaded; }
    bool HasRootWindow() override { return mRoot != nullptr; }
    void CreateRootWindow(int width, int height) override;
    void ClearRootWindow() override;
    void Invalidate() override { mRedrawNeeded = true; }
    // A movie never plays here (TFlashPlayer has no player to start), so none stops the drawing
    // or holds back the mouse.
    bool IsMoviePlaying() override { return false; }
    bool IsInputBlocked() override { return false; }
    void AbortMovie() override;

    void SetScript(std::unique_ptr<TWindowScript> script);
    bool RunWindowScript(TWindow* parent, const char* file);
    void RegisterWindowType(const TString& name, TWindowFactory factory);
    void SetTopModalOnly(bool on) { mTopModalOnly = on; }
    // Sets a string global of the script, when there is one.
    void SetScriptGlobalString(const TString& name, const TString& value);

    void HandleEvent(const TEvent* event);
    void Draw();
    void DrawModals();

    void PostMessage(TMessage* message);
    void ProcessMessages();
    void DeliverMessage(TMessage* message);
    void SendMessage(TWindow* window, TMessage* message);
    void SendToScript(TMessage* message, TLuaFunction* command);

    void PushModal(TModalWindow* modal);
    void PopModal();
    void DoPopModal(const TString& name);
    TModalWindow* GetTopModal() const { return mModalStack.empty() ? nullptr : mModalStack.front(); }
    const std::list<TModalWindow*>& GetModalStack() const { return mModalStack; }
    void SetRootWindow(TModalWindow* screen);
    TWindow* GetRootWindow() const { return mRoot; }

    void AddCapture(TWindow* window);
    void RemoveCapture(TWindow* window);
    bool HasCapture(const TWindow* window) const;
    void SetFocus(TWindow* window);
    TWindow* GetFocus() const { return mFocus; }

    void DeleteLater(TWindow* window);
    void RunDeferredDeletes();
    void ForgetWindow(TWindow* window);

    // Time and pacing sources; tests replace them. The default time is the application's.
    void SetTimeSource(TTimeSource source) { mTimeSource = source; }
    uint32_t Now() const;
    // Whether frames come at the fast interval (foreground, "-pq=" or embedded).
    void SetFastPacingQuery(std::function<bool()> query) { mFastPacing = std::move(query); }
    int GetFramesDrawn() const { return mFramesDrawn; }
    size_t GetQueuedMessageCount() const { return mQueue.size(); }

private:
    void DispatchPointer(TModalWindow* top, const TEvent* event);
    bool IsFastPaced() const;

    TWindow* mRoot = nullptr;
    bool mModalPopped = false;
    uint32_t mLastDrawTime = 0;
    bool mHaveDrawTime = false;
    std::list<TModalWindow*> mModalStack;
    std::list<TWindow*> mPendingDeletions;
    bool mTopModalOnly = false;
    bool mRedrawNeeded = true;
    std::list<TWindow*> mCaptures;
    TWindow* mFocus = nullptr;
    std::unique_ptr<TWindowScript> mScript;
    std::list<TMessage*> mQueue;
    bool mStringsLoaded = false;

    TTimeSource mTimeSource = nullptr;
    std::function<bool()> mFastPacing;
    int mFramesDrawn = 0;
};
