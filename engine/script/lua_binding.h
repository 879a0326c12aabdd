// Native functions exposed to Lua as global closures. The closure's one upvalue is a userdata
// holding the call target ({object, member pointer} or {function pointer}), sized with sizeof so
// 64-bit pointers and wide member pointers fit; a thunk made per signature hands it to an adapter
// that converts the arguments from the stack, calls the target and pushes the result.
#pragma once
#include "engine/core/string.h"
#include "engine/script/lua.h"
#include "engine/script/script_number.h"

#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

class TLuaTable;

// Argument conversions shared by every bound function.
TString LuaToString(lua_State* L, int index);    // nil, missing or no text form: ""
TLuaTable* LuaToTable(lua_State* L, int index);  // lives until the script's next call into Lua
void* LuaToUserData(lua_State* L, int index);    // nil: null; a boxed pointer: the pointer held
void LuaPushString(lua_State* L, const TString& text);

// How an argument of type T is read from stack position `index`. Other layers add their own
// types by specialising it.
template <class T, class Enable = void>
struct LuaArgument;

template <>
struct LuaArgument<TString> {
    static TString Get(lua_State* L, int index) { return LuaToString(L, index); }
};
template <>
struct LuaArgument<bool> {
    static bool Get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};
template <>
struct LuaArgument<int> {
    // Through the one checked conversion; a number it refuses reads 0, as a missing one does.
    static int Get(lua_State* L, int index) {
        int value = 0;
        ScriptNumberToInt(lua_tonumber(L, index), &value, "LuaArgument<int>::Get");
        return value;
    }
};
template <class T>
struct LuaArgument<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T Get(lua_State* L, int index) { return T(lua_tonumber(L, index)); }
};
template <>
struct LuaArgument<TLuaTable*> {
    static TLuaTable* Get(lua_State* L, int index) { return LuaToTable(L, index); }
};
template <class T>
struct LuaArgument<T*, std::enable_if_t<!std::is_same_v<T, TLuaTable>>> {
    static T* Get(lua_State* L, int index) { return static_cast<T*>(LuaToUserData(L, index)); }
};

// How a result of type T is pushed; answers the number of values pushed. Other layers add
// their own types (a message pointer) by specialising it.
template <class T, class Enable = void>
struct LuaResult;

template <>
struct LuaResult<TString> {
    static int Push(lua_State* L, const TString& value) {
        LuaPushString(L, value);
        return 1;
    }
};
template <>
struct LuaResult<bool> {
    static int Push(lua_State* L, bool value) {
        lua_pushboolean(L, value);
        return 1;
    }
};
template <class T>
struct LuaResult<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static int Push(lua_State* L, T value) {
        lua_pushnumber(L, lua_Number(value));
        return 1;
    }
};

namespace lua_binding {

template <class... Args, class Call, std::size_t... I>
decltype(auto) CallWithArguments(lua_State* L, int first, Call&& call, std::index_sequence<I...>) {
    (void)L;  // unused by signatures without arguments
    (void)first;
    // Braced initialisation converts the arguments in parameter order.
    std::tuple<std::decay_t<Args>...> values{LuaArgument<std::decay_t<Args>>::Get(L, first + int(I))...};
    return call(std::get<I>(values)...);
}

// Converts the arguments, calls, pushes the result; answers the count pushed.
template <class R, class... Args, class Call>
int Adapt(lua_State* L, int first, Call&& call) {
    if constexpr (std::is_void_v<R>) {
        CallWithArguments<Args...>(L, first, call, std::index_sequence_for<Args...>());
        return 0;
    } else {
        return LuaResult<std::decay_t<R>>::Push(
            L, CallWithArguments<Args...>(L, first, call, std::index_sequence_for<Args...>()));
    }
}

template <class T, class Method>
struct MemberTarget {
    T* object;
    Method method;
};

template <class T, class R, class... Args>
int MemberThunk(lua_State* L) {
    using Target = MemberTarget<T, R (T::*)(Args...)>;
    const Target* target = static_cast<const Target*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Adapt<R, Args...>(L, 1, [target](auto&&... a) -> R {
        return (target->object->*target->method)(std::forward<decltype(a)>(a)...);
    });
}

template <class T>
int RawMemberThunk(lua_State* L) {
    using Target = MemberTarget<T, int (T::*)(lua_State*)>;
    const Target* target = static_cast<const Target*>(lua_touserdata(L, lua_upvalueindex(1)));
    return (target->object->*target->method)(L);
}

template <class R, class... Args>
struct PlainTarget {
    R (*function)(Args...);
};

template <class R, class... Args>
int PlainThunk(lua_State* L) {
    const PlainTarget<R, Args...>* target =
        static_cast<const PlainTarget<R, Args...>*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Adapt<R, Args...>(L, 1,
                             [target](auto&&... a) -> R { return target->function(std::forward<decltype(a)>(a)...); });
}

template <class Target>
void SetGlobalClosure(lua_State* L, const char* name, const Target& value, lua_CFunction thunk) {
    static_assert(std::is_trivially_copyable_v<Target> && std::is_trivially_destructible_v<Target>);
    lua_pushstring(L, name);
    void* block = lua_newuserdata(L, sizeof(Target));
    new (block) Target(value);
    lua_pushcclosure(L, thunk, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace lua_binding

// Makes the global `name` call object->method. The object must outlive the global or unbind it.
template <class Object, class T, class R, class... Args>
void BindLuaMember(lua_State* L, const char* name, Object* object, R (T::*method)(Args...)) {
    static_assert(std::is_base_of_v<T, Object>);
    using Target = lua_binding::MemberTarget<T, R (T::*)(Args...)>;
    lua_binding::SetGlobalClosure(L, name, Target{object, method}, &lua_binding::MemberThunk<T, R, Args...>);
}

// The raw form: the member reads and pushes on its own and answers its result count.
template <class Object, class T>
void BindLuaRawMember(lua_State* L, const char* name, Object* object, int (T::*method)(lua_State*)) {
    static_assert(std::is_base_of_v<T, Object>);
    using Target = lua_binding::MemberTarget<T, int (T::*)(lua_State*)>;
    lua_binding::SetGlobalClosure(L, name, Target{object, method}, &lua_binding::RawMemberThunk<T>);
}

template <class R, class... Args>
void BindLuaFunction(lua_State* L, const char* name, R (*function)(Args...)) {
    lua_binding::SetGlobalClosure(L, name, lua_binding::PlainTarget<R, Args...>{function},
                                  &lua_binding::PlainThunk<R, Args...>);
}

// Sets the global back to nil, so a script calling it gets an ordinary error instead of reaching
// an object that is gone.
void UnbindLuaFunction(lua_State* L, const char* name);

// As UnbindLuaFunction, but only while the global still calls a member of `object`: a window
// deleted late must not take the functions of the window that has bound them since.
void UnbindLuaMemberOf(lua_State* L, const char* name, const void* object);
