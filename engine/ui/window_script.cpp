// The window script: construction, window types, the current-parent stack, message objects
// and the hand-over of messages and commands to the waiting script.
#include "engine/ui/window_script.h"

#include "engine/core/flash_player.h"
#include "engine/core/game_state.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lua_binding.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/script_number.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/lua_message_wrapper.h"
#include "engine/ui/message.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text.h"
#include "engine/ui/text_edit.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"

// The built-in window library, compiled at build time.
extern const unsigned char kWindowLibraryChunk[];
// The size comes separately because sizeof cannot be applied to an array declared without its
// bound.
extern const std::size_t kWindowLibraryChunkSize;

// A message pointer result is pushed as a message object that Lua owns.
template <>
struct LuaResult<TMessage*> {
    static int Push(lua_State* L, TMessage* message) {
        TWindowScript::PushMessage(L, message);
        return 1;
    }
};

namespace {

// The result goes back through the message result type above, so Lua owns the new message and its
// collector frees it. It starts without a target.
TMessage* CreateNamedMessage(int type, TString name) { return new TMessage(type, name, nullptr); }

TString GetConfig(TString key, TString fallback) { return GetGlobalSetting(key, fallback); }

// Looks the game state up on each call and ignores the change when there is none.
void SetGameState(TString name, TString value) {
    if (TGameState* state = TGameState::Get())
        state->SetState(name, value);
}

// Message objects only: the metatable is checked, so no other userdata is freed as a message,
// and the box is cleared, so nothing is freed twice.
int CollectMessage(lua_State* L) {
    if (TMessage* message = LuaToMessage(L, 1)) {
        lua_setboxedpointer(L, 1, nullptr);
        delete message;
    }
    return 0;
}

// Gives scripts read access to "type" and "name"; another key reads as nil. A value that is not a
// message returns no result, which Lua also turns into nil.
int IndexMessage(lua_State* L) {
    TMessage* message = LuaToMessage(L, 1);
    if (!message)
        return 0;
    const TString key = LuaToString(L, 2);
    if (key == TString("type")) {
        lua_pushnumber(L, message->GetType());
        return 1;
    }
    if (key == TString("name")) {
        LuaPushString(L, message->GetName());
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

}  // namespace

// The native functions, window types and message metatable are in place before the library runs,
// so its top-level code can already use them.
TWindowScript::TWindowScript(lua_State* state) : TScript(state) {
    BindFunctions();
    RegisterWindowType("Bitmap", &TImage::Create);
    RegisterWindowType("Button", &TButton::Create);
    RegisterWindowType("Text", &TText::Create);
    RegisterWindowType("TextEdit", &TTextEdit::Create);
    RegisterWindowType("Window", &TWindow::Create);
    BuildMessageMetatable();
    RunLibrary();
}

// The movie is stopped here, while the script's own members still exist; the base class is
// destroyed after this body.
TWindowScript::~TWindowScript() {
    StopMovie();
    mWindowTypes.clear();
    mParents.clear();
}

// The result is true whatever became of the text, so callers cannot use it to detect a script
// error.
bool TWindowScript::RunText(const char* text) {
    DoLuaString(text);
    return true;
}

void TWindowScript::BindFunctions() {
    lua_State* L = GetState();
    BindLuaMember(L, "PostCreate", this, &TWindowScript::PostCreate);
    BindLuaMember(L, "GetLabel", this, &TWindowScript::GetLabel);
    BindLuaMember(L, "SetLabel", this, &TWindowScript::SetLabel);
    BindLuaMember(L, "_SetBitmap", this, &TWindowScript::SetBitmap);
    BindLuaMember(L, "SetPosition", this, &TWindowScript::SetPosition);
    BindLuaRawMember(L, "SetCommand", this, &TWindowScript::SetCommand);
    BindLuaMember(L, "SetWindowName", this, &TWindowScript::SetWindowName);
    BindLuaMember(L, "FillRect", this, &TWindowScript::FillRect);
    BindLuaMember(L, "GetTimer", this, &TWindowScript::GetTimer);
    BindLuaFunction(L, "GetConfig", &GetConfig);
    BindLuaMember(L, "IsEnabled", this, &TWindowScript::IsEnabled);
    BindLuaMember(L, "DoSelectLayer", this, &TWindowScript::DoSelectLayer);
    BindLuaMember(L, "EnableWindow", this, &TWindowScript::EnableWindow);
    BindLuaMember(L, "GetButtonToggleState", this, &TWindowScript::GetButtonToggleState);
    BindLuaMember(L, "SetButtonToggleState", this, &TWindowScript::SetButtonToggleState);
    BindLuaMember(L, "PopWindow", this, &TWindowScript::PopWindow);
    BindLuaMember(L, "RealSetFocus", this, &TWindowScript::RealSetFocus);
    BindLuaMember(L, "StringToClipboard", this, &TWindowScript::StringToClipboard);
    BindLuaMember(L, "UpdateWindow", this, &TWindowScript::UpdateWindow);
    BindLuaMember(L, "PushModal", this, &TWindowScript::PushModal);
    BindLuaMember(L, "ClearModalChildren", this, &TWindowScript::ClearModalChildren);
    BindLuaMember(L, "GetWindowDepth", this, &TWindowScript::GetWindowDepth);
    BindLuaMember(L, "_CountModalWindows", this, &TWindowScript::CountModalWindows);
    BindLuaMember(L, "DoPopModal", this, &TWindowScript::DoPopModal);
    // Raw bindings receive the Lua state and return their own result count. This one needs that to
    // count its arguments and to yield.
    BindLuaRawMember(L, "HandleGetMessage", this, &TWindowScript::HandleGetMessage);
    BindLuaRawMember(L, "GenericCreate", this, &TWindowScript::GenericCreate);
    BindLuaFunction(L, "CreateNamedMessage", &CreateNamedMessage);
    BindLuaMember(L, "CreateCloseMessage", this, &TWindowScript::CreateCloseMessage);
    BindLuaRawMember(L, "PostMessage", this, &TWindowScript::PostMessage);
    BindLuaRawMember(L, "PostMessageToParent", this, &TWindowScript::PostMessageToParent);
    BindLuaMember(L, "_GetString", this, &TWindowScript::GetString);
    BindLuaMember(L, "GetTextHeight", this, &TWindowScript::GetTextHeight);
    BindLuaMember(L, "StartMovie", this, &TWindowScript::StartMovie);
    BindLuaMember(L, "IsMoviePlaying", this, &TWindowScript::IsMoviePlaying);
    BindLuaMember(L, "StopMovie", this, &TWindowScript::StopMovie);
    BindLuaMember(L, "ImageLoaded", this, &TWindowScript::ImageLoaded);
    BindLuaMember(L, "DestroyWindow", this, &TWindowScript::DestroyWindow);
    BindLuaMember(L, "DoFitToChildren", this, &TWindowScript::DoFitToChildren);
    // The game-state object's functions; the engine core cannot reach the script layer itself.
    if (TGameState* gameState = TGameState::Get()) {
        // These calls are bound to the object found now. If no game state exists when the script
        // is built, the names are not defined in it.
        BindLuaMember(L, "GetState", gameState, &TGameState::GetState);
        BindLuaFunction(L, "_SetState", &SetGameState);
        BindLuaMember(L, "QueryMuteGame", gameState, &TGameState::QueryMuteGame);
        BindLuaMember(L, "QueryRestartMode", gameState, &TGameState::QueryRestartMode);
        BindLuaMember(L, "QueryJumpToMenu", gameState, &TGameState::QueryJumpToMenu);
    }
}

// Builds the table that PushMessage attaches to each message box. The registry key is pushed first
// and waits under the table, so the last settable stores the pair. In between, each field's key
// and value lie above the table, which is then at -3.
void TWindowScript::BuildMessageMetatable() {
    lua_State* L = GetState();
    LuaStackGuard guard(L);
    lua_pushstring(L, kMessageMetatableKey);
    lua_newtable(L);
    lua_pushstring(L, "__index");
    lua_pushcfunction(L, &IndexMessage);
    lua_settable(L, -3);
    lua_pushstring(L, "__gc");
    lua_pushcfunction(L, &CollectMessage);
    lua_settable(L, -3);
    // Scripts can neither read nor replace it.
    lua_pushstring(L, "__metatable");
    lua_pushstring(L, "message");
    lua_settable(L, -3);
    lua_settable(L, LUA_REGISTRYINDEX);
}

// The guard restores the stack, including an error value left by a failed run. A failure is only
// logged, and construction goes on.
void TWindowScript::RunLibrary() {
    lua_State* L = GetState();
    LuaStackGuard guard(L);
    if (lua_dobuffer(L, reinterpret_cast<const char*>(kWindowLibraryChunk), kWindowLibraryChunkSize, "gScreenInit") !=
        0)
        LogPrintf("TWindowScript::RunLibrary: the window library did not run");
}

// For "Button" this defines a Lua function Button(table) that calls Creating, stores "Button" as
// the table's typename and returns a function; DoWindow runs only when that is called. The name is
// pasted into Lua source, so it must be a valid Lua identifier. Registering a name again replaces
// its factory.
void TWindowScript::RegisterWindowType(const TString& name, TWindowFactory factory) {
    const char* n = name.CStr();
    DoLuaString(
        TString::Format("function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n\treturn "
                        "function() DoWindow( table ) end end;",
                        n, n, n));
    // GenericCreate looks the factory up here by the typename that the Lua function stored.
    mWindowTypes[name] = factory;
}

// Puts the pointer in a box with the message metatable. From then on Lua's collector deletes the
// message through CollectMessage, so C++ code must not delete it as well.
void TWindowScript::PushMessage(lua_State* state, TMessage* message) {
    lua_pushboxedpointer(state, message);
    lua_pushstring(state, kMessageMetatableKey);
    lua_gettable(state, LUA_REGISTRYINDEX);
    lua_setmetatable(state, -2);
}

// A parent may have been destroyed since it was pushed. The stored id is looked up and must still
// lead to the same window; otherwise the result is null. The entry stays on the stack either way.
TWindow* TWindowScript::GetCurrentParent() const {
    if (mParents.empty())
        return nullptr;
    const ParentEntry& entry = mParents.back();
    return TWindow::FindById(entry.id) == entry.window ? entry.window : nullptr;
}

// Null adds no entry, which lets ResetParents(nullptr) leave the stack empty. The id is stored
// with the pointer for the check in GetCurrentParent.
void TWindowScript::PushParent(TWindow* window) {
    if (window)
        mParents.push_back({window, window->GetId()});
}

void TWindowScript::PopParent() {
    if (!mParents.empty())
        mParents.pop_back();
}

// Drops all nested parents at once, since a change of the top modal window makes them the wrong
// place for new windows. With null there is no parent, and creating a window fails until one is
// pushed.
void TWindowScript::ResetParents(TWindow* window) {
    mParents.clear();
    PushParent(window);
}

// Takes ownership of the window: either the parent accepts it or it is deleted. On success it
// stays pushed as the current parent, so the windows created next become its children.
bool TWindowScript::AddCreatedWindow(TWindow* window, TLuaTable* description) {
    TWindow* parent = GetCurrentParent();
    // A window nobody takes would be lost: it goes at once.
    if (!parent || !parent->AddChild(window, true)) {
        delete window;
        return false;
    }
    TWindowStyle style(description);
    // Init runs after AddChild, so the window already has its parent when it reads the style.
    window->Init(&style);
    PushParent(window);
    // Set after Init, so the script sees the size that Init left and can lay out the contents by
    // it.
    DoLuaString(TString::Format("gDialogWidth = %d; gDialogHeight= %d ;", window->GetWidth(), window->GetHeight()));
    return true;
}

// Takes ownership of the message. A script waiting in HandleGetMessage is resumed with it at once.
// A script suspended for another reason cannot take it: the message is dropped, the command is
// called directly and the result is false. A script that is not suspended finds both in its Lua
// queues later.
bool TWindowScript::QueueMessage(TMessage* message, TLuaFunction* command) {
    lua_State* L = GetState();
    LuaStackGuard guard(L);
    // A wrapper gives back the Lua message it carries and is then deleted itself. A plain message
    // is boxed for Lua. With no message, an empty kLuaCommand one fills the first place, so a
    // command is still the second value.
    auto pushMessage = [&]() {
        if (message && message->IsKindOf(&TLuaMessageWrapper::ClassId)) {
            static_cast<TLuaMessageWrapper*>(message)->PushLuaMessage();
            delete message;
        } else {
            PushMessage(L, message ? message : new TMessage(kLuaCommand, "", nullptr));
        }
    };
    if (IsSuspended()) {
        if (!mWaiting) {
            delete message;
            if (command)
                command->Call();
            return false;
        }
        pushMessage();
        // Counts the values handed to the waiting script: 1 for the message alone, 2 with a
        // command.
        int count = 1;
        if (command) {
            command->Push();
            ++count;
        }
        if (Resume(count) != 0)
            mWaiting = false;
        return true;
    }
    if (message) {
        pushMessage();
        // The global is only a bridge that lets the Lua text reach the value. It is set to nil
        // afterwards, so that the queue holds the remaining reference.
        lua_setglobal(L, "gMessageToQueue");
        DoLuaString("table.insert(gMessageQueue,gMessageToQueue); gMessageToQueue=nil;");
    }
    if (command) {
        command->Push();
        lua_setglobal(L, "gMessageCommand");
        DoLuaString("table.insert(gCommandQueue,gMessageCommand); gMessageCommand=nil;");
    }
    return true;
}

// Expects the value to hand over on top of the stack. The nil slipped in below it takes the
// message's place, giving the same two-value layout as a message with a command in QueueMessage.
// True means that Resume returned 0.
bool TWindowScript::DeferCall() {
    lua_State* L = GetState();
    lua_pushnil(L);
    lua_insert(L, -2);
    return Resume(2) == 0;
}

// Without a movie it returns early, so a script waiting for a message is not woken with nothing.
// Otherwise the script resumes with no values.
void TWindowScript::AbortMovie() {
    if (!mMovie)
        return;
    LuaStackGuard guard(GetState());
    StopMovie();
    Resume(0);
}

// Suspends the script until a message arrives. With one argument a wake-up is also scheduled after
// that delay; with any other count the schedule is cancelled.
int TWindowScript::HandleGetMessage(lua_State* L) {
    if (lua_gettop(L) == 1) {
        // A wait no int holds reads 0, as a bound whole-number argument does.
        int delay = 0;
        ScriptNumberToInt(lua_tonumber(L, 1), &delay, "TWindowScript::HandleGetMessage");
        Schedule(delay, true, true, false);
    } else
        Cancel();
    // Tells QueueMessage that this suspension is a wait for a message and may be resumed with one.
    mWaiting = true;
    lua_getglobal(L, "gYieldResult");
    // In Lua a yield from C must be the function's return expression. The values that the next
    // resume passes in become the results of this call in the script.
    return lua_yield(L, 1);
}

// Creates a window from a Lua table. A table with typename "Button" leads to TButton::Create. An
// unknown type, a factory that returns nothing or a parent that refuses the window all give false.
int TWindowScript::GenericCreate(lua_State* L) {
    lua_pushvalue(L, 1);
    TLuaTable description(L);
    TWindowStyle style(&description);
    const TString typeName = style.GetString("typename", "");
    auto found = mWindowTypes.find(typeName);
    TWindowFactory factory = found == mWindowTypes.end() ? nullptr : found->second;
    TWindow* window = factory ? factory() : nullptr;
    // True only when the window became the current parent: DoWindow builds its contents then.
    const bool made = window && reinterpret_cast<void*>(window) != reinterpret_cast<void*>(factory) &&
                      AddCreatedWindow(window, &description);
    // On failure the window is already deleted by AddCreatedWindow, so nothing is left to free
    // here.
    lua_pushboolean(L, made);
    return 1;
}

// Posts a wrapper around the script's message. Lua keeps its own object, and the manager frees the
// wrapper. An argument that is not a message is ignored.
int TWindowScript::PostScriptMessage(lua_State* L, bool toParent) {
    TWindowManager* manager = TWindowManager::Get();
    if (!manager || !LuaToMessage(L, 1))
        return 0;
    lua_pushvalue(L, 1);
    TLuaMessageWrapper* copy = new TLuaMessageWrapper(L);
    if (toParent) {
        // PushModal made the top window a child of the one below, so its parent is the window that
        // opened it. With no parent the target is null, and the message goes to the focused or top
        // window.
        TModalWindow* top = manager->GetTopModal();
        copy->SetTarget(top ? top->GetParent() : nullptr);
    }
    manager->PostMessage(copy);
    return 0;
}

int TWindowScript::PostMessage(lua_State* L) { return PostScriptMessage(L, false); }

int TWindowScript::PostMessageToParent(lua_State* L) { return PostScriptMessage(L, true); }
