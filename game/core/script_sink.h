// Where a game object's Lua lines go: the window manager's script, or a test's sink in its place.
#pragma once
#include <functional>

class ScriptSink {
public:
    using Sink = std::function<void(const char*)>;
    void Set(Sink sink) { mSink = std::move(sink); }
    // Hands the line to the sink when one is set, else runs it in the window manager's script.
    void Run(const char* text) const;
private:
    Sink mSink;
};
