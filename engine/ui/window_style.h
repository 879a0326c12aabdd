// A typed, read-only view of a window's description table. Keys the table lacks are looked up in
// the default style (the global gCurrentDefaultStyle) and along its "parent" chain.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"

class TLuaFunction;
class TLuaTable;
struct lua_State;

class TWindowStyle {
public:
    // The style reads the table; it does not own it.
    explicit TWindowStyle(TLuaTable* table) : mTable(table) {}
    virtual ~TWindowStyle() = default;
    TWindowStyle(const TWindowStyle&) = delete;
    TWindowStyle& operator=(const TWindowStyle&) = delete;

    double GetNumber(const TString& key, double fallback);
    int GetInt(const TString& key, int fallback);
    TString GetString(const TString& key, const TString& fallback);
    TVec4 GetColor(const TString& key, const TVec4& fallback);
    bool GetBool(const TString& key, bool fallback);
    // New wrappers owned by the caller; null when the key is absent.
    TLuaTable* GetTable(const TString& key);
    TLuaFunction* GetFunction(const TString& key);

private:
    // Pushes the value found under key and answers true; pushes nothing when absent.
    bool PushValue(const TString& key);
    bool Lookup(lua_State* state, const TString& name, bool first);

    TLuaTable* mTable;
};
