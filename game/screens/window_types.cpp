// The game's window types, registered with the window manager under the names its scripts use.
#include "game/screens/window_types.h"
#include "engine/ui/slider.h"
#include "engine/ui/window_manager.h"
#include "game/screens/adopt_window.h"
#include "game/screens/choose_player.h"
#include "game/screens/comic_window.h"
#include "game/screens/credits_window.h"
#include "game/screens/hiscore_screen.h"
#include "game/screens/main_menu.h"
#include "game/screens/options_window.h"
#include "game/screens/play_window.h"
#include "game/screens/progress_screen.h"
#include "game/screens/shopping/shopping_screen.h"

// Gives the window manager one name and factory pair for each window type. The screens hand over
// the result of a static GetFactory call, while the slider passes the address of its static Create
// function instead. The strings are keys of their own and need not match the class:
// "HiscoreWindow" leads to THiscore, and "TComicWindow" keeps a prefix that "OptionsWindow" lacks.
// Renaming a class therefore leaves its key alone, but changing a string cuts off scripts that use
// it.
void RegisterGameWindowTypes(TWindowManager& manager) {
    manager.RegisterWindowType("GameWindow", TGame::GetFactory());
    manager.RegisterWindowType("ShoppingWindow", TShopping::GetFactory());
    manager.RegisterWindowType("AdoptWindow", AdoptWindow::GetFactory());
    manager.RegisterWindowType("MainMenu", TMainMenu::GetFactory());
    manager.RegisterWindowType("OptionsWindow", TOptions::GetFactory());
    manager.RegisterWindowType("ProgressWindow", TProgress::GetFactory());
    manager.RegisterWindowType("Slider", &TSlider::Create);
    manager.RegisterWindowType("HiscoreWindow", THiscore::GetFactory());
    manager.RegisterWindowType("ChoosePlayerWindow", TChoosePlayer::GetFactory());
    manager.RegisterWindowType("CreditsWindow", TCredits::GetFactory());
    manager.RegisterWindowType("TComicWindow", TComicWindow::GetFactory());
}
