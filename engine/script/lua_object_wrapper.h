// Native handles that keep a Lua value alive: the value sits in the registry under the wrapper's
// own address until the wrapper is destroyed, which must happen before its state is closed.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/script/lua.h"

#include <memory>

class TLuaObjectWrapper {
public:
    // Takes the value on top of the stack (popped) into the registry.
    explicit TLuaObjectWrapper(lua_State* state);
    virtual ~TLuaObjectWrapper();
    TLuaObjectWrapper(const TLuaObjectWrapper&) = delete;
    TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;

    void Push() const;
    lua_State* GetState() const { return mState; }

private:
    lua_State* mState;
};

// A function held for later, such as a button's command.
class TLuaFunction : public TLuaObjectWrapper {
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
    // Calls it protected with no arguments and one result, _ALERT handling errors; answers the
    // error code. The handler and the result stay on the stack for the caller to clear. A value
    // that is no function is not called (0, nothing left on the stack).
    int Call();
};

// A table read by index: window descriptions, colours, rectangles, lists.
class TLuaTable : public TLuaObjectWrapper {
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
    // Pushes the entry and answers true when it is not nil; a nil entry, or a wrapped value that
    // is no table, leaves nothing.
    bool PushIndex(double key) const;
    TString GetString(double key, const TString& fallback) const;
    double GetNumber(double key, double fallback) const;  // a present non-number reads 0
    std::unique_ptr<TLuaTable> GetTable(double key) const;
    TVec4 GetColor(double key, const TVec4& fallback) const;
};

// A message userdata made by a script, kept alive while native code holds it.
class TLuaMessage : public TLuaObjectWrapper {
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
};
