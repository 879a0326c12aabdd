// Script messages copied for the window manager's queue.
#include "engine/ui/lua_message_wrapper.h"

#include "engine/script/lua_stack_guard.h"
#include "engine/ui/window_script.h"

// Wraps a script's message userdata by anchoring a copy of the reference and reading type, name
// and live target through LuaToMessage. GetWrapped later pushes the anchored object and unboxes it
// again. ClassId does nothing; its address identifies the class.
void TLuaMessageWrapper::ClassId() {}

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state)
    : TMessage(0, TString(), nullptr), mLuaMessage((lua_pushvalue(state, -1), state)) {
    // The anchor took a copy; read the original, then pop it.
    if (TMessage* message = LuaToMessage(state, -1)) {
        mType = message->GetType();
        mName = message->GetName();
        SetTarget(message->GetLiveTarget());
    }
    lua_pop(state, 1);
}

TMessage* TLuaMessageWrapper::GetWrapped() const {
    lua_State* state = mLuaMessage.GetState();
    LuaStackGuard guard(state);
    mLuaMessage.Push();
    return LuaToMessage(state, -1);
}

TMessage* LuaToMessage(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index))
        return nullptr;
    lua_pushstring(state, kMessageMetatableKey);
    lua_gettable(state, LUA_REGISTRYINDEX);
    const bool ours = lua_rawequal(state, -1, -2) != 0;
    // Popping both metatables makes a negative index such as -1 point at the userdata again for
    // lua_touserdata.
    lua_pop(state, 2);
    return ours ? static_cast<TMessage*>(lua_touserdata(state, index)) : nullptr;
}
