// The script host: one Lua state that runs texts, files and functions for engine and game code,
// reports script errors to the log, and whose main thread doubles as a coroutine that waits for
// the engine (a task that resumes it). Main thread only.
#pragma once
#include "engine/core/anim_task.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/script/lua.h"

#include <memory>
#include <vector>

class TLuaObjectWrapper;

class TScript : public TAnimTask {
public:
    // Adopts the state, or opens a fresh one when none is given; unscheduled.
    explicit TScript(lua_State* state = nullptr);
    ~TScript() override;
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    lua_State* GetState() const { return mState; }
    // The script that owns the state (through the global _SCRIPT), or null.
    static TScript* FromState(lua_State* L);

    void DoLuaString(const TString& text, int length = -1);  // -1: the whole text
    // Runs the text `name(argument)` where the global `name` is a function, without compiling a
    // text for it (for calls made every frame); errors are reported as DoLuaString reports them.
    // False, with nothing run, where the global is no function.
    bool CallGlobal(const char* name, double argument);
    bool DoLuaFile(const TString& name);  // true when it ran without error; a missing file logs nothing
    // The last error reported through _ALERT or a failed resume; "" when none since the clear.
    const TString& GetLastError() const { return mLastError; }
    void ClearLastError() { mLastError = TString(); }
    // Calls the function below the nargs arguments on top; results stay for the caller. A
    // function returned as the one result starts as the coroutine body. 0 or the error code.
    int RunFunction(int nargs, int nresults);
    int Resume(int nargs);
    bool IsSuspended() const;

    bool Animate() override;  // resumes the waiting body
    // Hands the prepared closure on top to a waiting script; this base pops it and declines.
    virtual bool DeferCall();

    // Each reads the top of the stack and removes it.
    double PopNumber();
    TString PopString();
    TVec4 PopColor();
    bool PopBool();
    void SetGlobalString(const TString& name, const TString& value);

    // Owned until the next call into Lua (table arguments of bound functions).
    void AddPendingRelease(std::unique_ptr<TLuaObjectWrapper> object);
    int GetPendingReleaseCount() const { return int(mPendingRelease.size()); }

protected:
    void InitState();

private:
    void ReleasePending();
    // Logs the error on top of the stack met while `phase` the text, and hands it to the game's
    // LuaErrorMessage where there is one.
    void ReportTextError(const char* phase, const TString& text);
    // Pushes the global _ALERT and moves it to `index`; answers that index.
    int InsertErrorHandler(int index);

    // _ALERT: logs its argument and keeps it as the last error.
    static int Alert(lua_State* L);

    lua_State* mState = nullptr;
    std::vector<std::unique_ptr<TLuaObjectWrapper>> mPendingRelease;
    TString mLastError;
};
