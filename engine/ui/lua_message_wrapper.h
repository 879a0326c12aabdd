// A message made by a script, copied for the window manager's queue: the copy carries the
// message's type, name and target and keeps the script's message object alive.
#pragma once
#include "engine/script/lua_object_wrapper.h"
#include "engine/ui/message.h"

class TLuaMessageWrapper : public TMessage {
public:
    // Takes the message userdata on top of the stack (popped).
    explicit TLuaMessageWrapper(lua_State* state);

    static void ClassId();
    const char* GetClassName() const override { return "TLuaMessageWrapper"; }
    bool IsKindOf(TMessageClassId id) const override {
        return id == &TLuaMessageWrapper::ClassId || TMessage::IsKindOf(id);
    }

    // Pushes the script's own message object.
    void PushLuaMessage() const { mLuaMessage.Push(); }
    // The message boxed in the script's object (null once collected or never set).
    TMessage* GetWrapped() const;

private:
    TLuaMessage mLuaMessage;
};

// The message boxed in the userdata at the index, when it carries the message metatable; else null.
TMessage* LuaToMessage(lua_State* state, int index);
