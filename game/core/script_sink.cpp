// Where a game object's Lua lines go: the window manager's script, or a test's sink in its place.
#include "game/core/script_sink.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"

void ScriptSink::Run(const char* text) const {
    if (mSink) {
        mSink(text);
        return;
    }
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        manager->GetScript()->RunText(text);
}
