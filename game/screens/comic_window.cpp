// The comic window.
#include "game/screens/comic_window.h"

#include "engine/core/log.h"
#include "engine/graphics/render_facade.h"
#include "engine/script/lua.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/step_length.h"

// Turns a press into a call of the script's AdvanceScreen, looked up afresh each time, and runs
// CloseWindow instead when that global is not a function; drawing only opens and closes a 2D pass.
void TComicWindow::Init(TWindowStyle* style) {
    TWindow::Init(style);
    StartAnimation(kStepMs, true, true, false);
}

void TComicWindow::Draw() {
    TRenderFacade* renderer = TRenderFacade::Find();
    if (renderer && renderer->Begin2d())
        renderer->End2d();
}

bool TComicWindow::OnMouseDown(const TPoint*) {
    TWindowManager* manager = TWindowManager::Get();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!script)
        return true;
    lua_State* L = script->GetState();
    lua_getglobal(L, "AdvanceScreen");
    const bool defined = lua_isfunction(L, -1);
    // The looked-up value is popped before either script call, so the Lua stack is back at its old
    // height.
    lua_pop(L, 1);
    if (defined) {
        script->DoLuaString("AdvanceScreen();");
    } else {
        LogPrintf("TComicWindow::OnMouseDown: the comic defines no AdvanceScreen; it is closed");
        script->DoLuaString("CloseWindow(nil);");
    }
    return true;
}
