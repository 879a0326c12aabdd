// Where a game object's Lua lines go: the window manager's script, or a test's sink in its place.
#include "game/core/script_sink.h"
#include "engine/ui/window_manager.h"

void ScriptSink::Run(const char* text) const {
    if (mSink) {
        mSink(text);
        return;
    }
    TWindowManager::RunScript(text);
}
