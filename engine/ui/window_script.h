// The window manager's script: the Lua state in which screens are described and driven. It binds
// the native window functions, keeps the current-parent stack and the creatable window types,
// hands messages and commands to a script waiting for them, and runs the built-in window library.
#pragma once
#include "engine/core/engine_layers.h"
#include "engine/script/script.h"
#include "engine/ui/window.h"

#include <map>
#include <memory>
#include <vector>

class TFlashPlayer;
class TLuaFunction;
class TLuaTable;
class TMessage;

// Registry key of the metatable of message objects.
inline constexpr const char* kMessageMetatableKey = "qmMessageMetatable";

class TWindowScript : public TScript, public TScriptHostLink {
public:
    explicit TWindowScript(lua_State* state = nullptr);
    ~TWindowScript() override;

    // TScriptHostLink
    bool RunFile(const char* name) override { return DoLuaFile(name); }
    bool RunText(const char* text) override;

    void RegisterWindowType(const TString& name, TWindowFactory factory);
    // Adds a window made from the description on top of the stack to the current parent and
    // makes it the current parent; false (the window deleted) when no parent takes it.
    bool AddCreatedWindow(TWindow* window, TLuaTable* description);
    static void PushMessage(lua_State* state, TMessage* message);
    bool QueueMessage(TMessage* message, TLuaFunction* command);
    void AbortMovie();
    bool DeferCall() override;

    // The current-parent stack.
    TWindow* GetCurrentParent() const;
    void PushParent(TWindow* window);
    void PopParent();
    void ResetParents(TWindow* window);  // the stack becomes just this window (or empty)
    size_t GetParentDepth() const { return mParents.size(); }

    // Lua functions (bound as globals of the same names).
    void PostCreate(TLuaTable* table, TString typeName);
    TString GetLabel(TString name);
    void SetLabel(TString name, TString text);
    void SetBitmap(TString name, TString image, float scale);
    void SetPosition(TString name, int x, int y);
    int SetCommand(lua_State* state);
    void SetWindowName(TString name);
    void FillRect(TLuaTable* rect, TLuaTable* colour);
    unsigned GetTimer();
    bool IsEnabled(TString key);
    void DoSelectLayer(int layer);
    bool EnableWindow(TString name, bool on);
    bool GetButtonToggleState(TString name);
    void SetButtonToggleState(TString name, bool on);
    void PopWindow();
    void RealSetFocus(TString name);
    bool StringToClipboard(TString text);
    void UpdateWindow();
    TString PushModal(TString name);
    void ClearModalChildren();
    int GetWindowDepth();
    // The windows a dialog built in the modal of that id text (the modals above it not counted);
    // -1 when that modal is not on the stack.
    int CountModalWindows(TString id);
    void DoPopModal(TString name);
    int HandleGetMessage(lua_State* state);
    int GenericCreate(lua_State* state);
    TMessage* CreateCloseMessage();
    int PostMessage(lua_State* state);
    int PostMessageToParent(lua_State* state);
    TString GetString(TString label, TString a1, TString a2, TString a3, TString a4, TString a5);
    // The pixels the text takes laid out in the font (a script's font table) at the width, so that
    // a screen can give a long text room before it builds the window showing it.
    int GetTextHeight(TString text, TLuaTable* font, int width);
    bool StartMovie(TString file, bool translate, bool allowInput);
    bool IsMoviePlaying();
    void StopMovie();
    bool ImageLoaded(TString name);
    void DestroyWindow(TString name);
    void DoFitToChildren();

private:
    void BindFunctions();
    void BuildMessageMetatable();
    void RunLibrary();
    TWindow* FindInTopModal(const TString& name) const;
    int PostScriptMessage(lua_State* state, bool toParent);

    struct ParentEntry {
        TWindow* window;
        int id;
    };
    std::vector<ParentEntry> mParents;
    std::map<TString, TWindowFactory> mWindowTypes;
    bool mWaiting = false;
    std::unique_ptr<TFlashPlayer> mMovie;
};
